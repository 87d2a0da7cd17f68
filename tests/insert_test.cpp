// Opening gaps and appending: the order of the checks, the gap's fill (and what a gap without
// one keeps), patterns read from the workspace itself, refused sizes, and a seeded comparison
// with a std::vector model.

#include <gtest/gtest.h>
#include <stdint.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "k_memory.h"
#include "support/test_support.h"

namespace {

using kmemory_test::Bytes;
using kmemory_test::BytesOf;
using kmemory_test::BytesOfText;
using kmemory_test::Load;

// The string is built from the whole byte range, not from a terminated pointer, so its length is
// the number of bytes BytesOf returns and a zero byte would count like any other.
std::string Text(const KMemory& kMem) {
  const Bytes bytes = BytesOf(kMem);
  return std::string(bytes.begin(), bytes.end());
}

// Added to the five bytes of the starting text, 2^62 still fits in 64 bits, so the cases that use
// it are not about a sum that wraps.
const unsigned long long kHuge = 1ull << 62;

// One call on an object that starts as `start`, its expected code and resulting text (the
// starting text whenever the call fails).
struct Case {
  const char* name;
  // Loaded through BytesOfText before the call. The bytes are known, so each expected text can be
  // worked out by hand.
  const char* start;
  std::function<int(KMemory&)> call;
  // Written as a plain number in the tables: 0 for success, 100 for a null pattern or block, 201
  // for an offset beyond the end, 200 for a size that cannot be had.
  int lExpected;
  std::string expected;
};

// Each case gets an object of its own, so no case depends on what an earlier one left and the rows
// can be reordered or added freely.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KMemory kMem;
    Load(kMem, BytesOfText(c.start));
    // Taken after Load, because loading may itself give the object another block; the address to
    // hold on to is the one the call under test finds.
    const void* pBefore = kMem.PointerGet();
    EXPECT_EQ(c.call(kMem), c.lExpected);
    EXPECT_EQ(Text(kMem), c.expected);
    // A failed call must leave the block where it was as well as its text. A successful one may
    // move the block to grow it, so its address is not compared.
    if (c.lExpected != KMemory::ErrorCode_None) {
      EXPECT_EQ(kMem.PointerGet(), pBefore);
    }
  }
}

TEST(Insert, GapsAndTheirFill) {
  // The lambda of the repeated-byte case captures this by reference, which holds because RunCases
  // makes its calls before this scope ends.
  const unsigned char minus = '-';
  // The fill starts with the pattern's first byte at the start of the gap and is cut where the gap
  // ends. A gap of 5 at offset 1 of "ab" with the pattern "xy" takes xyxyx, giving "axyxyxb"; a
  // gap of 2 with "xyz" takes just xy. An offset equal to the size is valid and appends, while 7
  // on six bytes is refused.
  RunCases({
      {"byte inside", "abcdef", [](KMemory& k) { return k.ByteInsert('x', 2); }, 0, "abxcdef"},
      {"byte at offset 0", "abcdef", [](KMemory& k) { return k.ByteInsert('x', 0); }, 0, "xabcdef"},
      {"byte at the end", "abcdef", [](KMemory& k) { return k.ByteInsert('x', 6); }, 0, "abcdefx"},
      {"byte beyond the end", "abcdef", [](KMemory& k) { return k.ByteInsert('x', 7); }, 201,
       "abcdef"},
      {"repeated byte", "abc", [&](KMemory& k) { return k.SpaceInsert(3, 1, minus); }, 0, "a---bc"},
      {"pattern repeated and cut", "ab", [](KMemory& k) { return k.SpaceInsert(5, 1, "xy", 2); }, 0,
       "axyxyxb"},
      {"pattern longer than the gap", "ab",
       [](KMemory& k) { return k.SpaceInsert(2, 1, "xyz", 3); }, 0, "axyb"},
      {"pattern as long as the gap", "ab", [](KMemory& k) { return k.SpaceInsert(3, 2, "xyz", 3); },
       0, "abxyz"},
      {"one-byte pattern", "ab", [](KMemory& k) { return k.SpaceInsert(4, 1, "q", 1); }, 0,
       "aqqqqb"},
      {"block", "abcdef", [](KMemory& k) { return k.BlockInsert("XYZ", 3, 3); }, 0, "abcXYZdef"},
      {"block at the end", "abcdef", [](KMemory& k) { return k.BlockInsert("XYZ", 3, 6); }, 0,
       "abcdefXYZ"},
      {"byte appended", "abc", [](KMemory& k) { return k.ByteCat('d'); }, 0, "abcd"},
      {"block appended", "abc", [](KMemory& k) { return k.BlockCat("de", 2); }, 0, "abcde"},
      {"bytes appended", "abc", [](KMemory& k) { return k.SpaceCat(3, 'z'); }, 0, "abczzz"},
      {"pattern appended", "abc", [](KMemory& k) { return k.SpaceCat(5, "xy", 2); }, 0, "abcxyxyx"},
  });
}

