// Construction, SizeSet with and without fills, Empty, Free, and refused sizes.

#include <gtest/gtest.h>

#include <stdint.h>

#include <vector>

#include "k_memory.h"
#include "support/test_support.h"

namespace {

using kmemory_test::Bytes;
using kmemory_test::BytesOf;
using kmemory_test::Load;

const unsigned char kPattern123[] = {1, 2, 3};

TEST(Lifecycle, ConstructorsStartFreeThenResize) {
  KMemory kNone;
  EXPECT_EQ(kNone.ObjectStatusGet(), KMemory::ObjectStatus_Free);
  EXPECT_EQ(kNone.PointerGet(), nullptr);

  KMemory kZero(0);
  EXPECT_EQ(kZero.ObjectStatusGet(), KMemory::ObjectStatus_Empty);

  KMemory kSized(3);
  EXPECT_EQ(kSized.ObjectStatusGet(), KMemory::ObjectStatus_Enable);
  EXPECT_EQ(kSized.SizeGet(), 3u);

  KMemory kByte(4, static_cast<unsigned char>(0x41));
  EXPECT_EQ(BytesOf(kByte), Bytes(4, 0x41));

  KMemory kPattern(7, kPattern123, 3);
  EXPECT_EQ(BytesOf(kPattern), (Bytes{1, 2, 3, 1, 2, 3, 1}));

  // A pattern length without a pattern: the forwarded SizeSet refuses, the object stays free.
  KMemory kRefused(3, nullptr, 2);
  EXPECT_EQ(kRefused.ObjectStatusGet(), KMemory::ObjectStatus_Free);
}

TEST(Lifecycle, GrowthFillStartsAtTheOldEnd) {
  KMemory kMem;
  ASSERT_EQ(kMem.SizeSet(4, static_cast<unsigned char>(0x41)), KMemory::ErrorCode_None);
  EXPECT_EQ(BytesOf(kMem), Bytes(4, 0x41));
  ASSERT_EQ(kMem.SizeSet(10, kPattern123, 3), KMemory::ErrorCode_None);
  EXPECT_EQ(BytesOf(kMem), (Bytes{0x41, 0x41, 0x41, 0x41, 1, 2, 3, 1, 2, 3}));
  // A pattern longer than the growth: only its head is written.
  ASSERT_EQ(kMem.SizeSet(12, kPattern123, 3), KMemory::ErrorCode_None);
  EXPECT_EQ(kMem[10], 1);
  EXPECT_EQ(kMem[11], 2);
}

// Blocks of several MiB (which the library may back with large pages) keep their bytes
// through growth, a move of the block, and a shrink; the fills land where they belong.
TEST(Lifecycle, LargeBlocksKeepTheirBytesThroughGrowthAndShrink) {
  const unsigned long long kMiB = 1ull << 20;
  KMemory kMem;
  ASSERT_EQ(kMem.SizeSet(5 * kMiB, kPattern123, 3), KMemory::ErrorCode_None);
  KMemory kOther(3 * kMiB, static_cast<unsigned char>(9));  // makes a move in place less likely
  ASSERT_EQ(kMem.SizeSet(13 * kMiB + 5, static_cast<unsigned char>(0x41)), KMemory::ErrorCode_None);
  const unsigned char* p = kMem.PointerUCharGet(0);
  bool bHeadKept = true;
  for (unsigned long long i = 0; i < 5 * kMiB; ++i) bHeadKept &= p[i] == kPattern123[i % 3];
  EXPECT_TRUE(bHeadKept);
  bool bFillWritten = true;
  for (unsigned long long i = 5 * kMiB; i < 13 * kMiB + 5; ++i) bFillWritten &= p[i] == 0x41;
  EXPECT_TRUE(bFillWritten);
  ASSERT_EQ(kMem.SizeSet(4 * kMiB + 1), KMemory::ErrorCode_None);
  EXPECT_EQ(kMem[4 * kMiB], kPattern123[(4 * kMiB) % 3]);
  EXPECT_EQ(kOther[3 * kMiB - 1], 9);
}

TEST(Lifecycle, ShrinkKeepsTheHead) {
  struct {
    const char* name;
    bool bFill;
  } const cases[] = {{"with a fill", true}, {"without a fill", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KMemory kMem;
    Load(kMem, {1, 2, 3, 4, 5, 6});
    const int lResult =
        c.bFill ? kMem.SizeSet(2, static_cast<unsigned char>(0xEE)) : kMem.SizeSet(2);
    EXPECT_EQ(lResult, KMemory::ErrorCode_None);
    EXPECT_EQ(BytesOf(kMem), (Bytes{1, 2}));
  }
}

TEST(Lifecycle, SizeZeroGivesAnEmptyObjectFromEveryStatus) {
  KMemory kFree;
  EXPECT_EQ(kFree.SizeSet(0), KMemory::ErrorCode_None);
  EXPECT_EQ(kFree.ObjectStatusGet(), KMemory::ObjectStatus_Empty);

  KMemory kEmptied;
  EXPECT_EQ(kEmptied.Empty(), KMemory::ErrorCode_None);
  EXPECT_EQ(kEmptied.ObjectStatusGet(), KMemory::ObjectStatus_Empty);
  EXPECT_EQ(kEmptied.Empty(), KMemory::ErrorCode_None);
  EXPECT_EQ(kEmptied.ObjectStatusGet(), KMemory::ObjectStatus_Empty);

  KMemory kFilled(6, static_cast<unsigned char>(1));
  EXPECT_EQ(kFilled.SizeSet(0, static_cast<unsigned char>(0xEE)), KMemory::ErrorCode_None);
  EXPECT_EQ(kFilled.ObjectStatusGet(), KMemory::ObjectStatus_Empty);
  EXPECT_NE(kFilled.PointerGet(), nullptr);

  KMemory kPatterned(6, static_cast<unsigned char>(1));
  EXPECT_EQ(kPatterned.SizeSet(0, kPattern123, 3), KMemory::ErrorCode_None);
  EXPECT_EQ(kPatterned.ObjectStatusGet(), KMemory::ObjectStatus_Empty);

  kPatterned.Free();
  EXPECT_EQ(kPatterned.ObjectStatusGet(), KMemory::ObjectStatus_Free);
  kPatterned.Free();  // freeing twice is harmless
  EXPECT_EQ(kPatterned.ObjectStatusGet(), KMemory::ObjectStatus_Free);
}

TEST(Lifecycle, NullFillPointer) {
  struct {
    const char* name;
    unsigned long long ullStartSize;  // 0 with bFree: a free object
    bool bFree;
    unsigned long long ullNewSize;
    unsigned long long ullFillSize;
    int lExpected;
  } const cases[] = {
      {"growth", 4, false, 8, 3, KMemory::ErrorCode_Parameter},
      {"shrink", 4, false, 2, 3, KMemory::ErrorCode_Parameter},
      {"to zero", 4, false, 0, 3, KMemory::ErrorCode_Parameter},
      {"free to zero", 0, true, 0, 3, KMemory::ErrorCode_Parameter},
      {"same size with a block", 4, false, 4, 3, KMemory::ErrorCode_None},
      {"same size on an empty object", 0, false, 0, 3, KMemory::ErrorCode_None},
      {"no fill length", 4, false, 8, 0, KMemory::ErrorCode_None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KMemory kMem;
    if (!c.bFree) Load(kMem, Bytes(c.ullStartSize, 0x55));
    const int lStatus = kMem.ObjectStatusGet();
    EXPECT_EQ(kMem.SizeSet(c.ullNewSize, nullptr, c.ullFillSize), c.lExpected);
    if (c.lExpected == KMemory::ErrorCode_Parameter) {
      EXPECT_EQ(kMem.ObjectStatusGet(), lStatus);
      EXPECT_EQ(BytesOf(kMem), Bytes(c.ullStartSize, 0x55));
    } else {
      EXPECT_EQ(kMem.SizeGet(), c.ullNewSize);
    }
  }
}

TEST(Lifecycle, PatternFromTheWorkspaceIsReadAsItWas) {
  // The growth is large enough to move the block, so the pattern's old address is freed by
  // the reallocation; the new bytes still get the pattern as it was.
  for (unsigned long long ullPatternSize : {1ull, 5ull}) {
    SCOPED_TRACE(ullPatternSize);
    KMemory kMem;
    Load(kMem, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25});
    const unsigned long long ullNewSize = 1 << 20;
    ASSERT_EQ(kMem.SizeSet(ullNewSize, kMem.PointerUCharGet(2), ullPatternSize),
              KMemory::ErrorCode_None);
    ASSERT_EQ(kMem.SizeGet(), ullNewSize);
    for (unsigned long long i = 16; i < ullNewSize; i += 997) {
      ASSERT_EQ(kMem[i], 12 + (i - 16) % ullPatternSize) << "offset " << i;
    }
    EXPECT_EQ(kMem[0], 10);
  }
}

TEST(Lifecycle, ShrinkFillFromTheCutOffTail) {
  // The pattern lies in the bytes being cut off, which the fill overwrites: it is read as it
  // was, and the kept head is untouched.
  KMemory kMem;
  Load(kMem, {1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_EQ(kMem.SizeSet(3, kMem.PointerUCharGet(4), 4), KMemory::ErrorCode_None);
  EXPECT_EQ(BytesOf(kMem), (Bytes{1, 2, 3}));
}

TEST(Lifecycle, OnlyThePatternBytesTheFillUsesAreRead) {
  // The caller claims a longer pattern than there is memory behind it; the fill writes fewer
  // bytes than that, so only those pattern bytes are read (ASan checks that nothing past the
  // block is), and they are read as they were.
  KMemory kShrunk;
  Load(kShrunk, {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'});
  EXPECT_EQ(kShrunk.SizeSet(8, kShrunk.PointerUCharGet(8), 5), KMemory::ErrorCode_None);
  EXPECT_EQ(BytesOf(kShrunk), kmemory_test::BytesOfText("01234567"));

  KMemory kGrown;
  Load(kGrown, {1, 2, 3, 4});
  EXPECT_EQ(kGrown.SizeSet(7, kGrown.PointerGet(), 1ull << 62), KMemory::ErrorCode_None);
  EXPECT_EQ(BytesOf(kGrown), (Bytes{1, 2, 3, 4, 1, 2, 3}));
}

TEST(Lifecycle, SizesTheHeapCannotHoldAreRefusedAndNothingChanges) {
  std::vector<unsigned long long> ullHuge = {
      KMemory::SizeToEnd,
      1ull << 62,
      static_cast<unsigned long long>(SIZE_MAX) + (sizeof(size_t) < 8 ? 1ull : 0ull),
  };
  if (sizeof(size_t) < 8) {
    // A 32-bit build holds less than 4 GiB. Sizes whose low 32 bits are small must not be cut
    // to them (4 GiB + 3 would become 3 bytes, 8 GiB an empty block).
    ullHuge.insert(ullHuge.end(), {1ull << 32, (1ull << 32) + 1, (1ull << 32) + 3, 1ull << 33});
  }
  for (unsigned long long ullSize : ullHuge) {
    SCOPED_TRACE(ullSize);
    KMemory kMem;
    Load(kMem, {1, 2, 3});
    const void* pBefore = kMem.PointerGet();
    EXPECT_EQ(kMem.SizeSet(ullSize), KMemory::ErrorCode_Allocation);
    EXPECT_EQ(kMem.SizeSet(ullSize, static_cast<unsigned char>(9)), KMemory::ErrorCode_Allocation);
    EXPECT_EQ(kMem.SizeSet(ullSize, kPattern123, 3), KMemory::ErrorCode_Allocation);
    EXPECT_EQ(kMem.PointerGet(), pBefore);
    EXPECT_EQ(BytesOf(kMem), (Bytes{1, 2, 3}));

    KMemory kFree;
    EXPECT_EQ(kFree.SizeSet(ullSize), KMemory::ErrorCode_Allocation);
    EXPECT_EQ(kFree.ObjectStatusGet(), KMemory::ObjectStatus_Free);

    KMemory kConstructed(ullSize);
    EXPECT_EQ(kConstructed.ObjectStatusGet(), KMemory::ObjectStatus_Free);
  }
}

TEST(Lifecycle, AFillThatCannotBeCopiedAsideIsRefused) {
  // A growth by 2^62 bytes whose pattern starts inside the workspace and claims 2^62 bytes: the
  // guard's copy of what the fill would read is refused, so the resize is too, before the
  // reallocation and before anything changes.
  KMemory kMem;
  Load(kMem, {1, 2, 3, 4});
  EXPECT_EQ(kMem.SizeSet(4 + (1ull << 62), kMem.PointerGet(), 1ull << 62),
            KMemory::ErrorCode_Allocation);
  EXPECT_EQ(BytesOf(kMem), (Bytes{1, 2, 3, 4}));
}

}  // namespace
