// The AVX2 scan kernels: 32 bytes a step. Sets of any size are tested with byte shuffles over
// their nibble tables; list searches filter positions with nibble masks of the records' first
// bytes.
//
// Every vector load lies inside the range: a range's last bytes are taken by one more load
// that ends at the range's end and overlaps positions already examined (a find has found
// nothing there; a count leaves them out), and a range shorter than a vector goes byte by byte.

#include "kernels/kernel_levels.h"

#if KMEMORY_X86

#include <immintrin.h>
#include <stddef.h>
#include <string.h>

#include "kernels/x86_target.h"

#define KMEMORY_LEVEL_NAMESPACE avx2
#define KMEMORY_LEVEL_TARGET "avx2,bmi,bmi2,popcnt"
#include "kernels/level_begin.h"
#include "kernels/vector/vector_avx2.h"
#include "kernels/algorithms/scan_byte.h"
#include "kernels/level_end.h"

namespace kmemory_internal {

namespace {

inline unsigned LowestBit(unsigned uMask) { return static_cast<unsigned>(__builtin_ctz(uMask)); }

KMEMORY_TARGET_AVX2 inline __m256i LoadAvx2(const unsigned char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

KMEMORY_TARGET_AVX2 inline __m256i Broadcast16(const unsigned char* p) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

KMEMORY_TARGET_AVX2
size_t CountByteAvx2(const unsigned char* pStart, size_t uSize, unsigned char ucByte) {
  return avx2::CountByteWith<avx2::VectorAvx2>(pStart, uSize, ucByte);
}

// ---------------------------------------------------------------------------------------------
// Sets: a byte's low nibble and top bit pick a row of its set's nibble table, and its high
// nibble one bit of that row (see ByteSet::aucNibbleRows). vpshufb gives 0 for an index with
// its top bit set, so row 0 is looked up with the byte itself and row 1 with its top bit
// flipped; a set without members from 0x80 up needs row 0 alone.
// ---------------------------------------------------------------------------------------------

struct SetTablesAvx2 {
  __m256i yRow0, yRow1, yBits, yNibble, yTop;
};

KMEMORY_TARGET_AVX2 inline SetTablesAvx2 SetTablesOf(const ByteSet& set) {
  static const unsigned char kaucBits[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                             1, 2, 4, 8, 16, 32, 64, 128};
  SetTablesAvx2 tables;
  tables.yRow0 = Broadcast16(set.aucNibbleRows[0]);
  tables.yRow1 = Broadcast16(set.aucNibbleRows[1]);
  tables.yBits = Broadcast16(kaucBits);
  tables.yNibble = _mm256_set1_epi8(0x0F);
  tables.yTop = _mm256_set1_epi8(static_cast<char>(0x80));
  return tables;
}

// Non-zero in each byte of y that belongs to the set.
template <bool bHigh>
KMEMORY_TARGET_AVX2 inline __m256i SetHitsAvx2(__m256i y, const SetTablesAvx2& t) {
  const __m256i yHighNibbles = _mm256_and_si256(_mm256_srli_epi16(y, 4), t.yNibble);
  __m256i yRows = _mm256_shuffle_epi8(t.yRow0, y);
  if (bHigh) {
    yRows = _mm256_or_si256(yRows, _mm256_shuffle_epi8(t.yRow1, _mm256_xor_si256(y, t.yTop)));
  }
  return _mm256_and_si256(yRows, _mm256_shuffle_epi8(t.yBits, yHighNibbles));
}

// One bit per byte of y that belongs to the set.
template <bool bHigh>
KMEMORY_TARGET_AVX2 inline unsigned SetMaskAvx2(__m256i y, const SetTablesAvx2& t) {
  const __m256i yMiss = _mm256_cmpeq_epi8(SetHitsAvx2<bHigh>(y, t), _mm256_setzero_si256());
  return ~static_cast<unsigned>(_mm256_movemask_epi8(yMiss));
}

template <bool bHigh>
KMEMORY_TARGET_AVX2 const unsigned char* FindInSetShuffled(const unsigned char* pStart,
                                                           size_t uSize, const ByteSet& set) {
  const SetTablesAvx2 t = SetTablesOf(set);
  size_t i = 0;
  // Two vectors a step, tested together.
  for (; uSize - i >= 64; i += 64) {
    const __m256i yA = SetHitsAvx2<bHigh>(LoadAvx2(pStart + i), t);
    const __m256i yB = SetHitsAvx2<bHigh>(LoadAvx2(pStart + i + 32), t);
    const __m256i yAny = _mm256_or_si256(yA, yB);
    if (_mm256_testz_si256(yAny, yAny)) continue;
    const __m256i yZero = _mm256_setzero_si256();
    const unsigned uMaskA =
        ~static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(yA, yZero)));
    if (uMaskA != 0) return pStart + i + LowestBit(uMaskA);
    const unsigned uMaskB =
        ~static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(yB, yZero)));
    return pStart + i + 32 + LowestBit(uMaskB);
  }
  for (; uSize - i >= 32; i += 32) {
    const unsigned uMask = SetMaskAvx2<bHigh>(LoadAvx2(pStart + i), t);
    if (uMask != 0) return pStart + i + LowestBit(uMask);
  }
  if (i == uSize) return nullptr;
  i = uSize - 32;
  const unsigned uMask = SetMaskAvx2<bHigh>(LoadAvx2(pStart + i), t);
  return uMask != 0 ? pStart + i + LowestBit(uMask) : nullptr;
}

