// The AVX-512 scan kernels: 64 bytes a step, compares into mask registers. Sets of any size
// are tested with byte shuffles over their nibble tables; list searches filter positions with
// nibble masks of the records' first bytes. A range's last bytes are loaded with a mask, which
// reads (and faults on) no byte outside the range.

#include "kernels/kernel_levels.h"

#if KMEMORY_X86

// GCC 12 reports the undefined source operand inside many AVX-512 intrinsics as possibly
// uninitialized once they are inlined (a false report, fixed in later GCC).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#include <immintrin.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "kernels/x86_target.h"

namespace kmemory_internal {

namespace {

inline unsigned LowestBit(uint64_t uMask) { return static_cast<unsigned>(__builtin_ctzll(uMask)); }

// The mask of the first uCount bytes of a vector. REQUIRES: uCount < 64.
inline __mmask64 FirstBytes(size_t uCount) { return (1ull << uCount) - 1; }

// The bytes from p to the next multiple of 64 (0 when p is one), at most uSize: a loop takes
// them first with a mask, so that its full loads do not straddle cache lines.
inline size_t HeadBytes(const unsigned char* p, size_t uSize) {
  const size_t uHead = static_cast<size_t>(-reinterpret_cast<uintptr_t>(p) & 63);
  return uHead < uSize ? uHead : uSize;
}

// The 16 bytes at p in each 128-bit lane (the zero-masking form: GCC warns about the plain
// one's undefined source).
KMEMORY_TARGET_AVX512 inline __m512i Broadcast16(const unsigned char* p) {
  return _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

KMEMORY_TARGET_AVX512
size_t CountByteAvx512(const unsigned char* pStart, size_t uSize, unsigned char ucByte) {
  const __m512i zNeedle = _mm512_set1_epi8(static_cast<char>(ucByte));
  if (uSize <= 64) {
    const __mmask64 kAll = uSize == 64 ? ~0ull : FirstBytes(uSize);
    return static_cast<size_t>(__builtin_popcountll(
        _mm512_mask_cmpeq_epi8_mask(kAll, _mm512_maskz_loadu_epi8(kAll, pStart), zNeedle)));
  }
  size_t uCount = 0;
  // Short ranges gain nothing from aligning the loads.
  size_t i = uSize < 512 ? 0 : HeadBytes(pStart, uSize);
  if (i != 0) {
    const __mmask64 kHead = FirstBytes(i);
    uCount += static_cast<size_t>(__builtin_popcountll(
        _mm512_mask_cmpeq_epi8_mask(kHead, _mm512_maskz_loadu_epi8(kHead, pStart), zNeedle)));
  }
  for (; uSize - i >= 128; i += 128) {
    const __mmask64 kA = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(pStart + i), zNeedle);
    const __mmask64 kB = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(pStart + i + 64), zNeedle);
    uCount += static_cast<size_t>(__builtin_popcountll(kA) + __builtin_popcountll(kB));
  }
  for (; uSize - i >= 64; i += 64) {
    const __m512i z = _mm512_loadu_si512(pStart + i);
    uCount += static_cast<size_t>(__builtin_popcountll(_mm512_cmpeq_epi8_mask(z, zNeedle)));
  }
  if (i < uSize) {
    const __mmask64 kTail = FirstBytes(uSize - i);
    const __m512i z = _mm512_maskz_loadu_epi8(kTail, pStart + i);
    uCount +=
        static_cast<size_t>(__builtin_popcountll(_mm512_mask_cmpeq_epi8_mask(kTail, z, zNeedle)));
  }
  return uCount;
}

// ---------------------------------------------------------------------------------------------
// Sets: a byte's low nibble and top bit pick a row of its set's nibble table, and its high
// nibble one bit of that row (see ByteSet::aucNibbleRows). vpshufb gives 0 for an index with
// its top bit set, so row 0 is looked up with the byte itself and row 1 with its top bit
// flipped; a set without members from 0x80 up needs row 0 alone.
// ---------------------------------------------------------------------------------------------

struct SetTablesAvx512 {
  __m512i zRow0, zRow1, zBits, zNibble, zTop;
};

KMEMORY_TARGET_AVX512 inline SetTablesAvx512 SetTablesOf(const ByteSet& set) {
  static const unsigned char kaucBits[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                             1, 2, 4, 8, 16, 32, 64, 128};
  SetTablesAvx512 tables;
  tables.zRow0 = Broadcast16(set.aucNibbleRows[0]);
  tables.zRow1 = Broadcast16(set.aucNibbleRows[1]);
  tables.zBits = Broadcast16(kaucBits);
  tables.zNibble = _mm512_set1_epi8(0x0F);
  tables.zTop = _mm512_set1_epi8(static_cast<char>(0x80));
  return tables;
}

// One bit per byte of z that belongs to the set.
template <bool bHigh>
KMEMORY_TARGET_AVX512 inline __mmask64 SetMaskAvx512(__m512i z, const SetTablesAvx512& t) {
  const __m512i zHighNibbles = _mm512_and_si512(_mm512_srli_epi16(z, 4), t.zNibble);
  __m512i zRows = _mm512_shuffle_epi8(t.zRow0, z);
  if (bHigh) {
    zRows = _mm512_or_si512(zRows, _mm512_shuffle_epi8(t.zRow1, _mm512_xor_si512(z, t.zTop)));
  }
  return _mm512_test_epi8_mask(zRows, _mm512_shuffle_epi8(t.zBits, zHighNibbles));
}

template <bool bHigh>
KMEMORY_TARGET_AVX512 const unsigned char* FindInSetShuffled(const unsigned char* pStart,
                                                             size_t uSize, const ByteSet& set) {
  const SetTablesAvx512 t = SetTablesOf(set);
  size_t i = HeadBytes(pStart, uSize);
  if (i != 0) {
    const __mmask64 kHead = FirstBytes(i);
    const __mmask64 k = kHead & SetMaskAvx512<bHigh>(_mm512_maskz_loadu_epi8(kHead, pStart), t);
    if (k != 0) return pStart + LowestBit(k);
  }
  for (; uSize - i >= 128; i += 128) {
    const __mmask64 kA = SetMaskAvx512<bHigh>(_mm512_loadu_si512(pStart + i), t);
    const __mmask64 kB = SetMaskAvx512<bHigh>(_mm512_loadu_si512(pStart + i + 64), t);
    if ((kA | kB) == 0) continue;
    return kA != 0 ? pStart + i + LowestBit(kA) : pStart + i + 64 + LowestBit(kB);
  }
  for (; uSize - i >= 64; i += 64) {
    const __mmask64 k = SetMaskAvx512<bHigh>(_mm512_loadu_si512(pStart + i), t);
    if (k != 0) return pStart + i + LowestBit(k);
  }
  if (i == uSize) return nullptr;
  const __mmask64 kTail = FirstBytes(uSize - i);
  const __mmask64 k = kTail & SetMaskAvx512<bHigh>(_mm512_maskz_loadu_epi8(kTail, pStart + i), t);
  return k != 0 ? pStart + i + LowestBit(k) : nullptr;
}

template <bool bHigh>
KMEMORY_TARGET_AVX512 size_t CountInSetShuffled(const unsigned char* pStart, size_t uSize,
                                                const ByteSet& set) {
  const SetTablesAvx512 t = SetTablesOf(set);
  size_t uCount = 0;
  size_t i = HeadBytes(pStart, uSize);
  if (i != 0) {
    const __mmask64 kHead = FirstBytes(i);
    uCount += static_cast<size_t>(__builtin_popcountll(
        kHead & SetMaskAvx512<bHigh>(_mm512_maskz_loadu_epi8(kHead, pStart), t)));
  }
  for (; uSize - i >= 64; i += 64) {
    uCount += static_cast<size_t>(
        __builtin_popcountll(SetMaskAvx512<bHigh>(_mm512_loadu_si512(pStart + i), t)));
  }
  if (i == uSize) return uCount;
  const __mmask64 kTail = FirstBytes(uSize - i);
  const __mmask64 k = kTail & SetMaskAvx512<bHigh>(_mm512_maskz_loadu_epi8(kTail, pStart + i), t);
  return uCount + static_cast<size_t>(__builtin_popcountll(k));
}

KMEMORY_TARGET_AVX512
const unsigned char* FindInSetAvx512(const unsigned char* pStart, size_t uSize,
                                     const ByteSet& set) {
  if (set.lMembers == 0 || uSize == 0) return nullptr;
  if (set.lMembers == 1) {
    return static_cast<const unsigned char*>(memchr(pStart, set.aucFew[0], uSize));
  }
  if (!set.bVectorTables) return FindInSetGeneric(pStart, uSize, set);
  return set.bHighMembers ? FindInSetShuffled<true>(pStart, uSize, set)
                          : FindInSetShuffled<false>(pStart, uSize, set);
}

KMEMORY_TARGET_AVX512
size_t CountInSetAvx512(const unsigned char* pStart, size_t uSize, const ByteSet& set) {
  if (set.lMembers == 0) return 0;
  if (set.lMembers == 256) return uSize;
  if (set.lMembers == 1) return CountByteAvx512(pStart, uSize, set.aucFew[0]);
  if (!set.bVectorTables) return CountInSetGeneric(pStart, uSize, set);
  return set.bHighMembers ? CountInSetShuffled<true>(pStart, uSize, set)
                          : CountInSetShuffled<false>(pStart, uSize, set);
}

// With VBMI, a set with members from 0x80 up is tested through its 256-bit bitmap instead:
// vpermb reads only the low 6 bits of each index, so the bitmap doubled picks the bitmap's byte
// v & 31 for the byte v itself, and a table of 64 picks the bit v >> 5 for the index v >> 2
// (the bits a 16-bit shift brings in from the next byte lie above those 6), where the nibble
// tables would need a third shuffle.

struct SetBitmapAvx512 {
  __m512i zBitmap, zBitOf;
};

KMEMORY_TARGET_AVX512_VBMI inline SetBitmapAvx512 SetBitmapOf(const ByteSet& set) {
  alignas(64) static const unsigned char kaucBitOf[64] = {
      1,  1,  1,  1,  1,  1,  1,  1,  2,  2,  2,  2,  2,   2,   2,   2,   4,   4,   4,   4,  4,  4,
      4,  4,  8,  8,  8,  8,  8,  8,  8,  8,  16, 16, 16,  16,  16,  16,  16,  16,  32,  32, 32, 32,
      32, 32, 32, 32, 64, 64, 64, 64, 64, 64, 64, 64, 128, 128, 128, 128, 128, 128, 128, 128};
  SetBitmapAvx512 bitmap;
  bitmap.zBitmap =
      _mm512_broadcast_i64x4(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(set.aucBits)));
  bitmap.zBitOf = _mm512_load_si512(kaucBitOf);
  return bitmap;
}

