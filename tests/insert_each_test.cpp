// Repeated insertion: SpaceInsertEach (unset, byte and pattern spaces), ByteInsertEach and
// BlockInsertEach, their order of checks, refused sizes, the two debug lines, a comparison with
// a plain model, and the round trip through SpaceSuppressEach.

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

// Passed as ullSize it stands for everything from ullOffset to the end of the workspace. The
// overflow cases also use it as a plain number and count on it being 2^64 - 1, the largest
// unsigned long long.
constexpr unsigned long long kToEnd = KMemory::SizeToEnd;

// The member a case calls; every form reaches the same procedure with different spaces.
enum Form {
  Form_Space,       // SpaceInsertEach, spaces left unset
  Form_SpaceByte,   // SpaceInsertEach with ucByte
  Form_SpaceBlock,  // SpaceInsertEach with (pBlock, ullBlockSize)
  Form_Byte,        // ByteInsertEach
  Form_Block,       // BlockInsertEach (the space length is ullBlockSize)
};

// Arguments of one call for all five forms. Invoke passes on just the fields its form takes, so
// the rest may hold anything. The helpers below fill it by position, so a change to the field
// order has to be made in each of them too. pBlock is a borrowed pointer, and its bytes must
// outlive the call.
struct Call {
  Form lForm;
  unsigned long long ullSpaceSize;
  unsigned long long ullInterval;
  int bSpaceFirst;
  unsigned char ucByte;
  const void* pBlock;
  unsigned long long ullBlockSize;
  unsigned long long ullOffset;
  unsigned long long ullSize;
};

int Invoke(KMemory& kMem, unsigned long long* pullCount, const Call& c) {
  switch (c.lForm) {
    case Form_Space:
      return kMem.SpaceInsertEach(pullCount, c.ullSpaceSize, c.ullInterval, c.bSpaceFirst,
                                  c.ullOffset, c.ullSize);
    case Form_SpaceByte:
      // The three SpaceInsertEach calls are told apart by their argument lists: ucByte adds one
      // argument to the unset form, the pattern pointer with its length adds two.
      return kMem.SpaceInsertEach(pullCount, c.ullSpaceSize, c.ullInterval, c.bSpaceFirst, c.ucByte,
                                  c.ullOffset, c.ullSize);
    case Form_SpaceBlock:
      return kMem.SpaceInsertEach(pullCount, c.ullSpaceSize, c.ullInterval, c.bSpaceFirst, c.pBlock,
                                  c.ullBlockSize, c.ullOffset, c.ullSize);
    case Form_Byte:
      return kMem.ByteInsertEach(pullCount, c.ucByte, c.ullInterval, c.bSpaceFirst, c.ullOffset,
                                 c.ullSize);
    case Form_Block:
      return kMem.BlockInsertEach(pullCount, c.pBlock, c.ullBlockSize, c.ullInterval, c.bSpaceFirst,
                                  c.ullOffset, c.ullSize);
  }
  // Reached only for an lForm outside the five enumerators. With no default label, a compiler that
  // checks enum switches can point out a form added without a case.
  return -1;
}

