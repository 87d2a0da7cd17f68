// The reverse finds: the last occurrence, the list rules read from the end, the same checks
// and presets as the forward finds, and a randomized comparison with brute-force models.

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
using kmemory_test::kMissed;
using kmemory_test::Load;
using kmemory_test::MarkWorkFields;
using kmemory_test::MatchesAt;
using kmemory_test::ModelFindBlocksLast;
using kmemory_test::RecordsOf;
using kmemory_test::WorkFieldsMarked;
using Records = std::vector<KMemory::SC_BLOCK>;

constexpr unsigned long long kToEnd = KMemory::SizeToEnd;
// All bits set: what the finds leave in the offset they return when nothing matched or a check
// failed. The models answer a miss with kMissed instead, so the two are never compared directly.
constexpr unsigned long long kMiss = ~0ull;

// Models: the plain scan from the last position of [uBegin, uEnd) down to the first.
size_t ModelFindLast(const Bytes& text, size_t uBegin, size_t uEnd, const Bytes& set) {
  // p stands one behind the position tested. Counting the position itself down would never end for
  // uBegin 0, since an unsigned value is never below zero. An empty range skips the loop and is a
  // miss.
  for (size_t p = uEnd; p > uBegin; --p) {
    if (kmemory_test::IsMember(set, text[p - 1])) return p - 1;
  }
  return kMissed;
}

size_t ModelFindBlockLast(const Bytes& text, size_t uBegin, size_t uEnd, const Bytes& block) {
  for (size_t p = uEnd; p > uBegin; --p) {
    // Starts too close to the end for the block are tried as well; uEnd is handed on because a
    // match has to end inside the range, not just inside the text.
    if (MatchesAt(text, p - 1, uEnd, block)) return p - 1;
  }
  return kMissed;
}

TEST(SearchReverse, LastOccurrenceInTheRange) {
  KMemory kMem;
  Load(kMem, BytesOfText("abcabcaaa-xyz"));
  // The text holds 13 bytes, with 'a' at 0, 3, 6, 7 and 8. The range's end is exclusive: size 6
  // leaves out the 'a' at 6, so 3 is expected. Size 9 stops before the '-' at 9, so "aa-" at 7
  // does not fit and is a miss.
  struct {
    const char* name;
    const char* pattern;  // a byte, a set or a block, by the member
    int lMember;          // 0 ByteFindLast, 1 BytesFindLast, 2 BlockFindLast
    unsigned long long ullOffset;
    unsigned long long ullSize;
    // Counted from the start of the workspace, not of the range: "xyz" searched from offset 10 is
    // expected at 10, not at 0.
    unsigned long long ullExpected;
  } const cases[] = {
      {"byte last", "a", 0, 0, kToEnd, 8},
      {"byte in part", "a", 0, 0, 6, 3},
      {"byte at start of range", "b", 0, 4, 3, 4},
      {"byte missing", "q", 0, 0, kToEnd, kMiss},
      {"set last", "cb", 1, 0, kToEnd, 5},
      {"set in part", "zx", 1, 0, 12, 10},
      {"block last", "abc", 2, 0, kToEnd, 3},
      {"block overlapping", "aa", 2, 0, kToEnd, 7},
      {"block must fit", "aa-", 2, 0, 9, kMiss},
      {"block at range end", "xyz", 2, 10, 3, 10},
      {"block longer than range", "abcabc", 2, 1, 5, kMiss},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned long long ullFound = 0;
    int lCode = -1;
    if (c.lMember == 0) {
      lCode = kMem.ByteFindLast(&ullFound, static_cast<unsigned char>(c.pattern[0]), c.ullOffset,
                                c.ullSize);
    } else if (c.lMember == 1) {
      unsigned char ucFound = 0;
      lCode = kMem.BytesFindLast(&ullFound, &ucFound, c.pattern, strlen(c.pattern), c.ullOffset,
                                 c.ullSize);
      // The byte found is 0 on a miss. Testing ullFound first also keeps kMem from being indexed
      // with kMiss.
      EXPECT_EQ(ucFound, ullFound == kMiss ? 0 : kMem[ullFound]);
    } else {
      lCode = kMem.BlockFindLast(&ullFound, c.pattern, strlen(c.pattern), c.ullOffset, c.ullSize);
    }
    EXPECT_EQ(lCode, KMemory::ErrorCode_None);
    EXPECT_EQ(ullFound, c.ullExpected);
  }
}

