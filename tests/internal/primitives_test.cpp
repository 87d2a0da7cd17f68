// Byte primitives against their byte-by-byte definitions, the overlap test, the guard, the
// exchange of workspaces and the resolution of SizeToEnd.

#include "core/primitives.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/object_internal.h"
#include "core/overlap_guard.h"
#include "k_memory.h"
#include "support/test_support.h"

namespace {

using kmemory_test::Bytes;
using kmemory_test::BytesOf;
using kmemory_test::Load;
namespace ki = kmemory_internal;

// Copies in ascending order and reads each source byte only when its turn comes, so bytes written
// earlier in the same call can be read again. That makes overlap repeat data, which memmove would
// not do.
void ModelCopyForward(unsigned char* pDestination, const unsigned char* pSource, size_t uSize) {
  for (size_t i = 0; i < uSize; ++i) pDestination[i] = pSource[i];
}

// Counts from uSize down to 1 and indexes with i - 1, because an unsigned index can't drop below
// zero to end the loop. A size of 0 copies nothing.
void ModelCopyBackward(unsigned char* pDestination, const unsigned char* pSource, size_t uSize) {
  for (size_t i = uSize; i > 0; --i) pDestination[i - 1] = pSource[i - 1];
}

TEST(Primitives, OverlappingCopiesKeepTheirByteOrder) {
  Bytes forward = {1, 2, 3, 4, 5};
  // The destination is one byte above the source, so each step reads the byte the step before has
  // just written and the leading 1 spreads to the end.
  ki::CopyForward(&forward[1], &forward[0], 4);
  EXPECT_EQ(forward, (Bytes{1, 1, 1, 1, 1}));

  Bytes backward = {1, 2, 3, 4, 5};
  // With the same ranges, starting at the top reads every source byte before it is overwritten, so
  // the block moves up intact.
  ki::CopyBackward(&backward[1], &backward[0], 4);
  EXPECT_EQ(backward, (Bytes{1, 1, 2, 3, 4}));

  // The mirror cases: a backward copy towards lower addresses repeats the source's last bytes.
  Bytes mirror = {1, 2, 3, 4, 5};
  // Byte 2 takes the 5 from byte 4, then byte 1 takes the 4 from byte 3. Byte 0 then reads byte 2,
  // which already holds the 5 instead of the original 3.
  ki::CopyBackward(&mirror[0], &mirror[2], 3);
  EXPECT_EQ(mirror, (Bytes{5, 4, 5, 4, 5}));
  Bytes down = {1, 2, 3, 4, 5};
  // Going down, the forward order is the one that reads each source byte before overwriting it, so
  // 3, 4, 5 arrive unchanged.
  ki::CopyForward(&down[0], &down[2], 3);
  EXPECT_EQ(down, (Bytes{3, 4, 5, 4, 5}));
}

TEST(Primitives, CopiesMatchTheByteByByteModel) {
  // Every placement of source and destination within one buffer, including every overlap
  // distance, on random contents; the fast paths must give the model's bytes.
  const unsigned uSeed = 20261215;
  std::mt19937 random(uSeed);
  const size_t uBuffer = 48;
  for (int lRound = 0; lRound < 4; ++lRound) {
    Bytes start(uBuffer);
    for (auto& uc : start) uc = static_cast<unsigned char>(random());
    for (size_t uSource = 0; uSource < uBuffer; ++uSource) {
      for (size_t uDestination = 0; uDestination < uBuffer; ++uDestination) {
        // The higher of the two starts limits the size, so both ranges stay inside the buffer:
        // starts 40 and 10 allow at most 8 bytes.
        const size_t uLimit = uBuffer - std::max(uSource, uDestination);
        // The step grows with the size: 0, 1, 2, 3, 4, 6, 8, 11, 14 and so on up to 47. Short
        // copies are tested densely while the loop over all placements stays affordable.
        for (size_t uSize = 0; uSize <= uLimit; uSize += 1 + uSize / 4) {
          for (bool bForward : {true, false}) {
            // Both buffers start from the same bytes and are compared whole, so a write outside
            // the destination range fails the test as well.
            Bytes actual = start, expected = start;
            if (bForward) {
              ki::CopyForward(&actual[uDestination], &actual[uSource], uSize);
              ModelCopyForward(&expected[uDestination], &expected[uSource], uSize);
            } else {
              ki::CopyBackward(&actual[uDestination], &actual[uSource], uSize);
              ModelCopyBackward(&expected[uDestination], &expected[uSource], uSize);
            }
            ASSERT_EQ(actual, expected)
                << "seed " << uSeed << (bForward ? " forward" : " backward") << " source "
                << uSource << " destination " << uDestination << " size " << uSize;
          }
        }
      }
    }
  }
}

TEST(Primitives, FillsWriteTheirValueOrPatternFromTheFirstByte) {
  const unsigned char xyz[] = {'x', 'y', 'z'};
  struct {
    size_t uSize;
    const char* expected;
  } const cases[] = {{0, ""}, {2, "xy"}, {3, "xyz"}, {7, "xyzxyzx"}, {12, "xyzxyzxyzxyz"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uSize);
    // The extra '#' lies just past the filled range and must survive. For size 7 the pattern ends
    // in the middle of its third round, giving xyzxyzx and then the '#'.
    Bytes actual(c.uSize + 1, '#');
    ki::FillPattern(actual.data(), c.uSize, xyz, 3);
    EXPECT_EQ(std::string(actual.begin(), actual.end()), std::string(c.expected) + "#");
  }
  Bytes bytes(5, 0);
  ki::FillByte(bytes.data(), 4, 0xAB);
  EXPECT_EQ(bytes, (Bytes{0xAB, 0xAB, 0xAB, 0xAB, 0}));
  // A one-byte pattern acts as a plain byte fill. Only three bytes are written, so the fourth
  // keeps the 0xAB of the fill before.
  ki::FillWith(bytes.data(), 3, xyz, 1);
  EXPECT_EQ(bytes, (Bytes{'x', 'x', 'x', 0xAB, 0}));

  // Every length against the modulo definition, for several pattern lengths.
  std::mt19937 random(7);
  for (size_t uPattern = 1; uPattern <= 9; ++uPattern) {
    Bytes pattern(uPattern);
    for (auto& uc : pattern) uc = static_cast<unsigned char>(random());
    // The lengths run from nothing, through sizes shorter than the pattern, to many rounds:
    // pattern 9 with size 70 is seven whole copies and seven bytes more.
    for (size_t uSize = 0; uSize <= 70; ++uSize) {
      Bytes actual(uSize);
      ki::FillPattern(actual.data(), uSize, pattern.data(), uPattern);
      for (size_t i = 0; i < uSize; ++i) {
        ASSERT_EQ(actual[i], pattern[i % uPattern]) << uPattern << "/" << uSize << "/" << i;
      }
    }
  }
}

TEST(Primitives, RangesOverlapByAddress) {
  // All ranges in the table lie within this one array, the furthest ending at offset 120, so their
  // addresses can be compared meaningfully.
  static const char arena[256] = {};
  const char* p = arena;
  struct {
    unsigned long long ullFirst, ullFirstSize, ullSecond, ullSecondSize;
    int lExpected;
  } const cases[] = {
      {100, 10, 110, 10, 0},  // touching
      {110, 10, 100, 10, 0},
      {100, 10, 109, 11, 1},
      {105, 0, 100, 10, 1},   // zero length strictly inside
      {100, 10, 105, 0, 1},
      {100, 0, 100, 10, 0},   // zero length at the start is not inside
      {110, 0, 100, 10, 0},   // nor at the end
      {105, 0, 105, 0, 0},    // two zero-length ranges never overlap
      {100, 10, 100, 10, 1},
      {100, 1, 100, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ullFirst << "+" << c.ullFirstSize << " vs " << c.ullSecond
                                    << "+" << c.ullSecondSize);
    // A range runs up to but not including its end: 100+10 and 110+10 share no byte, while 100+10
    // and 109+11 share byte 109.
    EXPECT_EQ(ki::RangesOverlap(p + c.ullFirst, c.ullFirstSize, p + c.ullSecond, c.ullSecondSize),
              c.lExpected);
  }
}

TEST(OverlapGuard, CopiesOnlyWhatIntersectsTheTarget) {
  unsigned char buffer[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  {
    // The target comes first, then the source: here bytes 0 to 7 are written and bytes 8 to 11 are
    // read, so the ranges only touch.
    ki::OverlapGuard kMemSwap(buffer, 8, buffer + 8, 4);
    EXPECT_FALSE(kMemSwap.CopyFailed());
    EXPECT_EQ(kMemSwap.SourceGet(), buffer + 8);  // outside: the caller's own pointer
  }
  {
    // The source covers bytes 6 to 9 and the target ends after byte 7. Two shared bytes are enough
    // for the whole source to be copied.
    ki::OverlapGuard kMemSwap(buffer, 8, buffer + 6, 4);
    EXPECT_FALSE(kMemSwap.CopyFailed());
    const unsigned char* pSource = kMemSwap.SourceGet();
    EXPECT_NE(pSource, buffer + 6);  // partly inside: a private copy
    buffer[6] = 99;                  // the operation writes the target...
    EXPECT_EQ(Bytes(pSource, pSource + 4), (Bytes{6, 7, 8, 9}));  // ...the copy is as it was
  }
  {
    // RangesOverlap counts a zero length strictly inside a range as an overlap, yet the guard must
    // still hand back the caller's pointer here.
    ki::OverlapGuard kMemSwap(buffer, 8, buffer + 4, 0);  // nothing to read, nothing copied
    EXPECT_EQ(kMemSwap.SourceGet(), buffer + 4);
  }
}

TEST(OverlapGuard, WorkspaceFormTakesTheWholeWorkspaceAsTarget) {
  KMemory kMem;
  Load(kMem, {1, 2, 3, 4, 5});
  const unsigned char outside[2] = {7, 8};
  ki::OverlapGuard kOutside(kMem, outside, 2);
  EXPECT_EQ(kOutside.SourceGet(), outside);
  // The source is the workspace's own memory from offset 3, the bytes 4 and 5. It lies wholly
  // inside the target, so the guard must hold a copy.
  ki::OverlapGuard kInside(kMem, kMem.PointerUCharGet(3), 2);
  EXPECT_NE(kInside.SourceGet(), kMem.PointerUCharGet(3));
  EXPECT_EQ(Bytes(kInside.SourceGet(), kInside.SourceGet() + 2), (Bytes{4, 5}));

  KMemory kFree;
  // A free workspace has no block that a source could overlap, so the outside pointer comes back
  // as it is.
  ki::OverlapGuard kNothing(kFree, outside, 2);
  EXPECT_EQ(kNothing.SourceGet(), outside);
}

TEST(OverlapGuard, ARefusedCopyIsReported) {
  unsigned char buffer[8] = {};
  // The source has to start inside the target, or no copy would be tried. Its claimed size of 2 to
  // the power 62 bytes is more than an allocation can supply, so the guard has to report failure.
  ki::OverlapGuard kMemSwap(buffer, 8, buffer + 2, 1ull << 62);
  EXPECT_TRUE(kMemSwap.CopyFailed());
}

TEST(SwapContents, ExchangesBlocksAndSizes) {
  KMemory kFree;
  KMemory kFive;
  Load(kFive, {1, 2, 3, 4, 5});
  // The address is kept to show that the swap hands over the block itself and does not copy bytes
  // into a new one.
  const void* pBlock = kFive.PointerGet();
  ki::SwapContents(kFree, kFive);
  EXPECT_EQ(kFree.PointerGet(), pBlock);
  EXPECT_EQ(BytesOf(kFree), (Bytes{1, 2, 3, 4, 5}));
  EXPECT_EQ(kFive.ObjectStatusGet(), KMemory::ObjectStatus_Free);
  // The second swap has the owning workspace first and the free one second, the reverse of the
  // first call, and must restore both.
  ki::SwapContents(kFree, kFive);
  EXPECT_EQ(kFree.ObjectStatusGet(), KMemory::ObjectStatus_Free);
  EXPECT_EQ(kFive.PointerGet(), pBlock);
  EXPECT_EQ(kFive.SizeGet(), 5u);
}

TEST(SizeToEndResolve, ResolvesOnlyTheSizeToEndLength) {
  // With 20 bytes, offset 4 resolves to 16 and offset 20 to a valid length of 0. Offset 21 is past
  // the end: it returns an error and the length becomes 0 too.
  KMemory kMem(20);
  struct {
    unsigned long long ullOffset, ullSize;
    int lResult;
    unsigned long long ullResolved;
  } const cases[] = {
      {4, KMemory::SizeToEnd, KMemory::ErrorCode_None, 16},
      {20, KMemory::SizeToEnd, KMemory::ErrorCode_None, 0},
      {21, KMemory::SizeToEnd, KMemory::ErrorCode_OffsetLimit, 0},
      {21, 5, KMemory::ErrorCode_None, 5},  // a plain length is not looked at
      {0, 0, KMemory::ErrorCode_None, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ullOffset);
    // The length is read and rewritten through the pointer, so each case works on its own copy of
    // the constant table entry.
    unsigned long long ullSize = c.ullSize;
    EXPECT_EQ(ki::SizeToEndResolve(kMem, c.ullOffset, &ullSize), c.lResult);
    EXPECT_EQ(ullSize, c.ullResolved);
  }
}

}  // namespace