Call SpaceCall(unsigned long long ullSpaceSize, unsigned long long ullInterval, int bSpaceFirst,
               unsigned long long ullOffset, unsigned long long ullSize) {
  return {Form_Space, ullSpaceSize, ullInterval, bSpaceFirst, 0, nullptr, 0, ullOffset, ullSize};
}
// Takes a char so that cases can write '-' or '*'. The cast is needed where char is signed, since
// braces refuse the narrowing to unsigned char.
Call SpaceByteCall(unsigned long long ullSpaceSize, unsigned long long ullInterval, int bSpaceFirst,
                   char cByte, unsigned long long ullOffset, unsigned long long ullSize) {
  return {Form_SpaceByte,
          ullSpaceSize,
          ullInterval,
          bSpaceFirst,
          static_cast<unsigned char>(cByte),
          nullptr,
          0,
          ullOffset,
          ullSize};
}
Call SpaceBlockCall(unsigned long long ullSpaceSize, unsigned long long ullInterval,
                    int bSpaceFirst, const void* pBlock, unsigned long long ullBlockSize,
                    unsigned long long ullOffset, unsigned long long ullSize) {
  return {Form_SpaceBlock, ullSpaceSize, ullInterval, bSpaceFirst, 0,
          pBlock,          ullBlockSize, ullOffset,   ullSize};
}
// Invoke does not pass the space size for this form; 1 is stored because a single byte is what
// each space holds.
Call ByteCall(char cByte, unsigned long long ullInterval, int bSpaceFirst,
              unsigned long long ullOffset, unsigned long long ullSize) {
  return {Form_Byte, 1, ullInterval, bSpaceFirst, static_cast<unsigned char>(cByte),
          nullptr,   0, ullOffset,   ullSize};
}
// ullBlockSize fills two fields, as the block is both the pattern and the whole length of a space.
Call BlockCall(const void* pBlock, unsigned long long ullBlockSize, unsigned long long ullInterval,
               int bSpaceFirst, unsigned long long ullOffset, unsigned long long ullSize) {
  return {Form_Block, ullBlockSize, ullInterval, bSpaceFirst, 0,
          pBlock,     ullBlockSize, ullOffset,   ullSize};
}

// The two lines expected from an insertion that succeeds, compared character by character, so
// spelling, line ends and the full stop on the second line alone all count. ullDestDiff is the
// number of old bytes behind the last space: "abcdefgh" with one byte every 3 grows to 10 and
// leaves "gh", which gives 10 and 2.
Messages LinesFor(unsigned long long ullNewSize, unsigned long long ullDestDiff) {
  return {"ullMemMewSize = " + std::to_string(ullNewSize) + "\n",
          "ullDestDiff = " + std::to_string(ullDestDiff) + ".\n"};
}

