// Copying caller bytes in and out, exact-size copies and fills: the order of the checks, the
// bytes written, blocks read from the workspace itself, and a seeded comparison with a plain
// byte-by-byte model.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "k_memory.h"
#include "support/test_support.h"

namespace {

using kmemory_test::Bytes;
using kmemory_test::BytesOf;
using kmemory_test::Load;

// A size far beyond what a heap can supply, so the request itself fails. It stands for an
// impossible plain length, distinct from SizeToEnd.
const unsigned long long kHuge = 1ull << 62;
// Six different values, so a displaced byte shows in a comparison. Value n sits at offset n - 1: 5
// is the last valid offset, 6 the end and 7 the first offset beyond it.
const Bytes kOneToSix = {1, 2, 3, 4, 5, 6};

// One call on an object that starts as kOneToSix, its expected code and resulting bytes (the
// starting bytes whenever the call fails).
struct Case {
  const char* name;
  std::function<int(KMemory&)> call;
  // The tables write the code as a number: 0 for success, 100 for a null pointer with a length to
  // process, 200 for a refused heap request, 201 for an offset or range outside the workspace.
  int lExpected;
  Bytes expected;
};

// Each case gets a freshly loaded object, so a case cannot depend on what an earlier one wrote and
// the order of a table does not matter.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KMemory kMem;
    Load(kMem, kOneToSix);
    // Taken after the load and before the call: it is the address a failing call has to keep.
    const void* pBefore = kMem.PointerGet();
    EXPECT_EQ(c.call(kMem), c.lExpected);
    EXPECT_EQ(BytesOf(kMem), c.expected);
    // Equal bytes alone would not reveal a failing call that moved the workspace to another block,
    // so the address is compared too. A successful call may resize, so its address is left open.
    if (c.lExpected != KMemory::ErrorCode_None) {
      EXPECT_EQ(kMem.PointerGet(), pBefore);
    }
  }
}

// A single byte needs an offset strictly below the size: 5 is accepted, 6 is not. A free or an
// empty object has no byte at all, so even offset 0 is refused, and the empty one keeps its
// status.
TEST(CopyFill, ByteCopy) {
  const unsigned char x = 9;
  RunCases({
      {"first byte", [&](KMemory& k) { return k.ByteCopy(x, 0); }, 0, {9, 2, 3, 4, 5, 6}},
      {"last byte", [&](KMemory& k) { return k.ByteCopy(x, 5); }, 0, {1, 2, 3, 4, 5, 9}},
      {"end offset", [&](KMemory& k) { return k.ByteCopy(x, 6); }, 201, kOneToSix},
      {"beyond the end", [&](KMemory& k) { return k.ByteCopy(x, 7); }, 201, kOneToSix},
      {"SizeToEnd offset", [&](KMemory& k) { return k.ByteCopy(x, KMemory::SizeToEnd); }, 201,
       kOneToSix},
  });
  KMemory kFree;
  EXPECT_EQ(kFree.ByteCopy(x, 0), KMemory::ErrorCode_OffsetLimit);
  KMemory kEmpty(0);
  EXPECT_EQ(kEmpty.ByteCopy(x, 0), KMemory::ErrorCode_OffsetLimit);
  EXPECT_EQ(kEmpty.ObjectStatusGet(), KMemory::ObjectStatus_Empty);
}

