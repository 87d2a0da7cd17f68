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

#include <atomic>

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
  // The occurrences of the pattern without overlap, in order: the first one, then the first
  // one from the byte behind it, and so on (what pFindBlock restarted behind each occurrence
  // meets). Stores the offsets from pStart of at most uMax of them in puOffsets, increasing,
  // writes no other entry, and returns how many it stored; when that is uMax, the caller goes
  // on from the byte behind the last. REQUIRES: uBlockSize >= 1.
  size_t (*pFindBlockEach)(const unsigned char* pStart, size_t uSize, const unsigned char* pBlock,
                           size_t uBlockSize, size_t* puOffsets, size_t uMax);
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

// Edits: write only inside their ranges, and read only inside them (and the small inputs they
// are given: a set, a pattern, a space's bytes).
struct EditKernels {
  // Every byte equal to ucByte, or belonging to the set, becomes ucByteNew (a member equal to
  // ucByteNew is written over and counted too). Returns how many were replaced.
  size_t (*pSubstituteByte)(unsigned char* pStart, size_t uSize, unsigned char ucByteNew,
                            unsigned char ucByte);
  size_t (*pSubstituteInSet)(unsigned char* pStart, size_t uSize, unsigned char ucByteNew,
                             const ByteSet& set);
  // Compaction in place: drops every byte equal to ucByte, or belonging to the set, and returns
  // n, how many. The first uSize - n bytes then hold the kept bytes in their order; the last n
  // are left over with unspecified values.
  size_t (*pSuppressByte)(unsigned char* pStart, size_t uSize, unsigned char ucByte);
  size_t (*pSuppressInSet)(unsigned char* pStart, size_t uSize, const ByteSet& set);
  // The build of a one-byte block's replacement: the uSize bytes at pRead copied to pWrite
  // with each byte equal to ucByte replaced by the uNewSize bytes at pNew (by nothing when
  // uNewSize is 0). Writes at most uRoom bytes (it stops before an occurrence or a byte that
  // would not fit) and returns how many it wrote. The destination overlaps neither of the
  // others.
  size_t (*pExpandByte)(unsigned char* pWrite, size_t uRoom, const unsigned char* pRead,
                        size_t uSize, unsigned char ucByte, const unsigned char* pNew,
                        size_t uNewSize);
  // pDestination[i] = pBlock[i mod uBlockSize] for every i below uSize, each byte written once
  // and none read back. REQUIRES: uBlockSize >= 1; the pattern does not overlap the destination.
  void (*pFillPattern)(unsigned char* pDestination, size_t uSize, const unsigned char* pBlock,
                       size_t uBlockSize);
  // The units of uUnit bytes of [pStart, pStart + uSize) mirrored: the k-th unit from the start
  // and the k-th whole unit that ends at the range's end trade places, for k below
  // uSize / uUnit / 2; the middle (an odd unit, the bytes that make no whole unit) stays.
  // REQUIRES: uUnit >= 1.
  void (*pSwapMirror)(unsigned char* pStart, size_t uSize, size_t uUnit);
  // The uSize bytes at pFirst and those at pSecond trade places. REQUIRES: the two ranges do
  // not overlap.
  void (*pExchange)(unsigned char* pFirst, unsigned char* pSecond, size_t uSize);
  // Units 2k and 2k + 1 of uUnit bytes from pStart trade places, for k below uPairs.
  // REQUIRES: uUnit >= 1; the 2 * uPairs units lie in memory the caller may write.
  void (*pSwapAdjacent)(unsigned char* pStart, size_t uPairs, size_t uUnit);
  // uIntervals times: uInterval bytes copied from pRead to pWrite, then a space of uSpace bytes
  // written with pSpace's bytes (unspecified bytes when pSpace is null); both cursors advance.
  // The ranges of pRead and pWrite do not overlap. REQUIRES: uInterval >= 1, uSpace >= 1.
  void (*pInsertSpaced)(unsigned char* pWrite, const unsigned char* pRead, size_t uIntervals,
                        size_t uInterval, const unsigned char* pSpace, size_t uSpace);
  // uIntervals times, in place: uInterval bytes copied from pRead down to pWrite, then pRead
  // passes over a space of uSpace bytes. REQUIRES: pWrite <= pRead; uInterval >= 1.
  void (*pSuppressSpaced)(unsigned char* pWrite, const unsigned char* pRead, size_t uIntervals,
                          size_t uInterval, size_t uSpace);
};

struct Kernels {
  int lLevel;  // the KernelLevel these kernels were chosen for
  ScanKernels scan;
  EditKernels edit;
};

// The table of this process, filled on first use for KernelLevelActive(). After that first
// call a use costs one load: the table's address, published once, is read without the guard of
// a function-local static.
extern std::atomic<const Kernels*> g_pKernelsActive;
const Kernels& KernelsResolve();
inline const Kernels& KernelsGet() {
  const Kernels* pKernels = g_pKernelsActive.load(std::memory_order_acquire);
  return pKernels != nullptr ? *pKernels : KernelsResolve();
}

// The table for one level at most (lower when the CPU lacks it): for tests and benchmarks that
// compare the levels in one process.
Kernels KernelsForLevel(int lLevel);

}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_KERNELS_KERNELS_H_