KMEMORY_TARGET_AVX512_VBMI inline __mmask64 SetMaskBitmap(__m512i z, const SetBitmapAvx512& t) {
  return _mm512_test_epi8_mask(_mm512_permutexvar_epi8(z, t.zBitmap),
                               _mm512_permutexvar_epi8(_mm512_srli_epi16(z, 2), t.zBitOf));
}

KMEMORY_TARGET_AVX512_VBMI
const unsigned char* FindInSetBitmap(const unsigned char* pStart, size_t uSize,
                                     const ByteSet& set) {
  const SetBitmapAvx512 t = SetBitmapOf(set);
  size_t i = HeadBytes(pStart, uSize);
  if (i != 0) {
    const __mmask64 kHead = FirstBytes(i);
    const __mmask64 k = kHead & SetMaskBitmap(_mm512_maskz_loadu_epi8(kHead, pStart), t);
    if (k != 0) return pStart + LowestBit(k);
  }
  for (; uSize - i >= 128; i += 128) {
    const __mmask64 kA = SetMaskBitmap(_mm512_loadu_si512(pStart + i), t);
    const __mmask64 kB = SetMaskBitmap(_mm512_loadu_si512(pStart + i + 64), t);
    if ((kA | kB) == 0) continue;
    return kA != 0 ? pStart + i + LowestBit(kA) : pStart + i + 64 + LowestBit(kB);
  }
  for (; uSize - i >= 64; i += 64) {
    const __mmask64 k = SetMaskBitmap(_mm512_loadu_si512(pStart + i), t);
    if (k != 0) return pStart + i + LowestBit(k);
  }
  if (i == uSize) return nullptr;
  const __mmask64 kTail = FirstBytes(uSize - i);
  const __mmask64 k = kTail & SetMaskBitmap(_mm512_maskz_loadu_epi8(kTail, pStart + i), t);
  return k != 0 ? pStart + i + LowestBit(k) : nullptr;
}

