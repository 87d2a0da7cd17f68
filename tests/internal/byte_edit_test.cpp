// The in-place primitives of substitution and suppression on raw byte ranges, longer than the
// public suites use, so that hits fall in and across the windows handled without branches, at
// every density and for sets of every size; the bytes around the range stay untouched.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "content/scan.h"
#include "content/substitute.h"
#include "content/suppress.h"
#include "support/scan_model.h"
#include "support/test_support.h"

namespace {

using kmemory_test::Bytes;
namespace ki = kmemory_internal;

constexpr size_t kMargin = 16;
constexpr unsigned char kCanary = 0xC5;

// A range of uLength bytes with kMargin canary bytes on both sides.
struct Framed {
  Bytes bytes;
  explicit Framed(const Bytes& range) : bytes(range.size() + 2 * kMargin, kCanary) {
    std::copy(range.begin(), range.end(), bytes.begin() + kMargin);
  }
  unsigned char* Start() { return bytes.data() + kMargin; }
  bool MarginsIntact(size_t uLength) const {
    for (size_t i = 0; i < kMargin; ++i) {
      if (bytes[i] != kCanary || bytes[kMargin + uLength + i] != kCanary) return false;
    }
    return true;
  }
};

TEST(ByteEdit, MatchesPlainLoopsAtEveryDensity) {
  const unsigned uSeed = 7031;
  std::mt19937 random(uSeed);
  // Set sizes on both sides of each way the scans handle a set (one value, a few, a table).
  const size_t auSetSizes[] = {1, 2, 4, 5, 8, 9, 20, 255, 256};
  for (int lCase = 0; lCase < 3000; ++lCase) {
    const size_t uLength = random() % 400;
    // Values from [0, uSpread): small spreads make hits dense, large ones sparse.
    const unsigned uSpread = 1u + random() % 256;
    Bytes range(uLength);
    for (auto& uc : range) uc = static_cast<unsigned char>(random() % uSpread);
    Bytes set(auSetSizes[random() % (sizeof auSetSizes / sizeof auSetSizes[0])]);
    if (set.size() == 256) {
      for (size_t i = 0; i < 256; ++i) set[i] = static_cast<unsigned char>(i);
    } else {
      for (auto& uc : set) uc = static_cast<unsigned char>(random() % (uSpread + 8));
    }
    const unsigned char ucByte = set[0];
    const unsigned char ucByteNew = static_cast<unsigned char>(random());
    SCOPED_TRACE(testing::Message()
                 << "seed " << uSeed << " case " << lCase << " length " << uLength << " spread "
                 << uSpread << " set size " << set.size());

    for (bool bSet : {false, true}) {
      const Bytes& members = bSet ? set : Bytes{ucByte};
      Bytes replaced = range, kept;
      unsigned long long ullModel = 0;
      for (size_t i = 0; i < uLength; ++i) {
        if (kmemory_test::IsMember(members, range[i])) {
          replaced[i] = ucByteNew;
          ++ullModel;
        } else {
          kept.push_back(range[i]);
        }
      }

      Framed substituted(range);
      const unsigned long long ullReplaced =
          bSet
              ? ki::SubstituteBytes(substituted.Start(), uLength, ucByteNew, set.data(), set.size())
              : ki::SubstituteByte(substituted.Start(), uLength, ucByteNew, ucByte);
      ASSERT_EQ(ullReplaced, ullModel);
      ASSERT_EQ(Bytes(substituted.Start(), substituted.Start() + uLength), replaced);
      ASSERT_TRUE(substituted.MarginsIntact(uLength));

      Framed compacted(range);
      const unsigned long long ullDropped =
          bSet ? ki::SuppressBytes(compacted.Start(), uLength, set.data(), set.size())
               : ki::SuppressByte(compacted.Start(), uLength, ucByte);
      ASSERT_EQ(ullDropped, ullModel);
      ASSERT_EQ(Bytes(compacted.Start(), compacted.Start() + kept.size()), kept);
      ASSERT_TRUE(compacted.MarginsIntact(uLength));
    }
  }
}

TEST(ByteEdit, EmptyRangesAndSets) {
  unsigned char aucBytes[] = {'a', 'b'};
  EXPECT_EQ(ki::SubstituteByte(aucBytes, 0, 'z', 'a'), 0u);
  EXPECT_EQ(ki::SubstituteBytes(aucBytes, 2, 'z', aucBytes, 0), 0u);
  EXPECT_EQ(ki::SuppressByte(aucBytes, 0, 'a'), 0u);
  EXPECT_EQ(ki::SuppressBytes(aucBytes, 2, nullptr, 0), 0u);
  EXPECT_EQ(aucBytes[0], 'a');
  EXPECT_EQ(aucBytes[1], 'b');
}

}  // namespace
