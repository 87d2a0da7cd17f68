// The counts: what each counts, occurrences without overlap, the accrued weight of a list, the
// order of the checks, and a randomized comparison with brute-force models.

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "k_memory.h"
#include "support/scan_model.h"
#include "support/test_support.h"

namespace {

using kmemory_test::Bytes;
using kmemory_test::BytesOfText;
using kmemory_test::Load;
using kmemory_test::MarkWorkFields;
using kmemory_test::RecordsOf;
using kmemory_test::WorkFieldsMarked;
using Records = std::vector<KMemory::SC_BLOCK>;

// Checks four ways of counting in a KMemory range: one byte value, any byte of a set, a block, and
// a list of blocks with the total length of its winners. Tables with results worked out by hand
// come first, then a table that fixes which check decides when several could fail, and finally
// random inputs compared with simple models. The calls return a code and write their results
// through pointers, so most outputs are preset to a value that cannot be the right answer, which
// exposes a result that was never written. A refused call is still expected to set its count to
// zero.
constexpr unsigned long long kToEnd = KMemory::SizeToEnd;

TEST(Count, ByteCountsEveryValue) {
  // Each value v below 16 appears v + 1 times; then every value once.
  Bytes bytes;
  // Value 0 goes in once and value 15 sixteen times, so a count credited to a neighbouring value
  // comes out wrong.
  for (unsigned v = 0; v < 16; ++v) bytes.insert(bytes.end(), v + 1, static_cast<unsigned char>(v));
  for (unsigned v = 0; v < 256; ++v) bytes.push_back(static_cast<unsigned char>(v));
  KMemory kMem;
  Load(kMem, bytes);
  // 1 + 2 + ... + 16 = 136, the index where the second part, with every value once, begins.
  const unsigned long long ullHead = 16 * 17 / 2;
  for (unsigned v = 0; v < 256; ++v) {
    SCOPED_TRACE(v);
    const unsigned char ucByte = static_cast<unsigned char>(v);
    // Value 3 gives 4 + 1 = 5, value 200 gives 0 + 1 = 1.
    const unsigned long long ullExpected = (v < 16 ? v + 1 : 0) + 1;
    unsigned long long ullCount = 99;
    EXPECT_EQ(kMem.ByteCountGet(&ullCount, ucByte, 0, kToEnd), KMemory::ErrorCode_None);
    EXPECT_EQ(ullCount, ullExpected);
    EXPECT_EQ(kMem.ByteCountGet(&ullCount, ucByte, ullHead, kToEnd), KMemory::ErrorCode_None);
    EXPECT_EQ(ullCount, 1u);
    // A set of one byte and a block of one byte must both agree with the plain byte count.
    EXPECT_EQ(kMem.BytesCountGet(&ullCount, &ucByte, 1, 0, kToEnd), KMemory::ErrorCode_None);
    EXPECT_EQ(ullCount, ullExpected);
    EXPECT_EQ(kMem.BlockCountGet(&ullCount, &ucByte, 1, 0, kToEnd), KMemory::ErrorCode_None);
    EXPECT_EQ(ullCount, ullExpected);
  }
}

TEST(Count, LongRunsOfOneValue) {
  // Long enough to cross the scans' internal run lengths several times.
  KMemory kMem(1000, 'a');
  kMem[500] = 'b';
  unsigned long long ullCount = 0;
  EXPECT_EQ(kMem.ByteCountGet(&ullCount, 'a', 0, kToEnd), KMemory::ErrorCode_None);
  EXPECT_EQ(ullCount, 999u);
  // Offset 1 and length 998 cover indexes 1 to 998. The 'b' at 500 belongs to the set too, so
  // every byte in the range counts.
  EXPECT_EQ(kMem.BytesCountGet(&ullCount, "ab", 2, 1, 998), KMemory::ErrorCode_None);
  EXPECT_EQ(ullCount, 998u);
  // 'c' does not occur, so only the single 'b' is counted.
  EXPECT_EQ(kMem.BytesCountGet(&ullCount, "bc", 2, 0, kToEnd), KMemory::ErrorCode_None);
  EXPECT_EQ(ullCount, 1u);
  // The 'b' splits the run into 500 and 499 bytes. Each part holds 166 whole triples, with 2 and 1
  // bytes left over, and no triple may span the 'b'.
  EXPECT_EQ(kMem.BlockCountGet(&ullCount, "aaa", 3, 0, kToEnd), KMemory::ErrorCode_None);
  EXPECT_EQ(ullCount, 166u + 166u);
}

TEST(Count, OccurrencesDoNotOverlap) {
  // After an occurrence the scan resumes behind its last byte: in "ababa", "aba" matches at 0 and
  // the rest is "ba", so the count is 1. A failed candidate advances by one byte only: in
  // "aabaab", "ab" fails at 0 but matches at 1 and 4.
  struct {
    const char* name;
    const char* workspace;
    const char* block;  // for BlockCountGet; for BytesCountGet the set
    bool bSet;
    // An occurrence must lie wholly inside the range: offset 0 with size 3 sees "abc", which cuts
    // "cd" off, while offset 2 with size 2 holds exactly "cd".
    unsigned long long ullOffset, ullSize;
    unsigned long long ullExpected;
  } const cases[] = {
      {"aa in aaaa", "aaaa", "aa", false, 0, kToEnd, 2},
      {"aa in aaa", "aaa", "aa", false, 0, kToEnd, 1},
      {"aba in ababa", "ababa", "aba", false, 0, kToEnd, 1},
      {"aba in ababa from 1", "ababa", "aba", false, 1, kToEnd, 1},
      {"resumes right behind each occurrence", "abcabcab", "abc", false, 0, kToEnd, 2},
      {"a failed candidate does not hide the next", "aabaab", "ab", false, 0, kToEnd, 2},
      {"occurrence crossing the range end", "abcdef", "cd", false, 0, 3, 0},
      {"occurrence filling the range", "abcdef", "cd", false, 2, 2, 1},
      {"block longer than the range", "abc", "abcd", false, 0, kToEnd, 0},
      {"a byte equal to two members counts once", "aabc", "aab", true, 0, kToEnd, 3},
      {"set from an offset", "aabcb", "bx", true, 3, kToEnd, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KMemory kMem;
    Load(kMem, BytesOfText(c.workspace));
    unsigned long long ullCount = 99;
    // The lengths come from strlen, so a pattern in this table cannot contain a zero byte.
    const int lCode =
        c.bSet ? kMem.BytesCountGet(&ullCount, c.block, strlen(c.block), c.ullOffset, c.ullSize)
               : kMem.BlockCountGet(&ullCount, c.block, strlen(c.block), c.ullOffset, c.ullSize);
    EXPECT_EQ(lCode, KMemory::ErrorCode_None);
    EXPECT_EQ(ullCount, c.ullExpected);
  }
}

TEST(Count, ListCountsWinnersAndTheirWeight) {
  // At each position the longest record that fits wins, and the weight adds up the winners'
  // lengths. In "aab" with "a" and "ab", "a" wins at 0 and "ab" at 1: count 2, weight 1 + 2 = 3.
  // With a range of 4 in "ababc", "abc" no longer fits, so "ab" wins twice and the weight is 4.
  struct {
    const char* name;
    const char* workspace;
    Records records;
    unsigned long long ullOffset, ullSize;
    unsigned long long ullCount, ullWeight;
  } const cases[] = {
      {"a shorter winner, then a longer", "aab", RecordsOf({"a", "ab"}), 0, kToEnd, 2, 3},
      {"the longer one at each position", "abab", RecordsOf({"ab", "b"}), 0, kToEnd, 2, 4},
      {"winners resume behind themselves", "abcbc", RecordsOf({"bc", "abc"}), 0, kToEnd, 2, 5},
      {"no overlap with the previous winner", "aaa", RecordsOf({"aa", "a"}), 0, kToEnd, 2, 3},
      {"a longer record crossing the range end", "ababc", RecordsOf({"abc", "ab"}), 0, 4, 2, 4},
      {"inert records weigh nothing", "abab", Records{{nullptr, 0}, {"ab", 2}}, 0, kToEnd, 2, 4},
      {"no occurrence", "xyz", RecordsOf({"ab"}), 0, kToEnd, 0, 0},
      {"all inert", "xyz", Records{{nullptr, 0}}, 0, kToEnd, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KMemory kMem;
    Load(kMem, BytesOfText(c.workspace));
    // A copy is needed because the call writes to the records, while the table is const.
    Records records = c.records;
    unsigned long long ullCount = 99, ullWeight = 99;
    EXPECT_EQ(kMem.BlocksCountGet(&ullCount, &ullWeight, records.data(), records.size(),
                                  c.ullOffset, c.ullSize),
              KMemory::ErrorCode_None);
    EXPECT_EQ(ullCount, c.ullCount);
    EXPECT_EQ(ullWeight, c.ullWeight);
    // Either out-parameter may be the only one.
    ullWeight = 99;
    // The same records go in again with whatever the first call left in them, so a used list must
    // give the same weight.
    EXPECT_EQ(kMem.BlocksCountGet(nullptr, &ullWeight, records.data(), records.size(), c.ullOffset,
                                  c.ullSize),
              KMemory::ErrorCode_None);
    EXPECT_EQ(ullWeight, c.ullWeight);
  }
}

// The enumerators' values index apszNames in the order test, so both must keep the same order.
enum class Count { Byte, Bytes, Block, Blocks };

// Selects the pointer and count a case passes. The order test skips the kinds that a given call
// cannot express.
enum class What {
  Present,  // a valid pattern that occurs once ("c"), or the list {"c", "y"}
  Empty,    // nothing to count: a zero count with a null pointer
  Null,     // a non-zero count with a null pointer
  Invalid,  // a list with a sized record without a pattern (BlocksCountGet only)
};

TEST(Count, ChecksRunInOrderAndTheFirstFailureDecides) {
  constexpr int kNone = KMemory::ErrorCode_None;
  constexpr int kParameter = KMemory::ErrorCode_Parameter;
  constexpr int kOffsetLimit = KMemory::ErrorCode_OffsetLimit;
  // A value for lWorkspace, not a code: the object is never loaded and stays free, whereas 0 loads
  // no bytes and makes it empty.
  constexpr int kFree = -1;
  // The rows fix this order: nothing to count succeeds at once, SizeToEnd past the end fails, a
  // zero length succeeds, a null pointer or invalid list fails, and last the range is checked.
  // SizeToEnd at offset 6 of 6 bytes becomes length 0, so it succeeds even with a null pointer.
  // Offset 2 with kToEnd - 1 must be refused although the sum wraps around to a small number.
  struct {
    const char* name;
    int lWorkspace;  // bytes of "abcdef", or kFree
    What what;
    unsigned long long ullOffset, ullSize;
    int lExpected;
    unsigned long long ullCount;  // with pullCount given
  } const cases[] = {
      {"nothing to count beats SizeToEnd past the end", 6, What::Empty, 9, kToEnd, kNone, 0},
      {"nothing to count beats a bad range", 6, What::Empty, 3, 10, kNone, 0},
      {"SizeToEnd past the end beats a null pointer", 6, What::Null, 7, kToEnd, kOffsetLimit, 0},
      {"SizeToEnd at the end is empty before the null check", 6, What::Null, 6, kToEnd, kNone, 0},
      {"zero length beats a null pointer far past the end", 6, What::Null, 100, 0, kNone, 0},
      {"zero length beats an invalid list", 6, What::Invalid, 100, 0, kNone, 0},
      {"SizeToEnd from 0 on a free object", kFree, What::Present, 0, kToEnd, kNone, 0},
      {"explicit length on a free object", kFree, What::Present, 0, 1, kOffsetLimit, 0},
      {"explicit length on an empty object", 0, What::Present, 0, 1, kOffsetLimit, 0},
      {"null pointer beats a bad range", 6, What::Null, 3, 10, kParameter, 0},
      {"invalid list beats a bad range", 6, What::Invalid, 3, 10, kParameter, 0},
      {"range overruns the end", 6, What::Present, 5, 2, kOffsetLimit, 0},
      {"range starts at the end", 6, What::Present, 6, 1, kOffsetLimit, 0},
      {"range end would pass 2^64 - 1", 6, What::Present, 2, kToEnd - 1, kOffsetLimit, 0},
      {"valid range", 6, What::Present, 0, kToEnd, kNone, 1},
      {"valid range without the occurrence", 6, What::Present, 3, 3, kNone, 0},
  };
  for (const auto& c : cases) {
    KMemory kMem;
    // The string constructor takes the first lWorkspace characters of the literal.
    if (c.lWorkspace != kFree) Load(kMem, BytesOfText(std::string("abcdef", c.lWorkspace)));
    for (Count count : {Count::Byte, Count::Bytes, Count::Block, Count::Blocks}) {
      // ByteCountGet takes its byte by value, so it has no pointer or count that could be null or
      // empty.
      if (count == Count::Byte && c.what != What::Present) continue;
      if (count != Count::Blocks && c.what == What::Invalid) continue;
      // A null pullCount skips no check: the code is the same with and without it.
      for (bool bCountNull : {false, true}) {
        const char* const apszNames[] = {"ByteCountGet", "BytesCountGet", "BlockCountGet",
                                         "BlocksCountGet"};
        SCOPED_TRACE(testing::Message() << apszNames[static_cast<int>(count)] << ": "
                                        << (bCountNull ? "no pullCount, " : "") << c.name);
        const char* pPattern = c.what == What::Empty || c.what == What::Null ? nullptr : "c";
        const unsigned long long ullPatternSize = c.what == What::Empty ? 0 : 1;
        Records records = {{pPattern, ullPatternSize}, {"y", 1}};
        // The bad record comes last, behind two usable ones, so the whole list must be checked
        // before any record is written.
        if (c.what == What::Invalid) records.push_back({nullptr, 3});
        // Marked after the list is complete, so that an appended record carries the mark too.
        MarkWorkFields(records);
        unsigned long long ullCount = 0x1234, ullWeight = 0x1234;
        unsigned long long* pullCount = bCountNull ? nullptr : &ullCount;
        int lCode = -1;
        switch (count) {
          case Count::Byte:
            lCode = kMem.ByteCountGet(pullCount, 'c', c.ullOffset, c.ullSize);
            break;
          case Count::Bytes:
            lCode = kMem.BytesCountGet(pullCount, pPattern, ullPatternSize, c.ullOffset, c.ullSize);
            break;
          case Count::Block:
            lCode = kMem.BlockCountGet(pullCount, pPattern, ullPatternSize, c.ullOffset, c.ullSize);
            break;
          case Count::Blocks:
            // For Null and Empty the list pointer itself is null, so the records built above are
            // not passed at all.
            lCode = kMem.BlocksCountGet(
                pullCount, &ullWeight,
                c.what == What::Null || c.what == What::Empty ? nullptr : records.data(),
                c.what == What::Empty ? 0 : records.size(), c.ullOffset, c.ullSize);
            // The patterns are one byte long, so weight and count are equal and one expected value
            // serves both.
            EXPECT_EQ(ullWeight, c.ullCount);
            // The list is written only once every check has passed.
            if (c.lExpected != kNone) {
              EXPECT_TRUE(WorkFieldsMarked(records));
            }
            break;
        }
        EXPECT_EQ(lCode, c.lExpected);
        // Without pullCount the local variable must keep its preset value; with it, failing rows
        // expect 0.
        EXPECT_EQ(ullCount, bCountNull ? 0x1234u : c.ullCount);
      }
    }
  }
}

TEST(Count, MatchesTheModelsOnRandomWorkspaces) {
  const unsigned uSeed = 20240518;
  // The fixed seed makes runs repeatable, and the trace prints seed, case and input so that a
  // failing case can be found again.
  kmemory_test::RandomInputs random(uSeed);
  for (int lCase = 0; lCase < 20000; ++lCase) {
    // Few letters and short texts make matches, near misses and overlaps frequent.
    const size_t uAlphabet = 2 + random.Below(2);
    const size_t uLength = random.Below(17);
    const Bytes text = random.Text(uLength, uAlphabet);
    KMemory kMem;
    // A text of length 0 is tried both as a free and as an empty object; the models see only the
    // length, so both must behave alike.
    if (uLength > 0 || random.Below(2) == 0) Load(kMem, text);
    unsigned long long ullOffset = 0, ullSize = 0;
    random.Range(uLength, &ullOffset, &ullSize);
    size_t uBegin = 0, uEnd = 0;
    // The code is shared by all four calls below. uBegin and uEnd also feed the models when the
    // range is refused, and the calls must then agree with the count over those bounds.
    const int lRangeCode =
        kmemory_test::ModelRangeCheck(uLength, ullOffset, ullSize, &uBegin, &uEnd);
    SCOPED_TRACE(testing::Message() << "seed " << uSeed << " case " << lCase << " text \""
                                    << std::string(text.begin(), text.end()) << "\" offset "
                                    << ullOffset << " size " << ullSize);

    // One letter more than the text uses, so that bytes which do not occur are asked for as well.
    const unsigned char ucByte = random.Text(1, uAlphabet + 1)[0];
    unsigned long long ullCount = 99;
    // ASSERT ends the test at the first mismatch instead of reporting thousands of follow-up
    // failures.
    ASSERT_EQ(kMem.ByteCountGet(&ullCount, ucByte, ullOffset, ullSize), lRangeCode);
    ASSERT_EQ(ullCount, kmemory_test::ModelCountByte(text, uBegin, uEnd, ucByte));

    const Bytes set = random.Text(random.Below(4), uAlphabet + 1);
    // An empty set succeeds whatever the range, because that check comes before the range checks.
    ASSERT_EQ(kMem.BytesCountGet(&ullCount, set.data(), set.size(), ullOffset, ullSize),
              set.empty() ? KMemory::ErrorCode_None : lRangeCode);
    ASSERT_EQ(ullCount, kmemory_test::ModelCountBytes(text, uBegin, uEnd, set));

    const Bytes block = random.Text(random.Below(5), uAlphabet);
    ASSERT_EQ(kMem.BlockCountGet(&ullCount, block.data(), block.size(), ullOffset, ullSize),
              block.empty() ? KMemory::ErrorCode_None : lRangeCode);
    ASSERT_EQ(ullCount,
              block.empty() ? 0 : kmemory_test::ModelCountBlock(text, uBegin, uEnd, block));

    // Sized once and never grown, so the data pointers stored in the records stay valid until the
    // call.
    std::vector<Bytes> patterns(random.Below(5));
    Records records;
    for (auto& pattern : patterns) {
      pattern = random.Text(random.Below(5), uAlphabet);
      // An empty pattern is passed sometimes with a null pointer and sometimes with its own
      // data(); with size 0 both must be ignored.
      records.push_back(
          {pattern.empty() && random.Below(2) ? nullptr : pattern.data(), pattern.size()});
    }
    unsigned long long ullWeight = 99;
    // Only a list without records skips the range checks. A list holding nothing but empty
    // patterns still returns the range code.
    ASSERT_EQ(kMem.BlocksCountGet(&ullCount, &ullWeight, records.data(), records.size(), ullOffset,
                                  ullSize),
              records.empty() ? KMemory::ErrorCode_None : lRangeCode);
    unsigned long long ullModelWeight = 0;
    ASSERT_EQ(ullCount,
              kmemory_test::ModelCountBlocks(text, uBegin, uEnd, patterns, &ullModelWeight));
    ASSERT_EQ(ullWeight, ullModelWeight);
  }
}

}  // namespace
