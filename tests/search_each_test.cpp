// The finds of every occurrence: the same occurrences as the finds restarted behind each one,
// cut at the number asked for, over every batch boundary of the scans, with the finds' checks
// and nothing written on a failure.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "k_memory.h"
#include "support/scan_model.h"
#include "support/test_support.h"

namespace {

using kmemory_test::Bytes;
using kmemory_test::BytesOfText;
using kmemory_test::IsMember;
using kmemory_test::kMissed;
using kmemory_test::Load;
using kmemory_test::MarkWorkFields;
using kmemory_test::RecordsOf;
using kmemory_test::WorkFieldsMarked;
using Records = std::vector<KMemory::SC_BLOCK>;
using Offsets = std::vector<unsigned long long>;

constexpr unsigned long long kToEnd = KMemory::SizeToEnd;
constexpr unsigned long long kUntouched = 0xA5A5A5A5A5A5A5A5ull;

// Models: the model finds from the start of the range, then from behind each occurrence, at
// most uMax of them.
Offsets ModelBytesEach(const Bytes& text, size_t uBegin, size_t uEnd, const Bytes& set,
                       size_t uMax) {
  Offsets found;
  for (size_t p = uBegin; p < uEnd && found.size() < uMax; ++p) {
    if (IsMember(set, text[p])) found.push_back(p);
  }
  return found;
}

Offsets ModelBlockEach(const Bytes& text, size_t uBegin, size_t uEnd, const Bytes& block,
                       size_t uMax) {
  Offsets found;
  for (size_t p = kmemory_test::ModelFindBlock(text, uBegin, uEnd, block);
       p != kMissed && found.size() < uMax;
       p = kmemory_test::ModelFindBlock(text, p + block.size(), uEnd, block)) {
    found.push_back(p);
  }
  return found;
}

Offsets ModelBlocksEach(const Bytes& text, size_t uBegin, size_t uEnd,
                        const std::vector<Bytes>& blocks, size_t uMax, Offsets* pIndexes) {
  Offsets found;
  pIndexes->clear();
  size_t uIdx = 0;
  for (size_t p = kmemory_test::ModelFindBlocks(text, uBegin, uEnd, blocks, &uIdx);
       p != kMissed && found.size() < uMax;
       p = kmemory_test::ModelFindBlocks(text, p + blocks[uIdx].size(), uEnd, blocks, &uIdx)) {
    found.push_back(p);
    pIndexes->push_back(uIdx);
  }
  return found;
}

// The first ullFound values of an out-array, and a check that the rest is untouched.
Offsets Head(const Offsets& values, unsigned long long ullFound) {
  for (size_t k = static_cast<size_t>(ullFound); k < values.size(); ++k) {
    EXPECT_EQ(values[k], kUntouched) << "written past the count at " << k;
  }
  return Offsets(values.begin(), values.begin() + static_cast<ptrdiff_t>(ullFound));
}

TEST(SearchEach, MatchesTheModelsOnRandomWorkspaces) {
  const unsigned uSeed = 20261216;
  kmemory_test::RandomInputs random(uSeed);
  for (int lCase = 0; lCase < 6000; ++lCase) {
    const size_t uAlphabet = 2 + random.Below(10);
    // Mostly short texts, some past several 64-byte vectors, a few past the scans' batches.
    const size_t uPick = random.Below(40);
    const size_t uLength = uPick == 0   ? 2000 + random.Below(3000)
                           : uPick < 10 ? random.Below(300)
                                        : random.Below(20);
    Bytes text = random.Text(uLength, uAlphabet);
    if (random.Below(3) == 0) {
      for (auto& uc : text) uc = random.Below(16) == 0 ? uc : '.';
    }
    KMemory kMem;
    if (uLength > 0 || random.Below(2) == 0) Load(kMem, text);
    unsigned long long ullOffset = 0, ullSize = 0;
    random.Range(uLength, &ullOffset, &ullSize);
    size_t uBegin = 0, uEnd = 0;
    const int lRangeCode =
        kmemory_test::ModelRangeCheck(uLength, ullOffset, ullSize, &uBegin, &uEnd);
    const size_t uMax = random.Below(4) == 0 ? 1 + random.Below(3) : 1 + random.Below(uLength + 3);
    SCOPED_TRACE(testing::Message() << "seed " << uSeed << " case " << lCase << " text \""
                                    << std::string(text.begin(), text.end()) << "\" offset "
                                    << ullOffset << " size " << ullSize << " max " << uMax);
    Offsets offsets(uMax + 2, kUntouched);
    unsigned long long ullFound = 99;

    const Bytes set = random.Text(random.Below(12), uAlphabet + 1);
    std::vector<unsigned char> bytes(uMax + 2, 0xA5);
    ASSERT_EQ(kMem.BytesFindEach(&ullFound, offsets.data(), bytes.data(), uMax, set.data(),
                                 set.size(), ullOffset, ullSize),
              set.empty() ? KMemory::ErrorCode_None : lRangeCode);
    const Offsets wantBytes =
        set.empty() ? Offsets() : ModelBytesEach(text, uBegin, uEnd, set, uMax);
    ASSERT_EQ(Head(offsets, ullFound), wantBytes);
    for (size_t k = 0; k < bytes.size(); ++k) {
      ASSERT_EQ(bytes[k], k < wantBytes.size() ? text[wantBytes[k]] : 0xA5) << k;
    }

    offsets.assign(uMax + 2, kUntouched);
    const Bytes block = random.Text(random.Below(5), uAlphabet);
    ASSERT_EQ(kMem.BlockFindEach(&ullFound, offsets.data(), uMax, block.data(), block.size(),
                                 ullOffset, ullSize),
              block.empty() ? KMemory::ErrorCode_None : lRangeCode);
    ASSERT_EQ(Head(offsets, ullFound),
              block.empty() ? Offsets() : ModelBlockEach(text, uBegin, uEnd, block, uMax));

    offsets.assign(uMax + 2, kUntouched);
    Offsets indexes(uMax + 2, kUntouched);
    std::vector<Bytes> blocks(random.Below(5));
    for (auto& pattern : blocks) pattern = random.Text(random.Below(4), uAlphabet);
    Records records;
    for (const auto& pattern : blocks) records.push_back({pattern.data(), pattern.size()});
    ASSERT_EQ(kMem.BlocksFindEach(&ullFound, offsets.data(), indexes.data(), uMax, records.data(),
                                  records.size(), ullOffset, ullSize),
              blocks.empty() ? KMemory::ErrorCode_None : lRangeCode);
    Offsets wantIndexes;
    const Offsets want = blocks.empty()
                             ? Offsets()
                             : ModelBlocksEach(text, uBegin, uEnd, blocks, uMax, &wantIndexes);
    ASSERT_EQ(Head(offsets, ullFound), want);
    ASSERT_EQ(Head(indexes, ullFound), wantIndexes);
  }
}

// Dense occurrences, far more than one batch of the scans holds: every cut gives the first
// occurrences, and going on from behind the last one gives the rest.
TEST(SearchEach, GoesOnFromBehindTheLastOccurrence) {
  std::string text;
  for (int k = 0; k < 3000; ++k) text += k % 7 == 0 ? "needle" : "needXe.";
  KMemory kMem;
  Load(kMem, BytesOfText(text));
  unsigned long long ullCount = 0;
  ASSERT_EQ(kMem.BlockCountGet(&ullCount, "needle", 6, 0, kToEnd), KMemory::ErrorCode_None);
  for (unsigned long long ullMax : {1ull, 255ull, 256ull, 511ull, 512ull, 513ull, 1000ull}) {
    SCOPED_TRACE(ullMax);
    Offsets all;
    unsigned long long ullFrom = 0;
    for (;;) {
      Offsets batch(static_cast<size_t>(ullMax));
      unsigned long long ullFound = 0;
      ASSERT_EQ(kMem.BlockFindEach(&ullFound, batch.data(), ullMax, "needle", 6, ullFrom, kToEnd),
                KMemory::ErrorCode_None);
      all.insert(all.end(), batch.begin(), batch.begin() + static_cast<ptrdiff_t>(ullFound));
      if (ullFound < ullMax) break;
      ullFrom = all.back() + 6;
    }
    ASSERT_EQ(all.size(), ullCount);
    for (size_t k = 0; k < all.size(); ++k) {
      unsigned long long ullAt = 0;
      ASSERT_EQ(kMem.BlockFind(&ullAt, "needle", 6, k == 0 ? 0 : all[k - 1] + 6, kToEnd),
                KMemory::ErrorCode_None);
      ASSERT_EQ(all[k], ullAt) << k;
    }
  }
}

// The checks run in the finds' order: nothing to do (an empty pattern or a zero maximum) first,
// then the range, a null pointer (the offsets array is needed, the others are not) and an
// invalid list; every failure leaves the arrays and the list's work fields untouched.
TEST(SearchEach, ChecksAndPresets) {
  KMemory kFree;
  KMemory kMem;
  Load(kMem, BytesOfText("abcab"));
  struct Case {
    const KMemory* pMem;
    unsigned long long ullOffset, ullSize, ullMax;
    bool bOffsetsNull, bPatternNull;
    int lWant;
  };
  const int kNone = KMemory::ErrorCode_None, kLimit = KMemory::ErrorCode_OffsetLimit,
            kParameter = KMemory::ErrorCode_Parameter;
  const Case cases[] = {
      {&kMem, 0, kToEnd, 0, true, true, kNone},        // a zero maximum is nothing to do
      {&kMem, 6, kToEnd, 0, false, false, kNone},      //   before the range
      {&kMem, 6, kToEnd, 4, false, false, kLimit},     // SizeToEnd past the end
      {&kMem, 9, 0, 4, true, true, kNone},             // an empty range before the pointers
      {&kMem, 0, kToEnd, 4, true, false, kParameter},  // no offsets array
      {&kMem, 0, kToEnd, 4, false, true, kParameter},  // no pattern
      {&kMem, 4, 2, 4, false, false, kLimit},          // a range past the end
      {&kMem, 4, 2, 4, true, false, kParameter},       // the pointers before the range
      {&kFree, 0, kToEnd, 4, false, false, kNone},     // nothing to search
      {&kMem, 0, kToEnd, 4, false, false, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.ullOffset << "+" << c.ullSize << " max " << c.ullMax << " null offsets "
                 << c.bOffsetsNull << " null pattern " << c.bPatternNull);
    Offsets offsets(4, kUntouched), indexes(4, kUntouched);
    std::vector<unsigned char> bytes(4, 0xA5);
    unsigned long long* pullOffsets = c.bOffsetsNull ? nullptr : offsets.data();
    unsigned long long ullFound = 99;
    EXPECT_EQ(c.pMem->BytesFindEach(&ullFound, pullOffsets, bytes.data(), c.ullMax,
                                    c.bPatternNull ? nullptr : "b", 1, c.ullOffset, c.ullSize),
              c.lWant);
    EXPECT_EQ(ullFound, c.lWant == kNone && c.pMem == &kMem && c.ullMax != 0 && !c.bOffsetsNull &&
                                !c.bPatternNull && c.ullSize != 0
                            ? 2u
                            : 0u);
    EXPECT_EQ(c.pMem->BlockFindEach(&ullFound, pullOffsets, c.ullMax,
                                    c.bPatternNull ? nullptr : "ab", 2, c.ullOffset, c.ullSize),
              c.lWant);
    Records records = RecordsOf({"ab", "c"});
    if (c.bPatternNull) records[1].pBlock = nullptr;  // an invalid list (step 5)
    MarkWorkFields(records);
    const int lList =
        c.pMem->BlocksFindEach(&ullFound, pullOffsets, indexes.data(), c.ullMax, records.data(),
                               records.size(), c.ullOffset, c.ullSize);
    EXPECT_EQ(lList, c.lWant);
    if (lList != kNone || c.ullSize == 0 || c.ullMax == 0 || c.pMem == &kFree) {
      EXPECT_EQ(ullFound, 0u);
      EXPECT_TRUE(WorkFieldsMarked(records));
      EXPECT_EQ(offsets, Offsets(4, kUntouched));
      EXPECT_EQ(indexes, Offsets(4, kUntouched));
      EXPECT_EQ(bytes, std::vector<unsigned char>(4, 0xA5));
    } else {
      EXPECT_EQ(Head(offsets, ullFound), (Offsets{0, 2, 3}));
      EXPECT_EQ(Head(indexes, ullFound), (Offsets{0, 1, 0}));
    }
  }
  // The count and the second arrays may be null.
  Offsets offsets(4, kUntouched);
  EXPECT_EQ(kMem.BytesFindEach(nullptr, offsets.data(), nullptr, 4, "ac", 2, 0, kToEnd),
            KMemory::ErrorCode_None);
  EXPECT_EQ(Head(offsets, 3), (Offsets{0, 2, 3}));
  Records records = RecordsOf({"ca", "b"});
  offsets.assign(4, kUntouched);
  EXPECT_EQ(kMem.BlocksFindEach(nullptr, offsets.data(), nullptr, 4, records.data(), 2, 0, kToEnd),
            KMemory::ErrorCode_None);
  EXPECT_EQ(Head(offsets, 3), (Offsets{1, 2, 4}));
}

// The list's work fields end as the count of the same list leaves them.
TEST(SearchEach, ListWorkFieldsAsTheCountLeavesThem) {
  KMemory kMem;
  Load(kMem, BytesOfText("xxabcabxxcab"));
  Records counted = RecordsOf({"ab", "cab", "zz"}), found = RecordsOf({"ab", "cab", "zz"});
  unsigned long long ullCount = 0, ullFound = 0;
  Offsets offsets(8);
  ASSERT_EQ(kMem.BlocksCountGet(&ullCount, nullptr, counted.data(), 3, 0, kToEnd),
            KMemory::ErrorCode_None);
  ASSERT_EQ(kMem.BlocksFindEach(&ullFound, offsets.data(), nullptr, 8, found.data(), 3, 0, kToEnd),
            KMemory::ErrorCode_None);
  EXPECT_EQ(ullFound, ullCount);
  for (size_t k = 0; k < counted.size(); ++k) {
    EXPECT_EQ(found[k].lBlockStatus, counted[k].lBlockStatus) << k;
    EXPECT_EQ(found[k].ullBlockMatched, counted[k].ullBlockMatched) << k;
    EXPECT_EQ(found[k].pucBlockStart, counted[k].pucBlockStart) << k;
  }
}

}  // namespace