// The order is length 0, then the null block, then the range. Cases that break two rules at once
// prove it: a null block with length 4 at offset 99 gives 100, not 201. SizeToEnd has no special
// meaning here, and with offset 2 a plain sum of offset and length would wrap round to a small end
// that looks valid.
TEST(CopyFill, BlockCopyChecksInOrder) {
  const unsigned char block[] = {10, 11, 12, 13, 14, 15};
  RunCases({
      {"length 0 beats a null block and a far offset",
       [](KMemory& k) { return k.BlockCopy(nullptr, 0, 99); }, 0, kOneToSix},
      {"null block beats a far offset", [](KMemory& k) { return k.BlockCopy(nullptr, 4, 99); }, 100,
       kOneToSix},
      {"null block in range", [](KMemory& k) { return k.BlockCopy(nullptr, 2, 0); }, 100,
       kOneToSix},
      {"ends past the end", [&](KMemory& k) { return k.BlockCopy(block, 4, 3); }, 201, kOneToSix},
      {"starts at the end", [&](KMemory& k) { return k.BlockCopy(block, 1, 6); }, 201, kOneToSix},
      {"SizeToEnd is a plain length",
       [&](KMemory& k) { return k.BlockCopy(block, KMemory::SizeToEnd, 0); }, 201, kOneToSix},
      {"end would pass 2^64 - 1",
       [&](KMemory& k) { return k.BlockCopy(block, KMemory::SizeToEnd, 2); }, 201, kOneToSix},
      {"inside", [&](KMemory& k) { return k.BlockCopy(block, 4, 2); }, 0, {1, 2, 10, 11, 12, 13}},
      {"whole workspace",
       [&](KMemory& k) { return k.BlockCopy(block, 6, 0); },
       0,
       {10, 11, 12, 13, 14, 15}},
      {"one byte at the last offset",
       [&](KMemory& k) { return k.BlockCopy(block, 1, 5); },
       0,
       {1, 2, 3, 4, 5, 10}},
  });
  // Length 0 succeeds without giving the object a workspace: it is still free afterwards.
  KMemory kFree;
  EXPECT_EQ(kFree.BlockCopy(block, 1, 0), KMemory::ErrorCode_OffsetLimit);
  EXPECT_EQ(kFree.BlockCopy(block, 0, 0), KMemory::ErrorCode_None);
  EXPECT_EQ(kFree.ObjectStatusGet(), KMemory::ObjectStatus_Free);
}

// The result must be as if the source had been read completely before the first write. Copying 4
// bytes from offset 0 to offset 1 gives 1 1 2 3 4 6; a plain loop from the lowest address up would
// read bytes it had just written and give 1 1 1 1 1 6.
TEST(CopyFill, BlockCopyReadsItsOwnBytesAsTheyWere) {
  RunCases({
      {"source below the target, overlapping",
       [](KMemory& k) { return k.BlockCopy(k.PointerGet(), 4, 1); },
       0,
       {1, 1, 2, 3, 4, 6}},
      {"source above the target, overlapping",
       [](KMemory& k) { return k.BlockCopy(k.PointerUCharGet(2), 4, 0); },
       0,
       {3, 4, 5, 6, 5, 6}},
      {"source is the target", [](KMemory& k) { return k.BlockCopy(k.PointerUCharGet(1), 3, 1); },
       0, kOneToSix},
      {"source beside the target",
       [](KMemory& k) { return k.BlockCopy(k.PointerGet(), 3, 3); },
       0,
       {1, 2, 3, 1, 2, 3}},
  });
}

// Whatever the object held, it ends with exactly one byte. The byte 0 on the empty object checks
// that a zero value still counts as content of size 1.
TEST(CopyFill, ByteCopyExactFromEveryStatus) {
  KMemory kFree;
  EXPECT_EQ(kFree.ByteCopyExact(0x5A), KMemory::ErrorCode_None);
  EXPECT_EQ(BytesOf(kFree), Bytes{0x5A});
  EXPECT_EQ(kFree.ObjectStatusGet(), KMemory::ObjectStatus_Enable);

  KMemory kEmpty(0);
  EXPECT_EQ(kEmpty.ByteCopyExact(0), KMemory::ErrorCode_None);
  EXPECT_EQ(BytesOf(kEmpty), Bytes{0});

  KMemory kFull;
  Load(kFull, kOneToSix);
  EXPECT_EQ(kFull.ByteCopyExact(0xFF), KMemory::ErrorCode_None);
  EXPECT_EQ(BytesOf(kFull), Bytes{0xFF});
}