// For a gap of 2 at offset 1 of "abcd", the tail bcd is copied to offsets 3 to 5. Offsets 1 and 2
// are not written, so they still hold b and c, and the text reads "abcbcd". These rows pin that
// result down, so clearing the gap would fail them.
TEST(Insert, GapWithoutFillKeepsTheBytesTheMoveLeft) {
  // The tail moves up and nothing clears the places it leaves: each gap byte below the old
  // size still holds the byte that stood at that offset.
  RunCases({
      {"two bytes at 1", "abcd", [](KMemory& k) { return k.SpaceInsert(2, 1); }, 0, "abcbcd"},
      {"one byte at 0", "abcd", [](KMemory& k) { return k.SpaceInsert(1, 0); }, 0, "aabcd"},
      {"as long as the tail", "abcd", [](KMemory& k) { return k.SpaceInsert(3, 1); }, 0, "abcdbcd"},
      {"a pattern of length 0 is no fill", "abcd",
       [](KMemory& k) { return k.SpaceInsert(2, 1, "xy", 0); }, 0, "abcbcd"},
      {"a block of length 0 inserts nothing", "abcd",
       [](KMemory& k) { return k.BlockInsert("xy", 0, 1); }, 0, "abcd"},
  });

  // A gap reaching past the old size: its bytes there are unspecified, the others are known.
  KMemory kMem;
  Load(kMem, BytesOfText("abcd"));
  // The tail bcd goes from offset 1 to offset 6. Of the gap's offsets 1 to 5, the first three lie
  // below the old size of 4 and keep bcd, while offsets 4 and 5 were not part of the old content.
  ASSERT_EQ(kMem.SpaceInsert(5, 1), KMemory::ErrorCode_None);
  const std::string text = Text(kMem);
  // This has to stop the test on a mismatch, since substr below throws when its start lies past
  // the end of the string.
  ASSERT_EQ(text.size(), 9u);
  // These four bytes are the untouched a and the three gap bytes that kept their old values.
  // Offsets 4 and 5 are skipped because nothing is promised about them.
  EXPECT_EQ(text.substr(0, 4), "abcd");
  EXPECT_EQ(text.substr(6), "bcd");

  // Appending without a fill leaves three unspecified bytes at offsets 9 to 11, so only the new
  // size and the tail in front of them are compared.
  ASSERT_EQ(kMem.SpaceCat(3), KMemory::ErrorCode_None);
  EXPECT_EQ(kMem.SizeGet(), 12u);
  EXPECT_EQ(Text(kMem).substr(6, 3), "bcd");
}

