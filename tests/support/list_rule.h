// The rule of every list search, modelled once for the suites, the level comparisons and the
// fuzz programs: at a position, among the non-empty patterns that lie wholly inside the range
// there, the longest wins, and of equal lengths the lowest index. The finds take the first (or
// last) position with a winner; counts, each-occurrence finds and replacements resume behind it.
// Written from that definition, position by position, never from the scans.

#ifndef K_MEMORY_TESTS_SUPPORT_LIST_RULE_H_
#define K_MEMORY_TESTS_SUPPORT_LIST_RULE_H_

#include <stddef.h>

#include <vector>

#include "k_memory.h"
#include "support/test_support.h"

namespace kmemory_test {

constexpr size_t kMissed = static_cast<size_t>(-1);

// True when the whole of pattern lies at uPos and ends at or before uEnd.
inline bool MatchesAt(const Bytes& text, size_t uPos, size_t uEnd, const Bytes& pattern) {
  if (pattern.size() > uEnd - uPos) return false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (text[uPos + i] != pattern[i]) return false;
  }
  return true;
}

// The index of the pattern that wins at uPos of [.., uEnd), or kMissed; empty patterns (inert
// records) never match.
inline size_t ListWinnerAt(const Bytes& text, size_t uPos, size_t uEnd,
                           const std::vector<Bytes>& patterns) {
  size_t uBest = kMissed;
  for (size_t i = 0; i < patterns.size(); ++i) {
    if (patterns[i].empty() || !MatchesAt(text, uPos, uEnd, patterns[i])) continue;
    if (uBest == kMissed || patterns[i].size() > patterns[uBest].size()) uBest = i;
  }
  return uBest;
}

// The first position of [uBegin, uEnd) with a winner, whose index goes to *puIdx; else kMissed.
inline size_t ModelFindBlocks(const Bytes& text, size_t uBegin, size_t uEnd,
                              const std::vector<Bytes>& patterns, size_t* puIdx) {
  for (size_t p = uBegin; p < uEnd; ++p) {
    const size_t uBest = ListWinnerAt(text, p, uEnd, patterns);
    if (uBest != kMissed) {
      *puIdx = uBest;
      return p;
    }
  }
  return kMissed;
}

// The last such position, read from the end of the range down.
inline size_t ModelFindBlocksLast(const Bytes& text, size_t uBegin, size_t uEnd,
                                  const std::vector<Bytes>& patterns, size_t* puIdx) {
  for (size_t p = uEnd; p > uBegin; --p) {
    const size_t uBest = ListWinnerAt(text, p - 1, uEnd, patterns);
    if (uBest != kMissed) {
      *puIdx = uBest;
      return p - 1;
    }
  }
  return kMissed;
}

// The patterns of a list of records as the rule reads them: an inert record (size 0) has none.
inline std::vector<Bytes> PatternsOf(const KMemory::SC_BLOCK* pRecords, size_t uRecords) {
  std::vector<Bytes> patterns(uRecords);
  for (size_t i = 0; i < uRecords; ++i) {
    const unsigned char* p = static_cast<const unsigned char*>(pRecords[i].pBlock);
    if (pRecords[i].ullBlockSize != 0) patterns[i].assign(p, p + pRecords[i].ullBlockSize);
  }
  return patterns;
}

}  // namespace kmemory_test

#endif  // K_MEMORY_TESTS_SUPPORT_LIST_RULE_H_
