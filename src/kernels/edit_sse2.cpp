// The SSE2 edit kernels: 16 bytes a step. SSE2 has no byte shuffle: sets of more than a few
// values and the spaced copies stay generic, and units are reordered with word shuffles and
// shifts.

#include "kernels/kernel_levels.h"

#if KMEMORY_X86

#include <emmintrin.h>
#include <stddef.h>
#include <stdint.h>

#include "kernels/x86_target.h"

namespace kmemory_internal {

namespace {

// Replaces, drops, fills and exchanges bytes in raw ranges with 16-byte vectors, and enters the
// resulting kernels in an edit table. An entry kernel picks a template instance by the size of the
// set or of the unit; the template runs a vector loop and leaves the remaining bytes to a scalar
// loop or a generic kernel. Larger sets, and patterns that do not suit a vector, go to the generic
// kernels whole. No state outlives a call. Loop bounds are written as uSize - i, which cannot wrap
// because i never passes uSize.
KMEMORY_TARGET_SSE2 inline __m128i Load(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
KMEMORY_TARGET_SSE2 inline void Store(unsigned char* p, __m128i x) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x);
}

// At most N values (the unused places repeat the first): hits as 0xFF bytes (Hits), one
// byte's membership (Has).
template <int N>
struct MatchFew {
  __m128i axNeedles[N];
  unsigned char aucFew[N];
  // The result has to be exactly 0 or 1: the scalar tails add it to a count and subtract it from a
  // pointer step.
  unsigned Has(unsigned char ucValue) const { return IsOneOfFew<N>(ucValue, aucFew); }
};

// Reads N entries whatever the set's real size, so the entries past its last member must repeat a
// member; any other value there would be matched as well.
template <int N>
KMEMORY_TARGET_SSE2 inline MatchFew<N> MatchFewMake(const unsigned char* aucFew) {
  MatchFew<N> match;
  for (int k = 0; k < N; ++k) {
    match.aucFew[k] = aucFew[k];
    match.axNeedles[k] = _mm_set1_epi8(static_cast<char>(aucFew[k]));
  }
  return match;
}

template <int N>
KMEMORY_TARGET_SSE2 inline __m128i Hits(const MatchFew<N>& match, __m128i x) {
  __m128i xHits = _mm_cmpeq_epi8(x, match.axNeedles[0]);
  for (int j = 1; j < N; ++j) xHits = _mm_or_si128(xHits, _mm_cmpeq_epi8(x, match.axNeedles[j]));
  return xHits;
}

// ---- Substitution: compare and blend, a cache line's 64 bytes a step (one branch for four
// vectors, which predicts well on dense hits and on sparse ones alike); a step without a hit
// is not stored. SSE2 has no popcount instruction (the builtin becomes a library call): each
// hit's 0xFF is subtracted from a byte lane of counts, and the lanes are summed before any of
// them can wrap.

// The sum of the 16 byte lanes.
KMEMORY_TARGET_SSE2 inline size_t LanesSum(__m128i xCounts) {
  // The sum of absolute differences against zero adds each half's 8 lanes into its own 64-bit
  // half, at most 8 * 255 = 2040, so 32 bits of each are enough.
  const __m128i xSums = _mm_sad_epu8(xCounts, _mm_setzero_si128());
  return static_cast<size_t>(_mm_cvtsi128_si32(xSums)) +
         static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(xSums, 8)));
}

// Takes xNew where the mask is 0xFF and x where it is 0; a partly set mask byte would mix the two.
KMEMORY_TARGET_SSE2 inline __m128i Blend(__m128i xHits, __m128i xNew, __m128i x) {
  return _mm_or_si128(_mm_and_si128(xHits, xNew), _mm_andnot_si128(xHits, x));
}

