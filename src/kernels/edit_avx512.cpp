// The AVX-512 edit kernels: 64 bytes a step, compares into mask registers, masked loads and
// stores at the ends of ranges (which touch no byte outside them); with VBMI2, byte compress
// and expand for the compactions and the spaced copies.

#include "kernels/kernel_levels.h"

#if KMEMORY_X86

#include <immintrin.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "kernels/x86_target.h"

#if defined(__GNUC__) && !defined(__clang__)
// GCC's AVX-512 headers start some shuffles from an undefined register, which its optimizer
// then reports as maybe used uninitialized once the shuffle is inlined here.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace kmemory_internal {

namespace {

// The low n bits, n <= 64.
inline unsigned long long LowBits(size_t n) { return n >= 64 ? ~0ull : (1ull << n) - 1; }

inline size_t Ones(unsigned long long ullMask) {
  return static_cast<size_t>(__builtin_popcountll(ullMask));
}

// ---- Membership: each matcher gives the mask of a vector's hits (Hits) and one byte's (Has).

struct MatchOne {
  __m512i zNeedle;
  unsigned char ucByte;
  unsigned Has(unsigned char ucValue) const { return ucValue == ucByte; }
};

template <int N>
struct MatchFew {
  __m512i azNeedles[N];
  unsigned char aucFew[N];
  unsigned Has(unsigned char ucValue) const { return IsOneOfFew<N>(ucValue, aucFew); }
};

struct MatchNibbles {
  __m512i zLow, zHigh, zBits, zNibble;
  const unsigned char* aucMember;
  unsigned Has(unsigned char ucValue) const { return aucMember[ucValue]; }
};

KMEMORY_TARGET_AVX512 inline MatchOne MatchOneMake(unsigned char ucByte) {
  return MatchOne{_mm512_set1_epi8(static_cast<char>(ucByte)), ucByte};
}

template <int N>
KMEMORY_TARGET_AVX512 inline MatchFew<N> MatchFewMake(const ByteSet& set) {
  MatchFew<N> match;
  for (int k = 0; k < N; ++k) {
    match.aucFew[k] = set.aucFew[k];
    match.azNeedles[k] = _mm512_set1_epi8(static_cast<char>(set.aucFew[k]));
  }
  return match;
}

KMEMORY_TARGET_AVX512 inline MatchNibbles MatchNibblesMake(const ByteSet& set) {
  NibbleTables tables;
  NibbleTablesBuild(set, &tables);
  MatchNibbles match;
  match.zLow =
      _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tables.aucLow)));
  match.zHigh =
      _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tables.aucHigh)));
  match.zBits =
      _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kNibbleBits)));
  match.zNibble = _mm512_set1_epi8(0x0F);
  match.aucMember = set.aucMember;
  return match;
}

KMEMORY_TARGET_AVX512 inline __mmask64 Hits(const MatchOne& match, __m512i z) {
  return _mm512_cmpeq_epi8_mask(z, match.zNeedle);
}

template <int N>
KMEMORY_TARGET_AVX512 inline __mmask64 Hits(const MatchFew<N>& match, __m512i z) {
  __mmask64 k = _mm512_cmpeq_epi8_mask(z, match.azNeedles[0]);
  for (int j = 1; j < N; ++j) k |= _mm512_cmpeq_epi8_mask(z, match.azNeedles[j]);
  return k;
}

// The row of the low nibble, from the table of the byte's top bit, tested against the bit of
// the high nibble.
KMEMORY_TARGET_AVX512 inline __mmask64 Hits(const MatchNibbles& match, __m512i z) {
  const __m512i zLowNibble = _mm512_and_si512(z, match.zNibble);
  const __m512i zHighNibble = _mm512_and_si512(_mm512_srli_epi16(z, 4), match.zNibble);
  const __m512i zRow =
      _mm512_mask_blend_epi8(_mm512_movepi8_mask(z), _mm512_shuffle_epi8(match.zLow, zLowNibble),
                             _mm512_shuffle_epi8(match.zHigh, zLowNibble));
  return _mm512_test_epi8_mask(zRow, _mm512_shuffle_epi8(match.zBits, zHighNibble));
}