KMEMORY_TARGET_AVX512_VBMI
size_t CountInSetBitmap(const unsigned char* pStart, size_t uSize, const ByteSet& set) {
  const SetBitmapAvx512 t = SetBitmapOf(set);
  size_t uCount = 0;
  size_t i = HeadBytes(pStart, uSize);
  if (i != 0) {
    const __mmask64 kHead = FirstBytes(i);
    uCount += static_cast<size_t>(
        __builtin_popcountll(kHead & SetMaskBitmap(_mm512_maskz_loadu_epi8(kHead, pStart), t)));
  }
  for (; uSize - i >= 64; i += 64) {
    uCount +=
        static_cast<size_t>(__builtin_popcountll(SetMaskBitmap(_mm512_loadu_si512(pStart + i), t)));
  }
  if (i == uSize) return uCount;
  const __mmask64 kTail = FirstBytes(uSize - i);
  const __mmask64 k = kTail & SetMaskBitmap(_mm512_maskz_loadu_epi8(kTail, pStart + i), t);
  return uCount + static_cast<size_t>(__builtin_popcountll(k));
}

KMEMORY_TARGET_AVX512
const unsigned char* FindInSetAvx512Vbmi(const unsigned char* pStart, size_t uSize,
                                         const ByteSet& set) {
  if (!set.bVectorTables) return FindInSetGeneric(pStart, uSize, set);
  if (!set.bHighMembers || set.lMembers <= 1 || uSize == 0) {
    return FindInSetAvx512(pStart, uSize, set);
  }
  return FindInSetBitmap(pStart, uSize, set);
}

KMEMORY_TARGET_AVX512
size_t CountInSetAvx512Vbmi(const unsigned char* pStart, size_t uSize, const ByteSet& set) {
  if (!set.bVectorTables) return CountInSetGeneric(pStart, uSize, set);
  if (!set.bHighMembers || set.lMembers <= 1 || set.lMembers == 256) {
    return CountInSetAvx512(pStart, uSize, set);
  }
  return CountInSetBitmap(pStart, uSize, set);
}

// ---------------------------------------------------------------------------------------------
// Blocks
// ---------------------------------------------------------------------------------------------

// A position is a candidate when it holds the pattern's first byte, its middle byte and its
// last byte at their places: those are compared in full, lowest first.

// What picks a pattern's candidates: its first, middle and last bytes, and where they are.
struct BlockProbe {
  size_t uMid;
  size_t uLast;
  __m512i zFirst;
  __m512i zMid;
  __m512i zLast;
};

// REQUIRES: uBlock >= 1.
KMEMORY_TARGET_AVX512 inline BlockProbe BlockProbeOf(const unsigned char* pBlock, size_t uBlock) {
  BlockProbe probe;
  probe.uMid = uBlock / 2;
  probe.uLast = uBlock - 1;
  probe.zFirst = _mm512_set1_epi8(static_cast<char>(pBlock[0]));
  probe.zMid = _mm512_set1_epi8(static_cast<char>(pBlock[probe.uMid]));
  probe.zLast = _mm512_set1_epi8(static_cast<char>(pBlock[probe.uLast]));
  return probe;
}

// The candidates among the 64 positions at p (those of kLoad).
KMEMORY_TARGET_AVX512 inline __mmask64 BlockCandidates(const unsigned char* p, __mmask64 kLoad,
                                                       const BlockProbe& probe) {
  __mmask64 k = _mm512_mask_cmpeq_epi8_mask(kLoad, _mm512_maskz_loadu_epi8(kLoad, p), probe.zFirst);
  k = _mm512_mask_cmpeq_epi8_mask(k, _mm512_maskz_loadu_epi8(kLoad, p + probe.uLast), probe.zLast);
  return _mm512_mask_cmpeq_epi8_mask(k, _mm512_maskz_loadu_epi8(kLoad, p + probe.uMid), probe.zMid);
}

KMEMORY_TARGET_AVX512 inline __mmask64 BlockCandidates(const unsigned char* p,
                                                       const BlockProbe& probe) {
  __mmask64 k = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p), probe.zFirst);
  k = _mm512_mask_cmpeq_epi8_mask(k, _mm512_loadu_si512(p + probe.uLast), probe.zLast);
  return _mm512_mask_cmpeq_epi8_mask(k, _mm512_loadu_si512(p + probe.uMid), probe.zMid);
}

