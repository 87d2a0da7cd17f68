// The kernel table: the routines that do the byte work of the operations over raw ranges
// (pointer, length), chosen once per process from what the CPU reports (see cpu_level.h).
// Every level gives exactly the generic level's answers and bytes. Implementation details of
// k_memory; not exported.
//
// Every kernel works on [pStart, pStart + uSize), memory its caller has found to exist. A
// kernel never writes outside its range and never reads outside it, except that an aligned
// vector load may read bytes of the same page, which cannot fault.

#ifndef K_MEMORY_SRC_KERNELS_KERNELS_H_
#define K_MEMORY_SRC_KERNELS_KERNELS_H_

#include <stddef.h>

#include "kernels/blocks_starts.h"
#include "kernels/byte_set.h"

namespace kmemory_internal {

// Scans: read only, allocate nothing. A find returns the address of the first byte of what it
// found, or null.
struct ScanKernels {
  // The first byte equal to ucByte.
  const unsigned char* (*pFindByte)(const unsigned char* pStart, size_t uSize,
                                    unsigned char ucByte);
  // How many bytes equal ucByte.
  size_t (*pCountByte)(const unsigned char* pStart, size_t uSize, unsigned char ucByte);
  // The first byte that belongs to the set.
  const unsigned char* (*pFindInSet)(const unsigned char* pStart, size_t uSize, const ByteSet& set);
  // How many bytes belong to the set.
  size_t (*pCountInSet)(const unsigned char* pStart, size_t uSize, const ByteSet& set);
  // The first position at which all uBlockSize bytes of the pattern are equal, the pattern
  // lying wholly inside the range. REQUIRES: uBlockSize >= 1.
  const unsigned char* (*pFindBlock)(const unsigned char* pStart, size_t uSize,
                                     const unsigned char* pBlock, size_t uBlockSize);
  // A filter for the list searches: a position p of the range from which the shortest record
  // fits (p + starts.ullShortest <= pStart + uSize) and at which some record may begin, judged
  // by the records' first bytes; null when there is none before that end. Every position at
  // which a record matches passes, and the first one that passes is returned, so levels may
  // differ only in the positions that pass without a match, which their caller compares away.
  const unsigned char* (*pFindBlocksStart)(const unsigned char* pStart, size_t uSize,
                                           const BlocksStarts& starts);
  // The reverse finds: the last byte equal to ucByte; the last byte that belongs to the set;
  // the last position at which the whole pattern lies inside the range and matches
  // (REQUIRES: uBlockSize >= 1).
  const unsigned char* (*pFindByteLast)(const unsigned char* pStart, size_t uSize,
                                        unsigned char ucByte);
  const unsigned char* (*pFindInSetLast)(const unsigned char* pStart, size_t uSize,
                                         const ByteSet& set);
  const unsigned char* (*pFindBlockLast)(const unsigned char* pStart, size_t uSize,
                                         const unsigned char* pBlock, size_t uBlockSize);
};

// Edits: write only inside their range.
struct EditKernels {
  int lUnused;  // placeholder until the first edit kernel
};

struct Kernels {
  int lLevel;  // the KernelLevel these kernels were chosen for
  ScanKernels scan;
  EditKernels edit;
};

// The table of this process, filled on first use for KernelLevelActive().
const Kernels& KernelsGet();

// The table for one level at most (lower when the CPU lacks it): for tests and benchmarks that
// compare the levels in one process.
Kernels KernelsForLevel(int lLevel);

}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_KERNELS_KERNELS_H_