// ---- Substitution: the hits of each step stored with a mask. The substitution reads and
// writes the same bytes: a masked first step up to a 64-byte boundary keeps the loop's loads
// and stores from straddling cache lines (a masked store across two lines costs nearly as
// much as two), the loop takes two vectors a step, and masked steps take the rest.

// The bytes from p to the next multiple of 64 (0 when p is one); none for a short range, which
// gains nothing from it.
inline size_t HeadBytes(const unsigned char* p, size_t uSize) {
  return uSize < 256 ? 0 : static_cast<size_t>(-reinterpret_cast<uintptr_t>(p) & 63);
}

template <typename Match>
KMEMORY_TARGET_AVX512 size_t SubstituteWith(unsigned char* pStart, size_t uSize,
                                            unsigned char ucByteNew, const Match& matchFrom) {
  // A local copy, which the byte stores cannot alias, stays in registers.
  const Match match = matchFrom;
  const __m512i zNew = _mm512_set1_epi8(static_cast<char>(ucByteNew));
  size_t uCount = 0;
  const size_t uHead = HeadBytes(pStart, uSize);
  if (uHead != 0) {
    const __mmask64 k =
        Hits(match, _mm512_maskz_loadu_epi8(LowBits(uHead), pStart)) & LowBits(uHead);
    _mm512_mask_storeu_epi8(pStart, k, zNew);
    uCount += Ones(k);
  }
  size_t i = uHead;
  for (; uSize - i >= 128; i += 128) {
    const __mmask64 k0 = Hits(match, _mm512_loadu_si512(pStart + i));
    const __mmask64 k1 = Hits(match, _mm512_loadu_si512(pStart + i + 64));
    _mm512_mask_storeu_epi8(pStart + i, k0, zNew);
    _mm512_mask_storeu_epi8(pStart + i + 64, k1, zNew);
    uCount += Ones(k0) + Ones(k1);
  }
  for (; i < uSize; i += 64) {
    const __mmask64 kRange = LowBits(uSize - i);
    const __mmask64 k = Hits(match, _mm512_maskz_loadu_epi8(kRange, pStart + i)) & kRange;
    _mm512_mask_storeu_epi8(pStart + i, k, zNew);
    uCount += Ones(k);
  }
  return uCount;
}

KMEMORY_TARGET_AVX512
size_t SubstituteByteAvx512(unsigned char* pStart, size_t uSize, unsigned char ucByteNew,
                            unsigned char ucByte) {
  return SubstituteWith(pStart, uSize, ucByteNew, MatchOneMake(ucByte));
}

KMEMORY_TARGET_AVX512
size_t SubstituteInSetAvx512(unsigned char* pStart, size_t uSize, unsigned char ucByteNew,
                             const ByteSet& set) {
  if (set.lMembers == 0) return 0;
  if (set.lMembers == 1)
    return SubstituteWith(pStart, uSize, ucByteNew, MatchOneMake(set.aucFew[0]));
  if (set.lMembers == 2) return SubstituteWith(pStart, uSize, ucByteNew, MatchFewMake<2>(set));
  if (set.lMembers <= 4) return SubstituteWith(pStart, uSize, ucByteNew, MatchFewMake<4>(set));
  return SubstituteWith(pStart, uSize, ucByteNew, MatchNibblesMake(set));
}

