// The fill functions of each level's source file: each sets the entries of the table that its
// level does better than the levels below, and leaves the others as they are. Implementation
// details of k_memory.

#ifndef K_MEMORY_SRC_KERNELS_KERNEL_LEVELS_H_
#define K_MEMORY_SRC_KERNELS_KERNEL_LEVELS_H_

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "kernels/cpu_level.h"
#include "kernels/kernels.h"

namespace kmemory_internal {

void ScanKernelsGenericFill(ScanKernels* pScan);
void ScanKernelsReverseGenericFill(ScanKernels* pScan);

// Shared by the levels' kernels.

// Whether the n bytes at a and at b are equal, for sizeof(W) <= n <= 2 * sizeof(W): a word
// from each end of each side, the two words overlapping when n < 2 * sizeof(W).
template <typename W>
inline bool BytesEqualByTwoWords(const unsigned char* a, const unsigned char* b, size_t n) {
  W a0, a1, b0, b1;
  memcpy(&a0, a, sizeof(W));
  memcpy(&b0, b, sizeof(W));
  memcpy(&a1, a + n - sizeof(W), sizeof(W));
  memcpy(&b1, b + n - sizeof(W), sizeof(W));
  return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

// Whether the n bytes at a and at b are equal. Up to 16 bytes this takes two overlapping loads
// from each side, within the n bytes, instead of a call: the block searches compare the middle
// of a short pattern at every candidate that passes their vector filter, and on text where the
// pattern is frequent those calls were a good part of the time.
inline bool BytesEqual(const unsigned char* a, const unsigned char* b, size_t n) {
  if (n > 16) return memcmp(a, b, n) == 0;
  if (n >= 8) return BytesEqualByTwoWords<uint64_t>(a, b, n);
  if (n >= 4) return BytesEqualByTwoWords<uint32_t>(a, b, n);
  if (n == 0) return true;
  return a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1];
}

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

// The generic each-occurrence find, for ranges too short for a level's vectors.
size_t FindBlockEachGeneric(const unsigned char* pStart, size_t uSize, const unsigned char* pBlock,
                            size_t uBlock, size_t* puOffsets, size_t uMax);

// An each-occurrence find gone over to Two-Way: uFound offsets already stored (uFound < uMax),
// the next occurrence sought from offset uFrom on. Returns the offsets stored in all.
size_t FindBlockEachTwoWay(const unsigned char* pStart, size_t uSize, const unsigned char* pBlock,
                           size_t uBlock, size_t* puOffsets, size_t uFound, size_t uMax,
                           size_t uFrom);

// The first occurrence of the pattern in [pStart, pStart + uSize) by the Two-Way algorithm:
// linear time and constant space whatever the bytes, for the finds whose vector filter lets
// too many positions pass. REQUIRES: uBlockSize >= 1.
const unsigned char* FindBlockTwoWay(const unsigned char* pStart, size_t uSize,
                                     const unsigned char* pBlock, size_t uBlockSize);

// The last occurrence of the pattern in [pStart, pStart + uSize), by Two-Way over the text and
// the pattern read from their ends: linear time and constant space, for the reverse finds.
// REQUIRES: uBlockSize >= 1.
const unsigned char* FindBlockLastTwoWay(const unsigned char* pStart, size_t uSize,
                                         const unsigned char* pBlock, size_t uBlockSize);

// Block finds count their failed candidates against the positions they passed; a find that
// fails more than this allows goes on with FindBlockTwoWay (the reverse finds with
// FindBlockLastTwoWay), so that no text costs it more than linear time.
inline bool TooManyFailures(size_t uFailedBytes, size_t uPassed) {
  return uFailedBytes > 4 * uPassed + 4096;
}

// The block finds' loops ask for the text's cache line kPrefetchAhead bytes ahead of each 64
// positions they examine (the reverse finds the one as far behind): the first- and each-occurrence
// finds at every vector level and the AVX-512 list searches' start filter. Where candidates are
// frequent these loops go candidate by candidate, and do not run far enough ahead for the text to
// stream in from memory in time: on 64 MiB with an occurrence every 64 bytes the each-occurrence
// find ran at 4 GB/s, and at 6.7 GB/s, a plain count's speed, with the prefetch. The address is
// formed as an integer, as it may lie past the range's end; a prefetch is a hint that reads nothing
// and cannot fault.
constexpr size_t kPrefetchAhead = 2048;
inline void PrefetchAhead(const unsigned char* p) {
#if defined(__GNUC__)
  __builtin_prefetch(
      reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(p) + kPrefetchAhead));
#else
  (void)p;
#endif
}

// The start filter of the list searches by the prefix hash (REQUIRES: starts.bPrefixHash), and
// by the first bytes' set, its one-byte records and its pairs, with the set kernel given.
const unsigned char* FindBlocksStartByHash(const unsigned char* pStart, size_t uSize,
                                           const BlocksStarts& starts);
