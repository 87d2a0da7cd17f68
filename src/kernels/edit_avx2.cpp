// The AVX2 edit kernels: 32 bytes a step; byte shuffles (within 16-byte lanes) for set
// membership, compaction, mirrored units and spaced copies.

#include "kernels/kernel_levels.h"

#if KMEMORY_X86

#include <immintrin.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "kernels/x86_target.h"

namespace kmemory_internal {

namespace {

inline size_t Ones(unsigned uMask) { return static_cast<size_t>(__builtin_popcount(uMask)); }

// ---- Membership: each matcher gives a vector's hits as 0xFF bytes (Hits) and one byte's (Has).

struct MatchOne {
  __m256i yNeedle;
  unsigned char ucByte;
  unsigned Has(unsigned char ucValue) const { return ucValue == ucByte; }
};

template <int N>
struct MatchFew {
  __m256i ayNeedles[N];
  unsigned char aucFew[N];
  unsigned Has(unsigned char ucValue) const { return IsOneOfFew<N>(ucValue, aucFew); }
};

struct MatchNibbles {
  __m256i yLow, yHigh, yBits, yNibble;
  const unsigned char* aucMember;
  unsigned Has(unsigned char ucValue) const { return aucMember[ucValue]; }
};

KMEMORY_TARGET_AVX2 inline MatchOne MatchOneMake(unsigned char ucByte) {
  return MatchOne{_mm256_set1_epi8(static_cast<char>(ucByte)), ucByte};
}

template <int N>
KMEMORY_TARGET_AVX2 inline MatchFew<N> MatchFewMake(const ByteSet& set) {
  MatchFew<N> match;
  for (int k = 0; k < N; ++k) {
    match.aucFew[k] = set.aucFew[k];
    match.ayNeedles[k] = _mm256_set1_epi8(static_cast<char>(set.aucFew[k]));
  }
  return match;
}

KMEMORY_TARGET_AVX2 inline __m256i Broadcast16(const unsigned char* p) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

KMEMORY_TARGET_AVX2 inline MatchNibbles MatchNibblesMake(const ByteSet& set) {
  NibbleTables tables;
  NibbleTablesBuild(set, &tables);
  MatchNibbles match;
  match.yLow = Broadcast16(tables.aucLow);
  match.yHigh = Broadcast16(tables.aucHigh);
  match.yBits = Broadcast16(kNibbleBits);
  match.yNibble = _mm256_set1_epi8(0x0F);
  match.aucMember = set.aucMember;
  return match;
}

KMEMORY_TARGET_AVX2 inline __m256i Hits(const MatchOne& match, __m256i y) {
  return _mm256_cmpeq_epi8(y, match.yNeedle);
}

template <int N>
KMEMORY_TARGET_AVX2 inline __m256i Hits(const MatchFew<N>& match, __m256i y) {
  __m256i yHits = _mm256_cmpeq_epi8(y, match.ayNeedles[0]);
  for (int j = 1; j < N; ++j)
    yHits = _mm256_or_si256(yHits, _mm256_cmpeq_epi8(y, match.ayNeedles[j]));
  return yHits;
}

// The row of the low nibble, from the table of the byte's top bit, tested against the bit of
// the high nibble.
KMEMORY_TARGET_AVX2 inline __m256i Hits(const MatchNibbles& match, __m256i y) {
  const __m256i yLowNibble = _mm256_and_si256(y, match.yNibble);
  const __m256i yHighNibble = _mm256_and_si256(_mm256_srli_epi16(y, 4), match.yNibble);
  const __m256i yRow = _mm256_blendv_epi8(_mm256_shuffle_epi8(match.yLow, yLowNibble),
                                          _mm256_shuffle_epi8(match.yHigh, yLowNibble), y);
  const __m256i yBit = _mm256_shuffle_epi8(match.yBits, yHighNibble);
  return _mm256_cmpeq_epi8(_mm256_and_si256(yRow, yBit), yBit);
}

// A set with no member from 0x80 up: the byte itself indexes the low row, since the shuffle
// gives 0 for an index whose top bit is set, which is no member; the high row, the mask of the
// low nibble and the blend are not needed.
struct MatchNibblesLow {
  __m256i yLow, yBits, yNibble;
  const unsigned char* aucMember;
  unsigned Has(unsigned char ucValue) const { return aucMember[ucValue]; }
};

KMEMORY_TARGET_AVX2 inline MatchNibblesLow MatchNibblesLowMake(const ByteSet& set) {
  NibbleTables tables;
  NibbleTablesBuild(set, &tables);
  MatchNibblesLow match;
  match.yLow = Broadcast16(tables.aucLow);
  match.yBits = Broadcast16(kNibbleBits);
  match.yNibble = _mm256_set1_epi8(0x0F);
  match.aucMember = set.aucMember;
  return match;
}

KMEMORY_TARGET_AVX2 inline __m256i Hits(const MatchNibblesLow& match, __m256i y) {
  const __m256i yHighNibble = _mm256_and_si256(_mm256_srli_epi16(y, 4), match.yNibble);
  const __m256i yRow = _mm256_shuffle_epi8(match.yLow, y);
  const __m256i yBit = _mm256_shuffle_epi8(match.yBits, yHighNibble);
  return _mm256_cmpeq_epi8(_mm256_and_si256(yRow, yBit), yBit);
}

// Whether some member of the set lies at 0x80 or above.
inline bool HighMembers(const ByteSet& set) {
  unsigned char ucAny = 0;
  for (int v = 128; v < 256; ++v) ucAny |= set.aucMember[v];
  return ucAny != 0;
}

KMEMORY_TARGET_AVX2 inline unsigned MaskOf(__m256i y) {
  return static_cast<unsigned>(_mm256_movemask_epi8(y));
}

// ---- Substitution: compare and blend, two vectors a step; a step without a hit is not
// stored. A long range first goes byte by byte up to a 32-byte boundary, so that no load or
// store of the loop straddles cache lines.

template <typename Match>
KMEMORY_TARGET_AVX2 size_t SubstituteWith(unsigned char* pStart, size_t uSize,
                                          unsigned char ucByteNew, const Match& matchFrom) {
  // A local copy, which the byte stores cannot alias, stays in registers.
  const Match match = matchFrom;
  const __m256i yNew = _mm256_set1_epi8(static_cast<char>(ucByteNew));
  size_t uCount = 0;
  const size_t uHead =
      uSize < 256 ? 0 : static_cast<size_t>(-reinterpret_cast<uintptr_t>(pStart) & 31);
  size_t i = 0;
  for (; i < uHead; ++i) {
    const unsigned uHit = match.Has(pStart[i]);
    pStart[i] = uHit ? ucByteNew : pStart[i];
    uCount += uHit;
  }
  for (; uSize - i >= 64; i += 64) {
    const __m256i y0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pStart + i));
    const __m256i y1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pStart + i + 32));
    const __m256i yHits0 = Hits(match, y0);
    const __m256i yHits1 = Hits(match, y1);
    const unsigned long long ullMask =
        MaskOf(yHits0) | static_cast<unsigned long long>(MaskOf(yHits1)) << 32;
    if (ullMask == 0) continue;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pStart + i),
                        _mm256_blendv_epi8(y0, yNew, yHits0));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pStart + i + 32),
                        _mm256_blendv_epi8(y1, yNew, yHits1));
    uCount += static_cast<size_t>(__builtin_popcountll(ullMask));
  }
  if (uSize - i >= 32) {
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pStart + i));
    const __m256i yHits = Hits(match, y);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pStart + i), _mm256_blendv_epi8(y, yNew, yHits));
    uCount += Ones(MaskOf(yHits));
    i += 32;
  }
  for (; i < uSize; ++i) {
    const unsigned uHit = match.Has(pStart[i]);
    pStart[i] = uHit ? ucByteNew : pStart[i];
    uCount += uHit;
  }
  return uCount;
}