// ---- Substitution with VBMI: a set of three values or more through one two-register byte
// permute a vector, where the compares with each member, or the nibble tables, take three
// shuffle-port operations or more (two values stay with the compares). The table has an entry
// per value of a byte's low 7 bits, which is all the permute reads of its index. For a set
// below 0x80, the entry's bit 7 tells whether that value is a member, and a byte is one when
// that bit is set and its own top bit is not. For any other set, bit 6 tells whether the value
// is a member and bit 7 whether it is one with the top bit set: adding the entry to itself
// brings bit 6 up to bit 7, and a bitwise select by the byte keeps the entry's bit 7 where the
// byte's top bit is set and the doubled entry's elsewhere. Either way each byte's top bit ends
// up telling its membership.

struct MatchHalves {
  __m512i zLow, zHigh;  // table entries 0 to 63 and 64 to 127
};

// aucMember holds 0 or 1: 16-bit shifts by 6 and 7 keep each byte's bit within its byte.
template <bool bHigh>
KMEMORY_TARGET_AVX512_VBMI inline MatchHalves MatchHalvesMake(const unsigned char* aucMember) {
  MatchHalves match;
  if (bHigh) {
    match.zLow = _mm512_or_si512(_mm512_slli_epi16(_mm512_loadu_si512(aucMember), 6),
                                 _mm512_slli_epi16(_mm512_loadu_si512(aucMember + 128), 7));
    match.zHigh = _mm512_or_si512(_mm512_slli_epi16(_mm512_loadu_si512(aucMember + 64), 6),
                                  _mm512_slli_epi16(_mm512_loadu_si512(aucMember + 192), 7));
  } else {
    match.zLow = _mm512_slli_epi16(_mm512_loadu_si512(aucMember), 7);
    match.zHigh = _mm512_slli_epi16(_mm512_loadu_si512(aucMember + 64), 7);
  }
  return match;
}

template <bool bHigh>
KMEMORY_TARGET_AVX512_VBMI inline __mmask64 HitsHalves(const MatchHalves& match, __m512i z) {
  const __m512i zEntry = _mm512_permutex2var_epi8(match.zLow, z, match.zHigh);
  if (!bHigh) return _mm512_movepi8_mask(_mm512_andnot_si512(z, zEntry));
  // Bitwise z ? zEntry : zEntry + zEntry.
  return _mm512_movepi8_mask(
      _mm512_ternarylogic_epi32(z, zEntry, _mm512_add_epi8(zEntry, zEntry), 0xCA));
}

// SubstituteWith's steps for this matcher, compiled with VBMI.
template <bool bHigh>
KMEMORY_TARGET_AVX512_VBMI size_t SubstituteHalves(unsigned char* pStart, size_t uSize,
                                                   unsigned char ucByteNew,
                                                   const unsigned char* aucMember) {
  const MatchHalves match = MatchHalvesMake<bHigh>(aucMember);
  const __m512i zNew = _mm512_set1_epi8(static_cast<char>(ucByteNew));
  size_t uCount = 0;
  const size_t uHead = HeadBytes(pStart, uSize);
  if (uHead != 0) {
    const __mmask64 k =
        HitsHalves<bHigh>(match, _mm512_maskz_loadu_epi8(LowBits(uHead), pStart)) & LowBits(uHead);
    _mm512_mask_storeu_epi8(pStart, k, zNew);
    uCount += Ones(k);
  }
  size_t i = uHead;
  for (; uSize - i >= 128; i += 128) {
    const __mmask64 k0 = HitsHalves<bHigh>(match, _mm512_loadu_si512(pStart + i));
    const __mmask64 k1 = HitsHalves<bHigh>(match, _mm512_loadu_si512(pStart + i + 64));
    _mm512_mask_storeu_epi8(pStart + i, k0, zNew);
    _mm512_mask_storeu_epi8(pStart + i + 64, k1, zNew);
    uCount += Ones(k0) + Ones(k1);
  }
  for (; i < uSize; i += 64) {
    const __mmask64 kRange = LowBits(uSize - i);
    const __mmask64 k =
        HitsHalves<bHigh>(match, _mm512_maskz_loadu_epi8(kRange, pStart + i)) & kRange;
    _mm512_mask_storeu_epi8(pStart + i, k, zNew);
    uCount += Ones(k);
  }
  return uCount;
}