// The bytes of a pattern between its first and its last, which the block finds compare at
// each candidate, with no call: a call (memcmp for more than 16 bytes) made the loops around
// keep their vectors on the stack. Up to 16 bytes, two words from each side (a masked vector
// load was slower, being split across cache lines most of the time); more, the first 64 held
// in a register against one masked load, then the rest 64 bytes a step.
struct BlockInside {
  const unsigned char* pBytes;  // the pattern's second byte
  size_t uSize;                 // the pattern's size less 2
  __mmask64 kHead;              // the first min(uSize, 64) bytes
  __m512i zHead;
};

// REQUIRES: uBlock >= 2.
KMEMORY_TARGET_AVX512 inline BlockInside BlockInsideOf(const unsigned char* pBlock, size_t uBlock) {
  BlockInside inside;
  inside.pBytes = pBlock + 1;
  inside.uSize = uBlock - 2;
  inside.kHead = inside.uSize >= 64 ? ~0ull : FirstBytes(inside.uSize);
  inside.zHead = _mm512_maskz_loadu_epi8(inside.kHead, inside.pBytes);
  return inside;
}

// Whether the bytes after p's first are the pattern's inside bytes.
KMEMORY_TARGET_AVX512 inline bool BlockInsideEqual(const unsigned char* p,
                                                   const BlockInside& inside) {
  const unsigned char* const pText = p + 1;
  if (inside.uSize <= 16) return BytesEqual(pText, inside.pBytes, inside.uSize);
  if (_mm512_mask_cmpneq_epi8_mask(inside.kHead, _mm512_maskz_loadu_epi8(inside.kHead, pText),
                                   inside.zHead) != 0) {
    return false;
  }
  for (size_t o = 64; o < inside.uSize; o += 64) {
    const __mmask64 k = inside.uSize - o >= 64 ? ~0ull : FirstBytes(inside.uSize - o);
    if (_mm512_mask_cmpneq_epi8_mask(k, _mm512_maskz_loadu_epi8(k, pText + o),
                                     _mm512_maskz_loadu_epi8(k, inside.pBytes + o)) != 0) {
      return false;
    }
  }
  return true;
}

// BlockEachVerify with the inside compared by BlockInsideEqual. (A shared loop that took the
// compare as a lambda would not have it inlined: the lambda's AVX-512 target is not the
// shared function's.)
KMEMORY_TARGET_AVX512 inline bool BlockEachVerifyAvx512(const unsigned char* pStart, size_t i,
                                                        uint64_t k, const BlockInside& inside,
                                                        size_t uBlock, size_t* puOffsets,
                                                        size_t* puFound, size_t uMax,
                                                        size_t* puNext, size_t* puFailedBytes) {
  k &= PositionsFrom(*puNext, i);
  while (k != 0) {
    const size_t j = i + static_cast<size_t>(__builtin_ctzll(k));
    if (BlockInsideEqual(pStart + j, inside)) {
      puOffsets[(*puFound)++] = j;
      if (*puFound == uMax) return true;
      *puNext = j + uBlock;
      k &= PositionsFrom(*puNext, i);
    } else {
      *puFailedBytes += uBlock;
      k &= k - 1;
    }
  }
  return false;
}

// A pattern of 2 to 16 bytes, compared whole at a candidate with a word W from each end (W of
// 8 bytes for 8 bytes or more, of 4 for 4 to 7, of 2 for 2 or 3), the pattern's words held in
// registers (read from the pattern, they would be read again after every offset stored, which
// the compiler cannot tell from the pattern's bytes). W is a template argument, so that the
// loop around holds no choice of width and keeps its values in registers.
template <typename W>
struct ShortBlock {
  W head;          // the pattern's first sizeof(W) bytes
  W tail;          // its last sizeof(W) bytes
  size_t uTailAt;  // where they begin
};

// REQUIRES: sizeof(W) <= uBlock <= 2 * sizeof(W).
template <typename W>
inline ShortBlock<W> ShortBlockOf(const unsigned char* pBlock, size_t uBlock) {
  ShortBlock<W> block;
  block.uTailAt = uBlock - sizeof(W);
  memcpy(&block.head, pBlock, sizeof(W));
  memcpy(&block.tail, pBlock + block.uTailAt, sizeof(W));
  return block;
}

// Whether the pattern lies at p.
template <typename W>
inline bool BlockAt(const unsigned char* p, const ShortBlock<W>& block) {
  W head, tail;
  memcpy(&head, p, sizeof(W));
  memcpy(&tail, p + block.uTailAt, sizeof(W));
  return ((head ^ block.head) | (tail ^ block.tail)) == 0;
}

// Whether the pattern lies at p, whose first and last bytes are in place.
KMEMORY_TARGET_AVX512 inline bool BlockAt(const unsigned char* p, const BlockInside& inside) {
  return BlockInsideEqual(p, inside);
}

// Stores the occurrences among the candidates k (positions i + b for bit b) at *ppuOut, each
// failed candidate adding the pattern's size to *puFailedBytes; true when *ppuOut reached
// puEnd. Block: a ShortBlock or a BlockInside.
template <typename Block>
KMEMORY_TARGET_AVX512 inline bool DisjointTake(const unsigned char* pStart, size_t i, uint64_t k,
                                               const Block& block, size_t uBlock, size_t** ppuOut,
                                               size_t* puEnd, size_t* puFailedBytes) {
  for (; k != 0; k &= k - 1) {
    const size_t j = i + static_cast<size_t>(__builtin_ctzll(k));
    if (BlockAt(pStart + j, block)) {
      *(*ppuOut)++ = j;
      if (*ppuOut == puEnd) return true;
    } else {
      *puFailedBytes += uBlock;
    }
  }
  return false;
}