template <int N>
KMEMORY_TARGET_SSE2 size_t SubstituteWith(unsigned char* pStart, size_t uSize,
                                          unsigned char ucByteNew, const MatchFew<N>& match) {
  const __m128i xNew = _mm_set1_epi8(static_cast<char>(ucByteNew));
  size_t uCount = 0;
  // Each lane gains at most 4 a step: summed every 63 steps.
  __m128i xCounts = _mm_setzero_si128();
  unsigned uSteps = 0;
  size_t i = 0;
  for (; uSize - i >= 64; i += 64) {
    const __m128i x0 = Load(pStart + i), x1 = Load(pStart + i + 16);
    const __m128i x2 = Load(pStart + i + 32), x3 = Load(pStart + i + 48);
    const __m128i xHits0 = Hits(match, x0), xHits1 = Hits(match, x1);
    const __m128i xHits2 = Hits(match, x2), xHits3 = Hits(match, x3);
    const __m128i xAny = _mm_or_si128(_mm_or_si128(xHits0, xHits1), _mm_or_si128(xHits2, xHits3));
    // Skipping also leaves uSteps alone, which is right because the lanes gained nothing.
    if (_mm_movemask_epi8(xAny) == 0) continue;
    Store(pStart + i, Blend(xHits0, xNew, x0));
    Store(pStart + i + 16, Blend(xHits1, xNew, x1));
    Store(pStart + i + 32, Blend(xHits2, xNew, x2));
    Store(pStart + i + 48, Blend(xHits3, xNew, x3));
    // A hit is 0xFF, that is -1: a lane hit in all four vectors sums to -4, and subtracting that
    // raises its count by 4.
    xCounts = _mm_sub_epi8(
        xCounts, _mm_add_epi8(_mm_add_epi8(xHits0, xHits1), _mm_add_epi8(xHits2, xHits3)));
    // 63 steps bring a lane to at most 252; a 64th could reach 256 and wrap to 0.
    if (++uSteps == 63) {
      uCount += LanesSum(xCounts);
      xCounts = _mm_setzero_si128();
      uSteps = 0;
    }
  }
  // At most three steps run here, each adding at most 1 to a lane. The loop above leaves at most
  // 62 unsummed steps, so a lane ends at 248 + 3 = 251 at most and needs no check.
  for (; uSize - i >= 16; i += 16) {
    const __m128i x = Load(pStart + i);
    const __m128i xHits = Hits(match, x);
    Store(pStart + i, Blend(xHits, xNew, x));
    xCounts = _mm_sub_epi8(xCounts, xHits);
  }
  uCount += LanesSum(xCounts);
  for (; i < uSize; ++i) {
    const unsigned uHit = match.Has(pStart[i]);
    pStart[i] = uHit ? ucByteNew : pStart[i];
    uCount += uHit;
  }
  return uCount;
}

KMEMORY_TARGET_SSE2
size_t SubstituteByteSse2(unsigned char* pStart, size_t uSize, unsigned char ucByteNew,
                          unsigned char ucByte) {
  return SubstituteWith(pStart, uSize, ucByteNew, MatchFewMake<1>(&ucByte));
}

KMEMORY_TARGET_SSE2
size_t SubstituteInSetSse2(unsigned char* pStart, size_t uSize, unsigned char ucByteNew,
                           const ByteSet& set) {
  // An empty set has no member to fill the needles with, so it must leave before aucFew is used.
  if (set.lMembers == 0) return 0;
  if (set.lMembers == 1)
    return SubstituteWith(pStart, uSize, ucByteNew, MatchFewMake<1>(set.aucFew));
  // Sets of two or three share the four-needle form; the repeated needles cost a compare but
  // change no hit.
  if (set.lMembers <= 4)
    return SubstituteWith(pStart, uSize, ucByteNew, MatchFewMake<4>(set.aucFew));
  if (set.lMembers <= kByteSetFew) {
    return SubstituteWith(pStart, uSize, ucByteNew, MatchFewMake<kByteSetFew>(set.aucFew));
  }
  return SubstituteInSetGeneric(pStart, uSize, ucByteNew, set);
}

// ---- Suppression: a step without a byte to drop moves whole; any other is compacted byte by
// byte without branches. Every write lands at or below the byte it copies.

template <int N>
KMEMORY_TARGET_SSE2 size_t SuppressWith(unsigned char* pStart, size_t uSize,
                                        const MatchFew<N>& match) {
  unsigned char* pWrite = pStart;
  size_t i = 0;
  for (; uSize - i >= 16; i += 16) {
    const __m128i x = Load(pStart + i);
    const unsigned uDrop = static_cast<unsigned>(_mm_movemask_epi8(Hits(match, x)));
    if (uDrop == 0) {
      // Until the first drop the bytes are already in place and the store is saved. Afterwards the
      // target may overlap the source, which does no harm since x was loaded whole.
      if (pWrite != pStart + i) Store(pWrite, x);
      pWrite += 16;
      continue;
    }
    // uDrop was taken before any write, and pWrite never passes the byte being read, so no unread
    // byte is lost. With bytes a b c d and drops at b and c, b lands behind a, c overwrites it,
    // then d overwrites c.
    for (unsigned j = 0; j < 16; ++j) {
      *pWrite = pStart[i + j];
      pWrite += 1 - ((uDrop >> j) & 1);
    }
  }
  for (; i < uSize; ++i) {
    const unsigned char uc = pStart[i];
    *pWrite = uc;
    pWrite += 1 - match.Has(uc);
  }
  // The distance from pWrite to the range's end is the number dropped, as pWrite advanced once for
  // each kept byte.
  return static_cast<size_t>(pStart + uSize - pWrite);
}