KMEMORY_TARGET_AVX512_VBMI
size_t SubstituteInSetVbmi(unsigned char* pStart, size_t uSize, unsigned char ucByteNew,
                           const ByteSet& set) {
  if (set.lMembers <= 2) return SubstituteInSetAvx512(pStart, uSize, ucByteNew, set);
  // Whether a member lies at 0x80 or above, from the upper half of the membership table.
  const __m512i zUpper = _mm512_or_si512(_mm512_loadu_si512(set.aucMember + 128),
                                         _mm512_loadu_si512(set.aucMember + 192));
  if (_mm512_test_epi8_mask(zUpper, zUpper) != 0) {
    return SubstituteHalves<true>(pStart, uSize, ucByteNew, set.aucMember);
  }
  return SubstituteHalves<false>(pStart, uSize, ucByteNew, set.aucMember);
}

// ---- Suppression with VBMI2: each step's kept bytes compressed to the front of a register.
// A step is loaded whole before its store, which lands at or below it, so storing the whole
// register (its end past the kept bytes included) overwrites only bytes already read.

template <typename Match>
KMEMORY_TARGET_AVX512_VBMI2 size_t SuppressWith(unsigned char* pStart, size_t uSize,
                                                const Match& matchFrom) {
  // A local copy, which the byte stores cannot alias, stays in registers.
  const Match match = matchFrom;
  unsigned char* pWrite = pStart;
  size_t i = 0;
  for (; uSize - i >= 64; i += 64) {
    const __m512i z = _mm512_loadu_si512(pStart + i);
    const __mmask64 kKeep = ~Hits(match, z);
    if (kKeep == ~0ull) {
      if (pWrite != pStart + i) _mm512_storeu_si512(pWrite, z);
      pWrite += 64;
      continue;
    }
    _mm512_storeu_si512(pWrite, _mm512_maskz_compress_epi8(kKeep, z));
    pWrite += Ones(kKeep);
  }
  if (i < uSize) {
    const __mmask64 kRange = LowBits(uSize - i);
    const __m512i z = _mm512_maskz_loadu_epi8(kRange, pStart + i);
    const __mmask64 kKeep = ~Hits(match, z) & kRange;
    const size_t uKept = Ones(kKeep);
    _mm512_mask_storeu_epi8(pWrite, LowBits(uKept), _mm512_maskz_compress_epi8(kKeep, z));
    pWrite += uKept;
  }
  return static_cast<size_t>(pStart + uSize - pWrite);
}

KMEMORY_TARGET_AVX512_VBMI2
size_t SuppressByteVbmi2(unsigned char* pStart, size_t uSize, unsigned char ucByte) {
  return SuppressWith(pStart, uSize, MatchOneMake(ucByte));
}

KMEMORY_TARGET_AVX512_VBMI2
size_t SuppressInSetVbmi2(unsigned char* pStart, size_t uSize, const ByteSet& set) {
  if (set.lMembers == 0) return 0;
  if (set.lMembers == 1) return SuppressWith(pStart, uSize, MatchOneMake(set.aucFew[0]));
  if (set.lMembers <= 4) return SuppressWith(pStart, uSize, MatchFewMake<4>(set));
  return SuppressWith(pStart, uSize, MatchNibblesMake(set));
}

// ---- One-byte block replacement: each step copies 64 bytes, gap by gap between the
// occurrences, with whole-register stores that reach past what they mean (the next store
// writes over the excess), while the source has 128 bytes left and the destination room for
// the largest step; the generic kernel finishes.

