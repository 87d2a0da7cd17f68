// The SSE2 scan kernels: 16 bytes a step. SSE2 has no byte shuffle, so a set is compared with
// each of its values when it has a few, and scanned through its table otherwise.
//
// Every vector load lies inside the range: a range's last bytes are taken by one more load
// that ends at the range's end and overlaps positions already examined (a find has found
// nothing there; a count leaves them out), and a range shorter than a vector goes byte by byte.

#include "kernels/kernel_levels.h"

#if KMEMORY_X86

#include <emmintrin.h>
#include <stddef.h>
#include <string.h>

#include "kernels/x86_target.h"

#define KMEMORY_LEVEL_NAMESPACE sse42
#define KMEMORY_LEVEL_TARGET "ssse3,sse4.1,sse4.2,popcnt"
#include "kernels/level_begin.h"
#include "kernels/vector/vector_sse42.h"
#include "kernels/algorithms/scan_byte.h"
#include "kernels/level_end.h"

namespace kmemory_internal {

namespace {

inline unsigned LowestBit(unsigned uMask) { return static_cast<unsigned>(__builtin_ctz(uMask)); }

size_t CountByteSse42(const unsigned char* pStart, size_t uSize, unsigned char ucByte) {
  return sse42::CountByteWith<sse42::VectorSse42>(pStart, uSize, ucByte);
}

// 0xFF in each byte of x equal to one of the N values.
template <int N>
KMEMORY_TARGET_SSE2 inline __m128i HitsOfFew(__m128i x, const __m128i* axFew) {
  __m128i xHits = _mm_cmpeq_epi8(x, axFew[0]);
  for (int k = 1; k < N; ++k) xHits = _mm_or_si128(xHits, _mm_cmpeq_epi8(x, axFew[k]));
  return xHits;
}

template <int N>
KMEMORY_TARGET_SSE2 const unsigned char* FindOfFewSse2(const unsigned char* pStart, size_t uSize,
                                                       const unsigned char* aucFew) {
  if (uSize < 16) {
    for (size_t i = 0; i < uSize; ++i) {
      if (IsOneOfFew<N>(pStart[i], aucFew)) return pStart + i;
    }
    return nullptr;
  }
  __m128i axFew[N];
  for (int k = 0; k < N; ++k) axFew[k] = _mm_set1_epi8(static_cast<char>(aucFew[k]));
  size_t i = 0;
  for (; uSize - i >= 16; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pStart + i));
    const unsigned uMask = static_cast<unsigned>(_mm_movemask_epi8(HitsOfFew<N>(x, axFew)));
    if (uMask != 0) return pStart + i + LowestBit(uMask);
  }
  if (i == uSize) return nullptr;
  i = uSize - 16;
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pStart + i));
  const unsigned uMask = static_cast<unsigned>(_mm_movemask_epi8(HitsOfFew<N>(x, axFew)));
  return uMask != 0 ? pStart + i + LowestBit(uMask) : nullptr;
}

template <int N>
KMEMORY_TARGET_SSE2 size_t CountOfFewSse2(const unsigned char* pStart, size_t uSize,
                                          const unsigned char* aucFew) {
  __m128i axFew[N];
  for (int k = 0; k < N; ++k) axFew[k] = _mm_set1_epi8(static_cast<char>(aucFew[k]));
  size_t uCount = 0;
  size_t i = 0;
  while (uSize - i >= 16) {
    const size_t uSteps = (uSize - i) / 16 < 255 ? (uSize - i) / 16 : 255;
    __m128i xLanes = _mm_setzero_si128();
    for (size_t s = 0; s < uSteps; ++s, i += 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pStart + i));
      xLanes = _mm_sub_epi8(xLanes, HitsOfFew<N>(x, axFew));
    }
    const __m128i xSums = _mm_sad_epu8(xLanes, _mm_setzero_si128());
    uCount += static_cast<size_t>(_mm_cvtsi128_si32(xSums)) +
              static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(xSums, 8)));
  }
  for (; i < uSize; ++i) uCount += IsOneOfFew<N>(pStart[i], aucFew);
  return uCount;
}

