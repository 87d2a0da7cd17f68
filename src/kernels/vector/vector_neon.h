// The vector type of the NEON level (aarch64's Advanced SIMD): 16 bytes, compares that give
// 0xFF bytes, tbl for 16-entry look-ups, bsl for selects. NEON has no movemask: the narrowing
// shift of a compare (shrn by 4) leaves a nibble per byte in a 64-bit word, of which the mask
// keeps one bit, so a mask has 4 bits per position (PositionMask hides that). Included by the
// level's files inside their region (level_begin.h). Implementation details of k_memory.

#ifndef K_MEMORY_SRC_KERNELS_VECTOR_VECTOR_NEON_H_
#define K_MEMORY_SRC_KERNELS_VECTOR_VECTOR_NEON_H_

struct VectorNeon {
  using Reg = uint8x16_t;
  using Hits = uint8x16_t;  // 0xFF in each byte a compare marked, 0 elsewhere
  using Mask = PositionMask<uint64_t, 4>;
  static constexpr size_t kBytes = 16;
  // No narrower vectors: a shorter range goes by the generic level.
  static constexpr bool kHasHalf = false;
  using Half = void;

  static Reg Load(const unsigned char* p) { return vld1q_u8(p); }
  static Reg LoadAligned(const unsigned char* p) { return vld1q_u8(p); }
  static void Store(unsigned char* p, Reg v) { vst1q_u8(p, v); }
  static void StoreAligned(unsigned char* p, Reg v) { vst1q_u8(p, v); }
  // aarch64 has no plain non-temporal vector store that helps here: an ordinary store.
  static void StoreStream(unsigned char* p, Reg v) { vst1q_u8(p, v); }
  static void StreamFence() {}

  static Reg Splat(unsigned char uc) { return vdupq_n_u8(uc); }
  // Keeps v in a register (NEON's compares take no memory operand: nothing to prevent).
  static void InRegister(Reg&) {}
  static Reg Zero() { return vdupq_n_u8(0); }
  static Reg Broadcast16(const unsigned char* p) { return vld1q_u8(p); }

  static Reg And(Reg a, Reg b) { return vandq_u8(a, b); }
  static Reg Or(Reg a, Reg b) { return vorrq_u8(a, b); }
  static Reg Xor(Reg a, Reg b) { return veorq_u8(a, b); }
  static Reg AndNot(Reg a, Reg b) { return vbicq_u8(a, b); }  // a & ~b
  static Reg HighNibbles(Reg v) { return vshrq_n_u8(v, 4); }
  // HighNibbles where the look-ups that follow use the shuffle port (here HighNibbles itself),
  // with the constants made before a loop (none).
  struct AsideConstants {};
  static AsideConstants HighNibblesAsideConstants() { return {}; }
  static Reg HighNibblesAside(Reg v, const AsideConstants&) { return HighNibbles(v); }
  static Reg LowNibbles(Reg v) { return vandq_u8(v, vdupq_n_u8(0x0F)); }
  // table[idx] in each byte for indexes below 16; 0 for any index of 16 or more.
  static Reg Lookup16(Reg table, Reg idx) { return vqtbl1q_u8(table, idx); }
  // table[v & 15] in each byte v below 0x80, 0 in each byte from 0x80 up: bits 4 to 6 are
  // cleared, so that the index is below 16 or at least 0x80, which tbl turns into 0.
  static Reg LookupLowHalf(Reg table, Reg v) {
    return vqtbl1q_u8(table, vandq_u8(v, vdupq_n_u8(0x8F)));
  }
  // Each 16-byte lane of v reordered: byte j of a lane takes the lane's byte control[j], for a
  // control from Broadcast16 whose bytes are below 16.
  static Reg ShuffleLanes(Reg v, Reg control) { return vqtbl1q_u8(v, control); }

