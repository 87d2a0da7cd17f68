// The object as a standard range and view, byte comparison, and blocks handed in and out
// without a copy.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "k_memory.h"
#include "support/test_support.h"

namespace {

using kmemory_test::Bytes;
using kmemory_test::BytesOf;
using kmemory_test::Load;

// Walks one three-byte object through the standard interfaces, then checks the same interfaces on
// text and on objects that hold no bytes.
TEST(Views, RangeForAlgorithmsAndStringView) {
  KMemory kMem;
  Load(kMem, {3, 1, 2});
  EXPECT_EQ(kMem.data(), kMem.PointerGet());
  EXPECT_EQ(kMem.size(), 3u);
  EXPECT_EQ(kMem.end() - kMem.begin(), 3);
  unsigned uSum = 0;
  for (unsigned char uc : kMem) uSum += uc;
  EXPECT_EQ(uSum, 6u);
  // The non-const iterators write straight into the workspace, so the sort changes the object
  // itself: 3, 1, 2 becomes 1, 2, 3, and the checks below rely on that order.
  std::sort(kMem.begin(), kMem.end());
  EXPECT_EQ(BytesOf(kMem), (Bytes{1, 2, 3}));
  const KMemory& kConst = kMem;
  EXPECT_EQ(std::accumulate(kConst.begin(), kConst.end(), 0), 6);
  EXPECT_EQ(Bytes(kConst.begin(), kConst.end()), (Bytes{1, 2, 3}));

  // The length 9 leaves out the literal's terminating zero, so the view below compares equal to
  // the nine visible characters.
  const KMemory kText("key=value", 9);
  const std::string_view view = kText;
  EXPECT_EQ(view, "key=value");
  // Equal addresses prove that the view refers to the object's own block; it must not be used once
  // that block is gone.
  EXPECT_EQ(static_cast<const void*>(view.data()), kText.PointerGet());
  // '=' is at index 3, so the value starts at 4.
  EXPECT_EQ(view.substr(view.find('=') + 1), "value");

  // Free and empty objects are empty ranges and views.
  KMemory kFree;
  KMemory kEmpty(0);
  for (const KMemory* pMem : {&kFree, &kEmpty}) {
    EXPECT_EQ(pMem->size(), 0u);
    EXPECT_EQ(pMem->begin(), pMem->end());
    EXPECT_TRUE(std::string_view(*pMem).empty());
  }
  EXPECT_EQ(kFree.data(), nullptr);
}

TEST(Comparison, BytesInMemcmpOrderShorterFirst) {
  struct {
    const char* name;
    std::string first;
    std::string other;
    // Compared exactly, so ObjectCompare must return -1, 0 or 1 and not just a value of the right
    // sign.
    int lOrder;
  } const cases[] = {
      {"equal", "abc", "abc", 0},
      {"first byte", "abc", "bbc", -1},
      {"last byte", "abd", "abc", 1},
      {"prefix first", "ab", "abc", -1},
      {"prefix other", "abc", "ab", 1},
      {"empty first", "", "a", -1},
      {"both empty", "", "", 0},
      {"bytes unsigned", "\x80", "\x7F", 1},
      {"zero bytes count", std::string("a\0b", 3), std::string("a\0c", 3), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Passing the length keeps bytes after a zero in the comparison: "a\0b" and "a\0c" differ only
    // at index 2.
    const KMemory kFirst(c.first.data(), c.first.size());
    const KMemory kOther(c.other.data(), c.other.size());
    EXPECT_EQ(kFirst.ObjectCompare(kOther), c.lOrder);
    // Swapping the operands must flip the sign, which also runs each unequal case in the other
    // direction.
    EXPECT_EQ(kOther.ObjectCompare(kFirst), -c.lOrder);
    EXPECT_EQ(kFirst == kOther, c.lOrder == 0);
    EXPECT_EQ(kFirst != kOther, c.lOrder != 0);
  }
  // A free object holds no bytes, like an empty one.
  KMemory kFree;
  KMemory kEmpty(0);
  EXPECT_TRUE(kFree == kEmpty);
  EXPECT_EQ(kFree.ObjectCompare(kEmpty), 0);
  EXPECT_EQ(kFree.ObjectCompare(KMemory("a", 1)), -1);
}

TEST(Ownership, AdoptedBlockIsUsedAsItIs) {
  // Size 0 is included because even a zero-byte allocation must give a non-null block that can be
  // adopted.
  for (unsigned long long ullSize : {0ull, 1ull, 5ull}) {
    SCOPED_TRACE(ullSize);
    void* pBlock = KMemory::BlockAllocate(ullSize);
    ASSERT_NE(pBlock, nullptr);
    if (ullSize != 0) memset(pBlock, 'x', static_cast<size_t>(ullSize));
    KMemory kMem;
    Load(kMem, {1, 2, 3});  // the block held before goes
    // Once adoption succeeds the object owns pBlock, so the test must not free it.
    ASSERT_EQ(kMem.BlockAdopt(pBlock, ullSize), KMemory::ErrorCode_None);
    EXPECT_EQ(kMem.PointerGet(), pBlock);
    EXPECT_EQ(kMem.SizeGet(), ullSize);
    EXPECT_EQ(kMem.ObjectStatusGet(),
              ullSize == 0 ? KMemory::ObjectStatus_Empty : KMemory::ObjectStatus_Enable);
    EXPECT_EQ(BytesOf(kMem), Bytes(static_cast<size_t>(ullSize), 'x'));
    // The adopted block is the object's own: it grows, and the destructor frees it.
    ASSERT_EQ(kMem.BlockCat("yz", 2), KMemory::ErrorCode_None);
    // Growth starts from the adopted size: 0, 1 and 5 bytes become 2, 3 and 7.
    EXPECT_EQ(kMem.SizeGet(), ullSize + 2);
  }
}

TEST(Ownership, RefusedAdoptionsChangeNothing) {
  KMemory kMem;
  Load(kMem, {1, 2, 3});
  // Kept to show that the refusals leave the same block in place, not merely equal bytes.
  const void* pBefore = kMem.PointerGet();
  EXPECT_EQ(kMem.BlockAdopt(nullptr, 3), KMemory::ErrorCode_Parameter);
  // The object already owns this block, so taking it as a new one is refused as a conflict.
  EXPECT_EQ(kMem.BlockAdopt(kMem.PointerGet(), 3), KMemory::ErrorCode_SpaceConflict);
  // With pointers under 8 bytes, a size of 2^32 exceeds the address space; elsewhere the size is
  // representable, so the case is skipped.
  if (sizeof(void*) < 8) {
    void* pBlock = KMemory::BlockAllocate(1);
    EXPECT_EQ(kMem.BlockAdopt(pBlock, 1ull << 32), KMemory::ErrorCode_Allocation);
    // A refused adoption leaves ownership with the caller, which still has to free the block.
    KMemory::BlockFree(pBlock);
  }
  EXPECT_EQ(kMem.PointerGet(), pBefore);
  EXPECT_EQ(BytesOf(kMem), (Bytes{1, 2, 3}));
}

TEST(Ownership, ReleasedBlockLeavesTheObjectFree) {
  KMemory kMem("abc", 3);
  const void* pHeld = kMem.PointerGet();
  // Starts at a value other than 3, so the check below shows that the call wrote the size.
  unsigned long long ullSize = 99;
  void* pBlock = kMem.BlockRelease(&ullSize);
  EXPECT_EQ(pBlock, pHeld);
  EXPECT_EQ(ullSize, 3u);
  EXPECT_EQ(memcmp(pBlock, "abc", 3), 0);
  EXPECT_EQ(kMem.ObjectStatusGet(), KMemory::ObjectStatus_Free);

  // Into another object and out again, without a copy.
  KMemory kOther;
  ASSERT_EQ(kOther.BlockAdopt(pBlock, ullSize), KMemory::ErrorCode_None);
  EXPECT_EQ(kOther.PointerGet(), pHeld);
  // The size out-parameter may be null. Release hands ownership back, so the block is freed here
  // and not by kOther's destructor.
  KMemory::BlockFree(kOther.BlockRelease(nullptr));
  EXPECT_EQ(kOther.ObjectStatusGet(), KMemory::ObjectStatus_Free);

  // A free object hands over nothing; an empty one its zero-byte block.
  EXPECT_EQ(kMem.BlockRelease(&ullSize), nullptr);
  // The variable still held 3, so 0 shows that releasing from a free object writes the size too.
  EXPECT_EQ(ullSize, 0u);
  KMemory kEmpty(0);
  void* pEmpty = kEmpty.BlockRelease(&ullSize);
  EXPECT_NE(pEmpty, nullptr);
  EXPECT_EQ(ullSize, 0u);
  KMemory::BlockFree(pEmpty);
  KMemory::BlockFree(nullptr);
}

TEST(Ownership, AllocationRefusesSizesThePlatformCannotHold) {
  EXPECT_EQ(KMemory::BlockAllocate(KMemory::SizeToEnd), nullptr);
}

#if !defined(_WIN32)
// Off Windows the library's heap is the C runtime's: malloc'ed blocks enter, free() takes
// released ones.
TEST(Ownership, MallocBlocksOffWindows) {
  char* pBlock = static_cast<char*>(malloc(4));
  ASSERT_NE(pBlock, nullptr);
  memcpy(pBlock, "wxyz", 4);
  KMemory kMem;
  ASSERT_EQ(kMem.BlockAdopt(pBlock, 4), KMemory::ErrorCode_None);
  EXPECT_EQ(std::string_view(kMem), "wxyz");
  // Releasing first matters: the object gives up the block, so its destructor does not free it a
  // second time.
  free(kMem.BlockRelease(nullptr));
}
#endif

}  // namespace