// Patterns of up to this many bytes are tested for self-overlap (BlockSelfDisjoint, whose
// time grows with the square of the size at worst) to take the loop below.
constexpr size_t kDisjointBlockMax = 64;

// FindBlockEachAvx512 for a pattern of 2 to kDisjointBlockMax bytes of which no two
// occurrences can overlap (BlockSelfDisjoint), compared at candidates by BlockAt(p, block):
// every candidate where the whole pattern lies is an occurrence, with no note of where the last
// one ended. Where occurrences are frequent, as in text of short records, the work is per
// occurrence; this loop does the least of it, with every value in a register. The first 64
// positions are tested with unaligned loads, then vectors from a multiple of 64; text on which
// too many candidates fail goes on with Two-Way.
template <typename Block>
KMEMORY_TARGET_AVX512 size_t FindDisjointBlockEachAvx512(const unsigned char* pStart, size_t uSize,
                                                         const unsigned char* pBlock, size_t uBlock,
                                                         const Block& block, size_t* puOffsets,
                                                         size_t uMax) {
  const size_t uPositions = uSize - uBlock + 1;
  const BlockProbe probe = BlockProbeOf(pBlock, uBlock);
  size_t* puOut = puOffsets;
  size_t* const puEnd = puOffsets + uMax;
  size_t uFailedBytes = 0;
  const __mmask64 kFirst = uPositions >= 64 ? ~0ull : FirstBytes(uPositions);
  if (DisjointTake(pStart, 0, BlockCandidates(pStart, kFirst, probe), block, uBlock, &puOut, puEnd,
                   &uFailedBytes)) {
    return uMax;
  }
  if (uPositions <= 64) return static_cast<size_t>(puOut - puOffsets);
  // The vector from a multiple of 64 that holds position 64, less the positions before 64.
  size_t i = 64 - (reinterpret_cast<uintptr_t>(pStart + 64) & 63);
  const __mmask64 kLoad = uPositions - i >= 64 ? ~0ull : FirstBytes(uPositions - i);
  if (DisjointTake(pStart, i, BlockCandidates(pStart + i, kLoad, probe) & (~0ull << (64 - i)),
                   block, uBlock, &puOut, puEnd, &uFailedBytes)) {
    return uMax;
  }
  for (i += 64; i < uPositions && uPositions - i >= 128; i += 128) {
    PrefetchAhead(pStart + i);
    PrefetchAhead(pStart + i + 64);
    const uint64_t kA = BlockCandidates(pStart + i, probe);
    const uint64_t kB = BlockCandidates(pStart + i + 64, probe);
    if ((kA | kB) == 0) continue;
    if (DisjointTake(pStart, i, kA, block, uBlock, &puOut, puEnd, &uFailedBytes) ||
        DisjointTake(pStart, i + 64, kB, block, uBlock, &puOut, puEnd, &uFailedBytes)) {
      return uMax;
    }
    if (uFailedBytes != 0 && TooManyFailures(uFailedBytes, i)) {
      return FindBlockEachTwoWay(pStart, uSize, pBlock, uBlock, puOffsets,
                                 static_cast<size_t>(puOut - puOffsets), uMax, i + 128);
    }
  }
  for (; i < uPositions && uPositions - i >= 64; i += 64) {
    if (DisjointTake(pStart, i, BlockCandidates(pStart + i, probe), block, uBlock, &puOut, puEnd,
                     &uFailedBytes)) {
      return uMax;
    }
  }
  if (i < uPositions) {
    const __mmask64 kTail = FirstBytes(uPositions - i);
    if (DisjointTake(pStart, i, BlockCandidates(pStart + i, kTail, probe), block, uBlock, &puOut,
                     puEnd, &uFailedBytes)) {
      return uMax;
    }
  }
  return static_cast<size_t>(puOut - puOffsets);
}