KMEMORY_TARGET_AVX512
size_t ExpandByteAvx512(unsigned char* pWrite, size_t uRoom, const unsigned char* pRead,
                        size_t uSize, unsigned char ucByte, const unsigned char* pNew,
                        size_t uNewSize) {
  if (uNewSize > 64) return ExpandByteGeneric(pWrite, uRoom, pRead, uSize, ucByte, pNew, uNewSize);
  unsigned char* const pWriteStart = pWrite;
  unsigned char* const pWriteEnd = pWrite + uRoom;
  const unsigned char* const pReadEnd = pRead + uSize;
  const __m512i zNeedle = _mm512_set1_epi8(static_cast<char>(ucByte));
  const __m512i zNew = _mm512_maskz_loadu_epi8(LowBits(uNewSize), pNew);
  const size_t uStepRoom = 64 * (uNewSize > 1 ? uNewSize : 1) + 64;
  while (static_cast<size_t>(pReadEnd - pRead) >= 128 &&
         static_cast<size_t>(pWriteEnd - pWrite) >= uStepRoom) {
    const __m512i z = _mm512_loadu_si512(pRead);
    __mmask64 k = _mm512_cmpeq_epi8_mask(z, zNeedle);
    size_t uPos = 0;
    while (k != 0) {
      const size_t uHit = static_cast<size_t>(__builtin_ctzll(k));
      _mm512_storeu_si512(pWrite, _mm512_loadu_si512(pRead + uPos));
      pWrite += uHit - uPos;
      _mm512_storeu_si512(pWrite, zNew);
      pWrite += uNewSize;
      uPos = uHit + 1;
      k &= k - 1;
    }
    _mm512_storeu_si512(pWrite, _mm512_loadu_si512(pRead + uPos));
    pWrite += 64 - uPos;
    pRead += 64;
  }
  pWrite += ExpandByteGeneric(pWrite, static_cast<size_t>(pWriteEnd - pWrite), pRead,
                              static_cast<size_t>(pReadEnd - pRead), ucByte, pNew, uNewSize);
  return static_cast<size_t>(pWrite - pWriteStart);
}

// ---- Pattern fill: the pattern's run over its period loaded per store, never the
// destination. Large fills bypass the caches, as memset does.

constexpr size_t kStreamFrom = size_t{8} << 20;

KMEMORY_TARGET_AVX512
void FillPatternAvx512(unsigned char* pDestination, size_t uSize, const unsigned char* pBlock,
                       size_t uBlockSize) {
  if (uBlockSize == 1 || uBlockSize > 64 || uSize < 128) {
    FillPatternGeneric(pDestination, uSize, pBlock, uBlockSize);
    return;
  }
  PatternRun run;
  PatternRunBuild(pBlock, uBlockSize, 64, &run);
  const unsigned char* const pRun = run.aucBytes;
  // The head unaligned, then aligned stores from the first 64-byte boundary above the start,
  // then the last 64 bytes unaligned; the overlaps write the same bytes twice.
  _mm512_storeu_si512(pDestination, _mm512_loadu_si512(pRun));
  size_t o = 64 - (reinterpret_cast<uintptr_t>(pDestination) & 63);
  size_t uPhase = o % run.uPeriod;
  if (uSize >= kStreamFrom) {
    for (; uSize - o >= 64; o += 64) {
      _mm512_stream_si512(reinterpret_cast<__m512i*>(pDestination + o),
                          _mm512_loadu_si512(pRun + uPhase));
      uPhase += 64;
      if (uPhase >= run.uPeriod) uPhase -= run.uPeriod;
    }
    _mm_sfence();
  } else {
    for (; uSize - o >= 64; o += 64) {
      _mm512_store_si512(pDestination + o, _mm512_loadu_si512(pRun + uPhase));
      uPhase += 64;
      if (uPhase >= run.uPeriod) uPhase -= run.uPeriod;
    }
  }
  if (o < uSize) {
    _mm512_storeu_si512(pDestination + uSize - 64,
                        _mm512_loadu_si512(pRun + (uSize - 64) % run.uPeriod));
  }
}

// ---- Swaps