KMEMORY_TARGET_AVX2
size_t SubstituteByteAvx2(unsigned char* pStart, size_t uSize, unsigned char ucByteNew,
                          unsigned char ucByte) {
  return SubstituteWith(pStart, uSize, ucByteNew, MatchOneMake(ucByte));
}

KMEMORY_TARGET_AVX2
size_t SubstituteInSetAvx2(unsigned char* pStart, size_t uSize, unsigned char ucByteNew,
                           const ByteSet& set) {
  if (set.lMembers == 0) return 0;
  if (set.lMembers == 1)
    return SubstituteWith(pStart, uSize, ucByteNew, MatchOneMake(set.aucFew[0]));
  if (set.lMembers <= 4) return SubstituteWith(pStart, uSize, ucByteNew, MatchFewMake<4>(set));
  if (!HighMembers(set)) {
    return SubstituteWith(pStart, uSize, ucByteNew, MatchNibblesLowMake(set));
  }
  return SubstituteWith(pStart, uSize, ucByteNew, MatchNibblesMake(set));
}

// ---- Suppression: for each 8 bytes with a byte to drop, a shuffle from a table indexed by the
// mask of the kept ones gathers them at the front; the 8 bytes are stored at the write cursor,
// which then passes only the kept ones. A store lands at or below the bytes it came from, and
// reaches no further than their end, so it overwrites only bytes already read.