// The occurrences without overlap. The first 64 positions are tested at once with unaligned
// loads (masked when there are fewer), so that a hit near the start costs no alignment set-up;
// then vectors from a multiple of 64, two a step, with the positions already examined or
// inside the last occurrence found (before uNext) left out, and those wholly before uNext
// passed over. Text on which too many candidates fail goes on with Two-Way.
KMEMORY_TARGET_AVX512
size_t FindBlockEachAvx512(const unsigned char* pStart, size_t uSize, const unsigned char* pBlock,
                           size_t uBlock, size_t* puOffsets, size_t uMax) {
  if (uSize < uBlock || uMax == 0) return 0;
  if (uBlock == 1) return FindBlockEachGeneric(pStart, uSize, pBlock, uBlock, puOffsets, uMax);
  if (uBlock <= kDisjointBlockMax && BlockSelfDisjoint(pBlock, uBlock)) {
    if (uBlock > 16) {
      return FindDisjointBlockEachAvx512(pStart, uSize, pBlock, uBlock,
                                         BlockInsideOf(pBlock, uBlock), puOffsets, uMax);
    }
    if (uBlock >= 8) {
      return FindDisjointBlockEachAvx512(pStart, uSize, pBlock, uBlock,
                                         ShortBlockOf<uint64_t>(pBlock, uBlock), puOffsets, uMax);
    }
    if (uBlock >= 4) {
      return FindDisjointBlockEachAvx512(pStart, uSize, pBlock, uBlock,
                                         ShortBlockOf<uint32_t>(pBlock, uBlock), puOffsets, uMax);
    }
    return FindDisjointBlockEachAvx512(pStart, uSize, pBlock, uBlock,
                                       ShortBlockOf<uint16_t>(pBlock, uBlock), puOffsets, uMax);
  }
  const size_t uPositions = uSize - uBlock + 1;
  const BlockProbe probe = BlockProbeOf(pBlock, uBlock);
  const BlockInside inside = BlockInsideOf(pBlock, uBlock);
  size_t uFound = 0, uNext = 0, uFailedBytes = 0;
  const __mmask64 kFirst = uPositions >= 64 ? ~0ull : FirstBytes(uPositions);
  if (BlockEachVerifyAvx512(pStart, 0, BlockCandidates(pStart, kFirst, probe), inside, uBlock,
                            puOffsets, &uFound, uMax, &uNext, &uFailedBytes)) {
    return uFound;
  }
  if (uPositions <= 64) return uFound;
  if (uNext < 64) uNext = 64;
  // The vector from a multiple of 64 that holds position 64.
  size_t i = 64 - (reinterpret_cast<uintptr_t>(pStart + 64) & 63);
  for (;;) {
    if (uNext > i) i += (uNext - i) & ~size_t{63};
    if (i >= uPositions || uNext >= uPositions) return uFound;
    if (uPositions - i >= 128) {
      PrefetchAhead(pStart + i);
      PrefetchAhead(pStart + i + 64);
      const uint64_t kA = BlockCandidates(pStart + i, probe);
      const uint64_t kB = BlockCandidates(pStart + i + 64, probe);
      if ((kA | kB) != 0) {
        if (BlockEachVerifyAvx512(pStart, i, kA, inside, uBlock, puOffsets, &uFound, uMax, &uNext,
                                  &uFailedBytes) ||
            BlockEachVerifyAvx512(pStart, i + 64, kB, inside, uBlock, puOffsets, &uFound, uMax,
                                  &uNext, &uFailedBytes)) {
          return uFound;
        }
        if (uFailedBytes != 0 && TooManyFailures(uFailedBytes, i)) {
          return FindBlockEachTwoWay(pStart, uSize, pBlock, uBlock, puOffsets, uFound, uMax,
                                     uNext > i + 128 ? uNext : i + 128);
        }
      }
      i += 128;
      continue;
    }
    const __mmask64 kLoad = uPositions - i >= 64 ? ~0ull : FirstBytes(uPositions - i);
    if (BlockEachVerifyAvx512(pStart, i, BlockCandidates(pStart + i, kLoad, probe), inside, uBlock,
                              puOffsets, &uFound, uMax, &uNext, &uFailedBytes)) {
      return uFound;
    }
    i += 64;
  }
}

// The first candidate of k (positions from p) at which the whole pattern lies; each one that
// fails adds the pattern's size to *puFailedBytes.
KMEMORY_TARGET_AVX512 inline const unsigned char* BlockVerify(const unsigned char* p, uint64_t k,
                                                              const BlockInside& inside,
                                                              size_t uBlock,
                                                              size_t* puFailedBytes) {
  for (; k != 0; k &= k - 1) {
    const unsigned char* const pCandidate = p + LowestBit(k);
    if (BlockInsideEqual(pCandidate, inside)) return pCandidate;
    *puFailedBytes += uBlock;
  }
  return nullptr;
}

// Two vectors of positions a step after a first one that ends at a multiple of 64; text on
// which too many candidates fail goes on with Two-Way.
KMEMORY_TARGET_AVX512
const unsigned char* FindBlockAvx512(const unsigned char* pStart, size_t uSize,
                                     const unsigned char* pBlock, size_t uBlock) {
  if (uSize < uBlock) return nullptr;
  if (uBlock == 1) return static_cast<const unsigned char*>(memchr(pStart, pBlock[0], uSize));
  const size_t uPositions = uSize - uBlock + 1;
  // Too few positions to pay for setting up the vectors.
  if (uPositions < 64) return FindBlockGeneric(pStart, uSize, pBlock, uBlock);
  const BlockProbe probe = BlockProbeOf(pBlock, uBlock);
  const BlockInside inside = BlockInsideOf(pBlock, uBlock);
  size_t uFailedBytes = 0;
  size_t i = HeadBytes(pStart, uPositions);
  if (i != 0) {
    const uint64_t k = BlockCandidates(pStart, FirstBytes(i), probe);
    const unsigned char* pFound = BlockVerify(pStart, k, inside, uBlock, &uFailedBytes);
    if (pFound != nullptr) return pFound;
  }
  while (uPositions - i >= 128) {
    PrefetchAhead(pStart + i);
    PrefetchAhead(pStart + i + 64);
    const uint64_t kA = BlockCandidates(pStart + i, probe);
    const uint64_t kB = BlockCandidates(pStart + i + 64, probe);
    if ((kA | kB) != 0) {
      const unsigned char* pFound = BlockVerify(pStart + i, kA, inside, uBlock, &uFailedBytes);
      if (pFound == nullptr) {
        pFound = BlockVerify(pStart + i + 64, kB, inside, uBlock, &uFailedBytes);
      }
      if (pFound != nullptr) return pFound;
      if (TooManyFailures(uFailedBytes, i)) {
        return FindBlockTwoWay(pStart + i + 128, uSize - i - 128, pBlock, uBlock);
      }
    }
    i += 128;
  }
  for (; i < uPositions; i += 64) {
    const __mmask64 kLoad = uPositions - i >= 64 ? ~0ull : FirstBytes(uPositions - i);
    const uint64_t k = BlockCandidates(pStart + i, kLoad, probe);
    const unsigned char* pFound = BlockVerify(pStart + i, k, inside, uBlock, &uFailedBytes);
    if (pFound != nullptr) return pFound;
  }
  return nullptr;
}

