// The swaps: two bytes, two ranges of equal or different lengths (with the debug line of the
// overlap failure), and the units of a range mirrored or exchanged in pairs. Seeded
// comparisons with plain vector models and round trips.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "k_memory.h"
#include "support/address_space_cap.h"
#include "support/test_support.h"

namespace {

using kmemory_test::Bytes;
using kmemory_test::BytesOf;
using kmemory_test::BytesOfText;
using kmemory_test::Load;

// Tests the swap members of KMemory against plain vector models that build the expected bytes in a
// simpler way. The tables run the range and unit models on the same rows as the object, so literal
// results vouch for those models before the random tests rely on them. Each model repeats the
// order of checks as well as the result, because the order decides which error code is returned.
// Swaps that fail must leave the bytes alone, and only an overlap of two ranges may send a debug
// line. A child process with limited address space separates the swaps that need heap memory from
// those that work in place.
const unsigned long long kMax = ~0ull;
const unsigned long long kToEnd = KMemory::SizeToEnd;

using Messages = std::vector<std::string>;

// [ullOffset, ullOffset + ullSize) lies inside a workspace of ullCount bytes.
bool Inside(unsigned long long ullCount, unsigned long long ullOffset, unsigned long long ullSize) {
  // The offset is tested first so that the subtraction cannot wrap, and the sum of offset and size
  // is avoided because it could: for 8 bytes, offset 2 and size kMax, the test is kMax <= 6, which
  // fails. An empty range at offset 8 is not inside either.
  return ullOffset < ullCount && ullSize <= ullCount - ullOffset;
}

// The two-byte swap on a vector.
int ModelSwapBytes(Bytes& bytes, unsigned long long ullFirst, unsigned long long ullSecond) {
  // Equal offsets succeed before any bounds check, so swapping byte 20 with itself is no error in
  // an 8-byte workspace.
  if (ullFirst == ullSecond) return KMemory::ErrorCode_None;
  if (ullFirst >= bytes.size() || ullSecond >= bytes.size()) return KMemory::ErrorCode_OffsetLimit;
  std::swap(bytes[ullFirst], bytes[ullSecond]);
  return KMemory::ErrorCode_None;
}

// The swap of two ranges on a vector: the span is rebuilt as upper range, bytes between, lower
// range. *pbRide tells whether the overlap failure (and its debug line) was reached.
int ModelSwapRanges(Bytes& bytes, unsigned long long ullFirstOffset,
                    unsigned long long ullFirstSize, unsigned long long ullSecondOffset,
                    unsigned long long ullSecondSize, bool* pbRide) {
  *pbRide = false;
  // Two empty ranges succeed wherever they lie, even past the end, so this has to come before the
  // bounds checks.
  if (ullFirstSize == 0 && ullSecondSize == 0) return KMemory::ErrorCode_None;
  // Also decided without bounds: offset 9 with length 4 given twice succeeds on 8 bytes. Different
  // lengths at one offset give the conflict code, but *pbRide stays false because no debug line
  // belongs to this case.
  if (ullFirstOffset == ullSecondOffset) {
    return ullFirstSize == ullSecondSize ? KMemory::ErrorCode_None
                                         : KMemory::ErrorCode_SpaceConflict;
  }
  // From here on the first range is the lower one, so the order of the arguments cannot affect the
  // result.
  if (ullFirstOffset > ullSecondOffset) {
    std::swap(ullFirstOffset, ullSecondOffset);
    std::swap(ullFirstSize, ullSecondSize);
  }
  // Both ranges are checked before the overlap. The ranges 6, 5 and 7, 1 do overlap, but the lower
  // one runs past 8 bytes, so the result is ErrorCode_OffsetLimit without a debug line.
  if (!Inside(bytes.size(), ullFirstOffset, ullFirstSize)) return KMemory::ErrorCode_OffsetLimit;
  if (!Inside(bytes.size(), ullSecondOffset, ullSecondSize)) return KMemory::ErrorCode_OffsetLimit;
  // The lower range starts first, so the two meet exactly when the upper one starts before
  // the lower one ends (an empty upper range strictly inside the lower one included).
  if (ullSecondOffset < ullFirstOffset + ullFirstSize) {
    *pbRide = true;
    return KMemory::ErrorCode_SpaceConflict;
  }
  const auto at = [&bytes](unsigned long long ullOffset) { return bytes.begin() + ullOffset; };
  // Traced on "abcdefgh" with 0, 2 and 5, 3: nothing in front, then "fgh", the bytes between
  // "cde", then "ab", and nothing behind, giving "fghcdeab".
  Bytes result(bytes.begin(), at(ullFirstOffset));
  result.insert(result.end(), at(ullSecondOffset), at(ullSecondOffset + ullSecondSize));
  result.insert(result.end(), at(ullFirstOffset + ullFirstSize), at(ullSecondOffset));
  result.insert(result.end(), at(ullFirstOffset), at(ullFirstOffset + ullFirstSize));
  result.insert(result.end(), at(ullSecondOffset + ullSecondSize), bytes.end());
  // Assigned only at the end, because the iterators used above all point into the old contents of
  // bytes.
  bytes = result;
  return KMemory::ErrorCode_None;
}

// The checks the two unit members share, on a vector; stores the resolved length and the
// number of unit pairs.
int ModelUnitChecks(const Bytes& bytes, unsigned long long ullUnitSize,
                    unsigned long long ullOffset, unsigned long long* pullSize,
                    unsigned long long* pullPairs) {
  // An offset equal to the size passes and resolves to a length of 0, which the pair check below
  // then turns into ErrorCode_SpaceConflict. Only an offset beyond the size is an offset error
  // here.
  if (*pullSize == kToEnd) {
    if (ullOffset > bytes.size()) return KMemory::ErrorCode_OffsetLimit;
    *pullSize = bytes.size() - ullOffset;
  }
  *pullPairs = *pullSize / ullUnitSize / 2;
  // Comes before the bounds check, so one byte at offset 20 is too short rather than out of range.
  // Dividing instead of multiplying keeps a unit of kMax from overflowing: it just gives no pairs.
  if (*pullPairs == 0) return KMemory::ErrorCode_SpaceConflict;
  if (!Inside(bytes.size(), ullOffset, *pullSize)) return KMemory::ErrorCode_OffsetLimit;
  return KMemory::ErrorCode_None;
}

// The mirror on a vector, built anew: the back units in reverse order of their distance from
// the end, the untouched middle, then the front units likewise.
int ModelSymetric(Bytes& bytes, unsigned long long ullUnitSize, unsigned long long ullOffset,
                  unsigned long long ullSize) {
  // A unit of 0 succeeds whatever the range is, and leaving here also keeps ModelUnitChecks from
  // dividing by zero.
  if (ullUnitSize == 0) return KMemory::ErrorCode_None;
  unsigned long long ullPairs = 0;
  const int lResult = ModelUnitChecks(bytes, ullUnitSize, ullOffset, &ullSize, &ullPairs);
  if (lResult != KMemory::ErrorCode_None) return lResult;
  const auto at = [&bytes](unsigned long long ullAt) { return bytes.begin() + ullAt; };
  // Cannot wrap, since the checks above have shown that the range lies inside the vector.
  const unsigned long long ullEnd = ullOffset + ullSize;
  Bytes result(bytes.begin(), at(ullOffset));
  for (unsigned long long i = 0; i < ullPairs; ++i) {
    // The unit nearest the end comes first. With unit 2 over all of "abcdefgh" there are 2 pairs,
    // so this loop appends "gh" and "ef", and the last loop appends "cd" and "ab".
    result.insert(result.end(), at(ullEnd - (i + 1) * ullUnitSize), at(ullEnd - i * ullUnitSize));
  }
  // The middle holds the unpaired unit, the leftover bytes, or both. With unit 2 over seven bytes
  // there is 1 pair, so the 3 bytes "cde" stay between "fg" and "ab".
  result.insert(result.end(), at(ullOffset + ullPairs * ullUnitSize),
                at(ullEnd - ullPairs * ullUnitSize));
  // Counts down from the innermost front unit to the first one. The test is made before the
  // decrement, so the unsigned index ends the loop properly at 0.
  for (unsigned long long i = ullPairs; i-- > 0;) {
    result.insert(result.end(), at(ullOffset + i * ullUnitSize),
                  at(ullOffset + (i + 1) * ullUnitSize));
  }
  result.insert(result.end(), at(ullEnd), bytes.end());
  bytes = result;
  return KMemory::ErrorCode_None;
}

// The pairwise exchange on a vector.
int ModelAdjacent(Bytes& bytes, unsigned long long ullUnitSize, unsigned long long ullOffset,
                  unsigned long long ullSize) {
  if (ullUnitSize == 0) return KMemory::ErrorCode_None;
  unsigned long long ullPairs = 0;
  const int lResult = ModelUnitChecks(bytes, ullUnitSize, ullOffset, &ullSize, &ullPairs);
  if (lResult != KMemory::ErrorCode_None) return lResult;
  // Pairs are formed from the front, so whatever does not fill a pair stays at the end: with unit
  // 2 over "abcdefg" only "ab" and "cd" change places, and "efg" is left alone.
  for (unsigned long long i = 0; i < ullPairs; ++i) {
    const auto pUnit = bytes.begin() + ullOffset + 2 * i * ullUnitSize;
    std::swap_ranges(pUnit, pUnit + ullUnitSize, pUnit + ullUnitSize);
  }
  return KMemory::ErrorCode_None;
}

Bytes RandomBytes(std::mt19937_64& random, unsigned long long ullCount) {
  Bytes bytes(ullCount);
  // Uses one draw of the generator for each byte, so a seed fixes both the contents and the values
  // drawn afterwards.
  for (unsigned char& uc : bytes) uc = static_cast<unsigned char>(random());
  return bytes;
}

// Offset 8 is the first one outside the eight bytes and must fail as either argument, while 7 is
// the last valid one.
TEST(Swap, TwoBytes) {
  struct {
    const char* name;
    unsigned long long ullFirst, ullSecond;
    int lExpected;
    const char* expected;
  } const cases[] = {
      {"first and last", 0, 7, KMemory::ErrorCode_None, "hbcdefga"},
      {"either order", 7, 0, KMemory::ErrorCode_None, "hbcdefga"},
      {"neighbours", 3, 4, KMemory::ErrorCode_None, "abcedfgh"},
      {"same offset", 3, 3, KMemory::ErrorCode_None, "abcdefgh"},
      {"same offset beyond the end", 20, 20, KMemory::ErrorCode_None, "abcdefgh"},
      {"second at the end", 0, 8, KMemory::ErrorCode_OffsetLimit, "abcdefgh"},
      {"first at the end", 8, 0, KMemory::ErrorCode_OffsetLimit, "abcdefgh"},
      {"top offset", kMax, 1, KMemory::ErrorCode_OffsetLimit, "abcdefgh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KMemory kMem;
    Load(kMem, BytesOfText("abcdefgh"));
    EXPECT_EQ(kMem.SpaceSwap(c.ullFirst, c.ullSecond), c.lExpected);
    EXPECT_EQ(BytesOf(kMem), BytesOfText(c.expected));
  }
  KMemory kFree;
  // A free object has no bytes, so two different offsets are both out of range, and the refused
  // call must not give the object a workspace.
  EXPECT_EQ(kFree.SpaceSwap(0, 1), KMemory::ErrorCode_OffsetLimit);
  EXPECT_EQ(kFree.ObjectStatusGet(), KMemory::ObjectStatus_Free);
}

// The lengths may differ, in which case the bytes between the ranges shift. With 2, 3 and 7, 0 the
// lower range "cde" moves up to the empty one in front of h: "ab", "fg", "cde", "h".
TEST(Swap, Ranges) {
  struct {
    const char* name;
    unsigned long long ullFirstOffset, ullFirstSize, ullSecondOffset, ullSecondSize;
    int lExpected;
    const char* expected;
    bool bRide;
  } const cases[] = {
      // Equal lengths through the three-parameter form, below; here every form of length.
      {"apart, shorter first", 0, 2, 5, 3, KMemory::ErrorCode_None, "fghcdeab", false},
      {"given upper first", 5, 3, 0, 2, KMemory::ErrorCode_None, "fghcdeab", false},
      {"apart, longer first", 0, 3, 6, 2, KMemory::ErrorCode_None, "ghdefabc", false},
      {"touching", 0, 2, 2, 3, KMemory::ErrorCode_None, "cdeabfgh", false},
      {"touching, longer first", 1, 4, 5, 1, KMemory::ErrorCode_None, "afbcdegh", false},
      {"equal, apart", 1, 2, 5, 2, KMemory::ErrorCode_None, "afgdebch", false},
      {"whole workspace in two", 0, 3, 3, 5, KMemory::ErrorCode_None, "defghabc", false},
      {"empty lower range", 0, 0, 5, 3, KMemory::ErrorCode_None, "fghabcde", false},
      {"empty upper range", 0, 2, 5, 0, KMemory::ErrorCode_None, "cdeabfgh", false},
      {"empty upper range touching", 0, 2, 2, 0, KMemory::ErrorCode_None, "abcdefgh", false},
      {"empty range on the last byte", 2, 3, 7, 0, KMemory::ErrorCode_None, "abfgcdeh", false},
      {"both empty", 3, 0, 20, 0, KMemory::ErrorCode_None, "abcdefgh", false},
      {"same offset and length", 9, 4, 9, 4, KMemory::ErrorCode_None, "abcdefgh", false},
      {"same offset, other length", 2, 1, 2, 3, KMemory::ErrorCode_SpaceConflict, "abcdefgh",
       false},
      {"same offset, one empty", 2, 0, 2, 3, KMemory::ErrorCode_SpaceConflict, "abcdefgh", false},
      {"upper range runs past the end", 0, 2, 7, 2, KMemory::ErrorCode_OffsetLimit, "abcdefgh",
       false},
      {"empty range at the end offset", 0, 2, 8, 0, KMemory::ErrorCode_OffsetLimit, "abcdefgh",
       false},
      {"lower range bad and overlapping", 6, 5, 7, 1, KMemory::ErrorCode_OffsetLimit, "abcdefgh",
       false},
      {"upper end passes the top", 0, 1, 2, kMax, KMemory::ErrorCode_OffsetLimit, "abcdefgh",
       false},
      {"overlapping", 0, 3, 2, 3, KMemory::ErrorCode_SpaceConflict, "abcdefgh", true},
      {"one inside the other", 1, 6, 3, 2, KMemory::ErrorCode_SpaceConflict, "abcdefgh", true},
      {"empty range strictly inside", 0, 4, 2, 0, KMemory::ErrorCode_SpaceConflict, "abcdefgh",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KMemory kMem;
    Load(kMem, BytesOfText("abcdefgh"));
    Bytes model = BytesOfText("abcdefgh");
    bool bModelRide = false;
    // The model is held to the literal code too, so a mistake in the model shows up here and not
    // as a puzzling failure in the random test.
    EXPECT_EQ(ModelSwapRanges(model, c.ullFirstOffset, c.ullFirstSize, c.ullSecondOffset,
                              c.ullSecondSize, &bModelRide),
              c.lExpected);
    EXPECT_EQ(bModelRide, c.bRide);
    // Lives for one row only, so it ends before the next row starts another; captures may not
    // nest.
    kmemory_test::DebugCapture capture;
    EXPECT_EQ(kMem.SpaceSwap(c.ullFirstOffset, c.ullFirstSize, c.ullSecondOffset, c.ullSecondSize),
              c.lExpected);
    EXPECT_EQ(BytesOf(kMem), BytesOfText(c.expected));
    // The list must match exactly: one line for an overlap and none otherwise. This tells a real
    // overlap apart from the equal-offset conflict, which returns the same code silently.
    EXPECT_EQ(capture.Messages(), c.bRide ? Messages{"Ride\n"} : Messages{});
  }
}

// The three-parameter form takes both offsets first and the shared length last, unlike the
// four-parameter form, where each offset is followed by its own length.
TEST(Swap, EqualRanges) {
  struct {
    const char* name;
    unsigned long long ullFirstOffset, ullSecondOffset, ullSize;
    int lExpected;
    const char* expected;
    bool bRide;
  } const cases[] = {
      {"two bytes each", 0, 4, 2, KMemory::ErrorCode_None, "efcdabgh", false},
      {"either order", 4, 0, 2, KMemory::ErrorCode_None, "efcdabgh", false},
      {"touching halves", 0, 4, 4, KMemory::ErrorCode_None, "efghabcd", false},
      {"one byte is the byte form", 0, 4, 1, KMemory::ErrorCode_None, "ebcdafgh", false},
      {"one byte at the end offset", 0, 8, 1, KMemory::ErrorCode_OffsetLimit, "abcdefgh", false},
      {"zero length", 0, 4, 0, KMemory::ErrorCode_None, "abcdefgh", false},
      {"zero length beyond the end", 20, 40, 0, KMemory::ErrorCode_None, "abcdefgh", false},
      {"same offset", 2, 2, 3, KMemory::ErrorCode_None, "abcdefgh", false},
      {"overlapping", 0, 1, 2, KMemory::ErrorCode_SpaceConflict, "abcdefgh", true},
      {"past the end", 0, 6, 3, KMemory::ErrorCode_OffsetLimit, "abcdefgh", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KMemory kMem;
    Load(kMem, BytesOfText("abcdefgh"));
    kmemory_test::DebugCapture capture;
    // With length 2 and offsets 0 and 1 the ranges share byte 1, which gives the conflict and the
    // debug line. With length 4 and offsets 0 and 4 they only touch, so the halves change places.
    EXPECT_EQ(kMem.SpaceSwap(c.ullFirstOffset, c.ullSecondOffset, c.ullSize), c.lExpected);
    EXPECT_EQ(BytesOf(kMem), BytesOfText(c.expected));
    EXPECT_EQ(capture.Messages(), c.bRide ? Messages{"Ride\n"} : Messages{});
  }
}

// The mirror and the pairwise exchange treat leftovers differently. With unit 3 on "abcdefgh" the
// mirror keeps "de" in the middle ("fghdeabc"), while the exchange leaves "gh" at the end
// ("defabcgh").
TEST(Swap, UnitMembers) {
  struct {
    const char* name;
    bool bSymetric;
    unsigned long long ullUnitSize, ullOffset, ullSize;
    int lExpected;
    const char* expected;
  } const cases[] = {
      {"mirror, unit 2", true, 2, 0, kToEnd, KMemory::ErrorCode_None, "ghefcdab"},
      {"mirror, unit 1", true, 1, 0, kToEnd, KMemory::ErrorCode_None, "hgfedcba"},
      {"mirror, unit 1, odd length", true, 1, 1, 5, KMemory::ErrorCode_None, "afedcbgh"},
      {"mirror, unit 3, leftover in the middle", true, 3, 0, kToEnd, KMemory::ErrorCode_None,
       "fghdeabc"},
      {"mirror, unit 2, seven bytes", true, 2, 0, 7, KMemory::ErrorCode_None, "fgcdeabh"},
      {"mirror, unit 4, whole", true, 4, 0, 8, KMemory::ErrorCode_None, "efghabcd"},
      {"mirror, unit 2, to the end from 1", true, 2, 1, kToEnd, KMemory::ErrorCode_None,
       "aghdefbc"},
      {"pairs, unit 2", false, 2, 0, kToEnd, KMemory::ErrorCode_None, "cdabghef"},
      {"pairs, unit 1", false, 1, 0, kToEnd, KMemory::ErrorCode_None, "badcfehg"},
      {"pairs, unit 3", false, 3, 0, kToEnd, KMemory::ErrorCode_None, "defabcgh"},
      {"pairs, unit 2, seven bytes", false, 2, 0, 7, KMemory::ErrorCode_None, "cdabefgh"},
      {"pairs, unit 1, odd length", false, 1, 2, 5, KMemory::ErrorCode_None, "abdcfegh"},
      {"pairs, unit 2, to the end from 1", false, 2, 1, kToEnd, KMemory::ErrorCode_None,
       "adebcfgh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KMemory kMem;
    Load(kMem, BytesOfText("abcdefgh"));
    Bytes model = BytesOfText("abcdefgh");
    // Runs the model on its own copy and compares it with the literals as well. To the end from
    // offset 1 with unit 2, the mirror swaps "bc" with "gh" around "def", giving "aghdefbc".
    const int lModel = c.bSymetric ? ModelSymetric(model, c.ullUnitSize, c.ullOffset, c.ullSize)
                                   : ModelAdjacent(model, c.ullUnitSize, c.ullOffset, c.ullSize);
    EXPECT_EQ(lModel, c.lExpected);
    EXPECT_EQ(model, BytesOfText(c.expected));
    const int lResult = c.bSymetric ? kMem.SpaceSwapSymetric(c.ullUnitSize, c.ullOffset, c.ullSize)
                                    : kMem.SpaceSwapAdjacent(c.ullUnitSize, c.ullOffset, c.ullSize);
    EXPECT_EQ(lResult, c.lExpected);
    EXPECT_EQ(BytesOf(kMem), BytesOfText(c.expected));
  }
}

// Both members must apply the same order: a unit of 0 succeeds, SizeToEnd is resolved, a range
// without two whole units is a conflict, and only then are the bounds checked.
TEST(Swap, UnitMembersCheckInTheirOrder) {
  struct {
    const char* name;
    unsigned long long ullUnitSize, ullOffset, ullSize;
    int lExpected;
  } const cases[] = {
      {"unit 0 before anything", 0, 100, 5, KMemory::ErrorCode_None},
      {"unit 0 with SizeToEnd beyond the end", 0, 100, kToEnd, KMemory::ErrorCode_None},
      {"SizeToEnd at the end offset is empty", 1, 8, kToEnd, KMemory::ErrorCode_SpaceConflict},
      {"SizeToEnd beyond the end", 1, 9, kToEnd, KMemory::ErrorCode_OffsetLimit},
      {"unit 3 over five bytes", 3, 0, 5, KMemory::ErrorCode_SpaceConflict},
      {"one unit and a bit", 2, 0, 3, KMemory::ErrorCode_SpaceConflict},
      {"empty range", 1, 2, 0, KMemory::ErrorCode_SpaceConflict},
      {"unit longer than the range", 9, 0, kToEnd, KMemory::ErrorCode_SpaceConflict},
      {"unit of every length", kMax, 0, kToEnd, KMemory::ErrorCode_SpaceConflict},
      {"too short wins over bounds", 1, 20, 1, KMemory::ErrorCode_SpaceConflict},
      {"two units beyond the end", 1, 20, 2, KMemory::ErrorCode_OffsetLimit},
      {"two units at the end offset", 1, 8, 2, KMemory::ErrorCode_OffsetLimit},
      {"range runs past the end", 1, 0, 9, KMemory::ErrorCode_OffsetLimit},
      {"range end passes the top", 1, 4, kMax - 1, KMemory::ErrorCode_OffsetLimit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row runs through both members with the same expected code, since none of these rows
    // gets as far as moving a byte.
    for (bool bSymetric : {true, false}) {
      SCOPED_TRACE(bSymetric ? "mirror" : "pairs");
      KMemory kMem;
      Load(kMem, BytesOfText("abcdefgh"));
      const int lResult = bSymetric ? kMem.SpaceSwapSymetric(c.ullUnitSize, c.ullOffset, c.ullSize)
                                    : kMem.SpaceSwapAdjacent(c.ullUnitSize, c.ullOffset, c.ullSize);
      EXPECT_EQ(lResult, c.lExpected);
      EXPECT_EQ(BytesOf(kMem), BytesOfText("abcdefgh"));
    }
  }
  KMemory kFree;
  KMemory kEmpty;
  // Setting the size to 0 makes this object empty, while kFree is left untouched. The loop expects
  // the same codes from both.
  ASSERT_EQ(kEmpty.SizeSet(0), KMemory::ErrorCode_None);
  for (KMemory* pMem : {&kFree, &kEmpty}) {
    EXPECT_EQ(pMem->SpaceSwapSymetric(1, 0, kToEnd), KMemory::ErrorCode_SpaceConflict);
    EXPECT_EQ(pMem->SpaceSwapAdjacent(1, 0, kToEnd), KMemory::ErrorCode_SpaceConflict);
    // An explicit length of 2 holds one pair of one-byte units, so this call passes the length
    // check and fails at the bounds. The two calls above resolve to length 0 and fail earlier.
    EXPECT_EQ(pMem->SpaceSwapAdjacent(1, 0, 2), KMemory::ErrorCode_OffsetLimit);
  }
}

TEST(Swap, RangesMatchAVectorModel) {
  const unsigned uSeed = 4242;
  std::mt19937_64 random(uSeed);
  // About one draw in ten is one of the three highest values and one in ten is 0. The others run
  // from 0 to two past the count, so edge and slightly bad offsets are common; adding 3 also keeps
  // the modulus above zero for an empty workspace.
  auto pick = [&random](unsigned long long ullCount) -> unsigned long long {
    switch (random() % 10) {
      case 0:
        return kMax - random() % 3;
      case 1:
        return 0;
      default:
        return random() % (ullCount + 3);
    }
  };
  for (int i = 0; i < 20000; ++i) {
    // Each fiftieth step uses 300 to 3299 bytes, the others 0 to 23, so small edge cases dominate
    // but longer moves are covered too.
    const unsigned long long ullCount = i % 50 == 0 ? 300 + random() % 3000 : random() % 24;
    Bytes model = RandomBytes(random, ullCount);
    KMemory kMem;
    Load(kMem, model);
    const int lForm = static_cast<int>(random() % 3);
    const unsigned long long ullFirstOffset = pick(ullCount);
    const unsigned long long ullSecondOffset = pick(ullCount);
    const unsigned long long ullFirstSize = pick(ullCount);
    // Only the four-parameter form has a second length. For the other forms no value is drawn, and
    // the first length stands for both ranges.
    const unsigned long long ullSecondSize = lForm == 2 ? pick(ullCount) : ullFirstSize;
    bool bRide = false;
    int lExpected;
    // Form 0 ignores the lengths, and the three-parameter form with length 1 must behave like the
    // two-byte swap.
    if (lForm == 0 || (lForm == 1 && ullFirstSize == 1)) {
      lExpected = ModelSwapBytes(model, ullFirstOffset, ullSecondOffset);
    } else {
      lExpected = ModelSwapRanges(model, ullFirstOffset, ullFirstSize, ullSecondOffset,
                                  ullSecondSize, &bRide);
    }
    SCOPED_TRACE(testing::Message()
                 << "seed " << uSeed << ", step " << i << ", form " << lForm << ": ("
                 << ullFirstOffset << ", " << ullFirstSize << ", " << ullSecondOffset << ", "
                 << ullSecondSize << ") on " << ullCount << " bytes");
    kmemory_test::DebugCapture capture;
    int lResult;
    if (lForm == 0) {
      lResult = kMem.SpaceSwap(ullFirstOffset, ullSecondOffset);
    } else if (lForm == 1) {
      lResult = kMem.SpaceSwap(ullFirstOffset, ullSecondOffset, ullFirstSize);
    } else {
      lResult = kMem.SpaceSwap(ullFirstOffset, ullFirstSize, ullSecondOffset, ullSecondSize);
    }
    ASSERT_EQ(lResult, lExpected);
    // The model is unchanged when it returns an error, so this one comparison covers both the
    // moved bytes and the rule that a failed swap changes nothing.
    ASSERT_EQ(BytesOf(kMem), model);
    ASSERT_EQ(capture.Messages(), bRide ? Messages{"Ride\n"} : Messages{});
  }
}

TEST(Swap, UnitMembersMatchAVectorModel) {
  const unsigned uSeed = 1234;
  std::mt19937_64 random(uSeed);
  for (int i = 0; i < 20000; ++i) {
    const unsigned long long ullCount = i % 50 == 0 ? 300 + random() % 3000 : random() % 30;
    Bytes model = RandomBytes(random, ullCount);
    KMemory kMem;
    Load(kMem, model);
    const bool bSymetric = random() % 2 == 0;
    // One draw in twenty is kMax or kMax - 1. The others run from 0 to two more than half the
    // count, so units of 0 and units just too long for a pair both occur: with 10 bytes, 5 gives
    // one pair and 6 gives none.
    const unsigned long long ullUnitSize =
        random() % 20 == 0 ? kMax - random() % 2 : random() % (ullCount / 2 + 3);
    const unsigned long long ullOffset = random() % (ullCount + 3);
    // A quarter of the steps use kToEnd, which together with offsets past the end reaches the
    // failure while the length is being resolved.
    const unsigned long long ullSize = random() % 4 == 0 ? kToEnd : random() % (ullCount + 3);
    SCOPED_TRACE(testing::Message()
                 << "seed " << uSeed << ", step " << i << ", " << (bSymetric ? "mirror" : "pairs")
                 << " (" << ullUnitSize << ", " << ullOffset << ", " << ullSize << ") on "
                 << ullCount << " bytes");
    const int lExpected = bSymetric ? ModelSymetric(model, ullUnitSize, ullOffset, ullSize)
                                    : ModelAdjacent(model, ullUnitSize, ullOffset, ullSize);
    kmemory_test::DebugCapture capture;
    const int lResult = bSymetric ? kMem.SpaceSwapSymetric(ullUnitSize, ullOffset, ullSize)
                                  : kMem.SpaceSwapAdjacent(ullUnitSize, ullOffset, ullSize);
    ASSERT_EQ(lResult, lExpected);
    ASSERT_EQ(BytesOf(kMem), model);
    // The unit members send nothing to the debug channel, not even when they return the conflict
    // code that an overlap of ranges announces.
    ASSERT_TRUE(capture.Messages().empty());
  }
}

TEST(Swap, RoundTripsRestoreTheWorkspace) {
  const unsigned uSeed = 99;
  std::mt19937_64 random(uSeed);
  for (int i = 0; i < 3000; ++i) {
    // At least 2 bytes are needed: the moduli below would otherwise be zero, and there would be no
    // pair to swap.
    const unsigned long long ullCount = 2 + random() % (i % 10 == 0 ? 5000 : 40);
    const Bytes original = RandomBytes(random, ullCount);
    KMemory kMem;
    Load(kMem, original);
    SCOPED_TRACE(testing::Message()
                 << "seed " << uSeed << ", step " << i << " on " << ullCount << " bytes");

    // A mirror and a pairwise exchange each undo themselves.
    const unsigned long long ullOffset = random() % (ullCount - 1);
    const unsigned long long ullSize = 2 + random() % (ullCount - ullOffset - 1);
    // At most half the range, which guarantees one pair and so a successful call: a range of 5
    // bytes gives units of 1 or 2.
    const unsigned long long ullUnitSize = 1 + random() % (ullSize / 2);
    ASSERT_EQ(kMem.SpaceSwapSymetric(ullUnitSize, ullOffset, ullSize), KMemory::ErrorCode_None);
    ASSERT_EQ(kMem.SpaceSwapSymetric(ullUnitSize, ullOffset, ullSize), KMemory::ErrorCode_None);
    ASSERT_EQ(BytesOf(kMem), original) << "mirror " << ullUnitSize << ", " << ullOffset;
    ASSERT_EQ(kMem.SpaceSwapAdjacent(ullUnitSize, ullOffset, ullSize), KMemory::ErrorCode_None);
    ASSERT_EQ(kMem.SpaceSwapAdjacent(ullUnitSize, ullOffset, ullSize), KMemory::ErrorCode_None);
    ASSERT_EQ(BytesOf(kMem), original) << "pairs " << ullUnitSize << ", " << ullOffset;

    // Two ranges apart: swapping the upper range (now first) with the lower one (now last)
    // puts them back.
    // Both are at least one byte long, so their offsets differ before and after.
    const unsigned long long ullLowOffset = random() % (ullCount - 1);
    // Leaves at least one byte above the lower range, so there is room for an upper range that is
    // not empty.
    const unsigned long long ullLowSize = 1 + random() % (ullCount - ullLowOffset - 1);
    // The random part may be 0, so touching ranges occur as well as ranges with bytes between
    // them.
    const unsigned long long ullHighOffset =
        ullLowOffset + ullLowSize + random() % (ullCount - ullLowOffset - ullLowSize);
    const unsigned long long ullHighSize = 1 + random() % (ullCount - ullHighOffset);
    ASSERT_EQ(kMem.SpaceSwap(ullHighOffset, ullHighSize, ullLowOffset, ullLowSize),
              KMemory::ErrorCode_None);
    // The number of bytes between the ranges does not change in the swap, so it is what locates
    // the lower range's new place.
    const unsigned long long ullBetween = ullHighOffset - ullLowOffset - ullLowSize;
    // After the first swap the upper range's bytes start at ullLowOffset, and the lower range's
    // follow them and the bytes between. For 0, 2 and 5, 3 on eight bytes, 3 bytes lie between, so
    // the way back is 0, 3 and 6, 2.
    ASSERT_EQ(kMem.SpaceSwap(ullLowOffset, ullHighSize, ullLowOffset + ullHighSize + ullBetween,
                             ullLowSize),
              KMemory::ErrorCode_None);
    ASSERT_EQ(BytesOf(kMem), original) << "ranges " << ullLowOffset << "+" << ullLowSize << ", "
                                       << ullHighOffset << "+" << ullHighSize;
  }
}

TEST(Swap, LargeRangesMatchTheModel) {
  // Lengths well past any stack buffer, equal and unequal, apart and touching.
  std::mt19937_64 random(5);
  // Two ranges of 524288 bytes, as in one row below, fill this 1 MiB exactly, with nothing between
  // or behind them.
  const unsigned long long ullCount = 1ull << 20;
  const Bytes original = RandomBytes(random, ullCount);
  struct {
    unsigned long long ullFirstOffset, ullFirstSize, ullSecondOffset, ullSecondSize;
  } const cases[] = {
      {1, 300000, 500000, 300000}, {0, 100000, 100000, 700000}, {3, 700000, 800000, 5},
      {10, 5000, 1000000, 48000},  {0, 524288, 524288, 524288}, {20, 1, 900000, 100000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ullFirstOffset << "+" << c.ullFirstSize << ", "
                                    << c.ullSecondOffset << "+" << c.ullSecondSize);
    KMemory kMem;
    Load(kMem, original);
    Bytes model = original;
    bool bRide = false;
    ASSERT_EQ(ModelSwapRanges(model, c.ullFirstOffset, c.ullFirstSize, c.ullSecondOffset,
                              c.ullSecondSize, &bRide),
              KMemory::ErrorCode_None);
    ASSERT_EQ(kMem.SpaceSwap(c.ullFirstOffset, c.ullFirstSize, c.ullSecondOffset, c.ullSecondSize),
              KMemory::ErrorCode_None);
    // Compared inside ASSERT_TRUE, so a mismatch reports a false condition and does not print the
    // vectors.
    ASSERT_TRUE(BytesOf(kMem) == model);
  }
  // From offset 3 there are 1048573 bytes. Units of 300000 make one pair and leave 448573 bytes in
  // the middle, while units of 1 make 524286 pairs.
  for (unsigned long long ullUnitSize : {1ull, 7ull, 4096ull, 300000ull}) {
    SCOPED_TRACE(ullUnitSize);
    KMemory kMem;
    Load(kMem, original);
    Bytes model = original;
    ASSERT_EQ(ModelSymetric(model, ullUnitSize, 3, kToEnd), KMemory::ErrorCode_None);
    ASSERT_EQ(kMem.SpaceSwapSymetric(ullUnitSize, 3, kToEnd), KMemory::ErrorCode_None);
    ASSERT_TRUE(BytesOf(kMem) == model);
    // Starts from the mirrored bytes in both the object and the model, so the second member is
    // tested on top of the first. Its offset differs, which shifts the unit boundaries.
    ASSERT_EQ(ModelAdjacent(model, ullUnitSize, 5, kToEnd), KMemory::ErrorCode_None);
    ASSERT_EQ(kMem.SpaceSwapAdjacent(ullUnitSize, 5, kToEnd), KMemory::ErrorCode_None);
    ASSERT_TRUE(BytesOf(kMem) == model);
  }
}

#if KMEMORY_TEST_ADDRESS_SPACE_CAP
// Run in a child process with a capped address space: swaps whose set-aside bytes the heap
// refuses, and swaps that need no heap at all. The exit code says which check failed.
int RefusedSwapChild() {
  const unsigned long long ullCount = 32ull << 20;
  // Fills the workspace by repeating the four letters, so the byte at offset i should be "swap"[i
  // % 4], and the loop below can check it without a second copy.
  KMemory kMem(ullCount, "swap", 4);
  if (kMem.SizeGet() != ullCount) return 1;
  // Set only now, because the 32 MiB workspace has to be allocated before large blocks are
  // refused.
  if (!kmemory_test::AddressSpaceCap(1ull << 20)) return 2;
  // 4 MiB against 12 MiB, 12 MiB apart: 8 MiB would be set aside.
  if (kMem.SpaceSwap(0, 4ull << 20, 16ull << 20, 12ull << 20) != KMemory::ErrorCode_Allocation) {
    return 3;
  }
  // The same two ranges with the upper one given first must be refused as well.
  if (kMem.SpaceSwap(16ull << 20, 12ull << 20, 0, 4ull << 20) != KMemory::ErrorCode_Allocation) {
    return 4;
  }
  // After both refusals the whole pattern must still be in place, which shows that nothing was
  // moved before the memory was asked for.
  for (unsigned long long i = 0; i < ullCount; ++i) {
    if (kMem[i] != "swap"[i % 4]) return 5;
  }
  // Equal lengths and the unit members work in place, whatever their size.
  if (kMem.SpaceSwap(1, (17ull << 20) + 2, 8ull << 20) != KMemory::ErrorCode_None) return 6;
  if (kMem[1] != 'a' || kMem[(17ull << 20) + 2] != 'w') return 7;
  // Units of 3 and, in the next call, 5 do not divide the 32 MiB evenly, so both members also have
  // leftover bytes to deal with while memory is short.
  if (kMem.SpaceSwapSymetric(3, 0, kToEnd) != KMemory::ErrorCode_None) return 8;
  if (kMem.SpaceSwapAdjacent(5, 0, kToEnd) != KMemory::ErrorCode_None) return 9;
  return 0;
}

TEST(SwapDeathTest, RefusedCopyReturnsAllocationAndChangesNothing) {
  if (!kmemory_test::AddressSpaceCapAvailable()) {
    GTEST_SKIP() << "the address-space limit does not reach the heap under an emulator";
  }
  // Runs in a child process, so the cap ends with it. A failing check becomes the exit code, which
  // ExitedWithCode compares with 0.
  EXPECT_EXIT(_exit(RefusedSwapChild()), testing::ExitedWithCode(0), "");
}
#else
// Stands in for the test where the cap is not built in, so the run reports it as skipped under the
// same name.
TEST(SwapDeathTest, RefusedCopyReturnsAllocationAndChangesNothing) {
  GTEST_SKIP() << "the heap cannot be made to refuse a block in this build";
}
#endif

}  // namespace