const unsigned char* FindBlocksStartBySet(
    const unsigned char* pStart, size_t uSize, const BlocksStarts& starts,
    const unsigned char* (*pFindInSet)(const unsigned char*, size_t, const ByteSet&));
void EditKernelsGenericFill(EditKernels* pEdit);

// The generic edit kernels, for the levels that hand them the cases they do not do better.
size_t SubstituteInSetGeneric(unsigned char* pStart, size_t uSize, unsigned char ucByteNew,
                              const ByteSet& set);
size_t SuppressInSetGeneric(unsigned char* pStart, size_t uSize, const ByteSet& set);
size_t ExpandByteGeneric(unsigned char* pWrite, size_t uRoom, const unsigned char* pRead,
                         size_t uSize, unsigned char ucByte, const unsigned char* pNew,
                         size_t uNewSize);
void FillPatternGeneric(unsigned char* pDestination, size_t uSize, const unsigned char* pBlock,
                        size_t uBlockSize);
void ExchangeGeneric(unsigned char* pFirst, unsigned char* pSecond, size_t uSize);
void SwapMirrorGeneric(unsigned char* pStart, size_t uSize, size_t uUnit);
void SwapAdjacentGeneric(unsigned char* pStart, size_t uPairs, size_t uUnit);
void InsertSpacedGeneric(unsigned char* pWrite, const unsigned char* pRead, size_t uIntervals,
                         size_t uInterval, const unsigned char* pSpace, size_t uSpace);
void SuppressSpacedGeneric(unsigned char* pWrite, const unsigned char* pRead, size_t uIntervals,
                           size_t uInterval, size_t uSpace);

// A set's membership as two 16-entry tables indexed by a byte's low nibble, for byte
// shuffles: bit h of aucLow[l] (of aucHigh[l]) is set when the value 16 * h + l (16 * (h + 8)
// + l) belongs to the set.
struct NibbleTables {
  unsigned char aucLow[16];
  unsigned char aucHigh[16];
};
void NibbleTablesBuild(const ByteSet& set, NibbleTables* pTables);

// Bit j % 8 at index j, for the nibble tables: the bit of a byte's high nibble in its row.
constexpr unsigned char kNibbleBits[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                           1, 2, 4, 8, 16, 32, 64, 128};

// A pattern of at most kPatternRunWidth bytes repeated over its period for vector stores of
// uWidth bytes (a power of two up to kPatternRunWidth): uPeriod is the least common multiple
// of the two lengths, and aucBytes[i] = pattern[i mod size] for i below uPeriod + uWidth, so
// that the uWidth bytes at aucBytes + (o mod uPeriod) are those a store at offset o writes.
constexpr size_t kPatternRunWidth = 64;
struct PatternRun {
  size_t uPeriod;
  unsigned char aucBytes[kPatternRunWidth * kPatternRunWidth + kPatternRunWidth];
};
// REQUIRES: 1 <= uBlockSize <= kPatternRunWidth.
void PatternRunBuild(const unsigned char* pBlock, size_t uBlockSize, size_t uWidth,
                     PatternRun* pRun);

#if KMEMORY_X86
// The bits of a vector's positions i + b (bit b) from uNext on.
inline uint64_t PositionsFrom(size_t uNext, size_t i) {
  if (uNext <= i) return ~0ull;
  return uNext - i >= 64 ? 0 : ~0ull << (uNext - i);
}

// Whether no two occurrences of the pattern can overlap: no proper prefix of it is also a
// suffix. (Quadratic: for short patterns.)
inline bool BlockSelfDisjoint(const unsigned char* pBlock, size_t uBlock) {
  for (size_t uShift = 1; uShift < uBlock; ++uShift) {
    if (pBlock[uShift] == pBlock[0] && memcmp(pBlock, pBlock + uShift, uBlock - uShift) == 0) {
      return false;
    }
  }
  return true;
}

void ScanKernelsSse42Fill(ScanKernels* pScan);
void ScanKernelsAvx2Fill(ScanKernels* pScan);
void ScanKernelsAvx512Fill(ScanKernels* pScan, const CpuFeatures& features);
void EditKernelsSse42Fill(EditKernels* pEdit);
// The 128-bit level's pattern fill whose long fills end with a forward string copy, for the
// CPUs with fast string copies (after EditKernelsSse42Fill).
void EditKernelsSse42StringFill(EditKernels* pEdit);
void EditKernelsAvx2Fill(EditKernels* pEdit);
void EditKernelsAvx512Fill(EditKernels* pEdit, const CpuFeatures& features);
#endif

#if KMEMORY_NEON
void ScanKernelsNeonFill(ScanKernels* pScan);
void EditKernelsNeonFill(EditKernels* pEdit);
#endif

}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_KERNELS_KERNEL_LEVELS_H_
