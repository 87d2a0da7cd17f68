// The substitutions: bytes and sets replaced in place, blocks and lists replaced by rebuilding,
// replacements and patterns read from the workspace itself, the emptying path, refused sizes,
// the order of the checks, and a randomized comparison with brute-force models.

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "k_memory.h"
#include "support/address_space_cap.h"
#include "support/replace_model.h"
#include "support/scan_model.h"
#include "support/test_support.h"

namespace {

using kmemory_test::Bytes;
using kmemory_test::BytesOf;
using kmemory_test::BytesOfText;
using kmemory_test::Load;
using kmemory_test::MarkWorkFields;
using kmemory_test::RecordsOf;
using kmemory_test::WorkFieldsMarked;
using Records = std::vector<KMemory::SC_BLOCK>;

// Runs the substitutions on small workspaces with results worked out by hand, then on random ones
// against simple models, and last in a child process short of address space. The usual pattern is
// to load a workspace, note its address, preset the count to a value the call must overwrite, and
// then compare code, count, bytes and address. The byte forms rewrite in place and keep the
// address, while the block forms move to a new block as soon as something is replaced. After a
// refused call the count must be 0 and the workspace unchanged.
constexpr unsigned long long kToEnd = KMemory::SizeToEnd;
constexpr int kNone = KMemory::ErrorCode_None;
constexpr int kParameter = KMemory::ErrorCode_Parameter;
constexpr int kAllocation = KMemory::ErrorCode_Allocation;
constexpr int kOffsetLimit = KMemory::ErrorCode_OffsetLimit;

// The unchanged address proves that the rewrite happened in place. A row whose set is one byte
// runs through both forms, which must agree; a longer set fits BytesSubstitute only. In axb with
// the set ax and the new byte x, both a and x are members, so the count is 2 although only one
// byte changes.
TEST(Substitute, ByteFormsReplaceInPlace) {
  struct {
    const char* name;
    const char* workspace;
    unsigned char ucByteNew;
    const char* set;  // one byte: ByteSubstitute and BytesSubstitute; more: BytesSubstitute
    unsigned long long ullOffset, ullSize;
    const char* expected;
    unsigned long long ullCount;
  } const cases[] = {
      {"whole workspace", "banana", 'o', "a", 0, kToEnd, "bonono", 3},
      {"from an offset to the end", "banana", 'o', "a", 2, kToEnd, "banono", 2},
      {"a range inside", "banana", 'o', "a", 1, 3, "bonona", 2},
      {"nothing found", "banana", 'o', "x", 0, kToEnd, "banana", 0},
      {"a set", "banana", '-', "na", 0, kToEnd, "b-----", 5},
      {"a member equal to the new byte counts", "axb", 'x', "ax", 0, kToEnd, "xxb", 2},
      {"repeated members count once", "aabc", 'z', "aab", 0, kToEnd, "zzzc", 3},
      {"the last byte of the range", "abcd", 'z', "d", 2, 2, "abcz", 1},
      {"a single byte range", "abcd", 'z', "b", 1, 1, "azcd", 1},
  };
  for (const auto& c : cases) {
    for (bool bSet : {false, true}) {
      // ByteSubstitute takes a single old byte, so rows with a longer set have no meaning for it.
      if (!bSet && strlen(c.set) != 1) continue;
      SCOPED_TRACE(testing::Message()
                   << (bSet ? "BytesSubstitute: " : "ByteSubstitute: ") << c.name);
      KMemory kMem;
      Load(kMem, BytesOfText(c.workspace));
      const void* pBefore = kMem.PointerGet();
      // No row expects 99, so a count that was not written shows up, above all in the row that
      // expects 0.
      unsigned long long ullCount = 99;
      const int lCode =
          bSet ? kMem.BytesSubstitute(&ullCount, c.ucByteNew, c.set, strlen(c.set), c.ullOffset,
                                      c.ullSize)
               : kMem.ByteSubstitute(&ullCount, c.ucByteNew, c.set[0], c.ullOffset, c.ullSize);
      EXPECT_EQ(lCode, kNone);
      EXPECT_EQ(ullCount, c.ullCount);
      EXPECT_EQ(BytesOf(kMem), BytesOfText(c.expected));
      EXPECT_EQ(kMem.PointerGet(), pBefore);
    }
  }
}

TEST(Substitute, EveryByteValue) {
  // Each value once, then each value again: every pair of old and new values in one pass.
  Bytes bytes;
  for (int lRound = 0; lRound < 2; ++lRound) {
    for (unsigned v = 0; v < 256; ++v) bytes.push_back(static_cast<unsigned char>(v));
  }
  for (unsigned v = 0; v < 256; ++v) {
    SCOPED_TRACE(v);
    const unsigned char ucByte = static_cast<unsigned char>(v);
    // As 255 is odd, 255 - v differs from v for every v, so each pass has a real change to make.
    // For v = 0 the bytes at 0 and 256 become 255, while those at 255 and 511 held that value
    // before and are not counted.
    const unsigned char ucByteNew = static_cast<unsigned char>(255 - v);
    KMemory kMem;
    Load(kMem, bytes);
    Bytes expected = bytes;
    unsigned long long ullExpected = 0;
    if (ucByte != ucByteNew) {
      expected[v] = expected[256 + v] = ucByteNew;
      ullExpected = 2;
    }
    unsigned long long ullCount = 99;
    EXPECT_EQ(kMem.ByteSubstitute(&ullCount, ucByteNew, ucByte, 0, kToEnd), kNone);
    EXPECT_EQ(ullCount, ullExpected);
    EXPECT_EQ(BytesOf(kMem), expected);
    // The call above has changed the workspace, so it is loaded afresh before the set form sees
    // the same bytes.
    Load(kMem, bytes);
    EXPECT_EQ(kMem.BytesSubstitute(&ullCount, ucByteNew, &ucByte, 1, 0, kToEnd), kNone);
    EXPECT_EQ(ullCount, 2u);
    expected[v] = expected[256 + v] = ucByteNew;
    EXPECT_EQ(BytesOf(kMem), expected);
  }
}

TEST(Substitute, ByteWithItselfIsNothingToReplace) {
  KMemory kMem;
  Load(kMem, BytesOfText("aXa"));
  // The offsets lie at the start, exactly at the end of the three bytes, and far outside.
  for (unsigned long long ullOffset : {0ull, 3ull, 100ull}) {
    SCOPED_TRACE(ullOffset);
    unsigned long long ullCount = 99;
    // Even where the byte occurs, and even for a range that lies outside the workspace.
    EXPECT_EQ(kMem.ByteSubstitute(&ullCount, 'a', 'a', ullOffset, kToEnd), kNone);
    EXPECT_EQ(ullCount, 0u);
    // An explicit length of 5 overruns the three bytes even from offset 0. With two different
    // bytes that would be an offset error, but the comparison of the two bytes comes before the
    // range check.
    EXPECT_EQ(kMem.ByteSubstitute(&ullCount, 'a', 'a', ullOffset, 5), kNone);
    EXPECT_EQ(ullCount, 0u);
  }
  EXPECT_EQ(BytesOf(kMem), BytesOfText("aXa"));
}

// In abcab the first row takes the set from bytes 0 and 1, which the rewrite itself turns into z.
// The a and b at 3 and 4 must still match, which gives zzczz and a count of 4. A set read again
// from the workspace during the rewrite would by then hold only z and miss them.
TEST(Substitute, SetInTheWorkspaceIsReadAsItWas) {
  struct {
    const char* name;
    unsigned long long ullSetOffset, ullSetSize;  // the set: these bytes of the workspace
    unsigned long long ullOffset, ullSize;        // the range rewritten
    const char* expected;
    unsigned long long ullCount;
  } const cases[] = {
      // The rewrite turns the set's own bytes into z before the later a and b are looked at.
      {"the set is the range's first bytes", 0, 2, 0, kToEnd, "zzczz", 4},
      {"the set overlaps the range's start", 3, 2, 1, kToEnd, "azczz", 3},
      {"the set is the whole range", 0, 5, 0, kToEnd, "zzzzz", 5},
      {"the set lies before the range", 0, 1, 2, kToEnd, "abczb", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KMemory kMem;
    Load(kMem, BytesOfText("abcab"));
    unsigned long long ullCount = 99;
    // The set is passed by its address in the live workspace, not as a copy, since the overlap
    // with the range is what is tested.
    EXPECT_EQ(kMem.BytesSubstitute(&ullCount, 'z', kMem.PointerUCharGet(c.ullSetOffset),
                                   c.ullSetSize, c.ullOffset, c.ullSize),
              kNone);
    EXPECT_EQ(ullCount, c.ullCount);
    EXPECT_EQ(BytesOf(kMem), BytesOfText(c.expected));
  }
}

// One block substitution: the workspace, the replacement, and the block or the list.
struct BlockCase {
  const char* name;
  const char* workspace;
  const char* replacement;  // nullptr: no replacement (nullptr, 0)
  const char* block;        // nullptr: use records
  Records records;
  unsigned long long ullOffset, ullSize;
  const char* expected;
  unsigned long long ullCount;
};

// Hands a case to the form it describes and returns that form's code. A null replacement becomes a
// null pointer with length 0, an empty string a valid pointer with length 0, so both ways of
// saying "replace by nothing" reach the call.
int Substitute(KMemory& kMem, unsigned long long* pullCount, const BlockCase& c) {
  const unsigned long long ullNewSize = c.replacement != nullptr ? strlen(c.replacement) : 0;
  if (c.block != nullptr) {
    return kMem.BlockSubstitute(pullCount, c.replacement, ullNewSize, c.block, strlen(c.block),
                                c.ullOffset, c.ullSize);
  }
  // The call needs a list it can write its work fields into, and the case is const, so it gets a
  // copy. This also lets one case run twice from the same starting list.
  Records records = c.records;
  return kMem.BlocksSubstitute(pullCount, c.replacement, ullNewSize, records.data(), records.size(),
                               c.ullOffset, c.ullSize);
}

// Matches are taken from left to right, and the search resumes behind each one: aaa holds aa once
// and gives ba. In a list the longest record that fits at a position wins. In ababc with the range
// 0 to 4, abc at offset 2 would end at 5, so ab wins there too, and the c outside the range stays:
// ++c.
TEST(Substitute, BlockFormsRebuild) {
  const BlockCase cases[] = {
      {"aa by b in aaaa", "aaaa", "b", "aa", {}, 0, kToEnd, "bb", 2},
      {"aa by b in aaa: no overlap", "aaa", "b", "aa", {}, 0, kToEnd, "ba", 1},
      {"ab removed", "xabyab", nullptr, "ab", {}, 0, kToEnd, "xy", 2},
      {"ab by an empty non-null replacement", "xabyab", "", "ab", {}, 0, kToEnd, "xy", 2},
      {"a by bb grows", "aXa", "bb", "a", {}, 0, kToEnd, "bbXbb", 2},
      {"same length", "abcabc", "XY", "bc", {}, 0, kToEnd, "aXYaXY", 2},
      {"only occurrences inside the range", "abXab", "c", "ab", {}, 0, 4, "cXab", 1},
      {"bytes before the range keep their place", "abXab", "123", "ab", {}, 1, kToEnd, "abX123", 1},
      {"a failed candidate does not hide the next", "aabaab", "-", "ab", {}, 0, kToEnd, "a-a-", 2},
      {"a block longer than the range", "abc", "-", "abcd", {}, 0, kToEnd, "abc", 0},
      {"list: the longest at a position", "abcab", "X", nullptr, RecordsOf({"ab", "abc"}), 0,
       kToEnd, "XX", 2},
      {"list: a shorter winner, then a longer", "aab", "<>", nullptr, RecordsOf({"a", "ab"}), 0,
       kToEnd, "<><>", 2},
      {"list: winners resume behind themselves", "abcbc", "-", nullptr, RecordsOf({"bc", "abc"}), 0,
       kToEnd, "--", 2},
      {"list: a longer record crossing the range end", "ababc", "+", nullptr,
       RecordsOf({"abc", "ab"}), 0, 4, "++c", 2},
      {"list: inert records", "abab", "-", nullptr, Records{{nullptr, 0}, {"b", 1}}, 1, kToEnd,
       "a-a-", 2},
      {"list: all inert", "abab", "-", nullptr, Records{{nullptr, 0}, {"ab", 0}}, 0, kToEnd, "abab",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KMemory kMem;
    Load(kMem, BytesOfText(c.workspace));
    const void* pBefore = kMem.PointerGet();
    unsigned long long ullCount = 99;
    EXPECT_EQ(Substitute(kMem, &ullCount, c), kNone);
    EXPECT_EQ(ullCount, c.ullCount);
    EXPECT_EQ(BytesOf(kMem), BytesOfText(c.expected));
    // Every row leaves at least one byte, so the object must stay enabled; the case where nothing
    // is left has its own test.
    EXPECT_EQ(kMem.ObjectStatusGet(), KMemory::ObjectStatus_Enable);
    // Nothing found keeps the block; anything replaced brings a new one, even at equal sizes.
    if (c.ullCount == 0) {
      EXPECT_EQ(kMem.PointerGet(), pBefore);
    }
    // The count is the one BlockCountGet or BlocksCountGet gives over the same range.
    KMemory kMemOriginal;
    Load(kMemOriginal, BytesOfText(c.workspace));
    unsigned long long ullCounted = 99, ullWeight = 0;
    Records records = c.records;
    if (c.block != nullptr) {
      kMemOriginal.BlockCountGet(&ullCounted, c.block, strlen(c.block), c.ullOffset, c.ullSize);
    } else {
      kMemOriginal.BlocksCountGet(&ullCounted, &ullWeight, records.data(), records.size(),
                                  c.ullOffset, c.ullSize);
    }
    EXPECT_EQ(ullCounted, c.ullCount);
    // A null pullCount changes nothing else.
    Load(kMem, BytesOfText(c.workspace));
    // The workspace was loaded again just before, so this run starts from the same bytes as the
    // first and must end with the same result.
    EXPECT_EQ(Substitute(kMem, nullptr, c), kNone);
    EXPECT_EQ(BytesOf(kMem), BytesOfText(c.expected));
  }
}

TEST(Substitute, BlockFormsGiveANewBlockWhenTheyReplace) {
  // The new block is taken while the old one is still held, so their addresses differ; the
  // size stays, yet a pointer taken before the call no longer points into the workspace.
  KMemory kMem;
  Load(kMem, BytesOfText("abab"));
  const void* pBefore = kMem.PointerGet();
  unsigned long long ullCount = 0;
  // Old and new blocks are both two bytes long, so the size cannot reveal that the workspace has
  // moved; only the address can.
  EXPECT_EQ(kMem.BlockSubstitute(&ullCount, "cd", 2, "ab", 2, 0, kToEnd), kNone);
  EXPECT_EQ(ullCount, 2u);
  EXPECT_EQ(BytesOf(kMem), BytesOfText("cdcd"));
  EXPECT_NE(kMem.PointerGet(), pBefore);
}

// When no byte is kept and none is put in, the final size is 0. In the list row abc covers offsets
// 0 to 2 and ab covers 3 and 4, so all five bytes go in two replacements.
TEST(Substitute, WholeWorkspaceReplacedByNothingEmptiesTheObject) {
  const BlockCase cases[] = {
      {"one block", "abab", nullptr, "ab", {}, 0, kToEnd, "", 2},
      {"one block, explicit length", "abcabc", "", "abc", {}, 0, 6, "", 2},
      {"a list", "abcab", nullptr, nullptr, RecordsOf({"ab", "abc"}), 0, kToEnd, "", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KMemory kMem;
    Load(kMem, BytesOfText(c.workspace));
    unsigned long long ullCount = 99;
    EXPECT_EQ(Substitute(kMem, &ullCount, c), kNone);
    EXPECT_EQ(ullCount, c.ullCount);
    // The object must end as Empty, the state of a workspace of size 0, and not as Free.
    EXPECT_EQ(kMem.ObjectStatusGet(), KMemory::ObjectStatus_Empty);
    EXPECT_EQ(kMem.SizeGet(), 0u);
  }
}

// The arguments point into the workspace that the same call replaces. Their bytes must count as
// they were before the call, so the old block has to remain readable until the new one is
// complete.
TEST(Substitute, ReplacementAndPatternsInTheWorkspaceAreReadAsTheyWere) {
  {
    SCOPED_TRACE("the replacement is the workspace's first two bytes");
    KMemory kMem;
    Load(kMem, BytesOfText("abab"));
    unsigned long long ullCount = 0;
    // The replacement is ab, so abab becomes a, ab, a, ab.
    EXPECT_EQ(kMem.BlockSubstitute(&ullCount, kMem.PointerGet(), 2, "b", 1, 0, kToEnd), kNone);
    EXPECT_EQ(ullCount, 2u);
    EXPECT_EQ(BytesOf(kMem), BytesOfText("aabaab"));
  }
  {
    SCOPED_TRACE("the replacement is the whole workspace");
    KMemory kMem;
    Load(kMem, BytesOfText("xay"));
    unsigned long long ullCount = 0;
    // The a in the middle gives way to all three old bytes: x, xay, y.
    EXPECT_EQ(kMem.BlockSubstitute(&ullCount, kMem.PointerGet(), 3, "a", 1, 0, kToEnd), kNone);
    EXPECT_EQ(BytesOf(kMem), BytesOfText("xxayy"));
  }
  {
    SCOPED_TRACE("the pattern and the replacement both in the workspace");
    KMemory kMem;
    Load(kMem, BytesOfText("ab-ab-ab"));
    unsigned long long ullCount = 0;
    // The pattern is the first ab, the replacement the first three bytes ab-.
    EXPECT_EQ(
        kMem.BlockSubstitute(&ullCount, kMem.PointerGet(), 3, kMem.PointerGet(), 2, 0, kToEnd),
        kNone);
    EXPECT_EQ(ullCount, 3u);
    EXPECT_EQ(BytesOf(kMem), BytesOfText("ab--ab--ab-"));
  }
  {
    SCOPED_TRACE("a list whose patterns lie in the workspace");
    KMemory kMem;
    Load(kMem, BytesOfText("abcxab"));
    // Both records start at offset 0 and stand for ab and abc. At offset 0 the longer one wins,
    // the x at 3 is kept, and ab matches at 4; as the replacement is that same x, the result is
    // xxx.
    Records records = {{kMem.PointerUCharGet(0), 2}, {kMem.PointerUCharGet(0), 3}};
    unsigned long long ullCount = 0;
    EXPECT_EQ(kMem.BlocksSubstitute(&ullCount, kMem.PointerUCharGet(3), 1, records.data(),
                                    records.size(), 0, kToEnd),
              kNone);
    EXPECT_EQ(ullCount, 2u);
    EXPECT_EQ(BytesOf(kMem), BytesOfText("xxx"));
  }
}

TEST(Substitute, SizesPastTheLimitAreRefused) {
  // The workspace is "aabbaabb"; a final size is its 8 bytes, minus those replaced, plus one
  // copy of the replacement per occurrence. The replacement is never read when it is refused.
  static const unsigned char aucReplacement[1] = {'R'};
  // In the first row four b times 2^62 is 2^64, one too many. In the second, two aa times 2^63 - 2
  // is 2^64 - 4, which fits, and only the four kept bytes carry it over. In the third, one kept a
  // is added to 2^64 - 1. The last two totals fit in 64 bits, so there it is the allocation that
  // must fail.
  struct {
    const char* name;
    const char* block;
    unsigned long long ullNewSize;
  } const cases[] = {
      {"the copies alone pass 2^64 - 1", "b", 1ull << 62},
      // 4 kept bytes and 2^64 - 4 new ones: a wrapping sum would give 0, which could pass for
      // the whole workspace replaced by nothing.
      {"the total wraps to exactly 0", "aa", (1ull << 63) - 2},
      {"one kept byte tips the total past 2^64 - 1", "abbaabb", kToEnd},
      {"a total of 2^64 - 1 that no heap gives", "aabbaabb", kToEnd},
      {"a total the heap refuses", "aa", 1ull << 61},
  };
  for (const auto& c : cases) {
    for (bool bList : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << (bList ? "BlocksSubstitute: " : "BlockSubstitute: ") << c.name);
      KMemory kMem;
      Load(kMem, BytesOfText("aabbaabb"));
      const void* pBefore = kMem.PointerGet();
      // The same pattern as a list of one record, so both forms face the same occurrences and the
      // same sums.
      Records records = {{c.block, strlen(c.block)}};
      unsigned long long ullCount = 99;
      const int lCode = bList ? kMem.BlocksSubstitute(&ullCount, aucReplacement, c.ullNewSize,
                                                      records.data(), records.size(), 0, kToEnd)
                              : kMem.BlockSubstitute(&ullCount, aucReplacement, c.ullNewSize,
                                                     c.block, strlen(c.block), 0, kToEnd);
      EXPECT_EQ(lCode, kAllocation);
      // The occurrences were found, but none was replaced, so the count must be 0 and not the
      // number found.
      EXPECT_EQ(ullCount, 0u);
      EXPECT_EQ(kMem.ObjectStatusGet(), KMemory::ObjectStatus_Enable);
      EXPECT_EQ(kMem.PointerGet(), pBefore);
      EXPECT_EQ(BytesOf(kMem), BytesOfText("aabbaabb"));
    }
  }
}

// The values index apszNames in the test below, so both must keep the same order.
enum class Form { Byte, Bytes, Block, Blocks };

// Says which arguments a row of the next test passes. Together with the row's range it sets two
// possible outcomes against each other, and the expected code shows which check came first.
enum class What {
  Present,  // a valid pattern that occurs once ("c"), or the list {"c", "y"}
  Empty,    // nothing to replace: a zero count with a null pointer
  Null,     // a non-zero count with a null pointer
  Invalid,  // a list with a sized record without a pattern (BlocksSubstitute only)
  NullNew,  // a null replacement with a non-zero length (block forms only)
  Same,     // ucByteNew equal to ucByte (ByteSubstitute only)
};

// The rows fix this order: nothing to replace, or a byte replaced by itself, succeeds at once;
// then SizeToEnd is resolved and fails if the offset is past the end; then a length of 0 succeeds;
// then null pointers and invalid lists are refused; and last an explicit range is checked against
// the workspace. Thus a null pointer with offset 100 and length 0 succeeds, while with offset 3
// and length 10 it is a parameter error.
TEST(Substitute, ChecksRunInOrderAndTheFirstFailureDecides) {
  // It has to differ from 0, which asks for an object loaded with no bytes, another state than one
  // never loaded.
  constexpr int kFree = -1;
  struct {
    const char* name;
    int lWorkspace;  // bytes of "abcdef", or kFree
    What what;
    unsigned long long ullOffset, ullSize;
    int lExpected;
    unsigned long long ullCount;  // with pullCount given
  } const cases[] = {
      {"nothing to replace beats SizeToEnd past the end", 6, What::Empty, 9, kToEnd, kNone, 0},
      {"nothing to replace beats a bad range", 6, What::Empty, 3, 10, kNone, 0},
      {"the same byte beats a bad range", 6, What::Same, 3, 10, kNone, 0},
      {"SizeToEnd past the end beats a null pointer", 6, What::Null, 7, kToEnd, kOffsetLimit, 0},
      {"SizeToEnd past the end beats a null replacement", 6, What::NullNew, 7, kToEnd, kOffsetLimit,
       0},
      {"SizeToEnd at the end is empty before the null check", 6, What::Null, 6, kToEnd, kNone, 0},
      {"zero length beats a null pointer far past the end", 6, What::Null, 100, 0, kNone, 0},
      {"zero length beats a null replacement", 6, What::NullNew, 100, 0, kNone, 0},
      {"zero length beats an invalid list", 6, What::Invalid, 100, 0, kNone, 0},
      {"SizeToEnd from 0 on a free object", kFree, What::Present, 0, kToEnd, kNone, 0},
      {"explicit length on a free object", kFree, What::Present, 0, 1, kOffsetLimit, 0},
      {"explicit length on an empty object", 0, What::Present, 0, 1, kOffsetLimit, 0},
      {"null pointer beats a bad range", 6, What::Null, 3, 10, kParameter, 0},
      {"null replacement beats a bad range", 6, What::NullNew, 3, 10, kParameter, 0},
      {"invalid list beats a bad range", 6, What::Invalid, 3, 10, kParameter, 0},
      {"range overruns the end", 6, What::Present, 5, 2, kOffsetLimit, 0},
      {"range starts at the end", 6, What::Present, 6, 1, kOffsetLimit, 0},
      {"range end would pass 2^64 - 1", 6, What::Present, 2, kToEnd - 1, kOffsetLimit, 0},
      {"valid range", 6, What::Present, 0, kToEnd, kNone, 1},
      {"valid range without the occurrence", 6, What::Present, 3, 3, kNone, 0},
  };
  const char* const apszNames[] = {"ByteSubstitute", "BytesSubstitute", "BlockSubstitute",
                                   "BlocksSubstitute"};
  for (const auto& c : cases) {
    for (Form form : {Form::Byte, Form::Bytes, Form::Block, Form::Blocks}) {
      const bool bBlockForm = form == Form::Block || form == Form::Blocks;
      // These four lines drop the pairs that cannot be expressed: ByteSubstitute has no pointer
      // that could be null, only it can be given two equal bytes, only a list can hold an invalid
      // record, and only the block forms take a replacement pointer.
      if (form == Form::Byte && c.what != What::Present && c.what != What::Same) continue;
      if (form != Form::Byte && c.what == What::Same) continue;
      if (form != Form::Blocks && c.what == What::Invalid) continue;
      if (!bBlockForm && c.what == What::NullNew) continue;
      for (bool bCountNull : {false, true}) {
        SCOPED_TRACE(testing::Message() << apszNames[static_cast<int>(form)] << ": "
                                        << (bCountNull ? "no pullCount, " : "") << c.name);
        KMemory kMem;
        // Takes the first lWorkspace letters of abcdef; with kFree the object stays as
        // constructed.
        if (c.lWorkspace != kFree) Load(kMem, BytesOfText(std::string("abcdef", c.lWorkspace)));
        const int lStatus = kMem.ObjectStatusGet();
        const void* pBefore = kMem.PointerGet();
        const char* pPattern = c.what == What::Empty || c.what == What::Null ? nullptr : "c";
        // The pointer is null for both Empty and Null. The size tells them apart: 0 means nothing
        // to replace, 1 with a null pointer is an error.
        const unsigned long long ullPatternSize = c.what == What::Empty ? 0 : 1;
        const char* pNew = c.what == What::NullNew ? nullptr : "C";
        // No workspace here contains y, so the second record adds no match and the list form
        // expects the same count as the others.
        Records records = {{pPattern, ullPatternSize}, {"y", 1}};
        if (c.what == What::Invalid) records.push_back({nullptr, 3});
        // The marks allow the list branch below to see whether a refused call wrote to the
        // records.
        MarkWorkFields(records);
        unsigned long long ullCount = 0x1234;
        unsigned long long* pullCount = bCountNull ? nullptr : &ullCount;
        int lCode = -1;
        switch (form) {
          case Form::Byte:
            lCode = kMem.ByteSubstitute(pullCount, c.what == What::Same ? 'c' : 'C', 'c',
                                        c.ullOffset, c.ullSize);
            break;
          case Form::Bytes:
            lCode = kMem.BytesSubstitute(pullCount, 'C', pPattern, ullPatternSize, c.ullOffset,
                                         c.ullSize);
            break;
          case Form::Block:
            lCode = kMem.BlockSubstitute(pullCount, pNew, 1, pPattern, ullPatternSize, c.ullOffset,
                                         c.ullSize);
            break;
          case Form::Blocks:
            lCode = kMem.BlocksSubstitute(
                pullCount, pNew, 1,
                c.what == What::Null || c.what == What::Empty ? nullptr : records.data(),
                c.what == What::Empty ? 0 : records.size(), c.ullOffset, c.ullSize);
            // The list is written only once every check has passed.
            if (c.lExpected != kNone) {
              EXPECT_TRUE(WorkFieldsMarked(records));
            }
            break;
        }
        EXPECT_EQ(lCode, c.lExpected);
        // Without pullCount the local variable was never handed over and must still hold its
        // preset value.
        EXPECT_EQ(ullCount, bCountNull ? 0x1234u : c.ullCount);
        EXPECT_EQ(kMem.ObjectStatusGet(), lStatus);
        if (c.lWorkspace != kFree) {
          // The one occurrence is the c at offset 2, and the replacement C has the same length, so
          // the size is the same either way.
          const std::string expected = c.ullCount == 0 ? "abcdef" : "abCdef";
          EXPECT_EQ(BytesOf(kMem), BytesOfText(expected.substr(0, c.lWorkspace)));
        }
        // A failure, or nothing replaced, leaves the block where it was.
        if (c.ullCount == 0 || !bBlockForm) {
          EXPECT_EQ(kMem.PointerGet(), pBefore);
        }
      }
    }
  }
}

// Two or three letters and at most 16 bytes make matches, overlaps and ranges at the edges
// frequent. Each case runs all four forms on the same text and range, each on an object of its own
// because a successful call changes the workspace. The models work on separate copies, so they
// cannot be misled by arguments that point into the workspace.
TEST(Substitute, MatchesTheModelsOnRandomWorkspaces) {
  // The fixed seed gives the same cases on every run, and the trace names seed and case, so a
  // failure can be found again.
  const unsigned uSeed = 20240611;
  kmemory_test::RandomInputs random(uSeed);
  for (int lCase = 0; lCase < 20000; ++lCase) {
    const size_t uAlphabet = 2 + random.Below(2);
    const size_t uLength = random.Below(17);
    const Bytes text = random.Text(uLength, uAlphabet);
    // A text of length 0 is tested in two states: loaded with no bytes, or never loaded.
    const bool bLoad = uLength > 0 || random.Below(2) == 0;
    unsigned long long ullOffset = 0, ullSize = 0;
    random.Range(uLength, &ullOffset, &ullSize);
    size_t uBegin = 0, uEnd = 0;
    // This is the code each form must return, unless it has nothing to replace; uBegin and uEnd
    // give the models the resolved range.
    const int lRangeCode =
        kmemory_test::ModelRangeCheck(uLength, ullOffset, ullSize, &uBegin, &uEnd);
    SCOPED_TRACE(testing::Message() << "seed " << uSeed << " case " << lCase << " text \""
                                    << std::string(text.begin(), text.end()) << "\" offset "
                                    << ullOffset << " size " << ullSize);
    // Patterns and replacements sometimes come from the workspace itself: [uFrom, uFrom + n).
    const auto fromWorkspace = [&](size_t uMax, size_t* puFrom, size_t* puSize) {
      if (uLength == 0 || random.Below(3) != 0) return false;
      *puFrom = random.Below(uLength);
      *puSize = random.Below(std::min(uMax, uLength - *puFrom) + 1);
      return true;
    };

    {
      KMemory kMem;
      if (bLoad) Load(kMem, text);
      // The alphabet is one letter larger than that of the text, so some old bytes do not occur at
      // all.
      const unsigned char ucByte = random.Text(1, uAlphabet + 1)[0];
      const unsigned char ucByteNew = random.Text(1, uAlphabet + 1)[0];
      unsigned long long ullCount = 99, ullModel = 0;
      const bool bSame = ucByte == ucByteNew;
      // If the bytes are equal or the range is refused, the model is skipped, so ullModel stays 0
      // and the text is expected unchanged.
      const Bytes expected = bSame || lRangeCode != kNone
                                 ? text
                                 : kmemory_test::ModelReplaceBytes(text, uBegin, uEnd, {ucByte},
                                                                   false, ucByteNew, &ullModel);
      ASSERT_EQ(kMem.ByteSubstitute(&ullCount, ucByteNew, ucByte, ullOffset, ullSize),
                bSame ? kNone : lRangeCode);
      ASSERT_EQ(ullCount, ullModel);
      ASSERT_EQ(BytesOf(kMem), expected);
    }
    {
      KMemory kMem;
      if (bLoad) Load(kMem, text);
      Bytes set = random.Text(random.Below(4), uAlphabet + 1);
      const void* pSet = set.data();
      size_t uFrom = 0, uSetSize = 0;
      // The vector keeps the bytes as they are now for the model, while the call gets the address
      // in the workspace it is about to rewrite.
      if (fromWorkspace(3, &uFrom, &uSetSize)) {
        set.assign(text.begin() + uFrom, text.begin() + uFrom + uSetSize);
        pSet = kMem.PointerUCharGet(uFrom);
      }
      const unsigned char ucByteNew = random.Text(1, uAlphabet + 1)[0];
      unsigned long long ullCount = 99, ullModel = 0;
      // An empty set means nothing to replace, which succeeds before the range is looked at.
      const int lExpected = set.empty() ? kNone : lRangeCode;
      const Bytes expected = lExpected != kNone || set.empty()
                                 ? text
                                 : kmemory_test::ModelReplaceBytes(text, uBegin, uEnd, set, false,
                                                                   ucByteNew, &ullModel);
      ASSERT_EQ(kMem.BytesSubstitute(&ullCount, ucByteNew, pSet, set.size(), ullOffset, ullSize),
                lExpected);
      ASSERT_EQ(ullCount, ullModel);
      ASSERT_EQ(BytesOf(kMem), expected);
    }

    // The replacement of the block forms: random, empty (null or not), or from the workspace.
    Bytes replacement = random.Text(random.Below(4), uAlphabet + 1);
    size_t uReplacementFrom = 0, uReplacementSize = 0;
    const bool bReplacementInside = fromWorkspace(4, &uReplacementFrom, &uReplacementSize);
    if (bReplacementInside) {
      replacement.assign(text.begin() + uReplacementFrom,
                         text.begin() + uReplacementFrom + uReplacementSize);
    }
    // Only an empty replacement from outside the workspace may be passed as null; null with a
    // length would be a parameter error.
    const bool bReplacementNull = !bReplacementInside && replacement.empty() && random.Below(2);
    // The address is worked out for the object passed in, as the two blocks below each have a
    // workspace of their own. It must be asked for after loading and before the substitution.
    const auto replacementIn = [&](KMemory& kMem) -> const void* {
      if (bReplacementInside) return kMem.PointerUCharGet(uReplacementFrom);
      return bReplacementNull ? nullptr : replacement.data();
    };
    {
      KMemory kMem;
      if (bLoad) Load(kMem, text);
      Bytes block = random.Text(random.Below(5), uAlphabet);
      const void* pBlock = block.data();
      size_t uFrom = 0, uBlockSize = 0;
      if (fromWorkspace(4, &uFrom, &uBlockSize)) {
        block.assign(text.begin() + uFrom, text.begin() + uFrom + uBlockSize);
        pBlock = kMem.PointerUCharGet(uFrom);
      }
      unsigned long long ullCount = 99, ullModel = 0;
      const int lExpected = block.empty() ? kNone : lRangeCode;
      const Bytes expected =
          lExpected != kNone || block.empty()
              ? text
              : kmemory_test::ModelReplaceBlock(text, uBegin, uEnd, block, replacement, &ullModel);
      unsigned long long ullCounted = 99;
      // Counting comes first because the substitution changes the bytes. It leaves the workspace
      // alone, so pBlock is still good for the next call.
      kMem.BlockCountGet(&ullCounted, pBlock, block.size(), ullOffset, ullSize);
      ASSERT_EQ(ullCounted, ullModel);
      ASSERT_EQ(kMem.BlockSubstitute(&ullCount, replacementIn(kMem), replacement.size(), pBlock,
                                     block.size(), ullOffset, ullSize),
                lExpected);
      ASSERT_EQ(ullCount, ullModel);
      ASSERT_EQ(BytesOf(kMem), expected);
      // A count above 0 excludes cases that started without bytes, where the object may still be
      // free; here the substitution itself took the last byte away.
      if (ullModel != 0 && expected.empty()) {
        ASSERT_EQ(kMem.ObjectStatusGet(), KMemory::ObjectStatus_Empty);
      }
    }
    {
      KMemory kMem;
      if (bLoad) Load(kMem, text);
      // The vector has its full length from the start and does not grow in the loop, so the
      // addresses of the pattern bytes stored in the records stay valid.
      std::vector<Bytes> patterns(random.Below(5));
      Records records;
      for (auto& pattern : patterns) {
        pattern = random.Text(random.Below(5), uAlphabet);
        // An empty pattern is an inert record, passed with a null pointer in some cases and a
        // non-null one in others.
        const void* pPattern = pattern.empty() && random.Below(2) ? nullptr : pattern.data();
        size_t uFrom = 0, uPatternSize = 0;
        if (fromWorkspace(4, &uFrom, &uPatternSize)) {
          pattern.assign(text.begin() + uFrom, text.begin() + uFrom + uPatternSize);
          pPattern = kMem.PointerUCharGet(uFrom);
        }
        records.push_back({pPattern, pattern.size()});
      }
      unsigned long long ullCount = 99, ullModel = 0, ullModelWeight = 0;
      // Only a list without records skips the range check. One made up of inert records alone
      // still has its range checked.
      const int lExpected = records.empty() ? kNone : lRangeCode;
      const Bytes expected = lExpected != kNone ? text
                                                : kmemory_test::ModelReplaceBlocks(
                                                      text, uBegin, uEnd, patterns, replacement,
                                                      &ullModel, &ullModelWeight);
      unsigned long long ullCounted = 99, ullWeight = 99;
      kMem.BlocksCountGet(&ullCounted, &ullWeight, records.data(), records.size(), ullOffset,
                          ullSize);
      ASSERT_EQ(ullCounted, ullModel);
      // Checked for refused ranges too: the models are not run then, so count and weight must both
      // come back as 0.
      ASSERT_EQ(ullWeight, ullModelWeight);
      ASSERT_EQ(kMem.BlocksSubstitute(&ullCount, replacementIn(kMem), replacement.size(),
                                      records.data(), records.size(), ullOffset, ullSize),
                lExpected);
      ASSERT_EQ(ullCount, ullModel);
      ASSERT_EQ(BytesOf(kMem), expected);
    }
  }
}

// Long workspaces in which one block occurs densely, more often than the offsets a count keeps
// for its rebuild, or seldom enough that they are all kept: the count, the substitution and
// the suppression of every occurrence or of the first ullCountMax, against the models. The
// pattern and the replacement at times lie inside the workspace.
TEST(Substitute, MatchesTheModelsOnLongDenseWorkspaces) {
  const unsigned uSeed = 20261216;
  kmemory_test::RandomInputs random(uSeed);
  for (int lCase = 0; lCase < 300; ++lCase) {
    const size_t uAlphabet = 2 + random.Below(2);
    const size_t uLength = 1 + random.Below(20000);
    const Bytes text = random.Text(uLength, uAlphabet);
    // The offset is inside the text and an explicit size is at least 1 and ends within it, so
    // every range is valid and each call must return success.
    const size_t uOffset = random.Below(uLength);
    const unsigned long long ullSize =
        random.Below(3) == 0 ? KMemory::SizeToEnd : 1 + random.Below(uLength - uOffset);
    const size_t uEnd = ullSize == KMemory::SizeToEnd ? uLength : uOffset + ullSize;
    // About a quarter of the cases allow patterns of up to 70 bytes, which match seldom; the
    // others stay at 9 or fewer, which match densely on so few letters.
    const size_t uBlockMax = random.Below(4) == 0 ? 70 : 9;
    size_t uBlockFrom = random.Below(uLength);
    const size_t uBlockSize = 1 + random.Below(std::min(uBlockMax, uLength - uBlockFrom));
    const bool bBlockInside = random.Below(3) == 0;
    // The pattern is cut from the text, so it occurs there at least once, though perhaps outside
    // the range. Whether the call gets this copy or the address in the workspace is decided by
    // bBlockInside.
    const Bytes block(text.begin() + uBlockFrom, text.begin() + uBlockFrom + uBlockSize);
    const Bytes replacement = random.Text(random.Below(4), uAlphabet + 1);
    const bool bReplacementInside = !replacement.empty() && random.Below(3) == 0;
    // Leaves room for the longest replacement, 3 bytes: with 10 bytes of text the start is at most
    // 7. Texts of up to 3 bytes always start at 0.
    const size_t uReplacementFrom = random.Below(uLength - std::min(uLength, size_t{3}) + 1);
    // A text of one or two bytes can cut this piece shorter than the drawn replacement, so the
    // calls below take their length from newBlock and not from replacement.
    const Bytes inside(text.begin() + uReplacementFrom,
                       text.begin() + std::min(uLength, uReplacementFrom + replacement.size()));
    const Bytes& newBlock = bReplacementInside ? inside : replacement;
    // The largest value stands for no limit and selects the functions without a maximum; other
    // values go to the First variants. The model gets the same number in both cases.
    const unsigned long long ullCountMax = random.Below(2) ? ~0ull : 1 + random.Below(3000);
    const bool bSuppress = random.Below(3) == 0;
    SCOPED_TRACE(testing::Message()
                 << "seed " << uSeed << " case " << lCase << " length " << uLength << " offset "
                 << uOffset << " size " << ullSize << " pattern "
                 << std::string(block.begin(), block.end()) << " max " << ullCountMax);
    KMemory kMem;
    Load(kMem, text);
    const void* pBlock = bBlockInside ? kMem.PointerUCharGet(uBlockFrom) : block.data();
    const void* pNew = bReplacementInside ? kMem.PointerUCharGet(uReplacementFrom)
                                          : static_cast<const void*>(replacement.data());
    unsigned long long ullModel = 0;
    // Suppressing is modelled as replacing by nothing, so one model covers both operations.
    const Bytes expected = kmemory_test::ModelReplaceBlock(
        text, uOffset, uEnd, block, bSuppress ? Bytes() : newBlock, &ullModel, ullCountMax);
    unsigned long long ullCount = 99;
    // BlockCountGet takes no maximum, so its result is comparable with the model only when there
    // is no limit. It runs on the same object just before the change.
    if (ullCountMax == ~0ull) {
      ASSERT_EQ(kMem.BlockCountGet(&ullCount, pBlock, uBlockSize, uOffset, ullSize), kNone);
      ASSERT_EQ(ullCount, ullModel);
    }
    int lCode = 0;
    if (bSuppress) {
      lCode = ullCountMax == ~0ull
                  ? kMem.BlockSuppress(&ullCount, pBlock, uBlockSize, uOffset, ullSize)
                  : kMem.BlockSuppressFirst(&ullCount, ullCountMax, pBlock, uBlockSize, uOffset,
                                            ullSize);
    } else {
      lCode = ullCountMax == ~0ull
                  ? kMem.BlockSubstitute(&ullCount, pNew, newBlock.size(), pBlock, uBlockSize,
                                         uOffset, ullSize)
                  : kMem.BlockSubstituteFirst(&ullCount, ullCountMax, pNew, newBlock.size(), pBlock,
                                              uBlockSize, uOffset, ullSize);
    }
    ASSERT_EQ(lCode, kNone);
    ASSERT_EQ(ullCount, ullModel);
    ASSERT_EQ(BytesOf(kMem), expected);
  }
}

#if KMEMORY_TEST_ADDRESS_SPACE_CAP
// Run in a child process with a capped address space: a set that overlaps the range and is too
// large to copy, and a rebuilt block the heap refuses. The exit code says which check failed.
int RefusedCopiesChild() {
  const unsigned long long ullSize = 16ull << 20;
  const unsigned long long ullMiddle = ullSize / 2;
  KMemory kMem(ullSize, 'a');
  if (kMem.SizeGet() != ullSize) return 1;
  // A single Q among the a bytes gives the block forms exactly one occurrence, and a position
  // where a partial rewrite would show.
  kMem[ullMiddle] = 'Q';
  if (!kmemory_test::AddressSpaceCap(1ull << 20)) return 2;
  const void* pBefore = kMem.PointerGet();
  unsigned long long ullCount = 99;
  // The set is the whole workspace: its copy would take 16 MiB.
  if (kMem.BytesSubstitute(&ullCount, 'z', kMem.PointerGet(), ullSize, 0, kToEnd) !=
      KMemory::ErrorCode_Allocation) {
    return 3;
  }
  if (ullCount != 0) return 4;
  // The new blocks would take 16 MiB.
  if (kMem.BlockSubstitute(&ullCount, "xy", 2, "Q", 1, 0, kToEnd) !=
      KMemory::ErrorCode_Allocation) {
    return 5;
  }
  if (ullCount != 0) return 6;
  // The new block has the same size as the old one here, but it is still needed while the old one
  // is held, so this must be refused too.
  KMemory::SC_BLOCK records[] = {{"Q", 1}};
  if (kMem.BlocksSubstitute(&ullCount, "x", 1, records, 1, 0, kToEnd) !=
      KMemory::ErrorCode_Allocation) {
    return 7;
  }
  if (ullCount != 0 || kMem.PointerGet() != pBefore || kMem.SizeGet() != ullSize) return 8;
  // The address was just compared with the one noted earlier, so reading through it is valid. The
  // loop looks at every byte, since a set applied in part could have changed any of them.
  const unsigned char* p = kMem.PointerUCharGet(0);
  for (unsigned long long i = 0; i < ullSize; ++i) {
    if (p[i] != (i == ullMiddle ? 'Q' : 'a')) return 9;
  }
  // A set outside the range needs no copy and still works.
  if (kMem.BytesSubstitute(&ullCount, 'z', "Q", 1, 0, kToEnd) != KMemory::ErrorCode_None) {
    return 10;
  }
  // The byte form works in place, so p still points at the workspace and shows the new byte.
  if (ullCount != 1 || p[ullMiddle] != 'z') return 11;
  return 0;
}

TEST(SubstituteDeathTest, RefusedCopiesReturnAllocationAndChangeNothing) {
  if (!kmemory_test::AddressSpaceCapAvailable()) {
    GTEST_SKIP() << "the address-space limit does not reach the heap under an emulator";
  }
  // The statement runs in a child process, so the cap does not reach the other tests. _exit ends
  // that child at once with the returned number as its exit code, without running exit handlers;
  // any code but 0 fails the test.
  EXPECT_EXIT(_exit(RefusedCopiesChild()), testing::ExitedWithCode(0), "");
}
#else
// Uses the same test name, so a build without the cap reports the test as skipped rather than not
// listing it.
TEST(SubstituteDeathTest, RefusedCopiesReturnAllocationAndChangeNothing) {
  GTEST_SKIP() << "the heap cannot be made to refuse a block in this build";
}
#endif

}  // namespace