  static Hits Eq(Reg a, Reg b) { return vceqq_u8(a, b); }
  static Hits NotZero(Reg v) { return vtstq_u8(v, v); }
  static Hits HitsOr(Hits a, Hits b) { return vorrq_u8(a, b); }
  static Hits HitsAnd(Hits a, Hits b) { return vandq_u8(a, b); }
  static Hits HitsAndNot(Hits a, Hits b) { return vbicq_u8(a, b); }  // a & ~b
  static bool Any(Hits h) { return NibbleMask(h) != 0; }
  // Whether some byte of v is not 0 (v need not come from a compare). A pairwise maximum
  // folds the 16 bytes into a 64-bit word: as many instructions as a maximum across the vector
  // (umaxv), which has the longer latency on Cortex-A and Neoverse cores.
  static bool AnyNonZero(Reg v) {
    return vget_lane_u64(vreinterpret_u64_u8(vget_low_u8(vpmaxq_u8(v, v))), 0) != 0;
  }
  static Mask MaskOf(Hits h) { return Mask{NibbleMask(h) & 0x8888888888888888ull}; }
  // The hits of 4 vectors that cover 64 positions: bit j for position j. Each byte keeps its
  // position's bit of 1, 2, ..., 128, and three pairwise adds gather the 64 bits.
  static uint64_t Bits64(const Hits* ah) {
    static const uint8_t kaucBits[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                         1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t bits = vld1q_u8(kaucBits);
    const uint8x16_t s01 = vpaddq_u8(vandq_u8(ah[0], bits), vandq_u8(ah[1], bits));
    const uint8x16_t s23 = vpaddq_u8(vandq_u8(ah[2], bits), vandq_u8(ah[3], bits));
    const uint8x16_t s = vpaddq_u8(s01, s23);
    return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(s, s)), 0);
  }
  // b where h marks, a elsewhere.
  static Reg Select(Hits h, Reg a, Reg b) { return vbslq_u8(h, b, a); }

  // Counting in 8-bit lanes: each CountAdd adds 1 to the lanes h marks (at most 255 times
  // between two CountSum), CountSum adds the lanes up. The lanes hold their counts negated
  // (modulo 256): a hit's 0xFF is added as it is, and CountSum negates the lanes before it adds
  // them. (Subtracting the hits, clang turns each 0xFF into a 1 with an extra and.)
  static Reg CountAdd(Reg lanes, Hits h) { return vaddq_u8(lanes, h); }
  // The lanes of a and b in one, for a CountSum of both (their counts' sums at most 255).
  static Reg CountMerge(Reg a, Reg b) { return vaddq_u8(a, b); }
  static size_t CountSum(Reg lanes) {
    const uint8x16_t counts = vreinterpretq_u8_s8(vnegq_s8(vreinterpretq_s8_u8(lanes)));
    return static_cast<size_t>(vaddlvq_u8(counts));
  }

  // ---- For the edit kernels.
  // The units of U bytes (1, 2, 4, 8 or 16) in reverse order: reversed within each half, then
  // the halves traded.
  template <int U>
  static Reg UnitsReversed(Reg v) {
    if (U == 16) return v;
    if (U == 1) v = vrev64q_u8(v);
    if (U == 2) v = vreinterpretq_u8_u16(vrev64q_u16(vreinterpretq_u16_u8(v)));
    if (U == 4) v = vreinterpretq_u8_u32(vrev64q_u32(vreinterpretq_u32_u8(v)));
    return vextq_u8(v, v, 8);
  }
  // Units 2k and 2k + 1 of U bytes (1, 2, 4 or 8) traded.
  template <int U>
  static Reg UnitPairsSwapped(Reg v) {
    static_assert(2 * U <= 16, "a pair of units within the register");
    if (U == 1) return vrev16q_u8(v);
    if (U == 2) return vreinterpretq_u8_u16(vrev32q_u16(vreinterpretq_u16_u8(v)));
    if (U == 4) return vreinterpretq_u8_u32(vrev64q_u32(vreinterpretq_u32_u8(v)));
    return vextq_u8(v, v, 8);
  }

  // The register's 16-byte lanes (here the one) from and to places lStep bytes apart: lane k
  // loaded from, or stored at, p + k * lStep, the stores in the order of k. Their bytes are
  // reordered within each lane by Lookup16.
  static constexpr size_t kLanes = 1;
  static Reg LanesLoad(const unsigned char* p, ptrdiff_t) { return vld1q_u8(p); }
  static void LanesStore(unsigned char* p, ptrdiff_t, Reg v) { vst1q_u8(p, v); }

  // 16-byte lanes, for the byte shuffles that reorder within 16 bytes (here the register).
  using Lane = uint8x16_t;
  template <int k>
  static Lane LaneOf(Reg v) {
    static_assert(k == 0, "one lane");
    return v;
  }
  static Lane LaneLoad(const unsigned char* p) { return vld1q_u8(p); }
  static void LaneStore(unsigned char* p, Lane x) { vst1q_u8(p, x); }
  // The lane's first 8 bytes stored at pLow, then its last 8 at pHigh.
  static void LaneStoreHalves(unsigned char* pLow, unsigned char* pHigh, Lane x) {
    vst1_u8(pLow, vget_low_u8(x));
    vst1_u8(pHigh, vget_high_u8(x));
  }
  // The 8 bytes at pLow in the lane's first 8 bytes, the 8 at pHigh in its last 8.
  static Lane LaneLoadHalves(const unsigned char* pLow, const unsigned char* pHigh) {
    return vcombine_u8(vld1_u8(pLow), vld1_u8(pHigh));
  }
  static Lane LaneAnd(Lane a, Lane b) { return vandq_u8(a, b); }
  static Lane LaneOr(Lane a, Lane b) { return vorrq_u8(a, b); }
  // x[control[j]] in byte j for control[j] below 16; 0 where control[j] is 0x80 (tbl gives 0
  // for every index from 16 up).
  static Lane LaneShuffle(Lane x, Lane control) { return vqtbl1q_u8(x, control); }

 private:
  // A nibble per byte: 0xF where h marks.
  static uint64_t NibbleMask(Hits h) {
    return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(h), 4)), 0);
  }
};

#endif  // K_MEMORY_SRC_KERNELS_VECTOR_VECTOR_NEON_H_