KMEMORY_TARGET_SSE2
size_t SuppressByteSse2(unsigned char* pStart, size_t uSize, unsigned char ucByte) {
  return SuppressWith(pStart, uSize, MatchFewMake<1>(&ucByte));
}

KMEMORY_TARGET_SSE2
size_t SuppressInSetSse2(unsigned char* pStart, size_t uSize, const ByteSet& set) {
  if (set.lMembers == 0) return 0;
  if (set.lMembers == 1) return SuppressWith(pStart, uSize, MatchFewMake<1>(set.aucFew));
  if (set.lMembers <= 4) return SuppressWith(pStart, uSize, MatchFewMake<4>(set.aucFew));
  if (set.lMembers <= kByteSetFew) {
    return SuppressWith(pStart, uSize, MatchFewMake<kByteSetFew>(set.aucFew));
  }
  return SuppressInSetGeneric(pStart, uSize, set);
}

// ---- Pattern fill: the pattern's run over its period loaded per store, never the
// destination. Large fills bypass the caches, as memset does.

constexpr size_t kStreamFrom = size_t{8} << 20;

KMEMORY_TARGET_SSE2
void FillPatternSse2(unsigned char* pDestination, size_t uSize, const unsigned char* pBlock,
                     size_t uBlockSize) {
  // From 32 bytes on, the unaligned first store and the last one both fit, and o, at most 16,
  // stays inside the range.
  if (uBlockSize == 1 || uBlockSize > 16 || uSize < 32) {
    FillPatternGeneric(pDestination, uSize, pBlock, uBlockSize);
    return;
  }
  PatternRun run;
  PatternRunBuild(pBlock, uBlockSize, 16, &run);
  const unsigned char* const pRun = run.aucBytes;
  Store(pDestination, Load(pRun));
  // The offset of the next 16-byte boundary, from 1 to 16: an address ending in 5 gives 11, an
  // aligned one gives 16. The unaligned store above covers all bytes before it; the aligned and
  // streaming stores below fault on any other address.
  size_t o = 16 - (reinterpret_cast<uintptr_t>(pDestination) & 15);
  size_t uPhase = o % run.uPeriod;
  const bool bStream = uSize >= kStreamFrom;
  for (; uSize - o >= 16; o += 16) {
    const __m128i x = Load(pRun + uPhase);
    if (bStream) {
      _mm_stream_si128(reinterpret_cast<__m128i*>(pDestination + o), x);
    } else {
      _mm_store_si128(reinterpret_cast<__m128i*>(pDestination + o), x);
    }
    uPhase += 16;
    // One subtraction is enough because the period is a multiple of 16. A 3-byte pattern has
    // period 48: from o = 11 the phases run 11, 27, 43, then 59 - 48 = 11.
    if (uPhase >= run.uPeriod) uPhase -= run.uPeriod;
  }
  // Streaming stores are weakly ordered; the fence keeps later stores from becoming visible before
  // them.
  if (bStream) _mm_sfence();
  // The last vector ends at the range's end and overlaps bytes already written, with equal values
  // because its phase comes from its own offset. For 40 bytes at an aligned address, o stops at 32
  // and this store covers 24 to 39.
  if (o < uSize) Store(pDestination + uSize - 16, Load(pRun + (uSize - 16) % run.uPeriod));
}

// ---- Swaps

KMEMORY_TARGET_SSE2 inline __m128i BytesOfWordsExchanged(__m128i x) {
  return _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
}

// Reverses ever smaller pieces until units of U bytes are reached. For U == 1 the last four bytes
// 12 13 14 15 move to the front, become 14 15 12 13 by the word swap and 15 14 13 12 by the byte
// swap.
template <int U>
KMEMORY_TARGET_SSE2 inline __m128i UnitsReversed(__m128i x) {
  if (U == 8) return _mm_shuffle_epi32(x, 0x4E);
  x = _mm_shuffle_epi32(x, 0x1B);
  if (U == 4) return x;
  x = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xB1), 0xB1);
  if (U == 2) return x;
  return BytesOfWordsExchanged(x);  // U == 1
}

template <int U>
KMEMORY_TARGET_SSE2 void MirrorUnits(unsigned char* pStart, size_t uSize) {
  unsigned char* pFront = pStart;
  unsigned char* pBack = pStart + uSize;
  // Holds exactly while 32 bytes or more remain, so the front and back vectors never overlap.
  while (static_cast<size_t>(pBack - pFront) / U / 2 >= 16 / U) {
    const __m128i xFront = Load(pFront);
    const __m128i xBack = Load(pBack - 16);
    Store(pFront, UnitsReversed<U>(xBack));
    Store(pBack - 16, UnitsReversed<U>(xFront));
    pFront += 16;
    pBack -= 16;
  }
  // Both ends moved by whole units, so the units of the middle still line up with the range's
  // start and end as before.
  SwapMirrorGeneric(pFront, static_cast<size_t>(pBack - pFront), U);
}

