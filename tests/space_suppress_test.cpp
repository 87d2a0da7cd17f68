// Space suppression: SpaceSuppress cuts one range, SpaceSuppressEach cuts spaces recurring at
// an interval; their order of checks, the three debug lines and a comparison with a plain model.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "k_memory.h"
#include "support/test_support.h"

namespace {

using kmemory_test::Bytes;
using kmemory_test::BytesOf;
using kmemory_test::BytesOfText;
using kmemory_test::DebugCapture;
using kmemory_test::Load;
using Messages = std::vector<std::string>;

// Has this meaning as a range size only. Given as a space length it is an ordinary huge number, as
// in the row where the period passes 2^64 - 1.
constexpr unsigned long long kToEnd = KMemory::SizeToEnd;

TEST(SpaceSuppress, CutsOneRange) {
  // Offset 2 with size 3 drops c, d and e and closes the gap, giving "abfgh". A zero length
  // succeeds even at offset 20, but SizeToEnd at 9 fails because it cannot be resolved on eight
  // bytes. Rows that fail expect all the bytes back unchanged.
  struct {
    const char* name;
    unsigned long long ullOffset;
    unsigned long long ullSize;
    int lExpected;
    const char* pszAfter;
  } const cases[] = {
      {"a middle range", 2, 3, KMemory::ErrorCode_None, "abfgh"},
      {"to the end", 5, kToEnd, KMemory::ErrorCode_None, "abcde"},
      {"the last byte", 7, 1, KMemory::ErrorCode_None, "abcdefg"},
      {"the first byte", 0, 1, KMemory::ErrorCode_None, "bcdefgh"},
      {"all but the last byte", 0, 7, KMemory::ErrorCode_None, "h"},
      {"all but the first byte", 1, kToEnd, KMemory::ErrorCode_None, "a"},
      {"zero length", 3, 0, KMemory::ErrorCode_None, "abcdefgh"},
      {"zero length beyond the end", 20, 0, KMemory::ErrorCode_None, "abcdefgh"},
      {"to the end from the end offset", 8, kToEnd, KMemory::ErrorCode_None, "abcdefgh"},
      {"past the end", 6, 3, KMemory::ErrorCode_OffsetLimit, "abcdefgh"},
      {"starting at the end", 8, 1, KMemory::ErrorCode_OffsetLimit, "abcdefgh"},
      {"to the end from beyond the end", 9, kToEnd, KMemory::ErrorCode_OffsetLimit, "abcdefgh"},
      {"end passing 2^64 - 1", 1, kToEnd - 1, KMemory::ErrorCode_OffsetLimit, "abcdefgh"},
      {"more than the workspace from 0", 0, 9, KMemory::ErrorCode_OffsetLimit, "abcdefgh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KMemory kMem;
    Load(kMem, BytesOfText("abcdefgh"));
    DebugCapture capture;
    EXPECT_EQ(kMem.SpaceSuppress(c.ullOffset, c.ullSize), c.lExpected);
    EXPECT_EQ(BytesOf(kMem), BytesOfText(c.pszAfter));
    // No row removes the whole workspace, so the object stays enabled throughout; the full cut has
    // a test of its own.
    EXPECT_EQ(kMem.ObjectStatusGet(), KMemory::ObjectStatus_Enable);
    EXPECT_TRUE(capture.Messages().empty());
  }
}

TEST(SpaceSuppress, TheWholeWorkspaceLeavesAnEmptyObject) {
  // The exact length and SizeToEnd must end alike: the object becomes empty, not free.
  for (unsigned long long ullSize : {8ull, kToEnd}) {
    SCOPED_TRACE(ullSize);
    KMemory kMem;
    Load(kMem, BytesOfText("abcdefgh"));
    EXPECT_EQ(kMem.SpaceSuppress(0, ullSize), KMemory::ErrorCode_None);
    EXPECT_EQ(kMem.ObjectStatusGet(), KMemory::ObjectStatus_Empty);
  }
}

TEST(SpaceSuppress, FreeAndEmptyObjects) {
  // Both kinds count as zero bytes long. SizeToEnd from 0 resolves to nothing and succeeds, one
  // explicit byte is too many, and offset 1 is already past the end. None of the four calls may
  // turn a free object into an empty one or the reverse.
  for (bool bFree : {true, false}) {
    SCOPED_TRACE(bFree ? "free" : "empty");
    KMemory kMem;
    if (!bFree) {
      ASSERT_EQ(kMem.Empty(), KMemory::ErrorCode_None);
    }
    const int lStatus = kMem.ObjectStatusGet();
    EXPECT_EQ(kMem.SpaceSuppress(0, kToEnd), KMemory::ErrorCode_None);
    EXPECT_EQ(kMem.SpaceSuppress(0, 0), KMemory::ErrorCode_None);
    EXPECT_EQ(kMem.SpaceSuppress(0, 1), KMemory::ErrorCode_OffsetLimit);
    EXPECT_EQ(kMem.SpaceSuppress(1, kToEnd), KMemory::ErrorCode_OffsetLimit);
    EXPECT_EQ(kMem.ObjectStatusGet(), lStatus);
  }
}

// The messages are compared character by character, including the full stop and newline. The first
// number is the count of whole periods in the range; the second adds the one further space that
// may fit in the remainder.
Messages CountLines(unsigned long long ullCount, unsigned long long ullAfterModulo) {
  return {"ullToSupprCount = " + std::to_string(ullCount) + ".\n",
          "ullToSupprCount after modulo = " + std::to_string(ullAfterModulo) + ".\n"};
}

// The third line comes after the range check, so it is expected from successful removals alone.
// Its number is how many bytes lie from the last read position to the end of the workspace.
Messages AllLines(unsigned long long ullCount, unsigned long long ullAfterModulo,
                  unsigned long long ullSourceDiff) {
  Messages lines = CountLines(ullCount, ullAfterModulo);
  lines.push_back("ullSourceDiff = " + std::to_string(ullSourceDiff) + ".\n");
  return lines;
}

TEST(SpaceSuppressEach, RemovesTheRecurringSpaces) {
  // Spaces are found by position, not by content. In "-abcd" from offset 1 with a space first, the
  // letter 'a' is removed and the dash before the range stays. For "-abc-def-gh" the period is 4,
  // so 11 bytes hold 2 whole periods and a remainder of 3; that remainder starts with one more
  // space, which makes 3. Reading resumes at 9, leaving a final copy of 2 bytes.
  struct {
    const char* name;
    const char* pszBefore;
    unsigned long long ullSpaceSize;
    unsigned long long ullInterval;
    int bSpaceFirst;
    unsigned long long ullOffset;
    unsigned long long ullSize;
    const char* pszAfter;
    unsigned long long ullCount;
    Messages messages;
  } const cases[] = {
      {"intervals first", "abc-def-gh", 1, 3, 0, 0, kToEnd, "abcdefgh", 2, AllLines(2, 2, 2)},
      {"a space first, one more in the remainder", "-abc-def-gh", 1, 3, 1, 0, kToEnd, "abcdefgh", 3,
       AllLines(2, 3, 2)},
      {"any non-zero flag means a space first", "-abc-def-gh", 1, 3, -4, 0, 11, "abcdefgh", 3,
       AllLines(2, 3, 2)},
      {"spaces longer than the interval", "abcdefgh", 2, 1, 0, 0, kToEnd, "adgh", 2,
       AllLines(2, 2, 2)},
      {"a range inside the workspace", "xyab-cd-ez", 1, 2, 0, 2, 6, "xyabcdez", 2,
       AllLines(2, 2, 2)},
      {"a partial space at the end stays", "abc--def-", 2, 3, 0, 0, kToEnd, "abcdef-", 1,
       AllLines(1, 1, 4)},
      {"a space first, remainder shorter than a space", "--abc--def-", 2, 3, 1, 0, kToEnd,
       "abcdef-", 2, AllLines(2, 2, 4)},
      {"a space first, nothing after the last space", "-a-b-", 1, 1, 1, 0, kToEnd, "ab", 3,
       AllLines(2, 3, 0)},
      {"exactly one period", "ab-cd", 1, 2, 0, 0, 3, "abcd", 1, AllLines(1, 1, 2)},
      {"exactly one period, a space first", "-abcd", 1, 2, 1, 1, 3, "-bcd", 1, AllLines(1, 1, 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KMemory kMem;
    Load(kMem, BytesOfText(c.pszBefore));
    unsigned long long ullCount = 99;
    DebugCapture capture;
    ASSERT_EQ(kMem.SpaceSuppressEach(&ullCount, c.ullSpaceSize, c.ullInterval, c.bSpaceFirst,
                                     c.ullOffset, c.ullSize),
              KMemory::ErrorCode_None);
    EXPECT_EQ(BytesOf(kMem), BytesOfText(c.pszAfter));
    EXPECT_EQ(ullCount, c.ullCount);
    EXPECT_EQ(capture.Messages(), c.messages);
  }
}

TEST(SpaceSuppressEach, EarlyReturnsAndRefusalsChangeNothing) {
  // The rows fix which check decides. A zero interval or space length returns None even for a
  // range outside the workspace, and so does a range shorter than one period. With size 11 and a
  // period of 4 the counts 2 and 3 are printed first, and the overrun is refused afterwards. A
  // period whose sum would wrap must count as longer than any range.
  struct {
    const char* name;
    unsigned long long ullSpaceSize;
    unsigned long long ullInterval;
    int bSpaceFirst;
    unsigned long long ullOffset;
    unsigned long long ullSize;
    int lExpected;
    Messages messages;
  } const cases[] = {
      {"zero interval", 1, 0, 1, 0, kToEnd, KMemory::ErrorCode_None, {}},
      {"zero space length", 0, 2, 1, 0, kToEnd, KMemory::ErrorCode_None, {}},
      {"zero interval, range outside", 1, 0, 0, 50, 5, KMemory::ErrorCode_None, {}},
      {"to the end from the end offset", 1, 1, 0, 8, kToEnd, KMemory::ErrorCode_None, {}},
      {"zero length beyond the end", 1, 1, 0, 30, 0, KMemory::ErrorCode_None, {}},
      {"shorter than one period", 2, 3, 0, 0, 4, KMemory::ErrorCode_None, {}},
      {"shorter than one period, a space first", 2, 3, 1, 0, 4, KMemory::ErrorCode_None, {}},
      {"shorter than one period, outside", 2, 3, 1, 40, 4, KMemory::ErrorCode_None, {}},
      {"a period passing 2^64 - 1", kToEnd, 1, 0, 0, kToEnd, KMemory::ErrorCode_None, {}},
      {"to the end from beyond the end", 1, 1, 0, 9, kToEnd, KMemory::ErrorCode_OffsetLimit, {}},
      // The two count lines come before the range check.
      {"past the end", 1, 3, 0, 4, 8, KMemory::ErrorCode_OffsetLimit, CountLines(2, 2)},
      {"past the end, a space first", 1, 3, 1, 4, 11, KMemory::ErrorCode_OffsetLimit,
       CountLines(2, 3)},
      {"starting at the end", 1, 1, 0, 8, 2, KMemory::ErrorCode_OffsetLimit, CountLines(1, 1)},
      {"starting beyond the end", 1, 1, 0, 10, 4, KMemory::ErrorCode_OffsetLimit, CountLines(2, 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KMemory kMem;
    Load(kMem, BytesOfText("abcdefgh"));
    // An unchanged pointer shows that the workspace was not replaced, which comparing the bytes
    // alone would not reveal.
    const void* pBefore = kMem.PointerGet();
    unsigned long long ullCount = 99;
    DebugCapture capture;
    EXPECT_EQ(kMem.SpaceSuppressEach(&ullCount, c.ullSpaceSize, c.ullInterval, c.bSpaceFirst,
                                     c.ullOffset, c.ullSize),
              c.lExpected);
    // The 99 must be replaced by 0 on early returns and refusals alike.
    EXPECT_EQ(ullCount, 0u);
    EXPECT_EQ(kMem.PointerGet(), pBefore);
    EXPECT_EQ(BytesOf(kMem), BytesOfText("abcdefgh"));
    EXPECT_EQ(capture.Messages(), c.messages);
  }
}

TEST(SpaceSuppressEach, NullCountAndFreeObject) {
  KMemory kMem;
  Load(kMem, BytesOfText("ab-cd-ef"));
  DebugCapture capture;
  EXPECT_EQ(kMem.SpaceSuppressEach(nullptr, 1, 2, 0, 0, kToEnd), KMemory::ErrorCode_None);
  EXPECT_EQ(BytesOf(kMem), BytesOfText("abcdef"));

  KMemory kFree;
  unsigned long long ullCount = 99;
  // A free object has length 0, so SizeToEnd from 0 resolves to nothing and succeeds, while offset
  // 1 in the next call already lies past the end.
  EXPECT_EQ(kFree.SpaceSuppressEach(&ullCount, 1, 1, 1, 0, kToEnd), KMemory::ErrorCode_None);
  EXPECT_EQ(kFree.SpaceSuppressEach(&ullCount, 1, 1, 1, 1, kToEnd), KMemory::ErrorCode_OffsetLimit);
  EXPECT_EQ(ullCount, 0u);
  EXPECT_EQ(kFree.ObjectStatusGet(), KMemory::ObjectStatus_Free);
}

// ---------------------------------------------------------------------------------------------
// A plain model: mark the bytes that go, keep the rest in order.

struct Outcome {
  // The defaults describe a successful call that removed nothing and printed nothing. The model's
  // early returns rely on them and fill in only what differs.
  int lResult = KMemory::ErrorCode_None;
  Bytes bytes;
  unsigned long long ullCount = 0;
  Messages messages;
};

// Follows the order of checks of SpaceSuppressEach but builds the result by marking and filtering,
// so it shares no in-place copying with the code it is compared to.
Outcome ModelSuppressEach(const Bytes& before, unsigned long long ullSpaceSize,
                          unsigned long long ullInterval, int bSpaceFirst,
                          unsigned long long ullOffset, unsigned long long ullSize) {
  Outcome o;
  o.bytes = before;
  const unsigned long long ullOld = before.size();
  if (ullInterval == 0 || ullSpaceSize == 0) return o;
  if (ullSize == kToEnd) {
    // An offset equal to the size is allowed and gives a length of 0, which returns below without
    // messages.
    if (ullOffset > ullOld) {
      o.lResult = KMemory::ErrorCode_OffsetLimit;
      return o;
    }
    ullSize = ullOld - ullOffset;
  }
  const unsigned long long ullPeriod = ullInterval + ullSpaceSize;  // small in this model
  // Comes before the range check on purpose: a range shorter than one period succeeds even if it
  // lies outside the workspace.
  if (ullSize == 0 || ullPeriod > ullSize) return o;
  const unsigned long long ullWhole = ullSize / ullPeriod;
  const unsigned long long ullRest = ullSize % ullPeriod;
  // The remainder can add a space only when spaces come first. When intervals come first, the
  // space follows its interval, and a remainder holding both would have been a whole period.
  const unsigned long long ullCount =
      ullWhole + (bSpaceFirst != 0 && ullRest >= ullSpaceSize ? 1 : 0);
  // Set before the range check, since a refused range still prints these two lines.
  o.messages = CountLines(ullWhole, ullCount);
  // Comparing against the bytes left after the offset avoids a sum that could wrap, and the first
  // condition keeps that subtraction from going below zero.
  if (ullOffset >= ullOld || ullSize > ullOld - ullOffset) {
    o.lResult = KMemory::ErrorCode_OffsetLimit;
    return o;
  }
  std::vector<bool> gone(ullOld, false);
  const unsigned long long ullFirstSpace = bSpaceFirst != 0 ? 0 : ullInterval;
  // For "xyab-cd-ez" with offset 2, space 1 and interval 2, the period is 3 and the spaces start
  // at 4 and 7. The count admits only spaces that fit into the checked range, so the marks stay
  // inside the vector.
  for (unsigned long long j = 0; j < ullCount; ++j) {
    const unsigned long long ullStart = ullOffset + j * ullPeriod + ullFirstSpace;
    for (unsigned long long i = 0; i < ullSpaceSize; ++i) gone[ullStart + i] = true;
  }
  o.bytes.clear();
  for (unsigned long long i = 0; i < ullOld; ++i) {
    if (!gone[i]) o.bytes.push_back(before[i]);
  }
  o.ullCount = ullCount;
  // The bytes copied after the last removed space, as the compaction counts them: a range that
  // begins with a space has its last kept interval copied with the rest.
  unsigned long long ullLastRead = ullOffset + ullWhole * ullPeriod;
  // With intervals first, reading ends up behind the whole periods. With a space first it depends
  // on the remainder: "-abc-def-gh" has an extra space, so 8 + 1 = 9 and 2 bytes follow;
  // "--abc--def-" has none, so it steps back one interval, 10 - 3 = 7, and 4 bytes follow.
  if (bSpaceFirst != 0) {
    ullLastRead = ullCount > ullWhole ? ullOffset + ullWhole * ullPeriod + ullSpaceSize
                                      : ullOffset + ullWhole * ullPeriod - ullInterval;
  }
  o.messages.push_back("ullSourceDiff = " + std::to_string(ullOld - ullLastRead) + ".\n");
  return o;
}

TEST(SpaceSuppressEach, MatchesAPlainModel) {
  const unsigned int uSeed = 991;
  std::mt19937 rng(uSeed);
  // Returns 0 to ullBelow - 1. The argument must be at least 1, because 0 would wrap the upper
  // bound to the largest value.
  auto pick = [&](unsigned long long ullBelow) {
    return std::uniform_int_distribution<unsigned long long>(0, ullBelow - 1)(rng);
  };
  DebugCapture capture;
  for (int lRound = 0; lRound < 4000; ++lRound) {
    const unsigned long long ullWorkspaceSize = pick(32);
    Bytes before(ullWorkspaceSize);
    for (auto& uc : before) uc = static_cast<unsigned char>(pick(256));
    // Only a workspace of zero bytes can be left free, because a free object has no contents to
    // compare.
    const bool bFree = ullWorkspaceSize == 0 && pick(2) == 0;
    const unsigned long long ullSpaceSize = pick(6);
    const unsigned long long ullInterval = pick(6);
    // Half the picks are 0. The value 3 checks that the flag is tested for being non-zero rather
    // than equal to 1.
    const int bFlags[] = {0, 1, 0, 3};
    const int bSpaceFirst = bFlags[pick(4)];
    // Reaches up to two bytes past the end, so refused ranges turn up along with valid ones. Sizes
    // are drawn the same way, with SizeToEnd in about a quarter of the rounds.
    const unsigned long long ullOffset = pick(ullWorkspaceSize + 3);
    const unsigned long long ullSize = pick(4) == 0 ? kToEnd : pick(ullWorkspaceSize + 3);
    SCOPED_TRACE(testing::Message()
                 << "seed " << uSeed << ", round " << lRound << ", size " << ullWorkspaceSize
                 << ", space " << ullSpaceSize << ", interval " << ullInterval << ", flag "
                 << bSpaceFirst << ", range " << ullOffset << "+" << ullSize);

    const Outcome expected =
        ModelSuppressEach(before, ullSpaceSize, ullInterval, bSpaceFirst, ullOffset, ullSize);
    KMemory kMem;
    if (!bFree) Load(kMem, before);
    const int lStatus = kMem.ObjectStatusGet();
    unsigned long long ullCount = 99;
    // One capture serves all rounds, so it is emptied after Load and right before the call;
    // otherwise lines from earlier rounds would be compared again.
    capture.Clear();
    ASSERT_EQ(kMem.SpaceSuppressEach(&ullCount, ullSpaceSize, ullInterval, bSpaceFirst, ullOffset,
                                     ullSize),
              expected.lResult);
    ASSERT_EQ(ullCount, expected.ullCount);
    ASSERT_EQ(capture.Messages(), expected.messages);
    ASSERT_EQ(BytesOf(kMem), expected.bytes);
    // When nothing was removed the status must stay as it was, in particular free must not become
    // empty.
    if (expected.ullCount == 0) {
      ASSERT_EQ(kMem.ObjectStatusGet(), lStatus);
    }
  }
}

TEST(SpaceSuppress, MatchesAPlainModel) {
  const unsigned int uSeed = 4242;
  std::mt19937 rng(uSeed);
  auto pick = [&](unsigned long long ullBelow) {
    return std::uniform_int_distribution<unsigned long long>(0, ullBelow - 1)(rng);
  };
  for (int lRound = 0; lRound < 2000; ++lRound) {
    const unsigned long long ullWorkspaceSize = pick(24);
    Bytes before(ullWorkspaceSize);
    for (auto& uc : before) uc = static_cast<unsigned char>(pick(256));
    const unsigned long long ullOffset = pick(ullWorkspaceSize + 3);
    const unsigned long long ullSize = pick(4) == 0 ? kToEnd : pick(ullWorkspaceSize + 3);
    SCOPED_TRACE(testing::Message()
                 << "seed " << uSeed << ", round " << lRound << ", size " << ullWorkspaceSize
                 << ", range " << ullOffset << "+" << ullSize);
    KMemory kMem;
    Load(kMem, before);
    // Resolves SizeToEnd only when the offset lies inside or at the end, so the subtraction cannot
    // wrap. Past the end the size is kept as it is, and the first branch below expects the
    // refusal.
    const unsigned long long ullResolved =
        ullSize == kToEnd && ullOffset <= ullWorkspaceSize ? ullWorkspaceSize - ullOffset : ullSize;
    Bytes expected = before;
    int lExpected = KMemory::ErrorCode_None;
    if (ullSize == kToEnd && ullOffset > ullWorkspaceSize) {
      lExpected = KMemory::ErrorCode_OffsetLimit;
    } else if (ullResolved != 0) {
      // Reached for non-zero lengths alone, since a zero length succeeds at any offset. For 8
      // bytes, offset 6 leaves 2, so a size of 3 is refused.
      if (ullOffset < ullWorkspaceSize && ullResolved <= ullWorkspaceSize - ullOffset) {
        expected.erase(expected.begin() + ullOffset, expected.begin() + ullOffset + ullResolved);
      } else {
        lExpected = KMemory::ErrorCode_OffsetLimit;
      }
    }
    ASSERT_EQ(kMem.SpaceSuppress(ullOffset, ullSize), lExpected);
    ASSERT_EQ(BytesOf(kMem), expected);
  }
}

}  // namespace