// The size follows the block, so the workspace may shrink, keep its size or grow. Length 0 is
// decided before the null check and empties the object. The two kHuge cases must fail before the
// source is read, since the block has only 8 bytes and the workspace only 6, and they must leave
// the old content in place.
TEST(CopyFill, BlockCopyExact) {
  const unsigned char block[] = {10, 11, 12, 13, 14, 15, 16, 17};
  RunCases({
      {"length 0 empties whatever the pointer",
       [](KMemory& k) { return k.BlockCopyExact(nullptr, 0); },
       0,
       {}},
      {"null block", [](KMemory& k) { return k.BlockCopyExact(nullptr, 3); }, 100, kOneToSix},
      {"shorter", [&](KMemory& k) { return k.BlockCopyExact(block, 2); }, 0, {10, 11}},
      {"same size",
       [&](KMemory& k) { return k.BlockCopyExact(block, 6); },
       0,
       {10, 11, 12, 13, 14, 15}},
      {"longer",
       [&](KMemory& k) { return k.BlockCopyExact(block, 8); },
       0,
       {10, 11, 12, 13, 14, 15, 16, 17}},
      {"own bytes from offset 2",
       [](KMemory& k) { return k.BlockCopyExact(k.PointerUCharGet(2), 3); },
       0,
       {3, 4, 5}},
      {"own tail", [](KMemory& k) { return k.BlockCopyExact(k.PointerUCharGet(5), 1); }, 0, {6}},
      {"own whole workspace", [](KMemory& k) { return k.BlockCopyExact(k.PointerGet(), 6); }, 0,
       kOneToSix},
      {"a size the heap refuses", [&](KMemory& k) { return k.BlockCopyExact(block, kHuge); }, 200,
       kOneToSix},
      {"own bytes too long to copy aside",
       [](KMemory& k) { return k.BlockCopyExact(k.PointerGet(), kHuge); }, 200, kOneToSix},
  });

  // With length 0 the pointer plays no part, and a free object becomes empty instead of staying
  // free.
  for (const void* pBlock : {static_cast<const void*>(nullptr), static_cast<const void*>(block)}) {
    KMemory kFree;
    EXPECT_EQ(kFree.BlockCopyExact(pBlock, 0), KMemory::ErrorCode_None);
    EXPECT_EQ(kFree.ObjectStatusGet(), KMemory::ObjectStatus_Empty);
  }
  // The refused call must leave the object free and usable, which the successful copy on the same
  // object then shows. The last check proves that the object holds its own copy and not the
  // caller's address.
  KMemory kFree;
  EXPECT_EQ(kFree.BlockCopyExact(nullptr, 2), KMemory::ErrorCode_Parameter);
  EXPECT_EQ(kFree.ObjectStatusGet(), KMemory::ObjectStatus_Free);
  EXPECT_EQ(kFree.BlockCopyExact(block, 3), KMemory::ErrorCode_None);
  EXPECT_EQ(BytesOf(kFree), (Bytes{10, 11, 12}));
  EXPECT_NE(kFree.PointerGet(), static_cast<const void*>(block));
}

