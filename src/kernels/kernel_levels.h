// The fill functions of each level's source file: each sets the entries of the table that its
// level does better than the levels below, and leaves the others as they are. Implementation
// details of k_memory.

#ifndef K_MEMORY_SRC_KERNELS_KERNEL_LEVELS_H_
#define K_MEMORY_SRC_KERNELS_KERNEL_LEVELS_H_

#include "kernels/cpu_level.h"
#include "kernels/kernels.h"

namespace kmemory_internal {

void ScanKernelsGenericFill(ScanKernels* pScan);
void ScanKernelsReverseGenericFill(ScanKernels* pScan);

// Shared by the levels' kernels.

// The generic set kernels, for the sets a level has no faster way to scan.
const unsigned char* FindInSetGeneric(const unsigned char* pStart, size_t uSize,
                                      const ByteSet& set);
size_t CountInSetGeneric(const unsigned char* pStart, size_t uSize, const ByteSet& set);

// The generic reverse kernels, for the ranges and sets a level has no faster way to scan.
const unsigned char* FindByteLastGeneric(const unsigned char* pStart, size_t uSize,
                                         unsigned char ucByte);
const unsigned char* FindInSetLastGeneric(const unsigned char* pStart, size_t uSize,
                                          const ByteSet& set);
const unsigned char* FindBlockLastGeneric(const unsigned char* pStart, size_t uSize,
                                          const unsigned char* pBlock, size_t uBlock);

// The generic block find, for ranges too short for a level's vectors.
const unsigned char* FindBlockGeneric(const unsigned char* pStart, size_t uSize,
                                      const unsigned char* pBlock, size_t uBlock);

// The first occurrence of the pattern in [pStart, pStart + uSize) by the Two-Way algorithm:
// linear time and constant space whatever the bytes, for the finds whose vector filter lets
// too many positions pass. REQUIRES: uBlockSize >= 1.
const unsigned char* FindBlockTwoWay(const unsigned char* pStart, size_t uSize,
                                     const unsigned char* pBlock, size_t uBlockSize);

// Block finds count their failed candidates against the positions they passed; a find that
// fails more than this allows goes on with FindBlockTwoWay, so that no text costs it more
// than linear time.
inline bool TooManyFailures(size_t uFailedBytes, size_t uPassed) {
  return uFailedBytes > 4 * uPassed + 4096;
}

// The start filter of the list searches by the prefix hash (REQUIRES: starts.bPrefixHash), and
// by the first bytes' set, its one-byte records and its pairs, with the set kernel given.
const unsigned char* FindBlocksStartByHash(const unsigned char* pStart, size_t uSize,
                                           const BlocksStarts& starts);
const unsigned char* FindBlocksStartBySet(
    const unsigned char* pStart, size_t uSize, const BlocksStarts& starts,
    const unsigned char* (*pFindInSet)(const unsigned char*, size_t, const ByteSet&));
void EditKernelsGenericFill(EditKernels* pEdit);

#if KMEMORY_X86
void ScanKernelsSse2Fill(ScanKernels* pScan);
void ScanKernelsAvx2Fill(ScanKernels* pScan);
void ScanKernelsAvx512Fill(ScanKernels* pScan, const CpuFeatures& features);
#endif

}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_KERNELS_KERNEL_LEVELS_H_