struct CompactTable {
  unsigned char aauc[256][8];
  constexpr CompactTable() : aauc() {
    for (unsigned m = 0; m < 256; ++m) {
      unsigned k = 0;
      for (unsigned j = 0; j < 8; ++j) {
        if ((m >> j) & 1) aauc[m][k++] = static_cast<unsigned char>(j);
      }
    }
  }
};
constexpr CompactTable kCompact;

template <typename Match>
KMEMORY_TARGET_AVX2 size_t SuppressWith(unsigned char* pStart, size_t uSize,
                                        const Match& matchFrom) {
  // A local copy, which the byte stores cannot alias, stays in registers.
  const Match match = matchFrom;
  unsigned char* pWrite = pStart;
  size_t i = 0;
  for (; uSize - i >= 32; i += 32) {
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pStart + i));
    const unsigned uKeep = ~MaskOf(Hits(match, y));
    if (uKeep == ~0u) {
      if (pWrite != pStart + i) _mm256_storeu_si256(reinterpret_cast<__m256i*>(pWrite), y);
      pWrite += 32;
      continue;
    }
    for (unsigned q = 0; q < 4; ++q) {
      const unsigned uKeep8 = (uKeep >> (8 * q)) & 0xFF;
      const __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pStart + i + 8 * q));
      const __m128i xControl =
          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kCompact.aauc[uKeep8]));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(pWrite), _mm_shuffle_epi8(x, xControl));
      pWrite += Ones(uKeep8);
    }
  }
  for (; i < uSize; ++i) {
    const unsigned char uc = pStart[i];
    *pWrite = uc;
    pWrite += 1 - match.Has(uc);
  }
  return static_cast<size_t>(pStart + uSize - pWrite);
}

KMEMORY_TARGET_AVX2
size_t SuppressByteAvx2(unsigned char* pStart, size_t uSize, unsigned char ucByte) {
  return SuppressWith(pStart, uSize, MatchOneMake(ucByte));
}

KMEMORY_TARGET_AVX2
size_t SuppressInSetAvx2(unsigned char* pStart, size_t uSize, const ByteSet& set) {
  if (set.lMembers == 0) return 0;
  if (set.lMembers == 1) return SuppressWith(pStart, uSize, MatchOneMake(set.aucFew[0]));
  if (set.lMembers <= 4) return SuppressWith(pStart, uSize, MatchFewMake<4>(set));
  if (!HighMembers(set)) return SuppressWith(pStart, uSize, MatchNibblesLowMake(set));
  return SuppressWith(pStart, uSize, MatchNibblesMake(set));
}

// ---- One-byte block replacement: each step copies 32 bytes, gap by gap between the
// occurrences, with whole-register stores that reach past what they mean (the next store
// writes over the excess), while the source has 64 bytes left and the destination room for
// the largest step; the generic kernel finishes.

