// Byte-parallel work in 64-bit words for the generic kernels: eight bytes compared, blended,
// counted or moved with plain integer instructions, on every platform and in either byte order.
// Implementation details of k_memory.
//
// Words are loaded and stored with memcpy (no unaligned casts). Where the position of a byte in
// a word matters (the first or last hit, a compaction), the word is read in memory order,
// LoadInOrder: the byte at p + i lands in bits 8i to 8i + 7 whatever the machine's byte order,
// so that the lowest set bit of a mask is the first hit in memory. On a big-endian machine that
// is a byte-reversed load, a single instruction on s390x and ppc64.

#ifndef K_MEMORY_SRC_KERNELS_SWAR_H_
#define K_MEMORY_SRC_KERNELS_SWAR_H_

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "kernels/byte_set.h"

namespace kmemory_internal {
namespace swar {

using Word = uint64_t;
constexpr size_t kWordBytes = sizeof(Word);
constexpr Word kLowBits = 0x0101010101010101ull;   // bit 0 of every byte
constexpr Word kHighBits = 0x8080808080808080ull;  // bit 7 of every byte
constexpr Word kLow7Bits = 0x7F7F7F7F7F7F7F7Full;  // bits 0 to 6 of every byte

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr bool kBigEndian = true;
#else
constexpr bool kBigEndian = false;
#endif

// Whether the compiler targets a vector unit by default (SSE2 on x86-64, NEON on aarch64, VSX,
// the z13 vector facility): there it vectorizes fixed-length loops of byte compares.
#if defined(__SSE2__) || defined(__ARM_NEON) || defined(__VSX__) || defined(__ALTIVEC__) || \
    defined(__VX__)
constexpr bool kCompilerVectors = true;
#else
constexpr bool kCompilerVectors = false;
#endif

inline Word ByteSwap(Word w) {
#if defined(__GNUC__)
  return __builtin_bswap64(w);
#else
  w = ((w & 0x00FF00FF00FF00FFull) << 8) | ((w >> 8) & 0x00FF00FF00FF00FFull);
  w = ((w & 0x0000FFFF0000FFFFull) << 16) | ((w >> 16) & 0x0000FFFF0000FFFFull);
  return (w << 32) | (w >> 32);
#endif
}

// The machine's own order: for work in which every byte stays in its place.
inline Word Load(const unsigned char* p) {
  Word w;
  memcpy(&w, p, sizeof w);
  return w;
}
inline void Store(unsigned char* p, Word w) { memcpy(p, &w, sizeof w); }

// Memory order: the byte at p + i in bits 8i to 8i + 7.
inline Word LoadInOrder(const unsigned char* p) {
  const Word w = Load(p);
  return kBigEndian ? ByteSwap(w) : w;
}
inline void StoreInOrder(unsigned char* p, Word w) { Store(p, kBigEndian ? ByteSwap(w) : w); }

inline Word Splat(unsigned char uc) { return kLowBits * uc; }

// Bit 7 of each byte of x that is zero, and of no other byte: exact, as no carry crosses a byte.
inline Word ZeroBytes(Word x) { return ~(((x & kLow7Bits) + kLow7Bits) | x) & kHighBits; }

// Non-zero when some byte of x is zero (the marks above the first zero byte may be wrong, so
// this only answers whether there is one).
inline Word HasZeroByte(Word x) { return (x - kLowBits) & ~x & kHighBits; }

// Bit 7 of each byte of x equal to the byte that splat repeats.
inline Word EqualBytes(Word x, Word splat) { return ZeroBytes(x ^ splat); }

// A mask of bit-7 marks widened to whole bytes: 0xFF where marked, 0 elsewhere.
// (By a shift and a subtraction, which vector units have for 64-bit lanes, where a multiply
// is not.)
inline Word WholeBytes(Word marks) { return (marks << 1) - (marks >> 7); }

// The lowest set bit's index; REQUIRES: w != 0.
inline unsigned LowestBit(Word w) {
#if defined(__GNUC__)
  return static_cast<unsigned>(__builtin_ctzll(w));
#else
  unsigned u = 0;
  while (!(w & 1)) {
    w >>= 1;
    ++u;
  }
  return u;
#endif
}

// The highest set bit's index; REQUIRES: w != 0.
inline unsigned HighestBit(Word w) {
#if defined(__GNUC__)
  return 63u - static_cast<unsigned>(__builtin_clzll(w));
#else
  unsigned u = 63;
  while (!(w >> u)) --u;
  return u;
#endif
}

// For a mask of marks over a word read in memory order: the first and the last marked byte.
inline size_t FirstMarked(Word marks) { return LowestBit(marks) / 8; }
inline size_t LastMarked(Word marks) { return HighestBit(marks) / 8; }

// Lanes of 8 bits summed: each lane of acc at most 255.
inline size_t LaneSum(Word acc) {
  const Word w = (acc & 0x00FF00FF00FF00FFull) + ((acc >> 8) & 0x00FF00FF00FF00FFull);
  return static_cast<size_t>((w * 0x0001000100010001ull) >> 48);
}

// Tests of eight bytes at once against one value or a few: Misses sets bit 7 of each byte that
// is none of them, Marks of each byte that is one of them (both exact), Any is non-zero when
// some byte is one of them.
struct OneValue {
  Word wSplat;
  explicit OneValue(unsigned char uc) : wSplat(Splat(uc)) {}
  Word Misses(Word w) const {
    const Word y = w ^ wSplat;
    return (((y & kLow7Bits) + kLow7Bits) | y) & kHighBits;
  }
  Word Marks(Word w) const { return EqualBytes(w, wSplat); }
  Word Any(Word w) const { return HasZeroByte(w ^ wSplat); }
};

template <int N>
struct FewValues {
  Word awSplat[N];
  explicit FewValues(const unsigned char* aucValues) {
    for (int k = 0; k < N; ++k) awSplat[k] = Splat(aucValues[k]);
  }
  Word Misses(Word w) const {
    Word wNone = kHighBits;
    for (int k = 0; k < N; ++k) {
      const Word y = w ^ awSplat[k];
      wNone &= ((y & kLow7Bits) + kLow7Bits) | y;
    }
    return wNone;
  }
  Word Marks(Word w) const { return Misses(w) ^ kHighBits; }
  Word Any(Word w) const {
    Word wAny = 0;
    for (int k = 0; k < N; ++k) wAny |= HasZeroByte(w ^ awSplat[k]);
    return wAny;
  }
};

// How many bytes of the uWords words at p are one of the values. Each word's misses, shifted
// to bit 0, are summed in 8-bit lanes over at most 255 words, the lanes then added up.
template <typename Values>
size_t CountInWords(const unsigned char* p, size_t uWords, const Values& values) {
  size_t uMisses = 0;
  const size_t uBytes = uWords * kWordBytes;
  while (uWords != 0) {
    const size_t uRun = uWords < 255 ? uWords : 255;
    Word wLanes = 0;
    for (size_t i = 0; i < uRun; ++i) wLanes += values.Misses(Load(p + i * kWordBytes)) >> 7;
    uMisses += LaneSum(wLanes);
    p += uRun * kWordBytes;
    uWords -= uRun;
  }
  return uBytes - uMisses;
}

// Whether one of the kRunBytes bytes at p (a multiple of 8) is one of the N values, which
// aucFew holds. Where the compiler has a vector unit by default, the run is tested with byte
// compares, which it vectorizes best (a 64-bit lane per value does several times the work of
// a byte compare); elsewhere with word tests, eight bytes per value in four instructions.
// (kByteCompares chooses otherwise for the tests.)
template <size_t kRunBytes, int N, bool kByteCompares = kCompilerVectors>
inline bool RunHoldsAny(const unsigned char* p, const FewValues<N>& values,
                        const unsigned char* aucFew) {
  if constexpr (kByteCompares) {
    unsigned char ucAny = 0;
    for (size_t j = 0; j < kRunBytes; ++j) ucAny |= IsOneOfFew<N>(p[j], aucFew);
    return ucAny != 0;
  } else {
    Word wAny = 0;
    for (size_t j = 0; j < kRunBytes; j += kWordBytes) wAny |= values.Any(Load(p + j));
    return wAny != 0;
  }
}

// f called with the FewValues of exactly the set's values, for a set of 1 to kByteSetFew of
// them (ByteSet::aucFew holds them), so that no compare is spent on a repeated value.
template <typename F>
auto WithFewValues(const ByteSet& set, F f) {
  switch (set.lMembers) {
    case 1:
      return f(FewValues<1>(set.aucFew));
    case 2:
      return f(FewValues<2>(set.aucFew));
    case 3:
      return f(FewValues<3>(set.aucFew));
    case 4:
      return f(FewValues<4>(set.aucFew));
    case 5:
      return f(FewValues<5>(set.aucFew));
    case 6:
      return f(FewValues<6>(set.aucFew));
    case 7:
      return f(FewValues<7>(set.aucFew));
    default:
      return f(FewValues<kByteSetFew>(set.aucFew));
  }
}

}  // namespace swar
}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_KERNELS_SWAR_H_