// SizeToEnd is resolved first, so an offset beyond the end gives 201 even with a null destination.
// A length of 0 then succeeds, next comes the null check with 100, and the range is checked last.
TEST(CopyFill, BlockCopyTo) {
  struct {
    const char* name;
    bool bNullDestination;
    unsigned long long ullOffset;
    unsigned long long ullSize;
    int lExpected;
    Bytes copied;  // what lands at the start of the destination
  } const cases[] = {
      {"SizeToEnd from offset 4", false, 4, KMemory::SizeToEnd, 0, {5, 6}},
      {"SizeToEnd from the end copies nothing", false, 6, KMemory::SizeToEnd, 0, {}},
      {"SizeToEnd beyond the end", false, 7, KMemory::SizeToEnd, 201, {}},
      {"SizeToEnd beyond the end beats a null destination", true, 7, KMemory::SizeToEnd, 201, {}},
      {"length 0 beats a null destination", true, 99, 0, 0, {}},
      {"null destination", true, 0, 2, 100, {}},
      {"null destination beats a bad range", true, 5, 4, 100, {}},
      {"overrun", false, 3, 4, 201, {}},
      {"starts at the end", false, 6, 1, 201, {}},
      {"inside", false, 1, 3, 0, {2, 3, 4}},
      {"whole", false, 0, 6, 0, kOneToSix},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KMemory kMem;
    Load(kMem, kOneToSix);
    // The call goes through a const reference, so the test compiles only while BlockCopyTo can be
    // used on a const object.
    const KMemory& kConst = kMem;
    // Two bytes longer than the workspace and filled with a marker value, so that a write past the
    // requested length shows up.
    Bytes destination(8, 0xEE);
    EXPECT_EQ(kConst.BlockCopyTo(c.bNullDestination ? nullptr : destination.data(), c.ullOffset,
                                 c.ullSize),
              c.lExpected);
    // The expected bytes are padded with the same marker. For a failing case the list is empty,
    // which demands an untouched destination.
    Bytes expected = c.copied;
    expected.resize(8, 0xEE);
    EXPECT_EQ(destination, expected);
    EXPECT_EQ(BytesOf(kMem), kOneToSix);
  }

  // The size of a free object is 0, so SizeToEnd from offset 0 means no bytes and succeeds, while
  // a plain length of 1 runs past the end.
  KMemory kFree;
  unsigned char ucByte = 0;
  EXPECT_EQ(kFree.BlockCopyTo(&ucByte, 0, KMemory::SizeToEnd), KMemory::ErrorCode_None);
  EXPECT_EQ(kFree.BlockCopyTo(&ucByte, 0, 1), KMemory::ErrorCode_OffsetLimit);
}

// In the first case offset 1 receives the 1 from offset 0, offset 2 then reads that new 1, and so
// on up to offset 4. BlockCopy gives 1 1 2 3 4 6 for the same ranges. With the destination below
// the source, each byte is read before it is overwritten, so the tail 3 4 5 6 arrives intact.
TEST(CopyFill, BlockCopyToIntoTheWorkspaceKeepsTheIncreasingByteOrder) {
  // No guard: a destination just above the source repeats the source's first byte, exactly as
  // a byte-by-byte copy from the lowest address up does.
  RunCases({
      {"destination above the source",
       [](KMemory& k) { return k.BlockCopyTo(k.PointerUCharGet(1), 0, 4); },
       0,
       {1, 1, 1, 1, 1, 6}},
      {"destination below the source",
       [](KMemory& k) { return k.BlockCopyTo(k.PointerGet(), 2, KMemory::SizeToEnd); },
       0,
       {3, 4, 5, 6, 5, 6}},
  });
}

