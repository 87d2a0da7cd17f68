// Built as C++20 where the compiler offers it: std::span constructs from an object through
// its data(), size(), begin() and end(), and the comparisons keep their meaning under C++20's
// rewritten operators.

#include <gtest/gtest.h>

#include <algorithm>
#include <ranges>
#include <span>

#include "k_memory.h"

namespace {

static_assert(std::ranges::contiguous_range<KMemory>);
static_assert(std::ranges::sized_range<const KMemory>);

TEST(Span, ViewsOfTheWorkspace) {
  KMemory kMem("\x03\x01\x02", 3);
  std::span<unsigned char> bytes = kMem;
  EXPECT_EQ(bytes.data(), kMem.PointerGet());
  EXPECT_EQ(bytes.size(), 3u);
  std::ranges::sort(bytes);
  const KMemory& kConst = kMem;
  std::span<const unsigned char> view = kConst;
  EXPECT_EQ(view[0], 1);
  EXPECT_EQ(view[2], 3);
  EXPECT_TRUE(std::ranges::equal(kConst, std::span<const unsigned char>(view)));

  KMemory kFree;
  std::span<const unsigned char> none = kFree;
  EXPECT_TRUE(none.empty());
}

TEST(Span, ComparisonsUnderRewrittenOperators) {
  const KMemory kFirst("ab", 2);
  const KMemory kOther("ab", 2);
  const KMemory kLonger("abc", 3);
  EXPECT_TRUE(kFirst == kOther);
  EXPECT_FALSE(kFirst != kOther);
  EXPECT_TRUE(kFirst != kLonger);
  EXPECT_EQ(kFirst.ObjectCompare(kLonger), -1);
}

}  // namespace
