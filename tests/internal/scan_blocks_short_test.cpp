// The list searches of short ranges, and the runs of searches by the list's starts, against the
// list rule's brute force: the same occurrences, in the same order, and the work fields of the
// last search after, at every kernel level; lists that overflow the kept records, and dense text
// whose records overlap again and again, hand over to the starts mid-way.

#include "content/scan_blocks_short.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "content/scan.h"
#include "support/kernel_levels_to_test.h"
#include "support/list_rule.h"
#include "support/work_fields.h"

namespace {

using kmemory_test::ExpectWorkFieldsEqual;

namespace ki = kmemory_internal;
namespace kt = kmemory_test;

using Occurrences = std::vector<std::pair<size_t, unsigned long long>>;

struct List {
  std::vector<std::vector<unsigned char>> store;
  std::vector<KMemory::SC_BLOCK> records;
};

// 1 to 80 records of 1 to 24 bytes over a small alphabet: pieces of the text (so that they
// occur), prefixes and extensions of earlier records (so that several match at one position),
// random ones, and a few inert records.
List RandomList(const std::vector<unsigned char>& text, std::mt19937& rng) {
  std::uniform_int_distribution<int> byte(0, 255);
  List list;
  const size_t uRecords = static_cast<size_t>(1 + byte(rng) % (byte(rng) % 3 == 0 ? 80 : 12));
  const size_t uLongest = static_cast<size_t>(1 + byte(rng) % 24);
  list.store.resize(uRecords);
  list.records.resize(uRecords);
  for (size_t k = 0; k < uRecords; ++k) {
    std::vector<unsigned char>& bytes = list.store[k];
    const size_t uLength = 1 + static_cast<size_t>(byte(rng)) % uLongest;
    const int lKind = byte(rng) % 4;
    if (lKind == 0 && k > 0) {
      const std::vector<unsigned char>& earlier = list.store[byte(rng) % k];
      bytes.assign(earlier.begin(), earlier.begin() + std::min(earlier.size(), uLength));
    } else if (lKind <= 2 && text.size() >= uLength) {
      const size_t uAt = static_cast<size_t>(byte(rng) * 257 + byte(rng)) % (text.size() - uLength + 1);
      bytes.assign(text.begin() + uAt, text.begin() + uAt + uLength);
    }
    while (bytes.size() < uLength) bytes.push_back(static_cast<unsigned char>('a' + byte(rng) % 4));
    list.records[k].pBlock = bytes.data();
    list.records[k].ullBlockSize = byte(rng) % 16 == 0 ? 0 : bytes.size();
    // Stale work fields, which every search must overwrite.
    list.records[k].ullBlockMatched = 7;
    list.records[k].pucBlockStart = text.data();
    list.records[k].lBlockStatus = KMemory::BlockStatus_Partial;
  }
  return list;
}

// The occurrences without overlap by the list rule: the first ullCountMax of them.
Occurrences ModelEach(const std::vector<unsigned char>& text, const List& list,
                      unsigned long long ullCountMax) {
  const std::vector<kt::Bytes> patterns = kt::PatternsOf(list.records.data(), list.records.size());
  Occurrences occurrences;
  size_t uFrom = 0;
  while (occurrences.size() < ullCountMax) {
    size_t uIdx = 0;
    const size_t uAt = kt::ModelFindBlocks(text, uFrom, text.size(), patterns, &uIdx);
    if (uAt == kt::kMissed) break;
    occurrences.emplace_back(uAt, uIdx);
    uFrom = uAt + patterns[uIdx].size();
  }
  return occurrences;
}

// The work fields after a run of searches that met `met`: untouched when none ran, the marks of
// the last occurrence when the run ended at it, else every record None.
std::vector<KMemory::SC_BLOCK> ModelWorkFields(const std::vector<unsigned char>& text,
                                               const List& list, const Occurrences& met,
                                               bool bEndedAtLast, bool bRan) {
  std::vector<KMemory::SC_BLOCK> records = list.records;
  if (!bRan) return records;
  const std::vector<kt::Bytes> patterns = kt::PatternsOf(records.data(), records.size());
  for (size_t k = 0; k < records.size(); ++k) {
    const bool bMarked = bEndedAtLast && !patterns[k].empty() &&
                         kt::MatchesAt(text, met.back().first, text.size(), patterns[k]);
    records[k].ullBlockMatched = bMarked ? patterns[k].size() : 0;
    records[k].pucBlockStart = bMarked ? text.data() + met.back().first : nullptr;
    records[k].lBlockStatus = bMarked ? KMemory::BlockStatus_Complete : KMemory::BlockStatus_None;
  }
  return records;
}

// The each-occurrence search by the starts (and, with bShort, the short one) against the model:
// the occurrences met, the count, and the work fields after, when it stops at ullCountMax or
// when its callback answers false at the ullStopAt-th occurrence.
void ExpectEachAgrees(const ki::Kernels& kernels, const std::vector<unsigned char>& text,
                      const List& list, unsigned long long ullCountMax,
                      unsigned long long ullStopAt, bool bShort) {
  const unsigned char* const p = text.data();
  const size_t uSize = text.size();
  const Occurrences all = ModelEach(text, list, ~0ull);
  Occurrences expected(all.begin(), all.begin() + std::min<size_t>(all.size(), ullCountMax));
  if (expected.size() > ullStopAt) expected.resize(static_cast<size_t>(ullStopAt));
  const unsigned long long ullEnd = std::min(ullCountMax, ullStopAt);
  const std::vector<KMemory::SC_BLOCK> model =
      ModelWorkFields(text, list, expected, !expected.empty() && expected.size() == ullEnd,
                      ullCountMax != 0);
  const auto fMeetOf = [&](Occurrences* pMet) {
    return [=, &p](const unsigned char* pFound, unsigned long long ullIdx) {
      pMet->emplace_back(static_cast<size_t>(pFound - p), ullIdx);
      return pMet->size() != ullStopAt;
    };
  };

  std::vector<KMemory::SC_BLOCK> startsRecords = list.records;
  ki::BlocksStarts starts;
  ki::BlocksStartsBuild(startsRecords.data(), startsRecords.size(), &starts, uSize);
  Occurrences startsMet;
  EXPECT_EQ(ki::BlocksEach(kernels.scan, p, uSize, startsRecords.data(), startsRecords.size(),
                           starts, ullCountMax, fMeetOf(&startsMet)),
            expected.size());
  EXPECT_EQ(startsMet, expected);
  ExpectWorkFieldsEqual(startsRecords, model);
  if (!bShort) return;

  std::vector<KMemory::SC_BLOCK> shortRecords = list.records;
  Occurrences shortMet;
  EXPECT_EQ(ki::BlocksEachShort(kernels.scan, p, uSize, shortRecords.data(), shortRecords.size(),
                                ullCountMax, fMeetOf(&shortMet)),
            expected.size());
  EXPECT_EQ(shortMet, expected);
  ExpectWorkFieldsEqual(shortRecords, model);
}

// The short forms on text against the model and against the forms by the starts, with the
// kernels given: the find, and the each-occurrence search that stops at ullCountMax or when
// its callback answers false at the ullStopAt-th occurrence.
void ExpectShortAgrees(const ki::Kernels& kernels, const std::vector<unsigned char>& text,
                       const List& list, unsigned long long ullCountMax,
                       unsigned long long ullStopAt) {
  const unsigned char* const p = text.data();
  const size_t uSize = text.size();
  const Occurrences all = ModelEach(text, list, ~0ull);

  std::vector<KMemory::SC_BLOCK> shortRecords = list.records, startsRecords = list.records;
  ki::BlocksStarts starts;
  ki::BlocksStartsBuild(startsRecords.data(), startsRecords.size(), &starts, uSize);
  unsigned long long ullShortIdx = ~0ull, ullStartsIdx = ~0ull;
  const unsigned char* pShort = ki::FindBlocksShortWith(
      kernels.scan, p, uSize, shortRecords.data(), shortRecords.size(), &ullShortIdx);
  const unsigned char* pStarts = ki::FindBlocksWith(kernels.scan, p, uSize, startsRecords.data(),
                                                    startsRecords.size(), starts, &ullStartsIdx);
  if (all.empty()) {
    EXPECT_EQ(pShort, nullptr);
  } else {
    EXPECT_EQ(pShort, p + all[0].first);
    EXPECT_EQ(ullShortIdx, all[0].second);
  }
  EXPECT_EQ(pShort, pStarts);
  ExpectWorkFieldsEqual(shortRecords, startsRecords);

  ExpectEachAgrees(kernels, text, list, ullCountMax, ullStopAt, true);
}

TEST(BlocksShort, AgreesWithTheModelOnRandomRangesAndLists) {
  std::mt19937 rng(20261231);
  std::uniform_int_distribution<int> byte(0, 255);
  const unsigned long long aullCountMax[] = {0, 1, 2, 5, ~0ull};
  for (const ki::Kernels& kernels : kt::LevelsToTest()) {
    SCOPED_TRACE(kt::LevelTrace(kernels));
    for (int lRound = 0; lRound < 1500; ++lRound) {
      const size_t uSize = static_cast<size_t>(byte(rng)) % ki::kBlocksShortLongListBelow;
      const int lAlphabet = 1 + byte(rng) % (byte(rng) % 2 ? 3 : 26);
      std::vector<unsigned char> text(uSize);
      for (unsigned char& uc : text) uc = static_cast<unsigned char>('a' + byte(rng) % lAlphabet);
      const List list = RandomList(text, rng);
      const unsigned long long ullCountMax = aullCountMax[byte(rng) % 5];
      const unsigned long long ullStopAt = byte(rng) % 3 == 0 ? 1 + byte(rng) % 4 : ~0ull;
      SCOPED_TRACE("round " + std::to_string(lRound));
      ExpectShortAgrees(kernels, text, list, ullCountMax, ullStopAt);
      if (HasFailure()) return;
    }
  }
}

// Runs of searches by the starts over longer ranges (every filter of the starts, short lists
// and lists indexed by first byte) leave the work fields of the last search alone.
TEST(BlocksEach, AgreesWithTheModelOnLongerRanges) {
  std::mt19937 rng(1231);
  std::uniform_int_distribution<int> byte(0, 255);
  const unsigned long long aullCountMax[] = {1, 2, 5, ~0ull};
  for (const ki::Kernels& kernels : kt::LevelsToTest()) {
    SCOPED_TRACE(kt::LevelTrace(kernels));
    for (int lRound = 0; lRound < 200; ++lRound) {
      const size_t uSize = static_cast<size_t>(byte(rng) * 12 + byte(rng));
      const int lAlphabet = 1 + byte(rng) % (byte(rng) % 2 ? 3 : 26);
      std::vector<unsigned char> text(uSize);
      for (unsigned char& uc : text) uc = static_cast<unsigned char>('a' + byte(rng) % lAlphabet);
      const List list = RandomList(text, rng);
      const unsigned long long ullStopAt = byte(rng) % 3 == 0 ? 1 + byte(rng) % 4 : ~0ull;
      SCOPED_TRACE("round " + std::to_string(lRound));
      ExpectEachAgrees(kernels, text, list, aullCountMax[byte(rng) % 4], ullStopAt, false);
      if (HasFailure()) return;
    }
  }
}

// More records occur than the scan keeps (every piece of a periodic text), and runs of one
// byte overlap at every occurrence (each one found makes every shorter run search again): the
// search goes on by the starts and still gives every answer.
TEST(BlocksShort, HandsOverToTheStartsOnCrowdedLists) {
  std::vector<unsigned char> periodic(255), runs(200, 'a');
  for (size_t i = 0; i < periodic.size(); ++i) {
    periodic[i] = static_cast<unsigned char>('a' + i % 3);
  }
  List pieces, ofRuns;
  pieces.store.resize(80);
  ofRuns.store.resize(24);
  for (size_t k = 0; k < 80; ++k) {
    pieces.store[k].assign(periodic.begin() + k % 3, periodic.begin() + k % 3 + 1 + (k / 3) % 24);
    pieces.records.push_back({pieces.store[k].data(), pieces.store[k].size()});
  }
  for (size_t k = 0; k < 24; ++k) {
    ofRuns.store[k].assign(1 + k, 'a');
    ofRuns.records.push_back({ofRuns.store[k].data(), ofRuns.store[k].size()});
  }
  for (const ki::Kernels& kernels : kt::LevelsToTest()) {
    SCOPED_TRACE(kt::LevelTrace(kernels));
    for (const List* pList : {&pieces, &ofRuns}) {
      for (const std::vector<unsigned char>* pText : {&periodic, &runs}) {
        ExpectShortAgrees(kernels, *pText, *pList, ~0ull, ~0ull);
        ExpectShortAgrees(kernels, *pText, *pList, 7, ~0ull);
        ExpectShortAgrees(kernels, *pText, *pList, ~0ull, 6);
      }
    }
  }
}

// The members that dispatch by the range's length, around the lengths where they change
// over: finds, counts and each-occurrence finds give the model's answers.
TEST(BlocksShort, MembersAgreeWithTheModelAroundTheirLengths) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int lRound = 0; lRound < 600; ++lRound) {
    const size_t uSize = static_cast<size_t>(byte(rng) + byte(rng) % 46);  // 0 to 300
    std::vector<unsigned char> text(uSize);
    const int lAlphabet = 1 + byte(rng) % 6;
    for (unsigned char& uc : text) uc = static_cast<unsigned char>('a' + byte(rng) % lAlphabet);
    List list = RandomList(text, rng);
    const Occurrences all = ModelEach(text, list, ~0ull);
    SCOPED_TRACE("round " + std::to_string(lRound) + ", " + std::to_string(uSize) + " bytes");

    unsigned long long ullIdx = ~0ull;
    const unsigned char* pFound =
        ki::FindBlocks(text.data(), uSize, list.records.data(), list.records.size(), &ullIdx);
    EXPECT_EQ(pFound, all.empty() ? nullptr : text.data() + all[0].first);
    if (!all.empty()) {
      EXPECT_EQ(ullIdx, all[0].second);
    }

    unsigned long long ullWeight = 0, ullModelWeight = 0;
    for (const auto& occurrence : all) ullModelWeight += list.records[occurrence.second].ullBlockSize;
    EXPECT_EQ(ki::CountBlocks(text.data(), uSize, list.records.data(), list.records.size(),
                              &ullWeight),
              all.size());
    EXPECT_EQ(ullWeight, ullModelWeight);

    const unsigned long long ullMax = byte(rng) % 2 ? all.size() + 1 : byte(rng) % 4;
    std::vector<unsigned long long> offsets(ullMax + 1), idxs(ullMax + 1);
    const unsigned long long ullFound =
        ki::FindBlocksEach(text.data(), uSize, list.records.data(), list.records.size(), 100,
                           ullMax, offsets.data(), idxs.data());
    ASSERT_EQ(ullFound, std::min<unsigned long long>(ullMax, all.size()));
    for (unsigned long long k = 0; k < ullFound; ++k) {
      EXPECT_EQ(offsets[k], 100 + all[k].first);
      EXPECT_EQ(idxs[k], all[k].second);
    }
    if (HasFailure()) return;
  }
}

}  // namespace