KMEMORY_TARGET_AVX2
size_t ExpandByteAvx2(unsigned char* pWrite, size_t uRoom, const unsigned char* pRead, size_t uSize,
                      unsigned char ucByte, const unsigned char* pNew, size_t uNewSize) {
  if (uNewSize > 32) return ExpandByteGeneric(pWrite, uRoom, pRead, uSize, ucByte, pNew, uNewSize);
  unsigned char* const pWriteStart = pWrite;
  unsigned char* const pWriteEnd = pWrite + uRoom;
  const unsigned char* const pReadEnd = pRead + uSize;
  const __m256i yNeedle = _mm256_set1_epi8(static_cast<char>(ucByte));
  unsigned char aucNew[32] = {};
  if (uNewSize != 0) memcpy(aucNew, pNew, uNewSize);
  const __m256i yNew = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(aucNew));
  const size_t uStepRoom = 32 * (uNewSize > 1 ? uNewSize : 1) + 32;
  while (static_cast<size_t>(pReadEnd - pRead) >= 64 &&
         static_cast<size_t>(pWriteEnd - pWrite) >= uStepRoom) {
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pRead));
    unsigned uHits = MaskOf(_mm256_cmpeq_epi8(y, yNeedle));
    size_t uPos = 0;
    while (uHits != 0) {
      const size_t uHit = static_cast<size_t>(__builtin_ctz(uHits));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(pWrite),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pRead + uPos)));
      pWrite += uHit - uPos;
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(pWrite), yNew);
      pWrite += uNewSize;
      uPos = uHit + 1;
      uHits &= uHits - 1;
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pWrite),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pRead + uPos)));
    pWrite += 32 - uPos;
    pRead += 32;
  }
  pWrite += ExpandByteGeneric(pWrite, static_cast<size_t>(pWriteEnd - pWrite), pRead,
                              static_cast<size_t>(pReadEnd - pRead), ucByte, pNew, uNewSize);
  return static_cast<size_t>(pWrite - pWriteStart);
}

// ---- Pattern fill: the pattern's run over its period loaded per store, never the
// destination. Large fills bypass the caches, as memset does.

constexpr size_t kStreamFrom = size_t{8} << 20;

KMEMORY_TARGET_AVX2
void FillPatternAvx2(unsigned char* pDestination, size_t uSize, const unsigned char* pBlock,
                     size_t uBlockSize) {
  if (uBlockSize == 1 || uBlockSize > 32 || uSize < 64) {
    FillPatternGeneric(pDestination, uSize, pBlock, uBlockSize);
    return;
  }
  PatternRun run;
  PatternRunBuild(pBlock, uBlockSize, 32, &run);
  const unsigned char* const pRun = run.aucBytes;
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(pDestination),
                      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pRun)));
  size_t o = 32 - (reinterpret_cast<uintptr_t>(pDestination) & 31);
  size_t uPhase = o % run.uPeriod;
  const bool bStream = uSize >= kStreamFrom;
  for (; uSize - o >= 32; o += 32) {
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pRun + uPhase));
    if (bStream) {
      _mm256_stream_si256(reinterpret_cast<__m256i*>(pDestination + o), y);
    } else {
      _mm256_store_si256(reinterpret_cast<__m256i*>(pDestination + o), y);
    }
    uPhase += 32;
    if (uPhase >= run.uPeriod) uPhase -= run.uPeriod;
  }
  if (bStream) _mm_sfence();
  if (o < uSize) {
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(pDestination + uSize - 32),
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pRun + (uSize - 32) % run.uPeriod)));
  }
}

// ---- Swaps

KMEMORY_TARGET_AVX2 inline __m256i Load(const unsigned char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
KMEMORY_TARGET_AVX2 inline void Store(unsigned char* p, __m256i y) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), y);
}

// Exchanges uSize bytes between two ranges that do not overlap.
KMEMORY_TARGET_AVX2 inline void Exchange(unsigned char* pFirst, unsigned char* pSecond,
                                         size_t uSize) {
  size_t i = 0;
  for (; uSize - i >= 32; i += 32) {
    const __m256i yFirst = Load(pFirst + i);
    const __m256i ySecond = Load(pSecond + i);
    Store(pFirst + i, ySecond);
    Store(pSecond + i, yFirst);
  }
  for (; i < uSize; ++i) {
    const unsigned char uc = pFirst[i];
    pFirst[i] = pSecond[i];
    pSecond[i] = uc;
  }
}

KMEMORY_TARGET_AVX2
void ExchangeAvx2(unsigned char* pFirst, unsigned char* pSecond, size_t uSize) {
  Exchange(pFirst, pSecond, uSize);
}

template <int U>
KMEMORY_TARGET_AVX2 inline __m256i UnitsReversed(__m256i y) {
  if (U == 1 || U == 2) {
    const __m128i xControl =
        U == 1 ? _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)
               : _mm_set_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
    y = _mm256_shuffle_epi8(y, _mm256_broadcastsi128_si256(xControl));
    return _mm256_permute4x64_epi64(y, 0x4E);
  }
  if (U == 4) return _mm256_permutevar8x32_epi32(y, _mm256_set_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  if (U == 8) return _mm256_permute4x64_epi64(y, 0x1B);
  return _mm256_permute4x64_epi64(y, 0x4E);  // U == 16
}