KMEMORY_TARGET_SSE2
const unsigned char* FindInSetSse2(const unsigned char* pStart, size_t uSize, const ByteSet& set) {
  if (set.lMembers == 0 || uSize == 0) return nullptr;
  if (set.lMembers == 1) {
    return static_cast<const unsigned char*>(memchr(pStart, set.aucFew[0], uSize));
  }
  if (set.lMembers == 2) return FindOfFewSse2<2>(pStart, uSize, set.aucFew);
  if (set.lMembers <= 4) return FindOfFewSse2<4>(pStart, uSize, set.aucFew);
  if (set.lMembers <= kByteSetFew) return FindOfFewSse2<kByteSetFew>(pStart, uSize, set.aucFew);
  return FindInSetGeneric(pStart, uSize, set);
}

KMEMORY_TARGET_SSE2
size_t CountInSetSse2(const unsigned char* pStart, size_t uSize, const ByteSet& set) {
  if (set.lMembers == 0) return 0;
  if (set.lMembers == 256) return uSize;
  if (set.lMembers == 1) return CountByteSse42(pStart, uSize, set.aucFew[0]);
  if (set.lMembers == 2) return CountOfFewSse2<2>(pStart, uSize, set.aucFew);
  if (set.lMembers <= 4) return CountOfFewSse2<4>(pStart, uSize, set.aucFew);
  if (set.lMembers <= kByteSetFew) return CountOfFewSse2<kByteSetFew>(pStart, uSize, set.aucFew);
  return CountInSetGeneric(pStart, uSize, set);
}

// The positions among the 16 at p that hold the pattern's first byte and, uLast bytes
// further, its last: bit j for position p + j.
KMEMORY_TARGET_SSE2 inline unsigned BlockCandidatesSse2(const unsigned char* p, size_t uLast,
                                                        __m128i xFirst, __m128i xLast) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
      _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), xFirst),
      _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + uLast)), xLast))));
}

// Positions 0 to uSize - uBlock are candidates when they hold the pattern's first byte and,
// uBlock - 1 bytes further, its last. They are tested 64 a step, from the lowest: the
// candidates are compared in full, leaving out the ones that begin inside the last occurrence
// found (before uNext), and the steps wholly before uNext are passed over. The last positions
// are taken by vectors of 16, the last of which ends at the last position (the positions it
// shares with those examined left out). Text on which too many candidates fail goes on with
// Two-Way.
KMEMORY_TARGET_SSE2
size_t FindBlockEachSse2(const unsigned char* pStart, size_t uSize, const unsigned char* pBlock,
                         size_t uBlock, size_t* puOffsets, size_t uMax) {
  if (uSize < uBlock || uMax == 0) return 0;
  const size_t uPositions = uSize - uBlock + 1;
  if (uBlock == 1 || uPositions < 16) {
    return FindBlockEachGeneric(pStart, uSize, pBlock, uBlock, puOffsets, uMax);
  }
  const __m128i xFirst = _mm_set1_epi8(static_cast<char>(pBlock[0]));
  const __m128i xLast = _mm_set1_epi8(static_cast<char>(pBlock[uBlock - 1]));
  size_t uFound = 0, uNext = 0, uFailedBytes = 0;
  size_t i = 0;
  for (;;) {
    if (uNext > i) i += (uNext - i) & ~size_t{63};
    if (i >= uPositions || uNext >= uPositions) return uFound;
    if (uPositions - i < 64) break;
    PrefetchAhead(pStart + i);
    const uint64_t k0 = BlockCandidatesSse2(pStart + i, uBlock - 1, xFirst, xLast);
    const uint64_t k1 = BlockCandidatesSse2(pStart + i + 16, uBlock - 1, xFirst, xLast);
    const uint64_t k2 = BlockCandidatesSse2(pStart + i + 32, uBlock - 1, xFirst, xLast);
    const uint64_t k3 = BlockCandidatesSse2(pStart + i + 48, uBlock - 1, xFirst, xLast);
    const uint64_t k = k0 | (k1 << 16) | (k2 << 32) | (k3 << 48);
    if (k != 0) {
      if (BlockEachVerify(pStart, i, k, pBlock, uBlock, puOffsets, &uFound, uMax, &uNext,
                          &uFailedBytes)) {
        return uFound;
      }
      if (uFailedBytes != 0 && TooManyFailures(uFailedBytes, i)) {
        return FindBlockEachTwoWay(pStart, uSize, pBlock, uBlock, puOffsets, uFound, uMax,
                                   uNext > i + 64 ? uNext : i + 64);
      }
    }
    i += 64;
  }
  for (;;) {
    if (uPositions - i < 16) {
      if (uNext < i) uNext = i;  // the positions below were examined
      i = uPositions - 16;
    }
    const uint64_t k = BlockCandidatesSse2(pStart + i, uBlock - 1, xFirst, xLast);
    if (k != 0 && BlockEachVerify(pStart, i, k, pBlock, uBlock, puOffsets, &uFound, uMax, &uNext,
                                  &uFailedBytes)) {
      return uFound;
    }
    i += 16;
    if (i >= uPositions) return uFound;
  }
}