template <bool bHigh>
KMEMORY_TARGET_AVX2 size_t CountInSetShuffled(const unsigned char* pStart, size_t uSize,
                                              const ByteSet& set) {
  const SetTablesAvx2 t = SetTablesOf(set);
  size_t uCount = 0;
  size_t i = 0;
  for (; uSize - i >= 32; i += 32) {
    uCount += static_cast<size_t>(__builtin_popcount(SetMaskAvx2<bHigh>(LoadAvx2(pStart + i), t)));
  }
  if (i == uSize) return uCount;
  // The last 32 bytes, without the ones counted already.
  const unsigned uSeen = static_cast<unsigned>(32 - (uSize - i));
  const unsigned uMask = SetMaskAvx2<bHigh>(LoadAvx2(pStart + uSize - 32), t);
  return uCount + static_cast<size_t>(__builtin_popcount(uMask >> uSeen));
}

KMEMORY_TARGET_AVX2
const unsigned char* FindInSetAvx2(const unsigned char* pStart, size_t uSize, const ByteSet& set) {
  if (set.lMembers == 0 || uSize == 0) return nullptr;
  if (set.lMembers == 1) {
    return static_cast<const unsigned char*>(memchr(pStart, set.aucFew[0], uSize));
  }
  if (uSize < 32 || !set.bVectorTables) return FindInSetGeneric(pStart, uSize, set);
  return set.bHighMembers ? FindInSetShuffled<true>(pStart, uSize, set)
                          : FindInSetShuffled<false>(pStart, uSize, set);
}

KMEMORY_TARGET_AVX2
size_t CountInSetAvx2(const unsigned char* pStart, size_t uSize, const ByteSet& set) {
  if (set.lMembers == 0) return 0;
  if (set.lMembers == 256) return uSize;
  if (set.lMembers == 1) return CountByteAvx2(pStart, uSize, set.aucFew[0]);
  if (uSize < 32 || !set.bVectorTables) return CountInSetGeneric(pStart, uSize, set);
  return set.bHighMembers ? CountInSetShuffled<true>(pStart, uSize, set)
                          : CountInSetShuffled<false>(pStart, uSize, set);
}

// ---------------------------------------------------------------------------------------------
// Blocks
// ---------------------------------------------------------------------------------------------

// The positions among the 32 at p that hold the pattern's first byte and, uLast bytes
// further, its last: bit j for position p + j.
KMEMORY_TARGET_AVX2 inline unsigned BlockCandidatesAvx2(const unsigned char* p, size_t uLast,
                                                        __m256i yFirst, __m256i yLast) {
  return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(
      _mm256_cmpeq_epi8(LoadAvx2(p), yFirst), _mm256_cmpeq_epi8(LoadAvx2(p + uLast), yLast))));
}