// The nibble masks of the records' first L bytes: a position passes when some bucket has the
// bits of all L bytes at it (see BlocksStarts::aucNibbleLow).
template <int L>
KMEMORY_TARGET_AVX512 inline __mmask64 NibbleMasksAvx512(const unsigned char* p, __mmask64 kLoad,
                                                         const __m512i* azLow,
                                                         const __m512i* azHigh, __m512i zNibble) {
  __m512i zBuckets = _mm512_set1_epi8(-1);
  for (int k = 0; k < L; ++k) {
    const __m512i z = _mm512_maskz_loadu_epi8(kLoad, p + k);
    const __m512i zLow = _mm512_shuffle_epi8(azLow[k], _mm512_and_si512(z, zNibble));
    const __m512i zHigh =
        _mm512_shuffle_epi8(azHigh[k], _mm512_and_si512(_mm512_srli_epi16(z, 4), zNibble));
    zBuckets = _mm512_ternarylogic_epi32(zBuckets, zLow, zHigh, 0x80);  // a & b & c
  }
  return _mm512_mask_test_epi8_mask(kLoad, zBuckets, zBuckets);
}

template <int L>
KMEMORY_TARGET_AVX512 const unsigned char* FindByNibbleMasks(const unsigned char* pStart,
                                                             size_t uPositions,
                                                             const BlocksStarts& starts) {
  __m512i azLow[L], azHigh[L];
  for (int k = 0; k < L; ++k) {
    azLow[k] = Broadcast16(starts.aucNibbleLow[k]);
    azHigh[k] = Broadcast16(starts.aucNibbleHigh[k]);
  }
  const __m512i zNibble = _mm512_set1_epi8(0x0F);
  const __mmask64 kAll = ~0ull;
  size_t i = 0;
  for (; uPositions - i >= 128; i += 128) {
    PrefetchAhead(pStart + i);
    PrefetchAhead(pStart + i + 64);
    const __mmask64 kA = NibbleMasksAvx512<L>(pStart + i, kAll, azLow, azHigh, zNibble);
    const __mmask64 kB = NibbleMasksAvx512<L>(pStart + i + 64, kAll, azLow, azHigh, zNibble);
    if ((kA | kB) == 0) continue;
    return kA != 0 ? pStart + i + LowestBit(kA) : pStart + i + 64 + LowestBit(kB);
  }
  for (; i < uPositions; i += 64) {
    const __mmask64 kLoad = uPositions - i >= 64 ? kAll : FirstBytes(uPositions - i);
    const __mmask64 k = NibbleMasksAvx512<L>(pStart + i, kLoad, azLow, azHigh, zNibble);
    if (k != 0) return pStart + i + LowestBit(k);
  }
  return nullptr;
}

// The prefix hash, 16 positions a vector: their keys widened to 32-bit lanes, hashed, and their
// bits gathered from the table (see BlocksStarts::aucPrefixHash).
template <int L>
KMEMORY_TARGET_AVX512 inline __mmask16 PrefixHashMaskAvx512(const unsigned char* p,
                                                            const unsigned char* pTable) {
  __m512i zKeys = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  for (int k = 1; k < L; ++k) {
    const __m512i z =
        _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)));
    zKeys = _mm512_or_si512(zKeys, _mm512_slli_epi32(z, 8 * k));
  }
  // The starts of this level always have the whole table (kPrefixHashBits bits).
  const __m512i zHash =
      _mm512_srli_epi32(_mm512_mullo_epi32(zKeys, _mm512_set1_epi32(static_cast<int>(0x9E3779B1u))),
                        32 - kPrefixHashBits);
  const __m512i zWords = _mm512_i32gather_epi32(_mm512_srli_epi32(zHash, 5), pTable, 4);
  const __m512i zBits = _mm512_srlv_epi32(zWords, _mm512_and_si512(zHash, _mm512_set1_epi32(31)));
  return _mm512_test_epi32_mask(zBits, _mm512_set1_epi32(1));
}

template <int L>
KMEMORY_TARGET_AVX512 const unsigned char* FindByPrefixHash(const unsigned char* pStart,
                                                            size_t uSize,
                                                            const BlocksStarts& starts) {
  const size_t uPositions = uSize - static_cast<size_t>(starts.ullShortest) + 1;
  const unsigned char* const pTable = starts.aucPrefixHash;
  size_t i = 0;
  for (; uPositions - i >= 32; i += 32) {
    PrefetchAhead(pStart + i);
    const unsigned uA = PrefixHashMaskAvx512<L>(pStart + i, pTable);
    const unsigned uB = PrefixHashMaskAvx512<L>(pStart + i + 16, pTable);
    if ((uA | uB) == 0) continue;
    return pStart + i + LowestBit(uA | (uB << 16));
  }
  for (; uPositions - i >= 16; i += 16) {
    const unsigned uMask = PrefixHashMaskAvx512<L>(pStart + i, pTable);
    if (uMask != 0) return pStart + i + LowestBit(uMask);
  }
  return FindBlocksStartByHash(pStart + i, uSize - i, starts);
}

KMEMORY_TARGET_AVX512
const unsigned char* FindBlocksStartAvx512(const unsigned char* pStart, size_t uSize,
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
  if (!starts.bPrefixHash) return FindBlocksStartBySet(pStart, uSize, starts, FindInSetGeneric);
  switch (starts.lPrefixBytes) {
    case 1:
      return FindByPrefixHash<1>(pStart, uSize, starts);
    case 2:
      return FindByPrefixHash<2>(pStart, uSize, starts);
    case 3:
      return FindByPrefixHash<3>(pStart, uSize, starts);
    default:
      return FindByPrefixHash<4>(pStart, uSize, starts);
  }
}

// ---------------------------------------------------------------------------------------------
// Reverse finds: vectors from the range's end down, two a step; the range's first bytes are
// loaded with a mask.
// ---------------------------------------------------------------------------------------------