// Exchanges uSize bytes between two ranges that do not overlap.
KMEMORY_TARGET_AVX512 inline void Exchange(unsigned char* pFirst, unsigned char* pSecond,
                                           size_t uSize) {
  size_t i = 0;
  for (; uSize - i >= 64; i += 64) {
    const __m512i zFirst = _mm512_loadu_si512(pFirst + i);
    const __m512i zSecond = _mm512_loadu_si512(pSecond + i);
    _mm512_storeu_si512(pFirst + i, zSecond);
    _mm512_storeu_si512(pSecond + i, zFirst);
  }
  if (i < uSize) {
    const __mmask64 k = LowBits(uSize - i);
    const __m512i zFirst = _mm512_maskz_loadu_epi8(k, pFirst + i);
    const __m512i zSecond = _mm512_maskz_loadu_epi8(k, pSecond + i);
    _mm512_mask_storeu_epi8(pFirst + i, k, zSecond);
    _mm512_mask_storeu_epi8(pSecond + i, k, zFirst);
  }
}

KMEMORY_TARGET_AVX512
void ExchangeAvx512(unsigned char* pFirst, unsigned char* pSecond, size_t uSize) {
  // A long exchange first takes the bytes up to a 64-byte boundary of the first range with a
  // mask, so that at least that range's loads and stores do not straddle cache lines.
  const size_t uHead = HeadBytes(pFirst, uSize);
  if (uHead != 0) {
    const __mmask64 k = LowBits(uHead);
    const __m512i zFirst = _mm512_maskz_loadu_epi8(k, pFirst);
    const __m512i zSecond = _mm512_maskz_loadu_epi8(k, pSecond);
    _mm512_mask_storeu_epi8(pFirst, k, zSecond);
    _mm512_mask_storeu_epi8(pSecond, k, zFirst);
  }
  Exchange(pFirst + uHead, pSecond + uHead, uSize - uHead);
}

// The units of U bytes of a register in reverse order.
template <int U>
KMEMORY_TARGET_AVX512 inline __m512i UnitsReversed(__m512i z) {
  if (U == 1) {
    const __m512i zControl =
        _mm512_broadcast_i32x4(_mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    z = _mm512_shuffle_epi8(z, zControl);
    return _mm512_shuffle_i64x2(z, z, 0x1B);
  }
  if (U == 2) {
    const __m512i zControl =
        _mm512_broadcast_i32x4(_mm_set_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14));
    z = _mm512_shuffle_epi8(z, zControl);
    return _mm512_shuffle_i64x2(z, z, 0x1B);
  }
  if (U == 4) {
    return _mm512_permutexvar_epi32(
        _mm512_set_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15), z);
  }
  if (U == 8) return _mm512_permutexvar_epi64(_mm512_set_epi64(0, 1, 2, 3, 4, 5, 6, 7), z);
  if (U == 16) return _mm512_shuffle_i64x2(z, z, 0x1B);
  return _mm512_shuffle_i64x2(z, z, 0x4E);  // U == 32
}

// Mirrors 64 bytes from each end at a time while whole registers of pairs remain, then leaves
// the middle, whose units pair up the same way, to the generic kernel.
template <int U>
KMEMORY_TARGET_AVX512 void MirrorUnits(unsigned char* pStart, size_t uSize) {
  unsigned char* pFront = pStart;
  unsigned char* pBack = pStart + uSize;
  while (static_cast<size_t>(pBack - pFront) / U / 2 >= 64 / U) {
    const __m512i zFront = _mm512_loadu_si512(pFront);
    const __m512i zBack = _mm512_loadu_si512(pBack - 64);
    _mm512_storeu_si512(pFront, UnitsReversed<U>(zBack));
    _mm512_storeu_si512(pBack - 64, UnitsReversed<U>(zFront));
    pFront += 64;
    pBack -= 64;
  }
  SwapMirrorGeneric(pFront, static_cast<size_t>(pBack - pFront), U);
}

