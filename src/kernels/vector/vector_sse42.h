// The vector type of the 128-bit x86 level (SSSE3, SSE4.1, SSE4.2, POPCNT): 16 bytes, compares
// that give 0xFF bytes, pshufb for 16-entry look-ups, pblendvb, ptest. Included by the level's
// files inside their region (level_begin.h); the algorithms use only what every level's type
// offers. Implementation details of k_memory.

#ifndef K_MEMORY_SRC_KERNELS_VECTOR_VECTOR_SSE42_H_
#define K_MEMORY_SRC_KERNELS_VECTOR_VECTOR_SSE42_H_

struct VectorSse42 {
  using Reg = __m128i;
  using Hits = __m128i;  // 0xFF in each byte a compare marked, 0 elsewhere
  using Mask = PositionMask<uint32_t, 1>;
  static constexpr size_t kBytes = 16;
  // No narrower vectors: a shorter range goes by the generic level.
  static constexpr bool kHasHalf = false;
  using Half = void;

  static Reg Load(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  // REQUIRES: p is 16-byte aligned.
  static Reg LoadAligned(const unsigned char* p) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
  }
  static void Store(unsigned char* p, Reg v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  }
  // REQUIRES: p is 16-byte aligned.
  static void StoreAligned(unsigned char* p, Reg v) {
    _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
  }
  // A store that bypasses the caches (REQUIRES: p aligned); StreamFence orders such stores.
  static void StoreStream(unsigned char* p, Reg v) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(p), v);
  }
  static void StreamFence() { _mm_sfence(); }
  // The uSize bytes at pSource copied to pDestination in increasing order, one byte at a time
  // as far as the result goes (rep movsb): where the destination starts d bytes past the
  // source, the first d bytes repeat through it.
  static void CopyForwardString(unsigned char* pDestination, const unsigned char* pSource,
                                size_t uSize) {
    __asm__ volatile("rep movsb" : "+D"(pDestination), "+S"(pSource), "+c"(uSize) : : "memory");
  }

  static Reg Splat(unsigned char uc) { return _mm_set1_epi8(static_cast<char>(uc)); }
  // Keeps v in a register: the compiler may not fold its load into the instructions that use it.
  static void InRegister(Reg& v) { __asm__("" : "+x"(v)); }
  static Reg Zero() { return _mm_setzero_si128(); }
  // The 16 bytes at p in each 16-byte lane (here the one lane).
  static Reg Broadcast16(const unsigned char* p) { return Load(p); }

  static Reg And(Reg a, Reg b) { return _mm_and_si128(a, b); }
  static Reg Or(Reg a, Reg b) { return _mm_or_si128(a, b); }
  static Reg Xor(Reg a, Reg b) { return _mm_xor_si128(a, b); }
  static Reg AndNot(Reg a, Reg b) { return _mm_andnot_si128(b, a); }  // a & ~b
  // Each byte shifted right by 4 (its high nibble).
  static Reg HighNibbles(Reg v) { return _mm_and_si128(_mm_srli_epi16(v, 4), Splat(0x0F)); }
  // HighNibbles where the look-ups that follow use the shuffle port (here HighNibbles itself: a multiply would cost as many instructions),
  // with the constants made before a loop (none).
  struct AsideConstants {};
  static AsideConstants HighNibblesAsideConstants() { return {}; }
  static Reg HighNibblesAside(Reg v, const AsideConstants&) { return HighNibbles(v); }
  static Reg LowNibbles(Reg v) { return _mm_and_si128(v, Splat(0x0F)); }
  // table[idx] in each byte (tables from Broadcast16), for indexes below 16; 0 for an index
  // of 0x80 or more. (Indexes from 16 to 0x7F give different bytes on different levels.)
  static Reg Lookup16(Reg table, Reg idx) { return _mm_shuffle_epi8(table, idx); }
  // table[v & 15] in each byte v below 0x80, 0 in each byte from 0x80 up: pshufb as it is.
  static Reg LookupLowHalf(Reg table, Reg v) { return _mm_shuffle_epi8(table, v); }
  // Each 16-byte lane of v reordered: byte j of a lane takes the lane's byte control[j], for a
  // control from Broadcast16 whose bytes are below 16.
  static Reg ShuffleLanes(Reg v, Reg control) { return _mm_shuffle_epi8(v, control); }

  static Hits Eq(Reg a, Reg b) { return _mm_cmpeq_epi8(a, b); }
  static Hits NotZero(Reg v) { return _mm_xor_si128(_mm_cmpeq_epi8(v, Zero()), AllOnes()); }
  static Hits HitsOr(Hits a, Hits b) { return _mm_or_si128(a, b); }
  static Hits HitsAnd(Hits a, Hits b) { return _mm_and_si128(a, b); }
  static Hits HitsAndNot(Hits a, Hits b) { return _mm_andnot_si128(b, a); }  // a & ~b
  static bool Any(Hits h) { return !_mm_testz_si128(h, h); }
  // Whether some byte of v is not 0 (v need not come from a compare).
  static bool AnyNonZero(Reg v) { return !_mm_testz_si128(v, v); }
  static Mask MaskOf(Hits h) { return Mask{static_cast<uint32_t>(_mm_movemask_epi8(h))}; }
  // The hits of 64 / kBytes vectors that cover 64 positions: bit j for position j.
  static uint64_t Bits64(const Hits* ah) {
    return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(ah[0]))) |
           static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(ah[1]))) << 16 |
           static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(ah[2]))) << 32 |
           static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(ah[3]))) << 48;
  }
  // b where h marks, a elsewhere.
  static Reg Select(Hits h, Reg a, Reg b) { return _mm_blendv_epi8(a, b, h); }

  // Counting in 8-bit lanes: each CountAdd adds 1 to the lanes h marks (at most 255 times
  // between two CountSum), CountSum adds the lanes up.
  static Reg CountAdd(Reg lanes, Hits h) { return _mm_sub_epi8(lanes, h); }
  // The lanes of a and b in one, for a CountSum of both (their counts' sums at most 255).
  static Reg CountMerge(Reg a, Reg b) { return _mm_add_epi8(a, b); }
  static size_t CountSum(Reg lanes) {
    const __m128i sums = _mm_sad_epu8(lanes, Zero());
    return static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
           static_cast<size_t>(_mm_extract_epi16(sums, 4));
  }

  // ---- For the edit kernels.
  // The units of U bytes (1, 2, 4, 8 or 16) in reverse order.
  template <int U>
  static Reg UnitsReversed(Reg v) {
    if (U == 16) return v;
    if (U == 8) return _mm_shuffle_epi32(v, 0x4E);
    if (U == 4) return _mm_shuffle_epi32(v, 0x1B);
    return _mm_shuffle_epi8(v, U == 1 ? _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13,
                                                     14, 15)
                                      : _mm_set_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13,
                                                     12, 15, 14));
  }
  // Units 2k and 2k + 1 of U bytes (1, 2, 4 or 8) traded.
  template <int U>
  static Reg UnitPairsSwapped(Reg v) {
    static_assert(2 * U <= 16, "a pair of units within the register");
    if (U == 1) {
      return _mm_shuffle_epi8(v, _mm_set_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1));
    }
    if (U == 2) {
      return _mm_shuffle_epi8(v, _mm_set_epi8(13, 12, 15, 14, 9, 8, 11, 10, 5, 4, 7, 6, 1, 0, 3, 2));
    }
    if (U == 4) return _mm_shuffle_epi32(v, 0xB1);
    return _mm_shuffle_epi32(v, 0x4E);
  }

  // The register's 16-byte lanes (here the one) from and to places lStep bytes apart: lane k
  // loaded from, or stored at, p + k * lStep, the stores in the order of k. Their bytes are
  // reordered within each lane by Lookup16.
  static constexpr size_t kLanes = 1;
  static Reg LanesLoad(const unsigned char* p, ptrdiff_t) { return Load(p); }
  static void LanesStore(unsigned char* p, ptrdiff_t, Reg v) { Store(p, v); }

  // 16-byte lanes, for the byte shuffles that reorder within 16 bytes (here the register).
  using Lane = __m128i;
  template <int k>
  static Lane LaneOf(Reg v) {
    static_assert(k == 0, "one lane");
    return v;
  }
  static Lane LaneLoad(const unsigned char* p) { return Load(p); }
  static void LaneStore(unsigned char* p, Lane x) { Store(p, x); }
  // The lane's first 8 bytes stored at pLow, then its last 8 at pHigh.
  static void LaneStoreHalves(unsigned char* pLow, unsigned char* pHigh, Lane x) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pLow), x);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pHigh), _mm_unpackhi_epi64(x, x));
  }
  // The 8 bytes at pLow in the lane's first 8 bytes, the 8 at pHigh in its last 8.
  static Lane LaneLoadHalves(const unsigned char* pLow, const unsigned char* pHigh) {
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pLow)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pHigh)));
  }
  static Lane LaneAnd(Lane a, Lane b) { return _mm_and_si128(a, b); }
  static Lane LaneOr(Lane a, Lane b) { return _mm_or_si128(a, b); }
  // x[control[j]] in byte j for control[j] below 16; 0 where control[j] is 0x80.
  static Lane LaneShuffle(Lane x, Lane control) { return _mm_shuffle_epi8(x, control); }

 private:
  static Reg AllOnes() { return _mm_set1_epi8(-1); }
};

#endif  // K_MEMORY_SRC_KERNELS_VECTOR_VECTOR_SSE42_H_
