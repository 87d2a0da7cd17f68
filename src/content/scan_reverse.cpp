// The reverse finds: the last occurrence of a byte, a member of a set, a block or a block of a
// list. Each gives the answer of the plain scan from the last position down to the first. The
// byte work is done by the kernel table's reverse kernels.

#include <assert.h>
#include <stddef.h>
#include <string.h>

#include "content/scan.h"
#include "core/size_limits.h"
#include "kernels/kernels.h"

namespace kmemory_internal {

namespace {

inline void BlockReset(KMemory::SC_BLOCK& block) {
  block.ullBlockMatched = 0;
  block.pucBlockStart = nullptr;
  block.lBlockStatus = KMemory::BlockStatus_None;
}

// True when the record matches wholly inside [p, pEnd).
inline bool RecordMatchesAt(const KMemory::SC_BLOCK& block, const unsigned char* p,
                            const unsigned char* pEnd) {
  const unsigned long long ullBlockSize = block.ullBlockSize;
  if (ullBlockSize == 0 || ullBlockSize > static_cast<unsigned long long>(pEnd - p)) return false;
  return memcmp(p, block.pBlock, Bytes(ullBlockSize)) == 0;
}


}  // namespace

const unsigned char* FindBlocksLast(const unsigned char* pStart, unsigned long long ullSize,
                                    KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                                    const BlocksStarts& starts,
                                    unsigned long long* pullBlockIdxFound) {
  for (unsigned long long i = 0; i < ullBlocksCount; ++i) BlockReset(pBlocks[i]);
  if (starts.ullShortest == 0 || ullSize < starts.ullShortest) return nullptr;
  // Positions from the last at which the shortest record fits down to the start, skipping
  // those whose byte begins no record; the first position at which some record matches wholly
  // is the answer, and there the longest record, the lowest index among equals, wins.
  const unsigned char* const pEnd = pStart + Bytes(ullSize);
  const unsigned char* pLimit = pEnd - Bytes(starts.ullShortest) + 1;
  const ScanKernels& scan = KernelsGet().scan;
  for (;;) {
    const unsigned char* p =
        scan.pFindInSetLast(pStart, static_cast<size_t>(pLimit - pStart), starts.first);
    if (p == nullptr) return nullptr;
    if (BlocksMayBeginAt(starts, p, pEnd)) {
      unsigned long long ullWinnerSize = 0;
      for (unsigned long long i = 0; i < ullBlocksCount; ++i) {
        KMemory::SC_BLOCK& block = pBlocks[i];
        if (!RecordMatchesAt(block, p, pEnd)) continue;
        block.ullBlockMatched = block.ullBlockSize;
        block.pucBlockStart = p;
        block.lBlockStatus = KMemory::BlockStatus_Complete;
        if (block.ullBlockSize > ullWinnerSize) {
          ullWinnerSize = block.ullBlockSize;
          *pullBlockIdxFound = i;
        }
      }
      if (ullWinnerSize != 0) return p;
    }
    pLimit = p;
  }
}

}  // namespace kmemory_internal
