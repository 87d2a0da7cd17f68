// Limited substitution and suppression: the first occurrences only, in the full forms' order,
// the limit 0, one new block of the exact size, and a randomized comparison with the models.

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "k_memory.h"
#include "support/replace_model.h"
#include "support/scan_model.h"
#include "support/test_support.h"

namespace {

using kmemory_test::Bytes;
using kmemory_test::BytesOf;
using kmemory_test::BytesOfText;
using kmemory_test::Load;
using kmemory_test::RecordsOf;
using Records = std::vector<KMemory::SC_BLOCK>;

// Passed as the size, this makes a range run from its offset to the end of the workspace: offset 1
// in "aXaXaXa" covers the six bytes "XaXaXa".
constexpr unsigned long long kToEnd = KMemory::SizeToEnd;
constexpr int kNone = KMemory::ErrorCode_None;

// One call of a limited form: a block or a list (when records is not empty), replaced by
// pszNew or removed (pszNew null).
struct Case {
  const char* name;
  const char* workspace;
  const char* pszNew;
  // Null is passed on with a size of 1, which makes it an invalid argument and not an empty
  // pattern.
  const char* pszBlock;
  Records records;
  unsigned long long ullCountMax;
  unsigned long long ullOffset;
  unsigned long long ullSize;
  const char* expected;
  unsigned long long ullCount;
};

// Picks one of four calls: an empty records list means the single-block form, and a null pszNew
// means removal. The weight is handed to the list removal alone, so in the other three branches
// *pullWeight keeps what the caller put there.
int RunLimited(KMemory& kMem, Case& c, unsigned long long* pullCount,
               unsigned long long* pullWeight) {
  if (c.records.empty()) {
    if (c.pszNew == nullptr) {
      return kMem.BlockSuppressFirst(pullCount, c.ullCountMax, c.pszBlock,
                                     c.pszBlock ? strlen(c.pszBlock) : 1, c.ullOffset, c.ullSize);
    }
    // With a null pszBlock and size 1 this call fails with ErrorCode_Parameter at a limit of 1, as
    // FailuresAreTheFullForms shows. The row "limit 0 before any check" passes the same pair and
    // an offset of 99, and still expects success, so the limit has to be looked at first.
    return kMem.BlockSubstituteFirst(pullCount, c.ullCountMax, c.pszNew, strlen(c.pszNew),
                                     c.pszBlock, c.pszBlock ? strlen(c.pszBlock) : 1, c.ullOffset,
                                     c.ullSize);
  }
  if (c.pszNew == nullptr) {
    return kMem.BlocksSuppressFirst(pullCount, pullWeight, c.ullCountMax, c.records.data(),
                                    c.records.size(), c.ullOffset, c.ullSize);
  }
  return kMem.BlocksSubstituteFirst(pullCount, c.ullCountMax, c.pszNew, strlen(c.pszNew),
                                    c.records.data(), c.records.size(), c.ullOffset, c.ullSize);
}

TEST(ReplaceFirst, OnlyTheFirstOccurrencesOfTheRange) {
  // Matches are taken left to right without overlap: "aa" in "aaaaa" is found at 0 and 2, so limit
  // 1 gives "b" + "aaa" and limit 2 gives "bb" + "a". A size of 4 on "a-b-c-d" covers "a-b-", so
  // the third hyphen stays although the limit is 5. In "abcab-ab" the list takes "abc" at 0 over
  // the shorter "ab", then "ab" at 3, which uses up the limit of 2.
  Case cases[] = {
      {"block, first two", "aXaXaXa", "bb", "a", {}, 2, 0, kToEnd, "bbXbbXaXa", 2},
      {"block, from the range start", "aXaXaXa", "bb", "a", {}, 1, 1, kToEnd, "aXbbXaXa", 1},
      {"block, limit above the count", "aXaXa", "-", "a", {}, 9, 0, kToEnd, "-X-X-", 3},
      {"block, non-overlapping order", "aaaaa", "b", "aa", {}, 1, 0, kToEnd, "baaa", 1},
      {"block, second of non-overlapping", "aaaaa", "b", "aa", {}, 2, 0, kToEnd, "bba", 2},
      {"block removed", "a-b-c-d", nullptr, "-", {}, 2, 0, kToEnd, "abc-d", 2},
      {"block, range ends early", "a-b-c-d", nullptr, "-", {}, 5, 0, 4, "abc-d", 2},
      {"list, longest first", "abcab-ab", "#", nullptr, RecordsOf({"ab", "abc"}), 2, 0, kToEnd,
       "##-ab", 2},
      {"list removed", "x1y22z1", nullptr, nullptr, RecordsOf({"1", "22"}), 2, 0, kToEnd, "xyz1",
       2},
      {"limit 0 replaces nothing", "aaa", "b", "a", {}, 0, 0, kToEnd, "aaa", 0},
      {"limit 0 before any check", "aaa", "b", nullptr, {}, 0, 99, 5, "aaa", 0},
      {"limit 0, list", "aaa", nullptr, nullptr, RecordsOf({"a"}), 0, 0, kToEnd, "aaa", 0},
      {"nothing found", "aaa", "b", "q", {}, 3, 0, kToEnd, "aaa", 0},
      {"whole workspace removed", "abab", nullptr, "ab", {}, 2, 0, kToEnd, "", 2},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    KMemory kMem;
    Load(kMem, BytesOfText(c.workspace));
    // No row expects 99, so a call that forgot to write its count would fail even in the rows that
    // expect 0.
    unsigned long long ullCount = 99, ullWeight = 99;
    EXPECT_EQ(RunLimited(kMem, c, &ullCount, &ullWeight), kNone);
    EXPECT_EQ(ullCount, c.ullCount);
    EXPECT_EQ(BytesOf(kMem), BytesOfText(c.expected));
    if (!c.records.empty() && c.pszNew == nullptr) {
      // Removal inserts nothing, so the weight must equal the drop in length. "x1y22z1" loses "1"
      // and "22": 7 - 4 = 3 bytes for a count of 2. The row with limit 0 expects a weight of 0, so
      // the weight is written there too.
      EXPECT_EQ(ullWeight, strlen(c.workspace) - strlen(c.expected));
    }
  }
}

// A replacement builds one new block of the final size; nothing found or a limit of 0 leaves
// the block where it was.
TEST(ReplaceFirst, OneNewBlockOnlyWhenSomethingIsReplaced) {
  KMemory kMem;
  Load(kMem, BytesOfText("abab"));
  const void* pBefore = kMem.PointerGet();
  unsigned long long ullCount = 0;
  EXPECT_EQ(kMem.BlockSubstituteFirst(&ullCount, 0, "cd", 2, "ab", 2, 0, kToEnd), kNone);
  // The limit would allow five replacements, but "zz" does not occur, so this covers the other way
  // to have no work.
  EXPECT_EQ(kMem.BlockSubstituteFirst(&ullCount, 5, "cd", 2, "zz", 2, 0, kToEnd), kNone);
  EXPECT_EQ(kMem.PointerGet(), pBefore);
  EXPECT_EQ(kMem.BlockSubstituteFirst(&ullCount, 1, "cde", 3, "ab", 2, 0, kToEnd), kNone);
  // Holds if the new block is allocated while the old one is still held; were the old one freed
  // first, the allocator could return the same address. pBefore is compared as a value and not
  // read through.
  EXPECT_NE(kMem.PointerGet(), pBefore);
  // Four bytes minus "ab" plus "cde" makes five, and the second "ab" is beyond the limit of 1.
  EXPECT_EQ(BytesOf(kMem), BytesOfText("cdeab"));
}

// The checks are the full forms': a failure leaves the object and the count alone.
TEST(ReplaceFirst, FailuresAreTheFullForms) {
  KMemory kMem;
  Load(kMem, BytesOfText("abcabc"));
  // A null pointer with a size other than 0 makes the list invalid.
  Records invalid = {{nullptr, 2}};
  unsigned long long ullCount = 99;
  EXPECT_EQ(kMem.BlockSubstituteFirst(&ullCount, 1, "x", 1, nullptr, 1, 0, kToEnd),
            KMemory::ErrorCode_Parameter);
  // The count is written on this failure as well: 99 has become 0.
  EXPECT_EQ(ullCount, 0u);
  // Offset 7 lies beyond the six bytes, and asking for the rest of the workspace does not excuse
  // it.
  EXPECT_EQ(kMem.BlockSuppressFirst(&ullCount, 1, "a", 1, 7, kToEnd),
            KMemory::ErrorCode_OffsetLimit);
  EXPECT_EQ(kMem.BlocksSubstituteFirst(&ullCount, 1, "x", 1, invalid.data(), 1, 0, kToEnd),
            KMemory::ErrorCode_Parameter);
  EXPECT_EQ(kMem.BlocksSuppressFirst(&ullCount, nullptr, 1, nullptr, 1, 0, kToEnd),
            KMemory::ErrorCode_Parameter);
  // The range would end at 2 + 5 = 7, past the six bytes. The "a" at offset 3 is inside the
  // workspace, but the call must fail before replacing it.
  EXPECT_EQ(kMem.BlockSubstituteFirst(&ullCount, 1, "x", 1, "a", 1, 2, 5),
            KMemory::ErrorCode_OffsetLimit);
  EXPECT_EQ(BytesOf(kMem), BytesOfText("abcabc"));
}

// Runs a block form and a list form per case, with the same text, range, limit and replacement,
// and compares code, count and content with the models. All inputs come from one seeded sequence,
// so adding or moving a draw changes the cases that follow it.
TEST(ReplaceFirst, MatchesTheModelsOnRandomWorkspaces) {
  const unsigned uSeed = 20261217;
  kmemory_test::RandomInputs random(uSeed);
  for (int lCase = 0; lCase < 8000; ++lCase) {
    // Few letters and short texts make matches frequent, adjacent and overlapping.
    const size_t uAlphabet = 2 + random.Below(2);
    const size_t uLength = random.Below(24);
    const Bytes text = random.Text(uLength, uAlphabet);
    // An empty text is sometimes loaded and sometimes not, so an object that was never loaded is
    // tested too.
    const bool bLoad = uLength > 0 || random.Below(2) == 0;
    unsigned long long ullOffset = 0, ullSize = 0;
    random.Range(uLength, &ullOffset, &ullSize);
    size_t uBegin = 0, uEnd = 0;
    const int lRangeCode =
        kmemory_test::ModelRangeCheck(uLength, ullOffset, ullSize, &uBegin, &uEnd);
    // The largest value stands for no limit in practice; the small ones include 0 and often cut
    // off before the last match.
    const unsigned long long ullCountMax = random.Below(5) == 0 ? ~0ull : random.Below(5);
    SCOPED_TRACE(testing::Message() << "seed " << uSeed << " case " << lCase << " text \""
                                    << std::string(text.begin(), text.end()) << "\" offset "
                                    << ullOffset << " size " << ullSize << " max " << ullCountMax);
    // May be empty, shorter or longer than the pattern, and the extra letter lets it hold a byte
    // that the text lacks.
    const Bytes replacement = random.Text(random.Below(4), uAlphabet + 1);
    const bool bRemove = random.Below(2) == 0;
    // A limit of 0 succeeds even with a bad range, because it is decided before the range is
    // checked.
    const int lExpectedRange = ullCountMax == 0 ? kNone : lRangeCode;
    {
      // The call changes the content, so the list form below gets an object of its own.
      KMemory kMem;
      if (bLoad) Load(kMem, text);
      const Bytes block = random.Text(1 + random.Below(3), uAlphabet);
      unsigned long long ullCount = 99, ullModel = 0;
      // When nothing may be replaced the model is skipped, and ullModel stays 0 as the expected
      // count. Removal is modelled as replacement by an empty string.
      const Bytes expected = lExpectedRange != kNone || ullCountMax == 0
                                 ? text
                                 : kmemory_test::ModelReplaceBlock(text, uBegin, uEnd, block,
                                                                   bRemove ? Bytes() : replacement,
                                                                   &ullModel, ullCountMax);
      const int lCode = bRemove
                            ? kMem.BlockSuppressFirst(&ullCount, ullCountMax, block.data(),
                                                      block.size(), ullOffset, ullSize)
                            : kMem.BlockSubstituteFirst(&ullCount, ullCountMax, replacement.data(),
                                                        replacement.size(), block.data(),
                                                        block.size(), ullOffset, ullSize);
      ASSERT_EQ(lCode, lExpectedRange);
      ASSERT_EQ(ullCount, ullModel);
      ASSERT_EQ(BytesOf(kMem), expected);
    }
    {
      KMemory kMem;
      if (bLoad) Load(kMem, text);
      std::vector<Bytes> blocks(1 + random.Below(3));
      Records records;
      for (auto& pattern : blocks) pattern = random.Text(random.Below(4), uAlphabet);
      // The records hold raw pointers into blocks, so blocks must stay unchanged until the call
      // has returned. Patterns can be empty or equal to one another.
      for (const auto& pattern : blocks) records.push_back({pattern.data(), pattern.size()});
      unsigned long long ullCount = 99, ullWeight = 99, ullModel = 0, ullModelWeight = 0;
      const Bytes expected = lExpectedRange != kNone || ullCountMax == 0
                                 ? text
                                 : kmemory_test::ModelReplaceBlocks(
                                       text, uBegin, uEnd, blocks, bRemove ? Bytes() : replacement,
                                       &ullModel, &ullModelWeight, ullCountMax);
      const int lCode =
          bRemove ? kMem.BlocksSuppressFirst(&ullCount, &ullWeight, ullCountMax, records.data(),
                                             records.size(), ullOffset, ullSize)
                  : kMem.BlocksSubstituteFirst(&ullCount, ullCountMax, replacement.data(),
                                               replacement.size(), records.data(), records.size(),
                                               ullOffset, ullSize);
      ASSERT_EQ(lCode, lExpectedRange);
      ASSERT_EQ(ullCount, ullModel);
      if (bRemove) {
        // Checked for removal alone, since the substitution has no weight to return and ullWeight
        // would still be 99.
        ASSERT_EQ(ullWeight, ullModelWeight);
      }
      ASSERT_EQ(BytesOf(kMem), expected);
    }
  }
}

}  // namespace