KMEMORY_TARGET_AVX512
void SwapMirrorAvx512(unsigned char* pStart, size_t uSize, size_t uUnit) {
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
    case 32:
      return MirrorUnits<32>(pStart, uSize);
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

// Each pair of units of U bytes of a register exchanged.
template <int U>
KMEMORY_TARGET_AVX512 inline __m512i PairsExchanged(__m512i z) {
  if (U == 1) return _mm512_or_si512(_mm512_slli_epi16(z, 8), _mm512_srli_epi16(z, 8));
  if (U == 2) return _mm512_rol_epi32(z, 16);
  if (U == 4) return _mm512_rol_epi64(z, 32);
  if (U == 8) return _mm512_shuffle_epi32(z, static_cast<_MM_PERM_ENUM>(0x4E));
  if (U == 16) return _mm512_shuffle_i64x2(z, z, 0xB1);
  return _mm512_shuffle_i64x2(z, z, 0x4E);  // U == 32
}

template <int U>
KMEMORY_TARGET_AVX512 void ExchangePairs(unsigned char* pStart, size_t uPairs) {
  const size_t uSize = 2 * U * uPairs;
  size_t i = 0;
  for (; uSize - i >= 64; i += 64) {
    _mm512_storeu_si512(pStart + i, PairsExchanged<U>(_mm512_loadu_si512(pStart + i)));
  }
  if (i < uSize) {
    const __mmask64 k = LowBits(uSize - i);  // whole pairs
    _mm512_mask_storeu_epi8(pStart + i, k,
                            PairsExchanged<U>(_mm512_maskz_loadu_epi8(k, pStart + i)));
  }
}

KMEMORY_TARGET_AVX512
void SwapAdjacentAvx512(unsigned char* pStart, size_t uPairs, size_t uUnit) {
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
    case 32:
      return ExchangePairs<32>(pStart, uPairs);
    default:
      break;
  }
  for (; uPairs != 0; --uPairs) {
    Exchange(pStart, pStart + uUnit, uUnit);
    pStart += 2 * uUnit;
  }
}

// ---- Spaced copies with VBMI2. Where a period (an interval and a space) fits a register,
// each step handles as many whole periods as fit: an expanding load puts the intervals' bytes
// at the kept places and the space's bytes stay at the others (insertion), or a compress keeps
// the intervals' bytes (suppression). Longer periods are copied interval by interval.

// Copies uSize bytes forward; the destination lies below the source or apart from it.
KMEMORY_TARGET_AVX512 inline void CopyDown(unsigned char* pDestination,
                                           const unsigned char* pSource, size_t uSize) {
  if (uSize > 1024) {
    memmove(pDestination, pSource, uSize);
    return;
  }
  size_t i = 0;
  for (; uSize - i >= 64; i += 64) {
    _mm512_storeu_si512(pDestination + i, _mm512_loadu_si512(pSource + i));
  }
  if (i < uSize) {
    const __mmask64 k = LowBits(uSize - i);
    _mm512_mask_storeu_epi8(pDestination + i, k, _mm512_maskz_loadu_epi8(k, pSource + i));
  }
}

