// The list searches of a short range, which prepare nothing over the list's bytes: the range's
// own first bytes, pairs and triples are marked in small tables, each record is looked up
// there once, and only the few records that pass are searched for, each with the one-block
// scan, their next occurrences merged in order. Answers and work fields are those of
// FindBlocks and BlocksEach (content/scan.h). Implementation details of k_memory; not exported.

#ifndef K_MEMORY_SRC_CONTENT_SCAN_BLOCKS_SHORT_H_
#define K_MEMORY_SRC_CONTENT_SCAN_BLOCKS_SHORT_H_

#include <stddef.h>
#include <stdint.h>

#include "content/scan.h"
#include "k_memory.h"
#include "kernels/blocks_starts.h"
#include "kernels/kernels.h"

namespace kmemory_internal {

// Ranges shorter than this are searched for a list by BlocksShortScan, and so are those shorter
// than kBlocksShortLongListBelow for a list of more records than the nibble masks serve (whose
// starts cost most to build); the vector filters of the starts scan a longer range faster than
// its keys are marked one position at a time.
constexpr unsigned long long kBlocksShortBelow = 64;
constexpr unsigned long long kBlocksShortLongListBelow = 256;

inline bool BlocksShortServes(unsigned long long ullSize, unsigned long long ullBlocksCount) {
  return ullSize < kBlocksShortBelow ||
         (ullSize < kBlocksShortLongListBelow &&
          ullBlocksCount > static_cast<unsigned long long>(kNibblePrefixesMax));
}

// The records of a list that may occur in a short range, and where each occurs next.
class BlocksShortScan {
 public:
  // Resets the work fields of every record and keeps the records whose first bytes (at most
  // three) occur in [pStart, pStart + ullSize). False when more records pass than the scan
  // keeps (kLiveMax): the caller then searches with the list's starts (BlocksStartsBuild).
  // REQUIRES: ullSize < kBlocksShortLongListBelow; BlocksValid(pBlocks, ullBlocksCount).
  bool Begin(const ScanKernels& scan, const unsigned char* pStart, unsigned long long ullSize,
             KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount);

  // The first position at or after pCursor (inside the range, and not before the position Next
  // gave last) where a record matches wholly inside the range, the winner's index (the longest,
  // the lowest index among equals) in *pullIdx; null when there is none. Leaves the work fields
  // as they are.
  const unsigned char* Next(const unsigned char* pCursor, unsigned long long* pullIdx);

  // Marks Complete at pFound, the position Next gave last, the records that match there.
  void Mark(const unsigned char* pFound);

  // True once the one-block scans have far outnumbered the occurrences met (records that
  // overlap again and again in dense text): the rest of the range is better searched with the
  // list's starts.
  bool Spent(unsigned long long ullMet) const { return ullSearches_ > 4 * (lLive_ + ullMet) + 64; }

 private:
  static constexpr int kLiveMax = 64;

  const ScanKernels* pScan_ = nullptr;
  const unsigned char* pEnd_ = nullptr;
  KMemory::SC_BLOCK* pBlocks_ = nullptr;
  int lLive_ = 0;
  unsigned long long ullSearches_ = 0;
  // The records kept, in increasing order of index, and for each the position of its next
  // occurrence, null until searched.
  unsigned long long aullLive_[kLiveMax];
  const unsigned char* apNext_[kLiveMax];
};

// FindBlocks of a short range with the kernel table given. REQUIRES: as BlocksShortScan::Begin.
const unsigned char* FindBlocksShortWith(const ScanKernels& scan, const unsigned char* pStart,
                                         unsigned long long ullSize, KMemory::SC_BLOCK* pBlocks,
                                         unsigned long long ullBlocksCount,
                                         unsigned long long* pullBlockIdxFound);

// BlocksEach of a short range, without starts built beforehand: the same occurrences met in
// the same order, the same work fields after. REQUIRES: as BlocksShortScan::Begin.
template <typename Meet>
unsigned long long BlocksEachShort(const ScanKernels& scan, const unsigned char* pStart,
                                   unsigned long long ullSize, KMemory::SC_BLOCK* pBlocks,
                                   unsigned long long ullBlocksCount,
                                   unsigned long long ullCountMax, Meet fMeet) {
  const unsigned char* const pEnd = pStart + static_cast<size_t>(ullSize);
  if (ullCountMax == 0) return 0;
  const unsigned char* pCursor = pStart;
  unsigned long long ullMet = 0;
  BlocksShortScan short_scan;
  if (short_scan.Begin(scan, pStart, ullSize, pBlocks, ullBlocksCount)) {
    while (ullMet < ullCountMax && !short_scan.Spent(ullMet)) {
      unsigned long long ullIdx = 0;
      const unsigned char* pFound = short_scan.Next(pCursor, &ullIdx);
      if (pFound == nullptr) return ullMet;
      ++ullMet;
      const bool bGoOn = fMeet(pFound, ullIdx);
      if (!bGoOn || ullMet == ullCountMax) {
        short_scan.Mark(pFound);
        return ullMet;
      }
      pCursor = pFound + static_cast<size_t>(pBlocks[ullIdx].ullBlockSize);
    }
    if (ullMet == ullCountMax) return ullMet;
  }
  BlocksStarts starts;
  const unsigned long long ullLeft = static_cast<unsigned long long>(pEnd - pCursor);
  BlocksStartsBuild(pBlocks, ullBlocksCount, &starts, ullLeft);
  return ullMet + BlocksEach(scan, pCursor, ullLeft, pBlocks, ullBlocksCount, starts,
                             ullCountMax - ullMet, fMeet);
}

}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_CONTENT_SCAN_BLOCKS_SHORT_H_