template <int U>
KMEMORY_TARGET_AVX2 void MirrorUnits(unsigned char* pStart, size_t uSize) {
  unsigned char* pFront = pStart;
  unsigned char* pBack = pStart + uSize;
  while (static_cast<size_t>(pBack - pFront) / U / 2 >= 32 / U) {
    const __m256i yFront = Load(pFront);
    const __m256i yBack = Load(pBack - 32);
    Store(pFront, UnitsReversed<U>(yBack));
    Store(pBack - 32, UnitsReversed<U>(yFront));
    pFront += 32;
    pBack -= 32;
  }
  SwapMirrorGeneric(pFront, static_cast<size_t>(pBack - pFront), U);
}

KMEMORY_TARGET_AVX2
void SwapMirrorAvx2(unsigned char* pStart, size_t uSize, size_t uUnit) {
  switch (uUnit) {
    case 1:
      return MirrorUnits<1>(pStart, uSize);
    case 2:
      return MirrorUnits<2>(pStart, uSize);
    case 4:
      return MirrorUnits<4>(pStart, uSize);
    case 8:
      return MirrorUnits<8>(pStart, uSize);
    case 16:
      return MirrorUnits<16>(pStart, uSize);
    default:
      break;
  }
  size_t uPairs = uSize / uUnit / 2;
  if (uPairs == 0) return;
  unsigned char* pBack = pStart + (uSize - uUnit);
  for (; uPairs != 0; --uPairs) {
    Exchange(pStart, pBack, uUnit);
    pStart += uUnit;
    pBack -= uUnit;
  }
}

template <int U>
KMEMORY_TARGET_AVX2 inline __m256i PairsExchanged(__m256i y) {
  if (U == 1) return _mm256_or_si256(_mm256_slli_epi16(y, 8), _mm256_srli_epi16(y, 8));
  if (U == 2) return _mm256_or_si256(_mm256_slli_epi32(y, 16), _mm256_srli_epi32(y, 16));
  if (U == 4) return _mm256_shuffle_epi32(y, 0xB1);
  if (U == 8) return _mm256_shuffle_epi32(y, 0x4E);
  return _mm256_permute4x64_epi64(y, 0x4E);  // U == 16
}

template <int U>
KMEMORY_TARGET_AVX2 void ExchangePairs(unsigned char* pStart, size_t uPairs) {
  const size_t uSize = 2 * U * uPairs;
  size_t i = 0;
  for (; uSize - i >= 32; i += 32) Store(pStart + i, PairsExchanged<U>(Load(pStart + i)));
  SwapAdjacentGeneric(pStart + i, (uSize - i) / (2 * U), U);
}

KMEMORY_TARGET_AVX2
void SwapAdjacentAvx2(unsigned char* pStart, size_t uPairs, size_t uUnit) {
  switch (uUnit) {
    case 1:
      return ExchangePairs<1>(pStart, uPairs);
    case 2:
      return ExchangePairs<2>(pStart, uPairs);
    case 4:
      return ExchangePairs<4>(pStart, uPairs);
    case 8:
      return ExchangePairs<8>(pStart, uPairs);
    case 16:
      return ExchangePairs<16>(pStart, uPairs);
    default:
      break;
  }
  for (; uPairs != 0; --uPairs) {
    Exchange(pStart, pStart + uUnit, uUnit);
    pStart += 2 * uUnit;
  }
}

// ---- Spaced copies. Where a period (an interval and a space) fits 16 bytes, each step
// handles as many whole periods as fit with one byte shuffle of 16 bytes read: the
// intervals' bytes spread out with the space's bytes or'ed in between (insertion), or
// gathered at the front (suppression). The other periods go to the generic kernel.

struct SpacedPlan {
  unsigned char aucControl[16];  // the shuffle; 0x80 leaves a zero byte
  unsigned char aucImage[16];    // the space's bytes at their places, zero elsewhere
  size_t uPerStep;               // whole periods per step
};

void SpacedPlanBuild(size_t uInterval, size_t uSpace, const unsigned char* pSpace, bool bInsert,
                     SpacedPlan* pPlan) {
  const size_t uPeriod = uInterval + uSpace;
  pPlan->uPerStep = 16 / uPeriod;
  memset(pPlan->aucControl, 0x80, sizeof pPlan->aucControl);
  memset(pPlan->aucImage, 0, sizeof pPlan->aucImage);
  size_t uKept = 0;
  for (size_t j = 0; j < pPlan->uPerStep * uPeriod; ++j) {
    const size_t r = j % uPeriod;
    if (r < uInterval) {
      if (bInsert) {
        pPlan->aucControl[j] = static_cast<unsigned char>(uKept);
      } else {
        pPlan->aucControl[uKept] = static_cast<unsigned char>(j);
      }
      ++uKept;
    } else if (bInsert && pSpace != nullptr) {
      pPlan->aucImage[j] = pSpace[r - uInterval];
    }
  }
}