// Rows with two things wrong at once fix which check wins: a gap of 0 succeeds before anything
// else is looked at, then comes the null pattern (100), then the offset (201), then the size
// (200). Swapping two checks in the implementation changes the code that one of these rows
// returns.
TEST(Insert, ChecksRunInOrder) {
  const char* const kStart = "abcde";
  // SizeToEnd - 2 added to the five bytes held would be SizeToEnd + 3, which no longer fits,
  // whereas SizeToEnd - 5 lands exactly on SizeToEnd and is refused too. In the last row the
  // pattern claims 2^62 bytes although five are there, so the refusal has to come before the
  // pattern is read.
  RunCases({
      {"gap 0 beats a far offset", kStart, [](KMemory& k) { return k.SpaceInsert(0, 99); }, 0,
       kStart},
      {"gap 0 beats a null pattern", kStart,
       [](KMemory& k) { return k.SpaceInsert(0, 99, nullptr, 5); }, 0, kStart},
      {"block length 0 with a null block", kStart,
       [](KMemory& k) { return k.BlockInsert(nullptr, 0, 99); }, 0, kStart},
      {"null pattern", kStart, [](KMemory& k) { return k.SpaceInsert(3, 0, nullptr, 5); }, 100,
       kStart},
      {"null pattern beats a far offset", kStart,
       [](KMemory& k) { return k.SpaceInsert(3, 99, nullptr, 5); }, 100, kStart},
      {"null pattern beats a size past 2^64 - 1", kStart,
       [](KMemory& k) { return k.SpaceInsert(KMemory::SizeToEnd - 2, 5, nullptr, 3); }, 100,
       kStart},
      {"null block", kStart, [](KMemory& k) { return k.BlockInsert(nullptr, 2, 0); }, 100, kStart},
      {"null block appended", kStart, [](KMemory& k) { return k.BlockCat(nullptr, 2); }, 100,
       kStart},
      {"null pattern appended", kStart, [](KMemory& k) { return k.SpaceCat(2, nullptr, 1); }, 100,
       kStart},
      {"offset beyond the end", kStart, [](KMemory& k) { return k.SpaceInsert(3, 6); }, 201,
       kStart},
      {"SizeToEnd is no offset here", kStart,
       [](KMemory& k) { return k.SpaceInsert(1, KMemory::SizeToEnd, 'x'); }, 201, kStart},
      {"far offset beats a size past 2^64 - 1", kStart,
       [](KMemory& k) { return k.SpaceInsert(KMemory::SizeToEnd - 2, 99); }, 201, kStart},
      {"size past 2^64 - 1", kStart,
       [](KMemory& k) { return k.SpaceInsert(KMemory::SizeToEnd - 2, 5, 'x'); }, 200, kStart},
      {"size past 2^64 - 1 inside", kStart,
       [](KMemory& k) { return k.SpaceInsert(KMemory::SizeToEnd - 2, 1); }, 200, kStart},
      {"gap of SizeToEnd bytes", kStart,
       [](KMemory& k) { return k.SpaceInsert(KMemory::SizeToEnd, 0, "xy", 2); }, 200, kStart},
      {"size the heap refuses", kStart, [](KMemory& k) { return k.SpaceInsert(kHuge, 2, 'x'); },
       200, kStart},
      {"size the heap refuses, appended", kStart, [](KMemory& k) { return k.SpaceCat(kHuge); }, 200,
       kStart},
      {"largest size there is", kStart,
       [](KMemory& k) { return k.SpaceCat(KMemory::SizeToEnd - 5); }, 200, kStart},
      {"own pattern too long to copy aside", kStart,
       [](KMemory& k) { return k.SpaceInsert(kHuge, 1, k.PointerGet(), kHuge); }, 200, kStart},
  });
}

// The expected texts use the bytes as they stood before the call, wherever the pattern lies. For
// the block at offset 3 inserted at offset 1, the tail bcdef moves to offset 4, so reading offsets
// 3 to 5 afterwards would give dbc instead of def. A block across the offset has one part that
// stays and one that moves.
TEST(Insert, PatternFromTheWorkspaceIsReadAsItWas) {
  RunCases({
      {"block before the offset", "abcdef",
       [](KMemory& k) { return k.BlockInsert(k.PointerUCharGet(0), 3, 1); }, 0, "aabcbcdef"},
      {"block in the tail that moves", "abcdef",
       [](KMemory& k) { return k.BlockInsert(k.PointerUCharGet(3), 3, 1); }, 0, "adefbcdef"},
      {"block across the offset", "abcdef",
       [](KMemory& k) { return k.BlockInsert(k.PointerUCharGet(1), 3, 2); }, 0, "abbcdcdef"},
      {"whole workspace appended", "abc",
       [](KMemory& k) { return k.BlockCat(k.PointerGet(), k.SizeGet()); }, 0, "abcabc"},
      {"whole workspace at offset 0", "abc",
       [](KMemory& k) { return k.BlockInsert(k.PointerGet(), 3, 0); }, 0, "abcabc"},
      {"pattern repeated from the tail", "abcdef",
       [](KMemory& k) { return k.SpaceInsert(7, 2, k.PointerUCharGet(4), 2); }, 0, "abefefefecdef"},
      {"pattern longer than the gap, from the tail", "abcdef",
       [](KMemory& k) { return k.SpaceInsert(2, 0, k.PointerUCharGet(3), 3); }, 0, "deabcdef"},
      {"one byte from the tail", "abcdef",
       [](KMemory& k) { return k.SpaceInsert(3, 0, k.PointerUCharGet(5), 1); }, 0, "fffabcdef"},
      {"pattern appended from the start", "abc",
       [](KMemory& k) { return k.SpaceCat(4, k.PointerGet(), 2); }, 0, "abcabab"},
  });
}