inline unsigned HighestBit(uint64_t uMask) {
  return 63u - static_cast<unsigned>(__builtin_clzll(uMask));
}

// The last position of [pStart, pStart + uSize) that hits() marks, where hits(p, kLoad) gives
// one bit per byte of the 64 at p, among those of kLoad, which it alone loads.
template <typename Hits>
KMEMORY_TARGET_AVX512 inline const unsigned char* FindLastAvx512(const unsigned char* pStart,
                                                                 size_t uSize, Hits hits) {
  size_t i = uSize;
  while (i >= 128) {
    i -= 128;
    const uint64_t kB = hits(pStart + i + 64, ~0ull);
    const uint64_t kA = hits(pStart + i, ~0ull);
    if ((kA | kB) == 0) continue;
    return kB != 0 ? pStart + i + 64 + HighestBit(kB) : pStart + i + HighestBit(kA);
  }
  if (i >= 64) {
    i -= 64;
    const uint64_t k = hits(pStart + i, ~0ull);
    if (k != 0) return pStart + i + HighestBit(k);
  }
  if (i == 0) return nullptr;
  const uint64_t k = hits(pStart, FirstBytes(i));
  return k != 0 ? pStart + HighestBit(k) : nullptr;
}

KMEMORY_TARGET_AVX512
const unsigned char* FindByteLastAvx512(const unsigned char* pStart, size_t uSize,
                                        unsigned char ucByte) {
  const __m512i zNeedle = _mm512_set1_epi8(static_cast<char>(ucByte));
  return FindLastAvx512(
      pStart, uSize, [zNeedle](const unsigned char* p, __mmask64 kLoad) KMEMORY_TARGET_AVX512 {
        return static_cast<uint64_t>(
            _mm512_mask_cmpeq_epi8_mask(kLoad, _mm512_maskz_loadu_epi8(kLoad, p), zNeedle));
      });
}

template <bool bHigh>
KMEMORY_TARGET_AVX512 const unsigned char* FindInSetLastShuffled(const unsigned char* pStart,
                                                                 size_t uSize, const ByteSet& set) {
  const SetTablesAvx512 t = SetTablesOf(set);
  return FindLastAvx512(
      pStart, uSize, [&t](const unsigned char* p, __mmask64 kLoad) KMEMORY_TARGET_AVX512 {
        return static_cast<uint64_t>(kLoad &
                                     SetMaskAvx512<bHigh>(_mm512_maskz_loadu_epi8(kLoad, p), t));
      });
}

KMEMORY_TARGET_AVX512
const unsigned char* FindInSetLastAvx512(const unsigned char* pStart, size_t uSize,
                                         const ByteSet& set) {
  if (set.lMembers == 0 || uSize == 0) return nullptr;
  if (set.lMembers == 1) return FindByteLastAvx512(pStart, uSize, set.aucFew[0]);
  if (!set.bVectorTables) return FindInSetLastGeneric(pStart, uSize, set);
  return set.bHighMembers ? FindInSetLastShuffled<true>(pStart, uSize, set)
                          : FindInSetLastShuffled<false>(pStart, uSize, set);
}

// The positions that hold the pattern's first, middle and last bytes at their places are
// compared in full, highest first; text on which too many candidates fail goes on with
// Two-Way.
KMEMORY_TARGET_AVX512
const unsigned char* FindBlockLastAvx512(const unsigned char* pStart, size_t uSize,
                                         const unsigned char* pBlock, size_t uBlock) {
  if (uSize < uBlock) return nullptr;
  if (uBlock == 1) return FindByteLastAvx512(pStart, uSize, pBlock[0]);
  const size_t uPositions = uSize - uBlock + 1;
  const BlockProbe probe = BlockProbeOf(pBlock, uBlock);
  const BlockInside inside = BlockInsideOf(pBlock, uBlock);
  size_t uFailedBytes = 0;
  size_t i = uPositions;
  while (i != 0) {
    size_t uCount = 64;
    if (i >= 64) {
      i -= 64;
    } else {
      uCount = i;
      i = 0;
    }
    const __mmask64 kLoad = uCount == 64 ? ~0ull : FirstBytes(uCount);
    uint64_t k = BlockCandidates(pStart + i, kLoad, probe);
    while (k != 0) {
      const unsigned uBit = HighestBit(k);
      if (BlockInsideEqual(pStart + i + uBit, inside)) return pStart + i + uBit;
      uFailedBytes += uBlock;
      k &= ~(1ull << uBit);
    }
    // Too many failed candidates: Two-Way over the positions below i.
    if (uFailedBytes != 0 && i != 0 && TooManyFailures(uFailedBytes, uPositions - i)) {
      return FindBlockLastTwoWay(pStart, i + uBlock - 1, pBlock, uBlock);
    }
  }
  return nullptr;
}

}  // namespace

void ScanKernelsAvx512Fill(ScanKernels* pScan, const CpuFeatures& features) {
  pScan->pCountByte = CountByteAvx512;
  pScan->pFindInSet = features.bVbmi ? FindInSetAvx512Vbmi : FindInSetAvx512;
  pScan->pCountInSet = features.bVbmi ? CountInSetAvx512Vbmi : CountInSetAvx512;
  pScan->pFindBlock = FindBlockAvx512;
  pScan->pFindBlockEach = FindBlockEachAvx512;
  pScan->pFindBlocksStart = FindBlocksStartAvx512;
  pScan->pFindByteLast = FindByteLastAvx512;
  pScan->pFindInSetLast = FindInSetLastAvx512;
  pScan->pFindBlockLast = FindBlockLastAvx512;
}

}  // namespace kmemory_internal

#endif  // KMEMORY_X86