KMEMORY_TARGET_AVX2
void InsertSpacedAvx2(unsigned char* pWrite, const unsigned char* pRead, size_t uIntervals,
                      size_t uInterval, const unsigned char* pSpace, size_t uSpace) {
  const size_t uPeriod = uInterval + uSpace;
  if (uPeriod <= 16) {
    SpacedPlan plan;
    SpacedPlanBuild(uInterval, uSpace, pSpace, true, &plan);
    const __m128i xControl = _mm_loadu_si128(reinterpret_cast<const __m128i*>(plan.aucControl));
    const __m128i xImage = _mm_loadu_si128(reinterpret_cast<const __m128i*>(plan.aucImage));
    const size_t uReadStep = plan.uPerStep * uInterval;
    const size_t uWriteStep = plan.uPerStep * uPeriod;
    // 16 bytes are read and written while that many remain on both sides.
    while (uIntervals * uInterval >= 16 && uIntervals * uPeriod >= 16 &&
           uIntervals >= plan.uPerStep) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pRead));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(pWrite),
                       _mm_or_si128(_mm_shuffle_epi8(x, xControl), xImage));
      pRead += uReadStep;
      pWrite += uWriteStep;
      uIntervals -= plan.uPerStep;
    }
  }
  InsertSpacedGeneric(pWrite, pRead, uIntervals, uInterval, pSpace, uSpace);
}

KMEMORY_TARGET_AVX2
void SuppressSpacedAvx2(unsigned char* pWrite, const unsigned char* pRead, size_t uIntervals,
                        size_t uInterval, size_t uSpace) {
  const size_t uPeriod = uInterval + uSpace;
  if (uPeriod <= 16) {
    // The 16 bytes stored may reach past the kept ones into bytes not read yet until the write
    // cursor trails the read cursor by 16: the first intervals are moved one by one.
    while (uIntervals != 0 && static_cast<size_t>(pRead - pWrite) < 16) {
      SuppressSpacedGeneric(pWrite, pRead, 1, uInterval, uSpace);
      pWrite += uInterval;
      pRead += uPeriod;
      --uIntervals;
    }
    SpacedPlan plan;
    SpacedPlanBuild(uInterval, uSpace, nullptr, false, &plan);
    const __m128i xControl = _mm_loadu_si128(reinterpret_cast<const __m128i*>(plan.aucControl));
    const size_t uReadStep = plan.uPerStep * uPeriod;
    const size_t uWriteStep = plan.uPerStep * uInterval;
    // 16 bytes are read while that many belong to the intervals left (the space after the last
    // one may lie past the range).
    while (uIntervals >= plan.uPerStep && (uIntervals - 1) * uPeriod + uInterval >= 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pRead));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(pWrite), _mm_shuffle_epi8(x, xControl));
      pRead += uReadStep;
      pWrite += uWriteStep;
      uIntervals -= plan.uPerStep;
    }
  }
  SuppressSpacedGeneric(pWrite, pRead, uIntervals, uInterval, uSpace);
}

}  // namespace

void EditKernelsAvx2Fill(EditKernels* pEdit) {
  pEdit->pSubstituteByte = SubstituteByteAvx2;
  pEdit->pSubstituteInSet = SubstituteInSetAvx2;
  pEdit->pSuppressByte = SuppressByteAvx2;
  pEdit->pSuppressInSet = SuppressInSetAvx2;
  pEdit->pExpandByte = ExpandByteAvx2;
  pEdit->pFillPattern = FillPatternAvx2;
  pEdit->pSwapMirror = SwapMirrorAvx2;
  pEdit->pExchange = ExchangeAvx2;
  pEdit->pSwapAdjacent = SwapAdjacentAvx2;
  pEdit->pInsertSpaced = InsertSpacedAvx2;
  pEdit->pSuppressSpaced = SuppressSpacedAvx2;
}

}  // namespace kmemory_internal

#endif  // KMEMORY_X86