TEST(Insert, GrowthThatMovesTheBlockStillReadsTheOldPattern) {
  // A gap of 1 MiB makes the heap move the block; the pattern's old address is then freed.
  // Reading it there would be a use after free, which AddressSanitizer reports.
  const unsigned long long ullGap = 1ull << 20;
  KMemory kMem;
  Bytes start(256);
  // Each byte equals its own offset, so a byte that ends up in the wrong place shows by its value.
  for (size_t i = 0; i < start.size(); ++i) start[i] = static_cast<unsigned char>(i);
  Load(kMem, start);
  // The pattern is the values 200 to 206. It lies behind the insertion offset 100, so it belongs
  // to the tail that moves as well as to the block that is replaced.
  ASSERT_EQ(kMem.SpaceInsert(ullGap, 100, kMem.PointerUCharGet(200), 7), KMemory::ErrorCode_None);
  ASSERT_EQ(kMem.SizeGet(), 256 + ullGap);
  for (unsigned long long i = 0; i < 100; ++i) ASSERT_EQ(kMem[i], i) << i;
  // The step 331 is 47 * 7 + 2, so successive samples shift by 2 within the pattern and reach all
  // seven of its positions.
  for (unsigned long long i = 0; i < ullGap; i += 331) {
    ASSERT_EQ(kMem[100 + i], 200 + i % 7) << i;
  }
  // The old bytes from offset 100 on must now stand ullGap further up, with their values
  // unchanged.
  for (unsigned long long i = 100; i < 256; ++i) ASSERT_EQ(kMem[ullGap + i], i) << i;

  // The same for the whole workspace appended to itself, twice over.
  KMemory kDouble;
  Load(kDouble, start);
  // Each round doubles the size, so twelve rounds take 256 bytes to 256 * 4096, which is 1 MiB.
  // The source is the entire workspace each time, and both arguments are read before the call
  // changes anything.
  for (int lRound = 0; lRound < 12; ++lRound) {
    ASSERT_EQ(kDouble.BlockCat(kDouble.PointerGet(), kDouble.SizeGet()), KMemory::ErrorCode_None);
  }
  ASSERT_EQ(kDouble.SizeGet(), 256u << 12);
  // The size stays a multiple of 256, so the value at any offset is that offset modulo 256. The
  // odd step 97 shares no factor with 256, so the samples cover all byte values.
  for (unsigned long long i = 0; i < kDouble.SizeGet(); i += 97) {
    ASSERT_EQ(kDouble[i], i % 256) << i;
  }
}