// Only whole intervals get a space; what is left of the range stays joined to the bytes behind it.
// With offset 2, size 5, interval 3 and a space first, the range "cdefg" holds one whole interval,
// "cde", so "**" goes before and after it and "fgh" follows: "ab**cde**fgh", count 2, ullDestDiff
// 3.
TEST(InsertEach, SpacesFallAfterEveryWholeInterval) {
  struct {
    const char* name;
    Call call;
    const char* pszAfter;
    unsigned long long ullCount;
    // Workspace size minus offset minus the whole intervals, not minus the range: offset 1, size
    // 4, interval 2 gives 8 - 1 - 4 = 3.
    unsigned long long ullDestDiff;
  } const cases[] = {
      {"byte every 3 to the end", ByteCall('-', 3, 0, 0, kToEnd), "abc-def-gh", 2, 2},
      {"byte every 3, a space first", ByteCall('-', 3, 1, 0, kToEnd), "-abc-def-gh", 3, 2},
      {"any non-zero flag puts a space first", ByteCall('-', 3, -7, 0, kToEnd), "-abc-def-gh", 3,
       2},
      {"the last space at the end of the range", ByteCall('-', 3, 0, 0, 6), "abc-def-gh", 2, 2},
      {"a range inside the workspace", ByteCall('-', 2, 0, 1, 4), "abc-de-fgh", 2, 3},
      {"a range shorter than the workspace's tail", ByteCall('-', 1, 0, 2, 2), "abc-d-efgh", 2, 4},
      {"the range at the last byte, a space first", ByteCall('-', 1, 1, 7, kToEnd), "abcdefg-h-", 2,
       0},
      {"one interval as long as the range", ByteCall('-', 8, 1, 0, kToEnd), "-abcdefgh-", 2, 0},
      {"block every 4", BlockCall("xy", 2, 4, 0, 0, kToEnd), "abcdxyefghxy", 2, 0},
      {"a pattern shorter than the space repeats", SpaceBlockCall(3, 4, 0, "xy", 2, 0, kToEnd),
       "abcdxyxefghxyx", 2, 0},
      {"a pattern longer than the space is cut", SpaceBlockCall(2, 4, 0, "xyz", 3, 0, kToEnd),
       "abcdxyefghxy", 2, 0},
      {"a pattern as long as the space", SpaceBlockCall(3, 1, 1, "123", 3, 7, 1), "abcdefg123h123",
       2, 0},
      {"a one-byte pattern fills the space", SpaceBlockCall(3, 5, 0, "=", 1, 0, kToEnd),
       "abcde===fgh", 1, 3},
      {"a byte filling longer spaces", SpaceByteCall(2, 3, 1, '*', 2, 5), "ab**cde**fgh", 2, 3},
      {"a byte filling one-byte spaces", SpaceByteCall(1, 4, 0, '*', 0, kToEnd), "abcd*efgh*", 2,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KMemory kMem;
    Load(kMem, BytesOfText("abcdefgh"));
    // Starts at a value no case expects, so a call that never writes the count fails the
    // comparison.
    unsigned long long ullCount = 99;
    // Opened after Load, so that nothing written while loading can enter the comparison.
    DebugCapture capture;
    ASSERT_EQ(Invoke(kMem, &ullCount, c.call), KMemory::ErrorCode_None);
    EXPECT_EQ(BytesOf(kMem), BytesOfText(c.pszAfter));
    EXPECT_EQ(ullCount, c.ullCount);
    // SizeGet can serve as the expected size here because the byte comparison above has already
    // tied the contents, and so the length, to pszAfter.
    EXPECT_EQ(capture.Messages(), LinesFor(kMem.SizeGet(), c.ullDestDiff));
  }
}

TEST(InsertEach, NothingToDoReturnsNoneBeforeAnyCheck) {
  // Each of these returns ErrorCode_None with the object, the count and the channel untouched,
  // even where a later check would have refused the call.
  struct {
    const char* name;
    Call call;
  } const cases[] = {
      {"zero interval", ByteCall('-', 0, 1, 0, kToEnd)},
      {"zero interval, range outside", ByteCall('-', 0, 0, 50, 5)},
      {"zero space length", SpaceCall(0, 2, 1, 0, kToEnd)},
      {"zero space length, null pattern", SpaceBlockCall(0, 2, 0, nullptr, 3, 0, kToEnd)},
      {"empty block, null pointer", BlockCall(nullptr, 0, 2, 0, 0, kToEnd)},
      {"to the end from the end offset", ByteCall('-', 1, 1, 8, kToEnd)},
      {"zero length beyond the end", ByteCall('-', 1, 1, 99, 0)},
      {"range shorter than one interval", ByteCall('-', 5, 0, 4, kToEnd)},
      {"range shorter than one interval, space first", ByteCall('-', 9, 1, 0, kToEnd)},
      {"range shorter than one interval, null pattern", SpaceBlockCall(2, 3, 1, nullptr, 2, 0, 2)},
      {"range shorter than one interval, outside the workspace", ByteCall('-', 3, 1, 20, 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KMemory kMem;
    Load(kMem, BytesOfText("abcdefgh"));
    // An unchanged address shows that the workspace was not moved to a new allocation, which equal
    // bytes alone would not reveal.
    const void* pBefore = kMem.PointerGet();
    unsigned long long ullCount = 99;
    DebugCapture capture;
    EXPECT_EQ(Invoke(kMem, &ullCount, c.call), KMemory::ErrorCode_None);
    // The count is written even when there is nothing to do: the 99 must have become 0.
    EXPECT_EQ(ullCount, 0u);
    EXPECT_EQ(kMem.PointerGet(), pBefore);
    EXPECT_EQ(BytesOf(kMem), BytesOfText("abcdefgh"));
    EXPECT_TRUE(capture.Messages().empty());
  }
}

// Also fixes which refusal wins: a null pattern with a non-zero length gives ErrorCode_Parameter
// even when the range is bad as well. Each call is refused with the same address, the same bytes
// and a count of 0.
TEST(InsertEach, RefusedCallsChangeNothing) {
  struct {
    const char* name;
    Call call;
    int lExpected;
    // Lines written before the refusal. Only the heap case has one: two spaces of 2^62 bytes plus
    // 8 old bytes make 2^63 + 8, which fits in 64 bits and is reported before the allocation
    // fails. The other sizes do not fit: 2 * 2^63 is 2^64, 2 * (2^63 - 1) + 8 is 2^64 + 6, and
    // (2^64 - 8) + 8 is 2^64, so they stay silent.
    Messages messages;
  } const cases[] = {
      {"offset beyond the end, to the end",
       ByteCall('-', 1, 0, 9, kToEnd),
       KMemory::ErrorCode_OffsetLimit,
       {}},
      {"range past the end", ByteCall('-', 3, 0, 4, 6), KMemory::ErrorCode_OffsetLimit, {}},
      {"range starting at the end", ByteCall('-', 1, 0, 8, 3), KMemory::ErrorCode_OffsetLimit, {}},
      {"range starting beyond the end",
       ByteCall('-', 1, 0, 12, 3),
       KMemory::ErrorCode_OffsetLimit,
       {}},
      {"range whose end passes 2^64 - 1",
       ByteCall('-', 1, 0, 2, kToEnd - 1),
       KMemory::ErrorCode_OffsetLimit,
       {}},
      {"null pattern",
       SpaceBlockCall(2, 3, 0, nullptr, 2, 0, kToEnd),
       KMemory::ErrorCode_Parameter,
       {}},
      {"null pattern before a bad range",
       BlockCall(nullptr, 2, 3, 0, 20, 6),
       KMemory::ErrorCode_Parameter,
       {}},
      // The size fits in 64 bits, but no heap holds it: the new size is reported first.
      {"a new size the heap refuses",
       SpaceCall(1ull << 62, 4, 0, 0, kToEnd),
       KMemory::ErrorCode_Allocation,
       {"ullMemMewSize = 9223372036854775816\n"}},
      // Sizes past 2^64 - 1 are refused before anything is written.
      {"spaces whose length passes 2^64 - 1",
       SpaceCall(1ull << 63, 4, 0, 0, kToEnd),
       KMemory::ErrorCode_Allocation,
       {}},
      {"spaces and workspace passing 2^64 - 1",
       SpaceByteCall(kToEnd / 2, 4, 0, 'x', 0, kToEnd),
       KMemory::ErrorCode_Allocation,
       {}},
      {"one space longer than 2^64 - 1 minus the workspace",
       SpaceCall(kToEnd - 7, 8, 0, 0, kToEnd),
       KMemory::ErrorCode_Allocation,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KMemory kMem;
    Load(kMem, BytesOfText("abcdefgh"));
    const void* pBefore = kMem.PointerGet();
    unsigned long long ullCount = 99;
    DebugCapture capture;
    EXPECT_EQ(Invoke(kMem, &ullCount, c.call), c.lExpected);
    EXPECT_EQ(ullCount, 0u);
    EXPECT_EQ(kMem.PointerGet(), pBefore);
    EXPECT_EQ(BytesOf(kMem), BytesOfText("abcdefgh"));
    EXPECT_EQ(capture.Messages(), c.messages);
  }
}

// An object never loaded and one made empty by Empty() must give the same results, and each must
// keep the status it had before the calls.
TEST(InsertEach, FreeAndEmptyObjects) {
  for (bool bFree : {true, false}) {
    SCOPED_TRACE(bFree ? "free" : "empty");
    KMemory kMem;
    if (!bFree) {
      ASSERT_EQ(kMem.Empty(), KMemory::ErrorCode_None);
    }
    const int lStatus = kMem.ObjectStatusGet();
    unsigned long long ullCount = 99;
    DebugCapture capture;
    // To the end of nothing is a range of length 0, so there is nothing to do. An explicit length
    // of 1, or an offset of 1, lies outside a workspace of 0 bytes and is refused.
    EXPECT_EQ(kMem.ByteInsertEach(&ullCount, '-', 1, 1, 0, kToEnd), KMemory::ErrorCode_None);
    EXPECT_EQ(kMem.ByteInsertEach(&ullCount, '-', 1, 1, 0, 1), KMemory::ErrorCode_OffsetLimit);
    EXPECT_EQ(kMem.ByteInsertEach(&ullCount, '-', 1, 1, 1, kToEnd), KMemory::ErrorCode_OffsetLimit);
    EXPECT_EQ(ullCount, 0u);
    EXPECT_EQ(kMem.ObjectStatusGet(), lStatus);
    EXPECT_TRUE(capture.Messages().empty());
  }
}

TEST(InsertEach, UnsetSpacesKeepTheOldBytesInOrder) {
  // Without a pattern (or with a pattern of length 0, whose pointer is ignored) only the size
  // and the bytes around the spaces are defined.
  const Call calls[] = {SpaceCall(3, 2, 1, 1, 5), SpaceBlockCall(3, 2, 1, "zzz", 0, 1, 5)};
  for (const Call& call : calls) {
    KMemory kMem;
    Load(kMem, BytesOfText("abcdefgh"));
    unsigned long long ullCount = 0;
    DebugCapture capture;
    ASSERT_EQ(Invoke(kMem, &ullCount, call), KMemory::ErrorCode_None);
    EXPECT_EQ(ullCount, 3u);
    // The range "bcdef" holds two whole intervals of 2, so with the leading space there are three
    // spaces: 8 + 3 * 3 = 17. The assertion also keeps the indexes below, up to 16, inside the
    // workspace.
    ASSERT_EQ(kMem.SizeGet(), 17u);
    // a [3] bc [3] de [3] fgh
    const std::string kept = {static_cast<char>(kMem[0]),  static_cast<char>(kMem[4]),
                              static_cast<char>(kMem[5]),  static_cast<char>(kMem[9]),
                              static_cast<char>(kMem[10]), static_cast<char>(kMem[14]),
                              static_cast<char>(kMem[15]), static_cast<char>(kMem[16])};
    EXPECT_EQ(kept, "abcdefgh");
    EXPECT_EQ(capture.Messages(), LinesFor(17, 3));
  }
}

// The pattern pointer leads into the memory that the insertion rearranges. Every space must still
// show the bytes from before the call: offset 1, length 2 is "bc", so each 3-byte space reads
// "bcb", even after "bc" itself has moved.
TEST(InsertEach, PatternFromTheWorkspaceIsReadAsItWas) {
  struct {
    const char* name;
    Form lForm;
    unsigned long long ullSpaceSize;
    unsigned long long ullPatternOffset;
    unsigned long long ullBlockSize;
    unsigned long long ullInterval;
    const char* pszAfter;
  } const cases[] = {
      {"part of the workspace, repeated", Form_SpaceBlock, 3, 1, 2, 2, "bcbabbcbcdbcbefbcbghbcb"},
      {"the whole workspace as the block", Form_Block, 8, 0, 8, 4,
       "abcdefghabcdabcdefghefghabcdefgh"},
      {"its last byte", Form_SpaceBlock, 2, 7, 1, 3, "hhabchhdefhhgh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KMemory kMem;
    Load(kMem, BytesOfText("abcdefgh"));
    // Built inside the loop, after Load, because the pattern pointer is only meaningful for this
    // object's current workspace.
    const Call call = {c.lForm,
                       c.ullSpaceSize,
                       c.ullInterval,
                       1,
                       0,
                       kMem.PointerUCharGet(c.ullPatternOffset),
                       c.ullBlockSize,
                       0,
                       kToEnd};
    DebugCapture capture;
    // Passes a null count pointer, so this also checks that the caller may leave the count out.
    ASSERT_EQ(Invoke(kMem, nullptr, call), KMemory::ErrorCode_None);
    EXPECT_EQ(BytesOf(kMem), BytesOfText(c.pszAfter));
  }
}

// ---------------------------------------------------------------------------------------------
// A plain model of the insertion: the range read as whole intervals, one space after each (and
// one before the range when asked), written from the pattern restarted on every space.

struct Outcome {
  // The defaults describe a call that inserts nothing: no error, a count of 0 and no debug lines.
  // bytes and defined run in parallel, one flag for each byte.
  int lResult = KMemory::ErrorCode_None;
  Bytes bytes;
  std::vector<bool> defined;  // false for the bytes of unset spaces
  unsigned long long ullCount = 0;
  Messages messages;
};

// Works out the expected result by appending to a new vector, so nothing is moved in place. The
// early returns follow the order of checks the tests above fix, and each leaves the old bytes and
// a count of 0. Size overflow is not modelled: the random calls use workspaces below 30 bytes and
// spaces of at most 6.
Outcome ModelInsertEach(const Bytes& before, unsigned long long ullSpaceSize,
                        unsigned long long ullInterval, int bSpaceFirst,
                        const unsigned char* pPattern, unsigned long long ullBlockSize,
                        unsigned long long ullOffset, unsigned long long ullSize) {
  Outcome o;
  o.bytes = before;
  o.defined.assign(before.size(), true);
  const unsigned long long ullOld = before.size();
  if (ullInterval == 0 || ullSpaceSize == 0) return o;
  if (ullSize == kToEnd) {
    // An offset equal to the size passes and gives length 0, which returns below without an error.
    // A larger one must stop here, or the subtraction would wrap round to a huge length.
    if (ullOffset > ullOld) {
      o.lResult = KMemory::ErrorCode_OffsetLimit;
      return o;
    }
    ullSize = ullOld - ullOffset;
  }
  if (ullSize == 0) return o;
  const unsigned long long ullWhole = ullSize / ullInterval;
  if (ullWhole == 0) return o;
  // Comes after the whole-interval test and before the range test, so a null pattern goes
  // unnoticed when no interval fits but wins over a bad range. With length 0 the pointer does not
  // matter.
  if (pPattern == nullptr && ullBlockSize != 0) {
    o.lResult = KMemory::ErrorCode_Parameter;
    return o;
  }
  // Compares by subtraction because a sum could wrap: offset 2 plus size 2^64 - 2 would come out
  // as 0 and look valid. The first condition keeps the subtraction itself from wrapping.
  if (ullOffset >= ullOld || ullSize > ullOld - ullOffset) {
    o.lResult = KMemory::ErrorCode_OffsetLimit;
    return o;
  }
  const unsigned long long ullCount = ullWhole + (bSpaceFirst != 0 ? 1 : 0);
  o.ullCount = ullCount;
  o.bytes.clear();
  o.defined.clear();
  auto keep = [&](unsigned long long ullFrom, unsigned long long ullTo) {
    for (unsigned long long i = ullFrom; i < ullTo; ++i) {
      o.bytes.push_back(before[i]);
      o.defined.push_back(true);
    }
  };
  // The index starts at 0 for each space, so the pattern restarts: "xy" in 3-byte spaces gives
  // "xyx" every time. For an unset space the 0 is a placeholder marked as undefined, and testing
  // the length first avoids a remainder by zero.
  auto space = [&]() {
    for (unsigned long long i = 0; i < ullSpaceSize; ++i) {
      o.bytes.push_back(ullBlockSize == 0 ? 0 : pPattern[i % ullBlockSize]);
      o.defined.push_back(ullBlockSize != 0);
    }
  };
  keep(0, ullOffset);
  if (bSpaceFirst != 0) space();
  // For 8 bytes, offset 2, size 5 and interval 3 there is one whole interval: bytes 0-1 are kept,
  // then an optional space, bytes 2-4, a space, and finally bytes 5-7.
  for (unsigned long long k = 0; k < ullWhole; ++k) {
    keep(ullOffset + k * ullInterval, ullOffset + (k + 1) * ullInterval);
    space();
  }
  keep(ullOffset + ullWhole * ullInterval, ullOld);
  o.messages = LinesFor(o.bytes.size(), ullOld - ullOffset - ullWhole * ullInterval);
  return o;
}

// A random call of any form; the pattern points into `pattern` or is null.
Call RandomCall(std::mt19937& rng, const Bytes& pattern, unsigned long long ullWorkspaceSize) {
  // Gives 0 to ullBelow - 1, so ullBelow must not be 0. The standard leaves the algorithm of
  // uniform_int_distribution open, so one seed may produce different calls with different standard
  // libraries.
  auto pick = [&](unsigned long long ullBelow) {
    return std::uniform_int_distribution<unsigned long long>(0, ullBelow - 1)(rng);
  };
  Call call = {};
  // The 5 must match the number of enumerators in Form, or a new form would never be drawn.
  call.lForm = static_cast<Form>(pick(5));
  call.ullSpaceSize = pick(6);
  call.ullInterval = pick(7);
  const int bFlags[] = {0, 1, 0, -2};
  call.bSpaceFirst = bFlags[pick(4)];
  call.ucByte = static_cast<unsigned char>(pick(256));
  // At most 6, the length of the pattern the caller supplies; a longer pattern length would read
  // past its end. 0 asks for unset spaces.
  call.ullBlockSize = pick(7);
  call.pBlock = pick(12) == 0 ? nullptr : pattern.data();
  // Reaches 2 past the end, so valid offsets, the end itself and offsets beyond it all occur. The
  // explicit sizes below have the same limits.
  call.ullOffset = pick(ullWorkspaceSize + 3);
  call.ullSize = pick(4) == 0 ? kToEnd : pick(ullWorkspaceSize + 3);
  // Invoke ignores the space size for these two forms, but the model needs it, so it is set to
  // what the member implies.
  if (call.lForm == Form_Byte) call.ullSpaceSize = 1;
  if (call.lForm == Form_Block) call.ullSpaceSize = call.ullBlockSize;
  return call;
}

TEST(InsertEach, MatchesAPlainModel) {
  const unsigned int uSeed = 20240607;
  std::mt19937 rng(uSeed);
  DebugCapture capture;
  for (int lRound = 0; lRound < 4000; ++lRound) {
    const unsigned long long ullWorkspaceSize = rng() % 30;
    Bytes before(ullWorkspaceSize);
    // Lower case here and upper case in the pattern, so a pattern byte in the wrong place cannot
    // pass for a workspace byte.
    for (auto& uc : before) uc = static_cast<unsigned char>(rng() % 4 + 'a');
    Bytes pattern(6);
    for (auto& uc : pattern) uc = static_cast<unsigned char>(rng() % 26 + 'A');
    // The second draw takes place only for size 0. Adding or reordering draws changes every later
    // round of the same seed.
    const bool bFree = ullWorkspaceSize == 0 && rng() % 2 == 0;
    const Call call = RandomCall(rng, pattern, ullWorkspaceSize);
    SCOPED_TRACE(testing::Message()
                 << "seed " << uSeed << ", round " << lRound << ", form " << call.lForm
                 << ", space " << call.ullSpaceSize << ", interval " << call.ullInterval
                 << ", flag " << call.bSpaceFirst << ", block size " << call.ullBlockSize
                 << ", offset " << call.ullOffset << ", size " << call.ullSize);

    const unsigned char* pModelPattern = static_cast<const unsigned char*>(call.pBlock);
    unsigned long long ullModelBlockSize = call.ullBlockSize;
    // Turns each form into the model's single pattern and length. Form_Space drops the random
    // block, since a null pointer with a non-zero length would make the model expect
    // ErrorCode_Parameter for arguments that are never passed. A byte becomes a pattern of length
    // 1.
    switch (call.lForm) {
      case Form_Space:
        pModelPattern = nullptr;
        ullModelBlockSize = 0;
        break;
      case Form_SpaceByte:
      case Form_Byte:
        pModelPattern = &call.ucByte;
        ullModelBlockSize = 1;
        break;
      default:
        break;
    }
    const Outcome expected =
        ModelInsertEach(before, call.ullSpaceSize, call.ullInterval, call.bSpaceFirst,
                        pModelPattern, ullModelBlockSize, call.ullOffset, call.ullSize);

    KMemory kMem;
    if (!bFree) Load(kMem, before);
    const int lStatus = kMem.ObjectStatusGet();
    unsigned long long ullCount = 99;
    // One capture serves all rounds, so it is cleared after Load and just before the call under
    // test.
    capture.Clear();
    ASSERT_EQ(Invoke(kMem, &ullCount, call), expected.lResult);
    ASSERT_EQ(ullCount, expected.ullCount);
    ASSERT_EQ(capture.Messages(), expected.messages);
    // A count of 0 covers both refused calls and calls with nothing to do; neither may change the
    // status, for instance from free to empty.
    if (expected.ullCount == 0) {
      ASSERT_EQ(kMem.ObjectStatusGet(), lStatus);
    }
    const Bytes actual = BytesOf(kMem);
    ASSERT_EQ(actual.size(), expected.bytes.size());
    for (size_t i = 0; i < actual.size(); ++i) {
      // Bytes of unset spaces may hold anything, so only their number is checked, through the size
      // above.
      if (expected.defined[i]) {
        ASSERT_EQ(actual[i], expected.bytes[i]) << "byte " << i;
      }
    }
  }
}

// Uses valid arguments only, so both calls must succeed. Workspace bytes take any value and spaces
// may be unset, so the removal has to find the spaces by position, not by content.
TEST(InsertEach, SpaceSuppressEachUndoesIt) {
  const unsigned int uSeed = 7031;
  std::mt19937 rng(uSeed);
  DebugCapture capture;
  const unsigned char pattern[] = {'X', 'Y', 'Z', 'W', 'V'};
  for (int lRound = 0; lRound < 3000; ++lRound) {
    const unsigned long long ullWorkspaceSize = 1 + rng() % 40;
    Bytes before(ullWorkspaceSize);
    for (auto& uc : before) uc = static_cast<unsigned char>(rng());
    const unsigned long long ullOffset = rng() % ullWorkspaceSize;
    const bool bToEnd = rng() % 3 == 0;
    // Between 0 and all the bytes behind the offset. Ranges shorter than one interval occur too;
    // there both calls must report 0.
    const unsigned long long ullSize = bToEnd ? kToEnd : rng() % (ullWorkspaceSize - ullOffset + 1);
    const unsigned long long ullInterval = 1 + rng() % 7;
    const unsigned long long ullSpaceSize = 1 + rng() % 5;
    const int bSpaceFirst = static_cast<int>(rng() % 3);  // 2 counts as set too
    // At most 5, the length of pattern; 0 leaves the spaces unset.
    const unsigned long long ullBlockSize = rng() % 6;
    SCOPED_TRACE(testing::Message()
                 << "seed " << uSeed << ", round " << lRound << ", size " << ullWorkspaceSize
                 << ", range " << ullOffset << "+" << ullSize << ", interval " << ullInterval
                 << ", space " << ullSpaceSize << ", flag " << bSpaceFirst);

    KMemory kMem;
    Load(kMem, before);
    unsigned long long ullInserted = 99;
    ASSERT_EQ(kMem.SpaceInsertEach(&ullInserted, ullSpaceSize, ullInterval, bSpaceFirst, pattern,
                                   ullBlockSize, ullOffset, ullSize),
              KMemory::ErrorCode_None);
    ASSERT_EQ(kMem.SizeGet(), ullWorkspaceSize + ullInserted * ullSpaceSize);
    // The range to clean has grown by the inserted spaces. Range 2+5 with interval 3, space 2 and
    // a leading space gains two spaces, so it becomes 2+9: space, 3 bytes, space, and the 2 bytes
    // left over, too few to be taken for another interval. A range to the end needs no change.
    const unsigned long long ullGrown = bToEnd ? kToEnd : ullSize + ullInserted * ullSpaceSize;
    unsigned long long ullRemoved = 99;
    ASSERT_EQ(kMem.SpaceSuppressEach(&ullRemoved, ullSpaceSize, ullInterval, bSpaceFirst, ullOffset,
                                     ullGrown),
              KMemory::ErrorCode_None);
    ASSERT_EQ(ullRemoved, ullInserted);
    ASSERT_EQ(BytesOf(kMem), before);
  }
}

}  // namespace
