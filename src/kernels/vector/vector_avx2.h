// The vector type of the AVX2 level: 32 bytes, compares that give 0xFF bytes, vpshufb for
// 16-entry look-ups within each 16-byte lane, vpblendvb, vptest. Included by the level's files
// inside their region (level_begin.h), after vector_sse42.h. Implementation details of k_memory.

#ifndef K_MEMORY_SRC_KERNELS_VECTOR_VECTOR_AVX2_H_
#define K_MEMORY_SRC_KERNELS_VECTOR_VECTOR_AVX2_H_

struct VectorAvx2 {
  using Reg = __m256i;
  using Hits = __m256i;  // 0xFF in each byte a compare marked, 0 elsewhere
  using Mask = PositionMask<uint32_t, 1>;
  static constexpr size_t kBytes = 32;
  // A range of 16 to 31 bytes goes by the 16-byte vectors (vector_sse42.h, included before
  // this header), compiled for this level.
  static constexpr bool kHasHalf = true;
  using Half = VectorSse42;

  static Reg Load(const unsigned char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  // REQUIRES: p is 32-byte aligned.
  static Reg LoadAligned(const unsigned char* p) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
  }
  static void Store(unsigned char* p, Reg v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  }
  // REQUIRES: p is 32-byte aligned.
  static void StoreAligned(unsigned char* p, Reg v) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
  }
  // A store that bypasses the caches (REQUIRES: p aligned); StreamFence orders such stores.
  static void StoreStream(unsigned char* p, Reg v) {
    _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v);
  }
  static void StreamFence() { _mm_sfence(); }

  static Reg Splat(unsigned char uc) { return _mm256_set1_epi8(static_cast<char>(uc)); }
  // Keeps v in a register: the compiler may not fold its load into the instructions that use it.
  static void InRegister(Reg& v) { __asm__("" : "+x"(v)); }
  static Reg Zero() { return _mm256_setzero_si256(); }
  // The 16 bytes at p in each 16-byte lane.
  static Reg Broadcast16(const unsigned char* p) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }

  static Reg And(Reg a, Reg b) { return _mm256_and_si256(a, b); }
  static Reg Or(Reg a, Reg b) { return _mm256_or_si256(a, b); }
  static Reg Xor(Reg a, Reg b) { return _mm256_xor_si256(a, b); }
  static Reg AndNot(Reg a, Reg b) { return _mm256_andnot_si256(b, a); }  // a & ~b
  static Reg HighNibbles(Reg v) {
    return _mm256_and_si256(_mm256_srli_epi16(v, 4), Splat(0x0F));
  }
  // HighNibbles by a multiply of each 16-bit pair by 2^12, keeping the high half: the same
  // bytes, from the multiply ports, which leaves the shift and shuffle ports to the look-ups.
  // Its constants are made once, before a loop (the compiler would make them again inside).
  struct AsideConstants {
    Reg mul, low;
  };
  static AsideConstants HighNibblesAsideConstants() {
    return {_mm256_set1_epi16(0x1000), Splat(0x0F)};
  }
  static Reg HighNibblesAside(Reg v, const AsideConstants& c) {
    return _mm256_and_si256(_mm256_mulhi_epu16(v, c.mul), c.low);
  }
  static Reg LowNibbles(Reg v) { return _mm256_and_si256(v, Splat(0x0F)); }
  // table[idx] in each byte, within each 16-byte lane (tables from Broadcast16), for indexes
  // below 16; 0 for an index of 0x80 or more.
  static Reg Lookup16(Reg table, Reg idx) { return _mm256_shuffle_epi8(table, idx); }
  // table[v & 15] in each byte v below 0x80, 0 in each byte from 0x80 up: vpshufb as it is.
  static Reg LookupLowHalf(Reg table, Reg v) { return _mm256_shuffle_epi8(table, v); }
  // Each 16-byte lane of v reordered: byte j of a lane takes the lane's byte control[j], for a
  // control from Broadcast16 whose bytes are below 16.
  static Reg ShuffleLanes(Reg v, Reg control) { return _mm256_shuffle_epi8(v, control); }

  static Hits Eq(Reg a, Reg b) { return _mm256_cmpeq_epi8(a, b); }
  static Hits NotZero(Reg v) {
    return _mm256_xor_si256(_mm256_cmpeq_epi8(v, Zero()), _mm256_set1_epi8(-1));
  }
  static Hits HitsOr(Hits a, Hits b) { return _mm256_or_si256(a, b); }
  static Hits HitsAnd(Hits a, Hits b) { return _mm256_and_si256(a, b); }
  static Hits HitsAndNot(Hits a, Hits b) { return _mm256_andnot_si256(b, a); }  // a & ~b
  static bool Any(Hits h) { return !_mm256_testz_si256(h, h); }
  // Whether some byte of v is not 0 (v need not come from a compare).
  static bool AnyNonZero(Reg v) { return !_mm256_testz_si256(v, v); }
  static Mask MaskOf(Hits h) { return Mask{static_cast<uint32_t>(_mm256_movemask_epi8(h))}; }
  // The hits of 64 / kBytes vectors that cover 64 positions: bit j for position j.
  static uint64_t Bits64(const Hits* ah) {
    return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(ah[0]))) |
           static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(ah[1]))) << 32;
  }
  // b where h marks, a elsewhere.
  static Reg Select(Hits h, Reg a, Reg b) { return _mm256_blendv_epi8(a, b, h); }

  // Counting in 8-bit lanes: each CountAdd adds 1 to the lanes h marks (at most 255 times
  // between two CountSum), CountSum adds the lanes up.
  static Reg CountAdd(Reg lanes, Hits h) { return _mm256_sub_epi8(lanes, h); }
  // The lanes of a and b in one, for a CountSum of both (their counts' sums at most 255).
  static Reg CountMerge(Reg a, Reg b) { return _mm256_add_epi8(a, b); }
  static size_t CountSum(Reg lanes) {
    const __m256i sums = _mm256_sad_epu8(lanes, Zero());
    const __m128i half =
        _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    return static_cast<size_t>(_mm_cvtsi128_si32(half)) +
           static_cast<size_t>(_mm_extract_epi16(half, 4));
  }

  // ---- For the edit kernels.
  // The units of U bytes (1, 2, 4, 8 or 16) in reverse order.
  template <int U>
  static Reg UnitsReversed(Reg v) {
    if (U == 1 || U == 2) {
      const __m128i control =
          U == 1 ? _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)
                 : _mm_set_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
      v = _mm256_shuffle_epi8(v, _mm256_broadcastsi128_si256(control));
      return _mm256_permute4x64_epi64(v, 0x4E);
    }
    if (U == 4) return _mm256_permutevar8x32_epi32(v, _mm256_set_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    if (U == 8) return _mm256_permute4x64_epi64(v, 0x1B);
    return _mm256_permute4x64_epi64(v, 0x4E);
  }
  // Units 2k and 2k + 1 of U bytes (1, 2, 4, 8 or 16) traded.
  template <int U>
  static Reg UnitPairsSwapped(Reg v) {
    static_assert(2 * U <= 32, "a pair of units within the register");
    if (U == 1) return _mm256_or_si256(_mm256_slli_epi16(v, 8), _mm256_srli_epi16(v, 8));
    if (U == 2) return _mm256_or_si256(_mm256_slli_epi32(v, 16), _mm256_srli_epi32(v, 16));
    if (U == 4) return _mm256_shuffle_epi32(v, 0xB1);
    if (U == 8) return _mm256_shuffle_epi32(v, 0x4E);
    return _mm256_permute4x64_epi64(v, 0x4E);
  }

  // The register's 16-byte lanes from and to places lStep bytes apart: lane k loaded from, or
  // stored at, p + k * lStep, the stores in the order of k. Their bytes are reordered within
  // each lane by Lookup16.
  static constexpr size_t kLanes = 2;
  static Reg LanesLoad(const unsigned char* p, ptrdiff_t lStep) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + lStep));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
  }
  static void LanesStore(unsigned char* p, ptrdiff_t lStep, Reg v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + lStep), _mm256_extracti128_si256(v, 1));
  }

  // 16-byte lanes, for the byte shuffles that reorder within 16 bytes.
  using Lane = __m128i;
  template <int k>
  static Lane LaneOf(Reg v) {
    static_assert(k == 0 || k == 1, "two lanes");
    return k == 0 ? _mm256_castsi256_si128(v) : _mm256_extracti128_si256(v, 1);
  }
  static Lane LaneLoad(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  static void LaneStore(unsigned char* p, Lane x) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x);
  }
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
};

#endif  // K_MEMORY_SRC_KERNELS_VECTOR_VECTOR_AVX2_H_