// A free object behaves as one of size 0: offset 0 is accepted, offset 1 is refused, and the first
// successful gap of at least one byte makes it enabled. Calls that add nothing, whether they
// succeed or fail, must leave the status as it was, which keeps the free and the empty state
// apart.
TEST(Insert, FreeAndEmptyObjects) {
  KMemory kFree;
  EXPECT_EQ(kFree.SpaceCat(0), KMemory::ErrorCode_None);
  EXPECT_EQ(kFree.ObjectStatusGet(), KMemory::ObjectStatus_Free);
  EXPECT_EQ(kFree.SpaceInsert(2, 1, 'x'), KMemory::ErrorCode_OffsetLimit);
  EXPECT_EQ(kFree.ObjectStatusGet(), KMemory::ObjectStatus_Free);
  EXPECT_EQ(kFree.ByteCat('a'), KMemory::ErrorCode_None);
  EXPECT_EQ(kFree.ObjectStatusGet(), KMemory::ObjectStatus_Enable);
  EXPECT_EQ(Text(kFree), "a");

  KMemory kFreeGap;
  // Without a fill the three bytes are unspecified, so the size and the status are checked but not
  // the text.
  EXPECT_EQ(kFreeGap.SpaceCat(3), KMemory::ErrorCode_None);
  EXPECT_EQ(kFreeGap.ObjectStatusGet(), KMemory::ObjectStatus_Enable);
  EXPECT_EQ(kFreeGap.SizeGet(), 3u);

  KMemory kFreeBlock;
  EXPECT_EQ(kFreeBlock.BlockInsert("hello", 5, 0), KMemory::ErrorCode_None);
  EXPECT_EQ(Text(kFreeBlock), "hello");

  KMemory kEmpty(0);
  EXPECT_EQ(kEmpty.SpaceCat(0, 'x'), KMemory::ErrorCode_None);
  EXPECT_EQ(kEmpty.ObjectStatusGet(), KMemory::ObjectStatus_Empty);
  EXPECT_EQ(kEmpty.SpaceInsert(2, 0, 'z'), KMemory::ErrorCode_None);
  EXPECT_EQ(Text(kEmpty), "zz");
}

TEST(Insert, EveryByteValue) {
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end.
  for (int lByte = 0; lByte < 256; ++lByte) {
    const unsigned char ucByte = static_cast<unsigned char>(lByte);
    KMemory kMem;
    Load(kMem, {1, 2});
    ASSERT_EQ(kMem.ByteInsert(ucByte, 1), KMemory::ErrorCode_None);
    ASSERT_EQ(kMem.ByteCat(ucByte), KMemory::ErrorCode_None);
    ASSERT_EQ(kMem.SpaceInsert(2, 0, ucByte), KMemory::ErrorCode_None);
    // With b as the tested value, {1, 2} becomes {1, b, 2} by the insertion, {1, b, 2, b} by the
    // append, and {b, b, 1, b, 2, b} by the gap at the start.
    ASSERT_EQ(BytesOf(kMem), (Bytes{ucByte, ucByte, 1, ucByte, 2, ucByte})) << lByte;
  }
}