// Positions 0 to uSize - uBlock are candidates when they hold the pattern's first byte and,
// uBlock - 1 bytes further, its last; those are compared in full, lowest first. Text on which
// too many fail goes on with Two-Way.
KMEMORY_TARGET_SSE2
const unsigned char* FindBlockSse2(const unsigned char* pStart, size_t uSize,
                                   const unsigned char* pBlock, size_t uBlock) {
  if (uSize < uBlock) return nullptr;
  if (uBlock == 1) return static_cast<const unsigned char*>(memchr(pStart, pBlock[0], uSize));
  const size_t uPositions = uSize - uBlock + 1;
  const unsigned char* const pLast = pStart + (uBlock - 1);
  size_t i = 0;
  if (uPositions >= 16) {
    const __m128i xFirst = _mm_set1_epi8(static_cast<char>(pBlock[0]));
    const __m128i xLast = _mm_set1_epi8(static_cast<char>(pBlock[uBlock - 1]));
    size_t uFailedBytes = 0;
    for (;; i += 16) {
      if (uPositions - i < 16) {
        if (i == uPositions) return nullptr;
        i = uPositions - 16;  // the last 16 positions, the earlier ones of which held nothing
      }
      unsigned uMask = BlockCandidatesSse2(pStart + i, uBlock - 1, xFirst, xLast);
      while (uMask != 0) {
        const size_t j = i + LowestBit(uMask);
        if (BytesEqual(pStart + j + 1, pBlock + 1, uBlock - 2)) return pStart + j;
        uFailedBytes += uBlock;
        uMask &= uMask - 1;
      }
      if (i + 16 == uPositions) return nullptr;
      if (TooManyFailures(uFailedBytes, i)) {
        return FindBlockTwoWay(pStart + i + 16, uSize - i - 16, pBlock, uBlock);
      }
    }
  }
  for (; i < uPositions; ++i) {
    if (pStart[i] == pBlock[0] && pLast[i] == pBlock[uBlock - 1] &&
        BytesEqual(pStart + i + 1, pBlock + 1, uBlock - 2)) {
      return pStart + i;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Reverse finds: vectors from the range's end down; the range's first bytes are taken by one
// more load that begins at the range's start and overlaps positions already examined, whose
// bytes held nothing, so the highest hit of that load lies below them.
// ---------------------------------------------------------------------------------------------

inline unsigned HighestBit(unsigned uMask) {
  return 31u - static_cast<unsigned>(__builtin_clz(uMask));
}

// The last position of [pStart, pStart + uSize) whose 16-byte vector hits() marks, where hits
// gives one bit per byte. REQUIRES: uSize >= 16.
template <typename Hits>
KMEMORY_TARGET_SSE2 inline const unsigned char* FindLastSse2(const unsigned char* pStart,
                                                             size_t uSize, Hits hits) {
  size_t i = uSize;
  while (i >= 16) {
    i -= 16;
    const unsigned uMask = hits(pStart + i);
    if (uMask != 0) return pStart + i + HighestBit(uMask);
  }
  if (i == 0) return nullptr;
  const unsigned uMask = hits(pStart);
  return uMask != 0 ? pStart + HighestBit(uMask) : nullptr;
}

KMEMORY_TARGET_SSE2
const unsigned char* FindByteLastSse2(const unsigned char* pStart, size_t uSize,
                                      unsigned char ucByte) {
#if defined(__GLIBC__)
  // The C library's memrchr picks its own vector width and is faster than this loop.
  return FindByteLastGeneric(pStart, uSize, ucByte);
#else
  if (uSize < 16) return FindByteLastGeneric(pStart, uSize, ucByte);
  const __m128i xNeedle = _mm_set1_epi8(static_cast<char>(ucByte));
  return FindLastSse2(pStart, uSize, [xNeedle](const unsigned char* p) KMEMORY_TARGET_SSE2 {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, xNeedle)));
  });
#endif
}