TEST(SearchReverse, ListRulesPickLastPositionThenLengthThenIndex) {
  KMemory kMem;
  Load(kMem, BytesOfText("xabcab-ab"));
  struct {
    const char* name;
    Records records;
    unsigned long long ullSize;
    unsigned long long ullOffsetExpected;
    // 0 on a miss too, so the index means something only when the offset is not kMiss.
    unsigned long long ullIdxExpected;
  } cases[] = {
      {"last position wins over length", RecordsOf({"abc", "ab"}), kToEnd, 7, 1},
      {"longest at the last position", RecordsOf({"a", "ab", "x"}), kToEnd, 7, 1},
      {"lowest index among equals", RecordsOf({"b", "ab", "ab"}), kToEnd, 8, 0},
      {"equal length, lowest index", RecordsOf({"zz", "ab", "ab"}), kToEnd, 7, 1},
      {"must lie wholly inside", RecordsOf({"ab-", "abc"}), 6, 1, 1},
      {"inert records never match", {{nullptr, 0}, {"x", 1}}, kToEnd, 0, 1},
      {"nothing matches", RecordsOf({"q", "zz"}), kToEnd, kMiss, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    MarkWorkFields(c.records);
    unsigned long long ullFound = 0, ullIdx = 99;
    ASSERT_EQ(
        kMem.BlocksFindLast(&ullFound, &ullIdx, c.records.data(), c.records.size(), 0, c.ullSize),
        KMemory::ErrorCode_None);
    EXPECT_EQ(ullFound, c.ullOffsetExpected);
    EXPECT_EQ(ullIdx, c.ullIdxExpected);
    // The work fields: Complete at the offset found for the records matching there, else clear.
    for (size_t i = 0; i < c.records.size(); ++i) {
      const KMemory::SC_BLOCK& record = c.records[i];
      // More than the winner can be Complete: with "zz", "ab", "ab" both "ab" records match at 7,
      // though index 1 is returned. The order of the tests matters: the miss goes first so the sum
      // cannot wrap, the size keeps a null pBlock out of memcmp, and the fit keeps memcmp inside
      // the range, whose end equals ullSize because the offset is 0.
      const bool bThere =
          ullFound != kMiss && record.ullBlockSize != 0 &&
          ullFound + record.ullBlockSize <= (c.ullSize == kToEnd ? kMem.SizeGet() : c.ullSize) &&
          memcmp(kMem.PointerUCharGet(ullFound), record.pBlock, record.ullBlockSize) == 0;
      SCOPED_TRACE(i);
      EXPECT_EQ(record.lBlockStatus,
                bThere ? KMemory::BlockStatus_Complete : KMemory::BlockStatus_None);
      EXPECT_EQ(record.pucBlockStart, bThere ? kMem.PointerUCharGet(ullFound) : nullptr);
      EXPECT_EQ(record.ullBlockMatched, bThere ? record.ullBlockSize : 0u);
    }
  }
}

// Every argument combination gives the forward find's code and presets, and a failure leaves
// the list's work fields alone.
TEST(SearchReverse, ChecksAndPresetsAreTheForwardFinds) {
  KMemory kFree;
  KMemory kMem;
  Load(kMem, BytesOfText("abcab"));
  // Against the 5 loaded bytes: to the end from 0, from exactly the end and from past it; empty
  // ranges inside and outside; ranges one byte too long, {4, 2} and {5, 1}; and a huge size that
  // is not the to-end marker.
  const unsigned long long ranges[][2] = {{0, kToEnd}, {5, kToEnd}, {6, kToEnd}, {0, 0},
                                          {9, 0},      {4, 2},      {5, 1},      {2, kToEnd - 1}};
  for (const KMemory* pMem : {&kFree, &kMem}) {
    for (const auto& range : ranges) {
      // Variant 0 is a plain call, 1 has a null pattern or an invalid list, 2 a zero count, 3 a
      // null offset pointer for BytesFindLast and BlocksFindLast.
      for (int lVariant = 0; lVariant < 4; ++lVariant) {
        SCOPED_TRACE(testing::Message() << "size " << pMem->SizeGet() << " range " << range[0]
                                        << "+" << range[1] << " variant " << lVariant);
        const char* pPattern = lVariant == 1 ? nullptr : "ab";
        // Serves as the length of "ab", as the size of the set and as the number of records, so
        // the lists below need two records.
        const unsigned long long ullCount = lVariant == 2 ? 0 : 2;
        unsigned long long ullFirst = 1, ullLast = 2, ullExtraFirst = 3, ullExtraLast = 4;
        unsigned char ucFirst = 5, ucLast = 6;
        unsigned long long* pullOut = lVariant == 3 ? nullptr : &ullLast;
        // Only the codes are compared. The offsets rightly differ: 'b' in "abcab" is first at 1
        // and last at 4.
        EXPECT_EQ(pMem->ByteFind(&ullFirst, 'b', range[0], range[1]),
                  pMem->ByteFindLast(&ullLast, 'b', range[0], range[1]));
        EXPECT_EQ(pMem->BytesFind(&ullFirst, &ucFirst, pPattern, ullCount, range[0], range[1]),
                  pMem->BytesFindLast(pullOut, &ucLast, pPattern, ullCount, range[0], range[1]));
        EXPECT_EQ(pMem->BlockFind(&ullFirst, pPattern, ullCount, range[0], range[1]),
                  pMem->BlockFindLast(&ullLast, pPattern, ullCount, range[0], range[1]));
        // One list for each direction, because a find writes its work fields into the records.
        Records first = RecordsOf({"ab", "c"}), last = RecordsOf({"ab", "c"});
        // A null block that still has a size makes the list invalid; a null block of size 0 would
        // be an inert record.
        if (lVariant == 1) first[1].pBlock = last[1].pBlock = nullptr;  // an invalid list
        MarkWorkFields(first);
        MarkWorkFields(last);
        const int lFirst =
            pMem->BlocksFind(&ullFirst, &ullExtraFirst, first.data(), ullCount, range[0], range[1]);
        EXPECT_EQ(lFirst, pMem->BlocksFindLast(pullOut, &ullExtraLast, last.data(), ullCount,
                                               range[0], range[1]));
        EXPECT_EQ(WorkFieldsMarked(first), WorkFieldsMarked(last));
        if (lFirst != KMemory::ErrorCode_None) {
          EXPECT_EQ(ullExtraLast, 0u);
          if (pullOut != nullptr) {
            EXPECT_EQ(ullLast, kMiss);
          }
        }
      }
    }
  }
}

TEST(SearchReverse, MatchesTheModelsOnRandomWorkspaces) {
  // Fixed, so a failing case comes back on the next run. All inputs come from this one generator
  // in order, so a draw added or moved changes the cases after it.
  const unsigned uSeed = 20261216;
  kmemory_test::RandomInputs random(uSeed);
  for (int lCase = 0; lCase < 6000; ++lCase) {
    const size_t uAlphabet = 2 + random.Below(10);
    // Mostly short texts, some past several 64-byte runs of the vector-friendly loops.
    const size_t uLength = random.Below(4) == 0 ? random.Below(300) : random.Below(20);
    Bytes text = random.Text(uLength, uAlphabet);
    // Sparse hits too: long stretches of one filler byte.
    if (random.Below(3) == 0) {
      for (auto& uc : text) uc = random.Below(16) == 0 ? uc : '.';
    }
    KMemory kMem;
    // An empty text is loaded only about half the time, so a workspace never loaded is searched as
    // well as one loaded with no bytes.
    if (uLength > 0 || random.Below(2) == 0) Load(kMem, text);
    unsigned long long ullOffset = 0, ullSize = 0;
    random.Range(uLength, &ullOffset, &ullSize);
    size_t uBegin = 0, uEnd = 0;
    // Gives the expected code and the bounds for the models. The expected offset comes from the
    // models even when the range is refused, which works only while the bounds then form an empty
    // range.
    const int lRangeCode =
        kmemory_test::ModelRangeCheck(uLength, ullOffset, ullSize, &uBegin, &uEnd);
    auto offsetOf = [](size_t uPos) { return uPos == kMissed ? kMiss : uPos; };
    SCOPED_TRACE(testing::Message() << "seed " << uSeed << " case " << lCase << " text \""
                                    << std::string(text.begin(), text.end()) << "\" offset "
                                    << ullOffset << " size " << ullSize);

    // Drawn with one more letter than the text, as the set below is, so that bytes the text lacks
    // come up too.
    const unsigned char ucByte = random.Text(1, uAlphabet + 1)[0];
    unsigned long long ullFound = 0;
    ASSERT_EQ(kMem.ByteFindLast(&ullFound, ucByte, ullOffset, ullSize), lRangeCode);
    ASSERT_EQ(ullFound, offsetOf(ModelFindLast(text, uBegin, uEnd, Bytes{ucByte})));

    const Bytes set = random.Text(random.Below(12), uAlphabet + 1);
    unsigned char ucFound = 0x77;
    // An empty set is nothing to do and is answered before the range is checked, hence no error
    // even for a bad range. The same holds for an empty block and an empty list.
    ASSERT_EQ(kMem.BytesFindLast(&ullFound, &ucFound, set.data(), set.size(), ullOffset, ullSize),
              set.empty() ? KMemory::ErrorCode_None : lRangeCode);
    const size_t uByteAt = set.empty() ? kMissed : ModelFindLast(text, uBegin, uEnd, set);
    ASSERT_EQ(ullFound, offsetOf(uByteAt));
    ASSERT_EQ(ucFound, uByteAt == kMissed ? 0 : text[uByteAt]);

    const Bytes block = random.Text(random.Below(5), uAlphabet);
    ASSERT_EQ(kMem.BlockFindLast(&ullFound, block.data(), block.size(), ullOffset, ullSize),
              block.empty() ? KMemory::ErrorCode_None : lRangeCode);
    ASSERT_EQ(ullFound,
              offsetOf(block.empty() ? kMissed : ModelFindBlockLast(text, uBegin, uEnd, block)));

    std::vector<Bytes> blocks(random.Below(5));
    Records records;
    for (auto& pattern : blocks) pattern = random.Text(random.Below(4), uAlphabet);
    // The records point into blocks, which must stay unchanged until the find is done. A pattern
    // of length 0 becomes an inert record.
    for (const auto& pattern : blocks) records.push_back({pattern.data(), pattern.size()});
    unsigned long long ullIdx = 99;
    ASSERT_EQ(
        kMem.BlocksFindLast(&ullFound, &ullIdx, records.data(), records.size(), ullOffset, ullSize),
        blocks.empty() ? KMemory::ErrorCode_None : lRangeCode);
    size_t uIdx = 0;
    const size_t uAt = ModelFindBlocksLast(text, uBegin, uEnd, blocks, &uIdx);
    ASSERT_EQ(ullFound, offsetOf(uAt));
    // On a miss the 99 set beforehand must have become 0.
    ASSERT_EQ(ullIdx, uAt == kMissed ? 0 : uIdx);
  }
}

}  // namespace
