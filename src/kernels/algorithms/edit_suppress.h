// The suppressions (compaction in place) written once over a level's vector type V
// (vector/vector_*.h) and a matcher (edit_match.h). Included by the levels' files inside their
// region (level_begin.h); includes nothing.

#ifndef K_MEMORY_SRC_KERNELS_ALGORITHMS_EDIT_SUPPRESS_H_
#define K_MEMORY_SRC_KERNELS_ALGORITHMS_EDIT_SUPPRESS_H_

// For each mask m of the kept bytes among 8, the byte shuffle that gathers them at the front:
// aauc[h][m][k] is the place, within 16 bytes, of the k-th kept byte of the 8 that begin at
// 8 * h; the places behind the kept ones hold 0x80 (a zero byte).
struct CompactControls {
  unsigned char aauc[2][256][8];
  constexpr CompactControls() : aauc() {
    for (unsigned h = 0; h < 2; ++h) {
      for (unsigned m = 0; m < 256; ++m) {
        unsigned k = 0;
        for (unsigned j = 0; j < 8; ++j) {
          if ((m >> j) & 1) aauc[h][m][k++] = static_cast<unsigned char>(8 * h + j);
        }
        for (; k < 8; ++k) aauc[h][m][k] = 0x80;
      }
    }
  }
};
constexpr CompactControls kCompactControls;

// The kept bytes of a 16-byte lane (bit j of uKeep16 for its byte j) stored at pWrite, the
// cursor moved past them: each half's kept bytes gathered at its front by one shuffle, then
// the first half stored at pWrite and the second right after its kept bytes. The stores reach
// at most to the end of the lane's half that they came from.
template <typename V>
inline unsigned char* CompactLane(unsigned char* pWrite, typename V::Lane x, unsigned uKeep16) {
  const unsigned uLow = uKeep16 & 0xFF, uHigh = (uKeep16 >> 8) & 0xFF;
  const typename V::Lane halves = V::LaneShuffle(
      x, V::LaneLoadHalves(kCompactControls.aauc[0][uLow], kCompactControls.aauc[1][uHigh]));
  V::LaneStoreHalves(pWrite, pWrite + __builtin_popcount(uLow), halves);
  return pWrite + __builtin_popcount(uKeep16 & 0xFFFF);
}

// The kept bytes of a vector (bit j of ullKeep for its byte j).
template <typename V>
inline unsigned char* CompactVector(unsigned char* pWrite, typename V::Reg v, uint64_t ullKeep) {
  pWrite = CompactLane<V>(pWrite, V::template LaneOf<0>(v), static_cast<unsigned>(ullKeep));
  if constexpr (V::kBytes == 32) {
    pWrite = CompactLane<V>(pWrite, V::template LaneOf<1>(v), static_cast<unsigned>(ullKeep >> 16));
  }
  return pWrite;
}

// 64 bytes a step, all loaded before anything is stored: a step without a byte to drop moves
// whole (and is not stored while nothing has been dropped yet); any other is compacted 16 bytes
// a store. Every store lands at or below the bytes it came from, and reaches no further than
// their end, so it overwrites only bytes already read. Then whole vectors, then the last bytes
// one by one without branches.
template <typename V, typename Match>
size_t SuppressWith(unsigned char* pStart, size_t uSize, const Match& matchFrom) {
  constexpr size_t kW = V::kBytes;
  constexpr size_t kPer = 64 / kW;
  // A local copy, which the byte stores cannot alias, stays in registers.
  const Match match = matchFrom;
  unsigned char* pWrite = pStart;
  size_t i = 0;
  for (; uSize - i >= 64; i += 64) {
    typename V::Reg av[kPer];
    typename V::Hits ah[kPer];
    const uint64_t ullDrop = MatchLoad64<V>(match, pStart + i, av, ah);
    if (ullDrop == 0) {
      if (pWrite != pStart + i) {
        for (size_t k = 0; k < kPer; ++k) V::Store(pWrite + k * kW, av[k]);
      }
      pWrite += 64;
      continue;
    }
    const uint64_t ullKeep = ~ullDrop;
    for (size_t k = 0; k < kPer; ++k) pWrite = CompactVector<V>(pWrite, av[k], ullKeep >> (k * kW));
  }
  if (uSize - i >= kW) {
    // The hits of one vector as 64 bits: the other vectors of Bits64 hold none.
    const typename V::Hits none = V::Eq(V::Zero(), V::Splat(1));
    for (; uSize - i >= kW; i += kW) {
      typename V::Hits ah[kPer];
      const typename V::Reg v = V::Load(pStart + i);
      ah[0] = match.Hits(v);
      for (size_t k = 1; k < kPer; ++k) ah[k] = none;
      pWrite = CompactVector<V>(pWrite, v, ~V::Bits64(ah));
    }
  }
  for (; i < uSize; ++i) {
    const unsigned char uc = pStart[i];
    *pWrite = uc;
    pWrite += 1 - match.Has(uc);
  }
  return static_cast<size_t>(pStart + uSize - pWrite);
}

template <typename V>
size_t SuppressByteWith(unsigned char* pStart, size_t uSize, unsigned char ucByte) {
  return SuppressWith<V>(pStart, uSize, MatchOne<V>(ucByte));
}

// REQUIRES: SetMatcherFits(set).
template <typename V>
size_t SuppressInSetWith(unsigned char* pStart, size_t uSize, const ByteSet& set) {
  return WithSetMatcher<V>(
      set, [&](const auto& match) { return SuppressWith<V>(pStart, uSize, match); });
}

#endif  // K_MEMORY_SRC_KERNELS_ALGORITHMS_EDIT_SUPPRESS_H_