// Positions 0 to uSize - uBlock are candidates when they hold the pattern's first byte and,
// uBlock - 1 bytes further, its last. They are tested 64 a step, from the lowest: the
// candidates are compared in full, leaving out the ones that begin inside the last occurrence
// found (before uNext), and the steps wholly before uNext are passed over. The last positions
// are taken by vectors of 32, the last of which ends at the last position (the positions it
// shares with those examined left out). Text on which too many candidates fail goes on with
// Two-Way.
KMEMORY_TARGET_AVX2
size_t FindBlockEachAvx2(const unsigned char* pStart, size_t uSize, const unsigned char* pBlock,
                         size_t uBlock, size_t* puOffsets, size_t uMax) {
  if (uSize < uBlock || uMax == 0) return 0;
  const size_t uPositions = uSize - uBlock + 1;
  if (uBlock == 1 || uPositions < 32) {
    return FindBlockEachGeneric(pStart, uSize, pBlock, uBlock, puOffsets, uMax);
  }
  const __m256i yFirst = _mm256_set1_epi8(static_cast<char>(pBlock[0]));
  const __m256i yLast = _mm256_set1_epi8(static_cast<char>(pBlock[uBlock - 1]));
  size_t uFound = 0, uNext = 0, uFailedBytes = 0;
  size_t i = 0;
  for (;;) {
    if (uNext > i) i += (uNext - i) & ~size_t{63};
    if (i >= uPositions || uNext >= uPositions) return uFound;
    if (uPositions - i < 64) break;
    PrefetchAhead(pStart + i);
    const uint64_t k0 = BlockCandidatesAvx2(pStart + i, uBlock - 1, yFirst, yLast);
    const uint64_t k1 = BlockCandidatesAvx2(pStart + i + 32, uBlock - 1, yFirst, yLast);
    const uint64_t k = k0 | (k1 << 32);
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
    if (uPositions - i < 32) {
      if (uNext < i) uNext = i;  // the positions below were examined
      i = uPositions - 32;
    }
    const uint64_t k = BlockCandidatesAvx2(pStart + i, uBlock - 1, yFirst, yLast);
    if (k != 0 && BlockEachVerify(pStart, i, k, pBlock, uBlock, puOffsets, &uFound, uMax, &uNext,
                                  &uFailedBytes)) {
      return uFound;
    }
    i += 32;
    if (i >= uPositions) return uFound;
  }
}