KMEMORY_TARGET_AVX512_VBMI2
void InsertSpacedVbmi2(unsigned char* pWrite, const unsigned char* pRead, size_t uIntervals,
                       size_t uInterval, const unsigned char* pSpace, size_t uSpace) {
  const size_t uPeriod = uInterval + uSpace;
  if (uPeriod > 64) {
    for (; uIntervals != 0; --uIntervals) {
      CopyDown(pWrite, pRead, uInterval);
      pWrite += uInterval;
      pRead += uInterval;
      if (pSpace != nullptr) CopyDown(pWrite, pSpace, uSpace);
      pWrite += uSpace;
    }
    return;
  }
  const size_t uPerStep = 64 / uPeriod;
  alignas(64) unsigned char aucImage[64] = {};
  unsigned long long ullKeep = 0;
  for (size_t j = 0; j < uPerStep * uPeriod; ++j) {
    const size_t r = j % uPeriod;
    if (r < uInterval) {
      ullKeep |= 1ull << j;
    } else if (pSpace != nullptr) {
      aucImage[j] = pSpace[r - uInterval];
    }
  }
  const __m512i zImage = _mm512_load_si512(aucImage);
  const size_t uReadStep = uPerStep * uInterval;
  const size_t uWriteStep = uPerStep * uPeriod;
  // A whole register is stored while what follows it is still to be written.
  for (; uIntervals * uPeriod >= 64; uIntervals -= uPerStep) {
    _mm512_storeu_si512(pWrite, _mm512_mask_expandloadu_epi8(zImage, ullKeep, pRead));
    pRead += uReadStep;
    pWrite += uWriteStep;
  }
  while (uIntervals != 0) {
    const size_t uNow = uIntervals < uPerStep ? uIntervals : uPerStep;
    const __mmask64 kOut = LowBits(uNow * uPeriod);
    _mm512_mask_storeu_epi8(pWrite, kOut,
                            _mm512_mask_expandloadu_epi8(zImage, ullKeep & kOut, pRead));
    pRead += uNow * uInterval;
    pWrite += uNow * uPeriod;
    uIntervals -= uNow;
  }
}

KMEMORY_TARGET_AVX512_VBMI2
void SuppressSpacedVbmi2(unsigned char* pWrite, const unsigned char* pRead, size_t uIntervals,
                         size_t uInterval, size_t uSpace) {
  const size_t uPeriod = uInterval + uSpace;
  if (uPeriod > 64) {
    for (; uIntervals != 0; --uIntervals) {
      CopyDown(pWrite, pRead, uInterval);
      pWrite += uInterval;
      pRead += uPeriod;
    }
    return;
  }
  const size_t uPerStep = 64 / uPeriod;
  unsigned long long ullKeep = 0;
  for (size_t j = 0; j < uPerStep * uPeriod; ++j) {
    if (j % uPeriod < uInterval) ullKeep |= 1ull << j;
  }
  // Each step reads its periods up to the end of their last interval (the space after it may
  // lie past the range) and writes only its kept bytes.
  while (uIntervals != 0) {
    const size_t uNow = uIntervals < uPerStep ? uIntervals : uPerStep;
    const __mmask64 kIn = LowBits((uNow - 1) * uPeriod + uInterval);
    const __m512i z = _mm512_maskz_loadu_epi8(kIn, pRead);
    _mm512_mask_storeu_epi8(pWrite, LowBits(uNow * uInterval),
                            _mm512_maskz_compress_epi8(ullKeep & kIn, z));
    pRead += uNow * uPeriod;
    pWrite += uNow * uInterval;
    uIntervals -= uNow;
  }
}

}  // namespace

void EditKernelsAvx512Fill(EditKernels* pEdit, const CpuFeatures& features) {
  pEdit->pSubstituteByte = SubstituteByteAvx512;
  pEdit->pSubstituteInSet = features.bVbmi ? SubstituteInSetVbmi : SubstituteInSetAvx512;
  pEdit->pExpandByte = ExpandByteAvx512;
  pEdit->pFillPattern = FillPatternAvx512;
  pEdit->pSwapMirror = SwapMirrorAvx512;
  pEdit->pExchange = ExchangeAvx512;
  pEdit->pSwapAdjacent = SwapAdjacentAvx512;
  if (features.bVbmi2) {
    pEdit->pSuppressByte = SuppressByteVbmi2;
    pEdit->pSuppressInSet = SuppressInSetVbmi2;
    pEdit->pInsertSpaced = InsertSpacedVbmi2;
    pEdit->pSuppressSpaced = SuppressSpacedVbmi2;
  }
}

}  // namespace kmemory_internal

#endif  // KMEMORY_X86