// A seeded comparison of every insertion and concatenation member with a std::vector model:
// random offsets (some beyond the end), gaps, and patterns either outside the object or inside
// its own workspace, in the bytes that stay or in those that move.
TEST(Insert, MatchesAVectorModel) {
  const unsigned uSeed = 31337;
  std::mt19937 random(uSeed);
  // Gives a number from 0 to ullLimit - 1. The limit must not be 0, since it is used as a divisor;
  // the calls below keep to that by adding to it or by testing the size first.
  auto Below = [&](unsigned long long ullLimit) {
    return static_cast<unsigned long long>(random() % ullLimit);
  };
  KMemory kMem;
  Bytes model;
  Bytes external(40);
  for (int lStep = 0; lStep < 5000; ++lStep) {
    SCOPED_TRACE(testing::Message() << "seed " << uSeed << ", step " << lStep);
    // Keeps the content from growing without bound: the model restarts with 0 to 19 fresh bytes
    // and the object is given the same ones, so both sides are equal again before the next step.
    if (model.size() > 3000) {
      model.resize(Below(20));
      for (auto& uc : model) uc = static_cast<unsigned char>(random());
      ASSERT_EQ(kMem.BlockCopyExact(model.data(), model.size()), KMemory::ErrorCode_None);
    }
    for (auto& uc : external) uc = static_cast<unsigned char>(random());
    const unsigned long long ullOldSize = model.size();
    const unsigned char ucByte = static_cast<unsigned char>(random());
    // About a quarter of the steps ask for no gap. The others take 1 to 12 bytes, or 1 to 200
    // about once in eight.
    unsigned long long ullGap = Below(4) == 0 ? 0 : 1 + Below(Below(8) == 0 ? 200 : 12);
    // The range runs to the old size plus one, so exactly one of the possible offsets lies beyond
    // the end.
    unsigned long long ullOffset = Below(ullOldSize + 2);
    const bool bInternal = ullOldSize > 0 && Below(2) == 0;
    const unsigned long long ullSourceOffset = bInternal ? Below(ullOldSize) : 0;
    // The internal source stays inside the old content: with 12 bytes and a source offset of 10,
    // the size is 1 or 2.
    const unsigned long long ullSourceSize =
        bInternal ? 1 + Below(ullOldSize - ullSourceOffset) : 1 + Below(external.size());
    const unsigned char* pSource =
        bInternal ? kMem.PointerUCharGet(ullSourceOffset) : external.data();
    // Copied before the call, because an internal source may be overwritten or its block given up
    // while the object grows. The expected fill is built from this copy.
    const Bytes source(pSource, pSource + ullSourceSize);

    // The gap's expected bytes; an empty `fill` means no fill.
    Bytes fill;
    int lResult = 0;
    const int lForm = static_cast<int>(Below(9));
    // Moving the offset to the end lets the Cat forms share the checks below, and they can then
    // not fall into the branch for a far offset.
    if (lForm >= 5) ullOffset = ullOldSize;  // the Cat forms append
    switch (lForm) {
      case 0:
        lResult = kMem.SpaceInsert(ullGap, ullOffset);
        break;
      case 1:
        fill.assign(ullGap, ucByte);
        lResult = kMem.SpaceInsert(ullGap, ullOffset, ucByte);
        break;
      case 2:
        for (unsigned long long i = 0; i < ullGap; ++i) fill.push_back(source[i % source.size()]);
        lResult = kMem.SpaceInsert(ullGap, ullOffset, pSource, ullSourceSize);
        break;
      case 3:
        // The drawn gap does not apply to a single byte. It is replaced here, since a 0 left in
        // place would select the wrong expectation below.
        ullGap = 1;
        fill.assign(1, ucByte);
        lResult = kMem.ByteInsert(ucByte, ullOffset);
        break;
      case 4:
        ullGap = ullSourceSize;
        fill = source;
        lResult = kMem.BlockInsert(pSource, ullSourceSize, ullOffset);
        break;
      case 5:
        lResult = kMem.SpaceCat(ullGap);
        break;
      case 6:
        fill.assign(ullGap, ucByte);
        lResult = kMem.SpaceCat(ullGap, ucByte);
        break;
      case 7:
        for (unsigned long long i = 0; i < ullGap; ++i) fill.push_back(source[i % source.size()]);
        lResult = kMem.SpaceCat(ullGap, pSource, ullSourceSize);
        break;
      default:
        ullGap = ullSourceSize;
        fill = source;
        lResult = kMem.BlockCat(pSource, ullSourceSize);
        break;
    }

    // The branches follow the order of the checks in the object: a gap of 0 succeeds even when the
    // offset is one past the end.
    if (ullGap == 0) {
      ASSERT_EQ(lResult, KMemory::ErrorCode_None);
    } else if (ullOffset > ullOldSize) {
      // The model is left alone here, so the comparison at the end of the step also proves that a
      // refused call changed nothing.
      ASSERT_EQ(lResult, KMemory::ErrorCode_OffsetLimit);
    } else {
      ASSERT_EQ(lResult, KMemory::ErrorCode_None);
      const Bytes actual = BytesOf(kMem);
      ASSERT_EQ(actual.size(), ullOldSize + ullGap);
      // The gap is not 0 in this branch, so an empty fill can come only from the two forms that
      // pass none.
      if (fill.empty()) {
        // No fill: below the old size the gap keeps the old bytes; past it they are
        // unspecified, so the model takes what the object holds there.
        for (unsigned long long i = 0; i < ullGap; ++i) {
          const unsigned long long ullAt = ullOffset + i;
          // With an old size of 4, an offset of 1 and a gap of 5, offsets 1 to 3 come from the
          // model and offsets 4 and 5 from the object. The model must not have been changed yet,
          // or its old bytes would be lost.
          fill.push_back(ullAt < ullOldSize ? model[ullAt] : actual[ullAt]);
        }
      }
      model.insert(model.begin() + static_cast<std::ptrdiff_t>(ullOffset), fill.begin(),
                   fill.end());
    }
    ASSERT_EQ(BytesOf(kMem), model);
  }
}

}  // namespace