// Exchanges uSize bytes between two ranges that do not overlap.
KMEMORY_TARGET_SSE2 inline void Exchange(unsigned char* pFirst, unsigned char* pSecond,
                                         size_t uSize) {
  size_t i = 0;
  for (; uSize - i >= 16; i += 16) {
    const __m128i xFirst = Load(pFirst + i);
    const __m128i xSecond = Load(pSecond + i);
    Store(pFirst + i, xSecond);
    Store(pSecond + i, xFirst);
  }
  for (; i < uSize; ++i) {
    const unsigned char uc = pFirst[i];
    pFirst[i] = pSecond[i];
    pSecond[i] = uc;
  }
}

KMEMORY_TARGET_SSE2
void ExchangeSse2(unsigned char* pFirst, unsigned char* pSecond, size_t uSize) {
  Exchange(pFirst, pSecond, uSize);
}

KMEMORY_TARGET_SSE2
void SwapMirrorSse2(unsigned char* pStart, size_t uSize, size_t uUnit) {
  switch (uUnit) {
    case 1:
      return MirrorUnits<1>(pStart, uSize);
    case 2:
      return MirrorUnits<2>(pStart, uSize);
    case 4:
      return MirrorUnits<4>(pStart, uSize);
    case 8:
      return MirrorUnits<8>(pStart, uSize);
    default:
      break;
  }
  size_t uPairs = uSize / uUnit / 2;
  // Must come before pBack is formed: with a unit larger than the range, uSize - uUnit would wrap.
  if (uPairs == 0) return;
  unsigned char* pBack = pStart + (uSize - uUnit);
  // With 23 bytes and units of 5, two pairs trade places, offsets 0 with 18 and 5 with 13, and
  // bytes 10 to 12 stay.
  for (; uPairs != 0; --uPairs) {
    Exchange(pStart, pBack, uUnit);
    pStart += uUnit;
    pBack -= uUnit;
  }
}

template <int U>
KMEMORY_TARGET_SSE2 inline __m128i PairsExchanged(__m128i x) {
  if (U == 1) return BytesOfWordsExchanged(x);
  if (U == 2) return _mm_or_si128(_mm_slli_epi32(x, 16), _mm_srli_epi32(x, 16));
  if (U == 4) return _mm_shuffle_epi32(x, 0xB1);
  return _mm_shuffle_epi32(x, 0x4E);  // U == 8
}

template <int U>
KMEMORY_TARGET_SSE2 void ExchangePairs(unsigned char* pStart, size_t uPairs) {
  const size_t uSize = 2 * U * uPairs;
  size_t i = 0;
  // A pair's 2 * U bytes divide 16, so no pair straddles two vectors. 11 pairs of single bytes
  // make 22 bytes: one vector takes 8 pairs and the generic kernel gets 3.
  for (; uSize - i >= 16; i += 16) Store(pStart + i, PairsExchanged<U>(Load(pStart + i)));
  SwapAdjacentGeneric(pStart + i, (uSize - i) / (2 * U), U);
}

KMEMORY_TARGET_SSE2
void SwapAdjacentSse2(unsigned char* pStart, size_t uPairs, size_t uUnit) {
  switch (uUnit) {
    case 1:
      return ExchangePairs<1>(pStart, uPairs);
    case 2:
      return ExchangePairs<2>(pStart, uPairs);
    case 4:
      return ExchangePairs<4>(pStart, uPairs);
    case 8:
      return ExchangePairs<8>(pStart, uPairs);
    default:
      break;
  }
  // Units of 16 bytes or more still move by vectors inside Exchange; smaller ones, such as 3
  // bytes, go byte by byte.
  for (; uPairs != 0; --uPairs) {
    Exchange(pStart, pStart + uUnit, uUnit);
    pStart += 2 * uUnit;
  }
}

}  // namespace

// Leaves pExpandByte, pInsertSpaced and pSuppressSpaced untouched, so the generic fill must have
// run on the table first.
void EditKernelsSse2Fill(EditKernels* pEdit) {
  pEdit->pSubstituteByte = SubstituteByteSse2;
  pEdit->pSubstituteInSet = SubstituteInSetSse2;
  pEdit->pSuppressByte = SuppressByteSse2;
  pEdit->pSuppressInSet = SuppressInSetSse2;
  pEdit->pFillPattern = FillPatternSse2;
  pEdit->pSwapMirror = SwapMirrorSse2;
  pEdit->pExchange = ExchangeSse2;
  pEdit->pSwapAdjacent = SwapAdjacentSse2;
}

}  // namespace kmemory_internal

#endif  // KMEMORY_X86
