// The scan kernels of the AVX2 level: the algorithms of algorithms/scan_*.h over VectorAvx2,
// 32 bytes a vector.

#include "kernels/kernel_levels.h"

#if KMEMORY_X86

// The region's includes in their order (not sorted).
// clang-format off
#define KMEMORY_LEVEL_NAMESPACE avx2
#define KMEMORY_LEVEL_TARGET "avx2,bmi,bmi2,popcnt"
#include "kernels/level_begin.h"
#include "kernels/vector/vector_sse42.h"
#include "kernels/vector/vector_avx2.h"
#include "kernels/algorithms/scan_byte.h"
#include "kernels/algorithms/scan_set.h"
#include "kernels/algorithms/scan_block.h"
#include "kernels/algorithms/scan_blocks_start.h"
#include "kernels/algorithms/scan_reverse.h"
#include "kernels/algorithms/scan_fill.h"
// clang-format on

// The hash filters of the list searches, eight positions a step: the key of each (its first
// four bytes, cut to the key's length) is shuffled out of one 16-byte load, hashed, and its bit
// gathered from the table.
struct HashKeys {
  __m256i vShuffle, vKeyMask;
  explicit HashKeys(int lKeyBytes)
      : vShuffle(_mm256_setr_epi8(0, 1, 2, 3, 1, 2, 3, 4, 2, 3, 4, 5, 3, 4, 5, 6,  //
                                  4, 5, 6, 7, 5, 6, 7, 8, 6, 7, 8, 9, 7, 8, 9, 10)),
        vKeyMask(_mm256_set1_epi32(
            lKeyBytes >= 4 ? -1 : static_cast<int>((1u << (8 * lKeyBytes)) - 1))) {}
  // The four bytes at p + k in lane k (REQUIRES: 16 bytes readable at p).
  __m256i WordsAt(const unsigned char* p) const {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(v), vShuffle);
  }
};

// Bit uBit of the table at pTable in lane k, for the indexes in vBits.
inline __m256i GatherBits(const unsigned char* pTable, __m256i vBits) {
  const __m256i vWords =
      _mm256_i32gather_epi32(reinterpret_cast<const int*>(pTable), _mm256_srli_epi32(vBits, 5), 4);
  return _mm256_srlv_epi32(vWords, _mm256_and_si256(vBits, _mm256_set1_epi32(31)));
}

// PrefixHash of each key, for a table of 2^lBits bits.
inline __m256i HashOf(__m256i vKeys, int lBits) {
  return _mm256_srl_epi32(
      _mm256_mullo_epi32(vKeys, _mm256_set1_epi32(static_cast<int>(0x9E3779B1u))),
      _mm_cvtsi32_si128(32 - lBits));
}

inline unsigned LanesSet(__m256i vBits) {
  return static_cast<unsigned>(
      _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_slli_epi32(vBits, 31))));
}

// The sampled hash goes by its scalar form (it tests one position in lSampleStep). The other
// hashes take the positions eight a step while the step's 16 bytes lie in the range, the rest
// by the scalar forms.
const unsigned char* FindBlocksStartAvx2(const unsigned char* pStart, size_t uSize,
                                         const BlocksStarts& starts) {
  if (starts.bSampledHash) return FindBySampledHash(pStart, uSize, starts);
  if (!(starts.bPrefixHash || starts.bSplitHash) || starts.ullShortest == 0 ||
      uSize < starts.ullShortest) {
    return FindBlocksStartWith<VectorAvx2>(pStart, uSize, starts);
  }
  const size_t uPositions = uSize - static_cast<size_t>(starts.ullShortest) + 1;
  size_t i = 0;
  if (starts.bPrefixHash) {
    const HashKeys keys(starts.lPrefixBytes);
    for (; i + 8 <= uPositions && i + 16 <= uSize; i += 8) {
      const __m256i vKeys = _mm256_and_si256(keys.WordsAt(pStart + i), keys.vKeyMask);
      const unsigned uHits = LanesSet(GatherBits(starts.aucPrefixHash, HashOf(vKeys, starts.lPrefixHashBits)));
      if (uHits != 0) return pStart + i + static_cast<unsigned>(__builtin_ctz(uHits));
    }
    return FindBlocksStartByHash(pStart + i, uSize - i, starts);
  }
  // A list has one-byte records exactly when its shortest record is one byte.
  const bool bSingles = starts.ullShortest == 1;
  const HashKeys keys(kSplitLongBytes);
  const __m256i vByte = _mm256_set1_epi32(0xFF);
  for (; i + 8 <= uPositions && i + 16 <= uSize; i += 8) {
    const __m256i vWords = keys.WordsAt(pStart + i);
    const __m256i vLong = GatherBits(starts.aucPrefixHash, HashOf(vWords, kPrefixHashBits));
    // The pair's key (PairKey) is the low half of the word; a one-byte record is looked up in
    // aucSingle through the dword that begins at its byte (the last ones read on into
    // aucPairs, inside the same object, and keep only the first byte).
    const __m256i vShort =
        GatherBits(starts.aucShortPairs, _mm256_and_si256(vWords, _mm256_set1_epi32(0xFFFF)));
    __m256i vAny = _mm256_or_si256(vLong, vShort);
    if (bSingles) {
      vAny = _mm256_or_si256(vAny,
                             _mm256_i32gather_epi32(reinterpret_cast<const int*>(starts.aucSingle),
                                                    _mm256_and_si256(vWords, vByte), 1));
    }
    const unsigned uHits = LanesSet(vAny);
    if (uHits != 0) return pStart + i + static_cast<unsigned>(__builtin_ctz(uHits));
  }
  return FindBySplitHash(pStart + i, uSize - i, starts);
}

#include "kernels/level_end.h"

void kmemory_internal::ScanKernelsAvx2Fill(ScanKernels* p) {
  avx2::FillScans<avx2::VectorAvx2>(p);
  p->pFindBlocksStart = avx2::FindBlocksStartAvx2;
}

#endif  // KMEMORY_X86