// At offset 7 a length of 0 succeeds but SizeToEnd fails, because SizeToEnd has to be resolved
// against an offset that is at most the size. SizeToEnd - 1 is an ordinary length; from offset 2
// its end wraps past the 64-bit range and must still be refused.
TEST(CopyFill, ByteFillAndZeroFill) {
  RunCases({
      {"SizeToEnd from offset 2",
       [](KMemory& k) { return k.ByteFill(0xFF, 2, KMemory::SizeToEnd); },
       0,
       {1, 2, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"SizeToEnd from the end", [](KMemory& k) { return k.ByteFill(0xFF, 6, KMemory::SizeToEnd); },
       0, kOneToSix},
      {"SizeToEnd beyond the end",
       [](KMemory& k) { return k.ByteFill(0xFF, 7, KMemory::SizeToEnd); }, 201, kOneToSix},
      {"length 0 beyond the end", [](KMemory& k) { return k.ByteFill(0xFF, 7, 0); }, 0, kOneToSix},
      {"overrun", [](KMemory& k) { return k.ByteFill(0xFF, 3, 4); }, 201, kOneToSix},
      {"huge plain length", [](KMemory& k) { return k.ByteFill(0xFF, 1, KMemory::SizeToEnd - 1); },
       201, kOneToSix},
      {"end would pass 2^64 - 1",
       [](KMemory& k) { return k.ByteFill(0xFF, 2, KMemory::SizeToEnd - 1); }, 201, kOneToSix},
      {"one byte", [](KMemory& k) { return k.ByteFill(0, 5, 1); }, 0, {1, 2, 3, 4, 5, 0}},
      {"ZeroFill", [](KMemory& k) { return k.ZeroFill(); }, 0, Bytes(6, 0)},
  });

  // Tries each byte value on offsets 1 to 4. The untouched 1 and 6 on either side show that the
  // fill stops at both edges.
  for (int lByte = 0; lByte < 256; ++lByte) {
    KMemory kMem;
    Load(kMem, kOneToSix);
    const unsigned char ucByte = static_cast<unsigned char>(lByte);
    ASSERT_EQ(kMem.ByteFill(ucByte, 1, 4), KMemory::ErrorCode_None);
    ASSERT_EQ(BytesOf(kMem), (Bytes{1, ucByte, ucByte, ucByte, ucByte, 6})) << lByte;
  }

  // Filling nothing succeeds and must not change the status: a free object stays free and an empty
  // one stays empty.
  KMemory kFree;
  EXPECT_EQ(kFree.ZeroFill(), KMemory::ErrorCode_None);
  EXPECT_EQ(kFree.ObjectStatusGet(), KMemory::ObjectStatus_Free);
  EXPECT_EQ(kFree.ByteFill(1, 0, KMemory::SizeToEnd), KMemory::ErrorCode_None);
  EXPECT_EQ(kFree.ByteFill(1, 0, 1), KMemory::ErrorCode_OffsetLimit);
  KMemory kEmpty(0);
  EXPECT_EQ(kEmpty.ZeroFill(), KMemory::ErrorCode_None);
  EXPECT_EQ(kEmpty.ObjectStatusGet(), KMemory::ObjectStatus_Empty);
}

// The order is pattern length 0, SizeToEnd beyond the end, an empty range, the null pattern, then
// the range. So a null pattern with SizeToEnd gives 201 from offset 7 but 0 from offset 6, where
// no byte is left to fill. The pattern starts at the first byte of the range, not at offset 0 of
// the workspace: 7 8 over 5 bytes from offset 1 writes 7 8 7 8 7.
TEST(CopyFill, BlockFillChecksInOrder) {
  const unsigned char pattern[] = {7, 8, 9, 10, 11, 12, 13, 14};
  RunCases({
      {"pattern 7 8 from offset 1 over 5 bytes",
       [&](KMemory& k) { return k.BlockFill(pattern, 2, 1, 5); },
       0,
       {1, 7, 8, 7, 8, 7}},
      {"SizeToEnd",
       [&](KMemory& k) { return k.BlockFill(pattern, 3, 2, KMemory::SizeToEnd); },
       0,
       {1, 2, 7, 8, 9, 7}},
      {"one-byte pattern",
       [&](KMemory& k) { return k.BlockFill(pattern, 1, 0, 3); },
       0,
       {7, 7, 7, 4, 5, 6}},
      {"pattern longer than the range",
       [&](KMemory& k) { return k.BlockFill(pattern, 8, 3, 2); },
       0,
       {1, 2, 3, 7, 8, 6}},
      {"pattern length 0 beats everything",
       [](KMemory& k) { return k.BlockFill(nullptr, 0, 99, KMemory::SizeToEnd); }, 0, kOneToSix},
      {"SizeToEnd beyond the end beats a null pattern",
       [](KMemory& k) { return k.BlockFill(nullptr, 2, 7, KMemory::SizeToEnd); }, 201, kOneToSix},
      {"SizeToEnd at the end beats a null pattern",
       [](KMemory& k) { return k.BlockFill(nullptr, 2, 6, KMemory::SizeToEnd); }, 0, kOneToSix},
      {"length 0 beats a null pattern", [](KMemory& k) { return k.BlockFill(nullptr, 2, 99, 0); },
       0, kOneToSix},
      {"null pattern", [](KMemory& k) { return k.BlockFill(nullptr, 2, 0, 3); }, 100, kOneToSix},
      {"null pattern beats a bad range", [](KMemory& k) { return k.BlockFill(nullptr, 2, 5, 9); },
       100, kOneToSix},
      {"overrun", [&](KMemory& k) { return k.BlockFill(pattern, 2, 2, 5); }, 201, kOneToSix},
      {"starts beyond the end", [&](KMemory& k) { return k.BlockFill(pattern, 2, 7, 1); }, 201,
       kOneToSix},
  });
}

// The pattern counts as it was before the call, even where the fill overwrites it. With 1 2 3 at
// offset 0 and a range from offset 1, the fill writes 1 2 3 1 2; reading the pattern live would
// repeat the first 1 throughout.
TEST(CopyFill, BlockFillReadsItsOwnPatternAsItWas) {
  RunCases({
      {"pattern at the start of the range",
       [](KMemory& k) { return k.BlockFill(k.PointerUCharGet(1), 3, 1, 5); },
       0,
       {1, 2, 3, 4, 2, 3}},
      {"pattern below the range, overlapping",
       [](KMemory& k) { return k.BlockFill(k.PointerGet(), 3, 1, 5); },
       0,
       {1, 1, 2, 3, 1, 2}},
      {"pattern at the end of the range",
       [](KMemory& k) { return k.BlockFill(k.PointerUCharGet(4), 2, 0, 6); },
       0,
       {5, 6, 5, 6, 5, 6}},
      {"pattern outside the range",
       [](KMemory& k) { return k.BlockFill(k.PointerGet(), 2, 2, 4); },
       0,
       {1, 2, 1, 2, 1, 2}},
      {"only the pattern's unused part lies in the range",
       [](KMemory& k) { return k.BlockFill(k.PointerGet(), 4, 3, 2); },
       0,
       {1, 2, 3, 1, 2, 6}},
  });
}

// A seeded comparison with a byte-by-byte model: random ranges (some of them bad) and sources
// either outside the object or inside its own workspace.
TEST(CopyFill, MatchesAByteByByteModel) {
  // The seed is fixed, so a failing step comes back on the next run. Adding, removing or
  // reordering a draw changes the steps that follow it.
  const unsigned uSeed = 4242;
  std::mt19937 random(uSeed);
  // Gives a value from 0 to ullLimit - 1. The limit must not be 0, as it is the divisor.
  auto Below = [&](unsigned long long ullLimit) {
    return static_cast<unsigned long long>(random() % ullLimit);
  };
  KMemory kMem;
  Bytes model;
  Bytes external(64);
  for (int lStep = 0; lStep < 4000; ++lStep) {
    SCOPED_TRACE(testing::Message() << "seed " << uSeed << ", step " << lStep);
    // The model starts empty, so the first step loads 4 to 63 bytes into both sides; later about
    // one step in 50 reloads. The members compared below keep the size, so it stays at 4 or more
    // and Below(ullSize) has a valid limit.
    if (model.size() < 4 || Below(50) == 0) {
      model.resize(4 + Below(60));
      for (auto& uc : model) uc = static_cast<unsigned char>(random());
      ASSERT_EQ(kMem.BlockCopyExact(model.data(), model.size()), KMemory::ErrorCode_None);
    }
    for (auto& uc : external) uc = static_cast<unsigned char>(random());
    const unsigned long long ullSize = model.size();
    // Reaches from 0 to two past the end, so good ranges, the end itself and bad ranges all occur.
    // The length is drawn the same way.
    const unsigned long long ullOffset = Below(ullSize + 3);
    unsigned long long ullLength = Below(ullSize + 3);
    const bool bToEnd = Below(4) == 0;
    if (bToEnd) ullLength = KMemory::SizeToEnd;
    const bool bInternal = Below(2) == 0;
    const unsigned long long ullSourceOffset = Below(ullSize);
    // Keeps an internal source within the workspace: with size 10 and source offset 7, at most 3
    // bytes remain. The source size is at least 1, which also keeps the modulo in the fill model
    // valid.
    const unsigned long long ullSourceLimit = bInternal ? ullSize - ullSourceOffset : 64;
    const unsigned long long ullSourceSize = 1 + Below(ullSourceLimit);
    const unsigned char* pSource =
        bInternal ? kMem.PointerUCharGet(ullSourceOffset) : external.data();
    // A copy made before the call, because the call may overwrite an internal source while the
    // model still needs the old bytes.
    const Bytes source(pSource, pSource + ullSourceSize);

    // The range the model expects, with SizeToEnd resolved where the member accepts it.
    const bool bStartInside = ullOffset < ullSize;
    unsigned long long ullRange = ullLength;
    // Beyond the end there is nothing to resolve, and 0 is only a filler: the branches below test
    // that case first and expect 201.
    if (bToEnd) ullRange = ullOffset <= ullSize ? ullSize - ullOffset : 0;
    // The start is tested first because the unsigned subtraction would wrap for an offset beyond
    // the size. SizeToEnd exactly at the end leaves this false with a range of 0, so the branches
    // below must accept an empty range before they look at it.
    const bool bRangeInside = bStartInside && ullRange <= ullSize - ullOffset;

    Bytes expected = model;
    int lExpected = 0;
    int lResult = 0;
    switch (Below(4)) {
      case 0: {  // BlockCopy: the source length is the range
        // Only this branch ignores ullLength. Its source size is at least 1, so a start at the end
        // fails here although an empty range would pass elsewhere.
        if (!(bStartInside && ullSourceSize <= ullSize - ullOffset)) {
          lExpected = 201;
        } else {
          for (unsigned long long i = 0; i < ullSourceSize; ++i) {
            expected[ullOffset + i] = source[i];
          }
        }
        lResult = kMem.BlockCopy(pSource, ullSourceSize, ullOffset);
        break;
      }
      case 1: {  // BlockFill
        if (bToEnd && ullOffset > ullSize) {
          lExpected = 201;
        } else if (ullRange != 0) {
          if (!bRangeInside) {
            lExpected = 201;
          } else {
            for (unsigned long long i = 0; i < ullRange; ++i) {
              // The index counts from the start of the range, so the pattern begins there and
              // repeats: with a source of 3 bytes, the fourth byte written is source[0] again.
              expected[ullOffset + i] = source[i % ullSourceSize];
            }
          }
        }
        lResult = kMem.BlockFill(pSource, ullSourceSize, ullOffset, ullLength);
        break;
      }
      case 2: {  // ByteFill
        const unsigned char ucByte = static_cast<unsigned char>(random());
        if (bToEnd && ullOffset > ullSize) {
          lExpected = 201;
        } else if (ullRange != 0) {
          if (!bRangeInside) {
            lExpected = 201;
          } else {
            for (unsigned long long i = 0; i < ullRange; ++i) expected[ullOffset + i] = ucByte;
          }
        }
        lResult = kMem.ByteFill(ucByte, ullOffset, ullLength);
        break;
      }
      default: {  // BlockCopyTo, out of the object
        // Room for the longest plain length drawn, size + 2, so a range that is wrongly accepted
        // shows as changed marker bytes.
        Bytes destination(ullSize + 3, 0xEE);
        Bytes expectedOut = destination;
        if (bToEnd && ullOffset > ullSize) {
          lExpected = 201;
        } else if (ullRange != 0) {
          if (!bRangeInside) {
            lExpected = 201;
          } else {
            for (unsigned long long i = 0; i < ullRange; ++i) {
              expectedOut[i] = model[ullOffset + i];
            }
          }
        }
        lResult = kMem.BlockCopyTo(destination.data(), ullOffset, ullLength);
        ASSERT_EQ(destination, expectedOut);
        break;
      }
    }
    // These checks stop the test at the first difference, since later steps start from the bytes
    // this one left.
    ASSERT_EQ(lResult, lExpected);
    // After a refused call expected is still the old model, so the byte comparison also proves
    // that the failure changed nothing.
    model = expected;
    ASSERT_EQ(BytesOf(kMem), model);
  }
}

}  // namespace
