// The mask of a vector's byte positions that a compare marked, as each level's movemask gives
// it: one bit per byte on x86, one bit in each 4-bit group on NEON (the narrowing shift of a
// compare leaves a nibble per byte; the mask keeps one bit of it). The algorithms ask the mask
// for its positions and never look at its bits. Implementation details of k_memory.

#ifndef K_MEMORY_SRC_KERNELS_VECTOR_POSITION_MASK_H_
#define K_MEMORY_SRC_KERNELS_VECTOR_POSITION_MASK_H_

#include <stdint.h>

namespace kmemory_internal {

// Bits: an unsigned integer type; kStride: the bits per byte position (1 or 4), of which only
// the lowest position's bit may be set.
template <typename Bits, int kStride>
struct PositionMask {
  Bits uBits;

  static constexpr int kBitWidth = static_cast<int>(8 * sizeof(Bits));

  bool Any() const { return uBits != 0; }
  // The lowest and the highest marked position. REQUIRES: Any().
  unsigned First() const { return static_cast<unsigned>(Ctz(uBits)) / kStride; }
  unsigned Last() const {
    return static_cast<unsigned>(kBitWidth - 1 - Clz(uBits)) / kStride;
  }
  // How many positions are marked.
  unsigned Count() const { return static_cast<unsigned>(Popcount(uBits)); }
  // Unmarks the lowest (the highest) marked position. REQUIRES: Any().
  void ClearFirst() { uBits &= uBits - 1; }
  void ClearLast() { uBits &= ~(Bits{1} << (kBitWidth - 1 - Clz(uBits))); }
  // Unmarks the positions below uPosition (at or above it), uPosition at most the vector's
  // width.
  void ClearBelow(unsigned uPosition) { uBits &= HighFrom(uPosition * kStride); }
  void ClearFrom(unsigned uPosition) { uBits &= ~HighFrom(uPosition * kStride); }

 private:
  static Bits HighFrom(unsigned uBit) {
    return uBit >= static_cast<unsigned>(kBitWidth) ? Bits{0} : static_cast<Bits>(~Bits{0} << uBit);
  }
  static int Ctz(Bits u) {
    return sizeof(Bits) > 4 ? __builtin_ctzll(u) : __builtin_ctz(static_cast<unsigned>(u));
  }
  static int Clz(Bits u) {
    return sizeof(Bits) > 4 ? __builtin_clzll(u) : __builtin_clz(static_cast<unsigned>(u));
  }
  static int Popcount(Bits u) {
    return sizeof(Bits) > 4 ? __builtin_popcountll(u)
                            : __builtin_popcount(static_cast<unsigned>(u));
  }
};

}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_KERNELS_VECTOR_POSITION_MASK_H_