template <int N>
KMEMORY_TARGET_SSE2 const unsigned char* FindLastOfFewSse2(const unsigned char* pStart,
                                                           size_t uSize,
                                                           const unsigned char* aucFew) {
  __m128i axFew[N];
  for (int k = 0; k < N; ++k) axFew[k] = _mm_set1_epi8(static_cast<char>(aucFew[k]));
  return FindLastSse2(pStart, uSize, [&axFew](const unsigned char* p) KMEMORY_TARGET_SSE2 {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<unsigned>(_mm_movemask_epi8(HitsOfFew<N>(x, axFew)));
  });
}

KMEMORY_TARGET_SSE2
const unsigned char* FindInSetLastSse2(const unsigned char* pStart, size_t uSize,
                                       const ByteSet& set) {
  if (set.lMembers == 0 || uSize == 0) return nullptr;
  if (set.lMembers == 1) return FindByteLastSse2(pStart, uSize, set.aucFew[0]);
  if (uSize < 16 || set.lMembers > kByteSetFew) return FindInSetLastGeneric(pStart, uSize, set);
  if (set.lMembers == 2) return FindLastOfFewSse2<2>(pStart, uSize, set.aucFew);
  if (set.lMembers <= 4) return FindLastOfFewSse2<4>(pStart, uSize, set.aucFew);
  return FindLastOfFewSse2<kByteSetFew>(pStart, uSize, set.aucFew);
}

// Positions are candidates when they hold the pattern's first byte and, uBlock - 1 bytes
// further, its last; those are compared in full, highest first. Text on which too many
// candidates fail goes on with Two-Way.
KMEMORY_TARGET_SSE2
const unsigned char* FindBlockLastSse2(const unsigned char* pStart, size_t uSize,
                                       const unsigned char* pBlock, size_t uBlock) {
  if (uSize < uBlock) return nullptr;
  if (uBlock == 1) return FindByteLastSse2(pStart, uSize, pBlock[0]);
  const size_t uPositions = uSize - uBlock + 1;
  if (uPositions < 16) return FindBlockLastGeneric(pStart, uSize, pBlock, uBlock);
  const __m128i xFirst = _mm_set1_epi8(static_cast<char>(pBlock[0]));
  const __m128i xLast = _mm_set1_epi8(static_cast<char>(pBlock[uBlock - 1]));
  size_t uFailedBytes = 0;
  size_t i = uPositions;
  for (;;) {
    bool bFinal = false;
    if (i >= 16) {
      i -= 16;
    } else {
      if (i == 0) return nullptr;
      // The first 16 positions, the later of which held nothing.
      i = 0;
      bFinal = true;
    }
    unsigned uMask = BlockCandidatesSse2(pStart + i, uBlock - 1, xFirst, xLast);
    while (uMask != 0) {
      const unsigned uBit = HighestBit(uMask);
      const size_t j = i + uBit;
      if (BytesEqual(pStart + j + 1, pBlock + 1, uBlock - 2)) return pStart + j;
      uFailedBytes += uBlock;
      uMask &= ~(1u << uBit);
    }
    if (bFinal || i == 0) return nullptr;
    // Too many failed candidates: Two-Way over the positions below i.
    if (uFailedBytes != 0 && TooManyFailures(uFailedBytes, uPositions - i)) {
      return FindBlockLastTwoWay(pStart, i + uBlock - 1, pBlock, uBlock);
    }
  }
}

const unsigned char* FindBlocksStartSse2(const unsigned char* pStart, size_t uSize,
                                         const BlocksStarts& starts) {
  if (starts.bPrefixHash) return FindBlocksStartByHash(pStart, uSize, starts);
  return FindBlocksStartBySet(pStart, uSize, starts, FindInSetSse2);
}

}  // namespace

void ScanKernelsSse2Fill(ScanKernels* pScan) {
  pScan->pCountByte = CountByteSse42;
  pScan->pFindInSet = FindInSetSse2;
  pScan->pCountInSet = CountInSetSse2;
  pScan->pFindBlock = FindBlockSse2;
  pScan->pFindBlockEach = FindBlockEachSse2;
  pScan->pFindBlocksStart = FindBlocksStartSse2;
  pScan->pFindByteLast = FindByteLastSse2;
  pScan->pFindInSetLast = FindInSetLastSse2;
  pScan->pFindBlockLast = FindBlockLastSse2;
}

}  // namespace kmemory_internal

#endif  // KMEMORY_X86