// Positions 0 to uSize - uBlock are candidates when they hold the pattern's first byte and,
// uBlock - 1 bytes further, its last; those are compared in full, lowest first. Text on which
// too many fail goes on with Two-Way.
KMEMORY_TARGET_AVX2
const unsigned char* FindBlockAvx2(const unsigned char* pStart, size_t uSize,
                                   const unsigned char* pBlock, size_t uBlock) {
  if (uSize < uBlock) return nullptr;
  if (uBlock == 1) return static_cast<const unsigned char*>(memchr(pStart, pBlock[0], uSize));
  const size_t uPositions = uSize - uBlock + 1;
  const unsigned char* const pLast = pStart + (uBlock - 1);
  size_t i = 0;
  if (uPositions >= 32) {
    const __m256i yFirst = _mm256_set1_epi8(static_cast<char>(pBlock[0]));
    const __m256i yLast = _mm256_set1_epi8(static_cast<char>(pBlock[uBlock - 1]));
    size_t uFailedBytes = 0;
    for (;; i += 32) {
      if (uPositions - i < 32) i = uPositions - 32;  // the last 32, the earlier of which failed
      if ((i & 63) == 0) PrefetchAhead(pStart + i);  // a line per 64 positions
      unsigned uMask = BlockCandidatesAvx2(pStart + i, uBlock - 1, yFirst, yLast);
      while (uMask != 0) {
        const size_t j = i + LowestBit(uMask);
        if (BytesEqual(pStart + j + 1, pBlock + 1, uBlock - 2)) return pStart + j;
        uFailedBytes += uBlock;
        uMask &= uMask - 1;
      }
      if (i + 32 == uPositions) return nullptr;
      if (uFailedBytes != 0 && TooManyFailures(uFailedBytes, i)) {
        return FindBlockTwoWay(pStart + i + 32, uSize - i - 32, pBlock, uBlock);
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

// The nibble masks of the records' first L bytes: a position passes when some bucket has the
// bits of all L bytes at it (see BlocksStarts::aucNibbleLow).
template <int L>
KMEMORY_TARGET_AVX2 const unsigned char* FindByNibbleMasks(const unsigned char* pStart,
                                                           size_t uPositions,
                                                           const BlocksStarts& starts) {
  size_t i = 0;
  if (uPositions >= 32) {
    __m256i ayLow[L], ayHigh[L];
    for (int k = 0; k < L; ++k) {
      ayLow[k] = Broadcast16(starts.aucNibbleLow[k]);
      ayHigh[k] = Broadcast16(starts.aucNibbleHigh[k]);
    }
    const __m256i yNibble = _mm256_set1_epi8(0x0F);
    for (;; i += 32) {
      if (uPositions - i < 32) i = uPositions - 32;
      __m256i yBuckets = _mm256_set1_epi8(-1);
      for (int k = 0; k < L; ++k) {
        const __m256i y = LoadAvx2(pStart + i + k);
        const __m256i yLow = _mm256_shuffle_epi8(ayLow[k], _mm256_and_si256(y, yNibble));
        const __m256i yHigh =
            _mm256_shuffle_epi8(ayHigh[k], _mm256_and_si256(_mm256_srli_epi16(y, 4), yNibble));
        yBuckets = _mm256_and_si256(yBuckets, _mm256_and_si256(yLow, yHigh));
      }
      const unsigned uMask = ~static_cast<unsigned>(
          _mm256_movemask_epi8(_mm256_cmpeq_epi8(yBuckets, _mm256_setzero_si256())));
      if (uMask != 0) return pStart + i + LowestBit(uMask);
      if (i + 32 == uPositions) return nullptr;
    }
  }
  for (; i < uPositions; ++i) {
    if (NibbleMasksPass(starts, pStart + i, L)) return pStart + i;
  }
  return nullptr;
}

KMEMORY_TARGET_AVX2
const unsigned char* FindBlocksStartAvx2(const unsigned char* pStart, size_t uSize,
                                         const BlocksStarts& starts) {
  if (starts.ullShortest == 0 || uSize < starts.ullShortest) return nullptr;
  const size_t uPositions = uSize - static_cast<size_t>(starts.ullShortest) + 1;
  if (starts.bNibbleMasks) {
    switch (starts.lNibbleBytes) {
      case 1:
        return FindByNibbleMasks<1>(pStart, uPositions, starts);
      case 2:
        return FindByNibbleMasks<2>(pStart, uPositions, starts);
      default:
        return FindByNibbleMasks<3>(pStart, uPositions, starts);
    }
  }
  if (starts.bPrefixHash) return FindBlocksStartByHash(pStart, uSize, starts);
  return FindBlocksStartBySet(pStart, uSize, starts, FindInSetGeneric);
}

// ---------------------------------------------------------------------------------------------
// Reverse finds: vectors from the range's end down, two a step; the range's first bytes are
// taken by one more load that begins at the range's start and overlaps positions already
// examined, whose bytes held nothing, so the highest hit of that load lies below them.
// ---------------------------------------------------------------------------------------------

inline unsigned HighestBit(unsigned uMask) {
  return 31u - static_cast<unsigned>(__builtin_clz(uMask));
}

// The last position of [pStart, pStart + uSize) that hits() marks, where hits gives one bit per
// byte of the 32 at its pointer. REQUIRES: uSize >= 32.
template <typename Hits>
KMEMORY_TARGET_AVX2 inline const unsigned char* FindLastAvx2(const unsigned char* pStart,
                                                             size_t uSize, Hits hits) {
  size_t i = uSize;
  while (i >= 64) {
    i -= 64;
    const unsigned uMaskB = hits(pStart + i + 32);
    const unsigned uMaskA = hits(pStart + i);
    if ((uMaskA | uMaskB) == 0) continue;
    return uMaskB != 0 ? pStart + i + 32 + HighestBit(uMaskB) : pStart + i + HighestBit(uMaskA);
  }
  if (i >= 32) {
    i -= 32;
    const unsigned uMask = hits(pStart + i);
    if (uMask != 0) return pStart + i + HighestBit(uMask);
  }
  if (i == 0) return nullptr;
  const unsigned uMask = hits(pStart);
  return uMask != 0 ? pStart + HighestBit(uMask) : nullptr;
}

KMEMORY_TARGET_AVX2
const unsigned char* FindByteLastAvx2(const unsigned char* pStart, size_t uSize,
                                      unsigned char ucByte) {
#if defined(__GLIBC__)
  // The C library's memrchr picks its own vector width and is faster than this loop.
  return FindByteLastGeneric(pStart, uSize, ucByte);
#else
  if (uSize < 32) return FindByteLastGeneric(pStart, uSize, ucByte);
  const __m256i yNeedle = _mm256_set1_epi8(static_cast<char>(ucByte));
  return FindLastAvx2(pStart, uSize, [yNeedle](const unsigned char* p) KMEMORY_TARGET_AVX2 {
    return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(LoadAvx2(p), yNeedle)));
  });
#endif
}

template <bool bHigh>
KMEMORY_TARGET_AVX2 const unsigned char* FindInSetLastShuffled(const unsigned char* pStart,
                                                               size_t uSize, const ByteSet& set) {
  const SetTablesAvx2 t = SetTablesOf(set);
  // Two vectors a step, tested together before their masks are taken.
  size_t i = uSize;
  while (i >= 64) {
    const __m256i yA = SetHitsAvx2<bHigh>(LoadAvx2(pStart + i - 64), t);
    const __m256i yB = SetHitsAvx2<bHigh>(LoadAvx2(pStart + i - 32), t);
    const __m256i yAny = _mm256_or_si256(yA, yB);
    if (!_mm256_testz_si256(yAny, yAny)) break;
    i -= 64;
  }
  if (i == 0) return nullptr;
  // Fewer than 32 bytes left are taken with the 32 at the start, the later of which held none.
  return FindLastAvx2(pStart, i < 32 ? 32 : i, [&t](const unsigned char* p) KMEMORY_TARGET_AVX2 {
    return SetMaskAvx2<bHigh>(LoadAvx2(p), t);
  });
}

KMEMORY_TARGET_AVX2
const unsigned char* FindInSetLastAvx2(const unsigned char* pStart, size_t uSize,
                                       const ByteSet& set) {
  if (set.lMembers == 0 || uSize == 0) return nullptr;
  if (set.lMembers == 1) return FindByteLastAvx2(pStart, uSize, set.aucFew[0]);
  if (uSize < 32 || !set.bVectorTables) return FindInSetLastGeneric(pStart, uSize, set);
  return set.bHighMembers ? FindInSetLastShuffled<true>(pStart, uSize, set)
                          : FindInSetLastShuffled<false>(pStart, uSize, set);
}

// Positions are candidates when they hold the pattern's first byte and, uBlock - 1 bytes
// further, its last; those are compared in full, highest first. Text on which too many
// candidates fail goes on with Two-Way.
KMEMORY_TARGET_AVX2
const unsigned char* FindBlockLastAvx2(const unsigned char* pStart, size_t uSize,
                                       const unsigned char* pBlock, size_t uBlock) {
  if (uSize < uBlock) return nullptr;
  if (uBlock == 1) return FindByteLastAvx2(pStart, uSize, pBlock[0]);
  const size_t uPositions = uSize - uBlock + 1;
  if (uPositions < 32) return FindBlockLastGeneric(pStart, uSize, pBlock, uBlock);
  const __m256i yFirst = _mm256_set1_epi8(static_cast<char>(pBlock[0]));
  const __m256i yLast = _mm256_set1_epi8(static_cast<char>(pBlock[uBlock - 1]));
  size_t uFailedBytes = 0;
  size_t i = uPositions;
  for (;;) {
    bool bFinal = false;
    if (i >= 32) {
      i -= 32;
    } else {
      if (i == 0) return nullptr;
      // The first 32 positions, the later of which held nothing.
      i = 0;
      bFinal = true;
    }
    unsigned uMask = BlockCandidatesAvx2(pStart + i, uBlock - 1, yFirst, yLast);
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

}  // namespace

void ScanKernelsAvx2Fill(ScanKernels* pScan) {
  pScan->pCountByte = CountByteAvx2;
  pScan->pFindInSet = FindInSetAvx2;
  pScan->pCountInSet = CountInSetAvx2;
  pScan->pFindBlock = FindBlockAvx2;
  pScan->pFindBlockEach = FindBlockEachAvx2;
  pScan->pFindBlocksStart = FindBlocksStartAvx2;
  pScan->pFindByteLast = FindByteLastAvx2;
  pScan->pFindInSetLast = FindInSetLastAvx2;
  pScan->pFindBlockLast = FindBlockLastAvx2;
}

}  // namespace kmemory_internal

#endif  // KMEMORY_X86
