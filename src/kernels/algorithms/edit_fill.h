// The pattern fill written once over a level's vector type V (vector/vector_*.h). Included by
// the levels' files inside their region (level_begin.h); includes nothing.

#ifndef K_MEMORY_SRC_KERNELS_ALGORITHMS_EDIT_FILL_H_
#define K_MEMORY_SRC_KERNELS_ALGORITHMS_EDIT_FILL_H_

// Fills this large bypass the caches, as memset does.
constexpr size_t kFillStreamFrom = size_t{8} << 20;
// Fills from this size up to kFillStreamFrom end with a string copy on the levels that take
// one: where memset turns to its string stores.
constexpr size_t kFillStringFrom = 2048;

// aauc[s][j] = j mod s, for the byte shuffles that repeat a pattern of s bytes (1 to 16).
struct ModIndexes {
  unsigned char aauc[17][64];
  constexpr ModIndexes() : aauc() {
    for (unsigned s = 1; s <= 16; ++s) {
      for (unsigned j = 0; j < 64; ++j) aauc[s][j] = static_cast<unsigned char>(j % s);
    }
  }
};
constexpr ModIndexes kModIndexes;

// A pattern of 2 to 16 bytes, over at least one vector: each 16-byte lane of a vector holds
// a whole period, so the vector 4 vectors on is the same vector with each lane's bytes rotated
// by the distance's remainder, one byte shuffle (kModIndexes' row from that remainder). Four
// vectors of consecutive aligned offsets are kept in registers and advanced so, 4 stores a
// step; nothing is built in memory and nothing is loaded back. One unaligned store writes the
// first bytes, another the last.
template <typename V>
inline __attribute__((always_inline)) void FillShortPatternWith(unsigned char* pDestination,
                                                                size_t uSize,
                                                                const unsigned char* pBlock,
                                                                size_t uBlockSize) {
  using Reg = typename V::Reg;
  constexpr size_t kW = V::kBytes;
  static_assert(4 * 15 < 64 && 15 + kW <= 64, "the table's rows reach every index used");
  // The pattern by two copies of fixed length that overlap (not a call); the bytes past it
  // are never selected, every index being below its length.
  alignas(16) unsigned char aucPattern[16] = {};
  const size_t uPart = uBlockSize >= 8 ? 8 : uBlockSize >= 4 ? 4 : 2;
  if (uPart == 8) {
    memcpy(aucPattern, pBlock, 8);
    memcpy(aucPattern + uBlockSize - 8, pBlock + uBlockSize - 8, 8);
  } else if (uPart == 4) {
    memcpy(aucPattern, pBlock, 4);
    memcpy(aucPattern + uBlockSize - 4, pBlock + uBlockSize - 4, 4);
  } else {
    memcpy(aucPattern, pBlock, 2);
    memcpy(aucPattern + uBlockSize - 2, pBlock + uBlockSize - 2, 2);
  }
  const Reg pattern = V::Broadcast16(aucPattern);
  // Row j of the table from r: the indexes of the bytes that follow a byte of remainder r.
  const unsigned char* const pMod = kModIndexes.aauc[uBlockSize];
  V::Store(pDestination, V::Lookup16(pattern, V::Load(pMod)));
  const size_t uFirst = kW - (reinterpret_cast<uintptr_t>(pDestination) & (kW - 1));
  const size_t uNext1 = pMod[kW];          // kW mod size
  const size_t uNext4 = pMod[4 * uNext1];  // 4 * kW mod size
  const Reg next1 = V::Broadcast16(pMod + uNext1);
  const Reg next4 = V::Broadcast16(pMod + uNext4);
  // v0 to v3: the vectors of aligned offsets o to o + 3 * kW.
  Reg v0 = V::Lookup16(pattern, V::Load(pMod + pMod[uFirst]));
  Reg v1 = V::ShuffleLanes(v0, next1);
  Reg v2 = V::ShuffleLanes(v1, next1);
  Reg v3 = V::ShuffleLanes(v2, next1);
  size_t o = uFirst;
  if (uSize >= kFillStreamFrom) {
    for (; uSize - o >= 4 * kW; o += 4 * kW) {
      V::StoreStream(pDestination + o, v0);
      V::StoreStream(pDestination + o + kW, v1);
      V::StoreStream(pDestination + o + 2 * kW, v2);
      V::StoreStream(pDestination + o + 3 * kW, v3);
      v0 = V::ShuffleLanes(v0, next4);
      v1 = V::ShuffleLanes(v1, next4);
      v2 = V::ShuffleLanes(v2, next4);
      v3 = V::ShuffleLanes(v3, next4);
    }
    V::StreamFence();
  } else {
    for (; uSize - o >= 4 * kW; o += 4 * kW) {
      V::StoreAligned(pDestination + o, v0);
      V::StoreAligned(pDestination + o + kW, v1);
      V::StoreAligned(pDestination + o + 2 * kW, v2);
      V::StoreAligned(pDestination + o + 3 * kW, v3);
      v0 = V::ShuffleLanes(v0, next4);
      v1 = V::ShuffleLanes(v1, next4);
      v2 = V::ShuffleLanes(v2, next4);
      v3 = V::ShuffleLanes(v3, next4);
    }
  }
  // Up to three more aligned vectors; `last` is then the vector of offset o.
  Reg last = v0;
  if (uSize - o >= kW) {
    V::StoreAligned(pDestination + o, v0);
    o += kW;
    last = v1;
    if (uSize - o >= kW) {
      V::StoreAligned(pDestination + o, v1);
      o += kW;
      last = v2;
      if (uSize - o >= kW) {
        V::StoreAligned(pDestination + o, v2);
        o += kW;
        last = v3;
      }
    }
  }
  if (o < uSize) {
    // The last store begins uBack (below kW) before o: its lanes are those of `last` rotated
    // by the remainder of -uBack.
    const size_t uBackMod = pMod[o - (uSize - kW)];
    const size_t uAhead = uBackMod == 0 ? 0 : uBlockSize - uBackMod;
    V::Store(pDestination + (uSize - kW), V::ShuffleLanes(last, V::Broadcast16(pMod + uAhead)));
  }
}

// Stores the kStep vectors of ar at o, o + kW, ... while kStep fit before uSize, and answers
// where the stores ended.
template <typename V, size_t kStep>
size_t FillStepsWith(unsigned char* pDestination, size_t o, size_t uSize,
                     const typename V::Reg* ar) {
  constexpr size_t kW = V::kBytes;
  if (uSize >= kFillStreamFrom) {
    for (; uSize - o >= kStep * kW; o += kStep * kW) {
      for (size_t k = 0; k < kStep; ++k) V::StoreStream(pDestination + o + k * kW, ar[k]);
    }
    V::StreamFence();
  } else {
    for (; uSize - o >= kStep * kW; o += kStep * kW) {
      for (size_t k = 0; k < kStep; ++k) V::StoreAligned(pDestination + o + k * kW, ar[k]);
    }
  }
  return o;
}

// A pattern of 17 to kPatternRunWidth bytes whose aligned stores repeat after at most 4
// vectors (24, 32, 48 or 64 bytes; uPeriodVectors of them): those vectors are loaded once from
// three copies of the pattern, which hold every vector's bytes from any place in it, and
// stored in turn, 4 a step (3 for a period of 3). No run is built, nothing is loaded in the
// loop. One unaligned store writes the first bytes, another the last.
template <typename V>
void FillPeriodicPatternWith(unsigned char* pDestination, size_t uSize, const unsigned char* pBlock,
                             size_t uBlockSize, size_t uPeriodVectors) {
  using Reg = typename V::Reg;
  constexpr size_t kW = V::kBytes;
  static_assert(kW <= 32, "a vector's bytes from any place within two lengths of 17 or more");
  // Each copy by copies of 16 bytes, the last one ending with the pattern (not a call).
  unsigned char aucCopies[3 * kPatternRunWidth] = {};
  for (size_t uCopy = 0; uCopy < 3 * uBlockSize; uCopy += uBlockSize) {
    for (size_t i = 0; i + 16 < uBlockSize; i += 16) memcpy(aucCopies + uCopy + i, pBlock + i, 16);
    memcpy(aucCopies + uCopy + uBlockSize - 16, pBlock + uBlockSize - 16, 16);
  }
  V::Store(pDestination, V::Load(aucCopies));
  // auAt[i]: the place in the pattern of aligned vector i (offset uFirst + i * kW); lengths of
  // 17 and more make every remainder here a subtraction or two.
  const size_t uFirst = kW - (reinterpret_cast<uintptr_t>(pDestination) & (kW - 1));
  size_t auAt[4];
  auAt[0] = uFirst >= uBlockSize ? uFirst - uBlockSize : uFirst;
  for (size_t i = 1; i < 4; ++i) {
    size_t uAt = auAt[i - 1] + kW;
    while (uAt >= uBlockSize) uAt -= uBlockSize;
    auAt[i] = uAt;
  }
  Reg ar[4];
  for (size_t i = 0; i < 4; ++i) ar[i] = V::Load(aucCopies + auAt[i]);
  const size_t uStep = uPeriodVectors == 3 ? 3 : 4;
  size_t o = uStep == 3 ? FillStepsWith<V, 3>(pDestination, uFirst, uSize, ar)
                        : FillStepsWith<V, 4>(pDestination, uFirst, uSize, ar);
  // The steps end on a vector whose place is auAt[0]; then fewer than uStep aligned ones.
  size_t uNext = 0;
  for (; uSize - o >= kW; o += kW) V::StoreAligned(pDestination + o, ar[uNext++]);
  if (o < uSize) {
    // The last store begins uBack (below kW) before offset o, whose place is auAt[uNext].
    const size_t uBack = o - (uSize - kW);
    size_t uAt = auAt[uNext] + 2 * uBlockSize - uBack;
    while (uAt >= uBlockSize) uAt -= uBlockSize;
    V::Store(pDestination + (uSize - kW), V::Load(aucCopies + uAt));
  }
}

// A pattern of 17 to kPatternRunWidth bytes. The aligned stores repeat after the least common
// multiple of the pattern's length and the vector's (the period, a whole number of vectors):
// the pattern is laid out over one period (and 4 vectors more), rotated so that the bytes of
// the first aligned store come first, in an aligned buffer. The store at aligned offset o then
// takes the vector at (o - first) mod period, an aligned load; 4 stores a step, the place in
// the period advanced once a step. One unaligned store writes the first bytes, another the
// last. The run is laid out by copies of the pattern, doubled. A shorter pattern goes by
// FillShortPatternWith.
//
// kByString (a level whose vector type has CopyForwardString): a fill from kFillStringFrom
// bytes lays out a whole number of patterns, at least 256 bytes, by the vectors, then copies
// from that far back up to the range's end by the string copy, which repeats them; the
// processor's string copies write as fast as memset's string stores, faster than its vectors.
template <typename V, bool kByString = false>
void FillPatternWith(unsigned char* pDestination, size_t uSize, const unsigned char* pBlock,
                     size_t uBlockSize) {
  constexpr size_t kW = V::kBytes;
  if constexpr (kByString) {
    if (uSize >= kFillStringFrom && uSize < kFillStreamFrom && uBlockSize != 1 &&
        uBlockSize <= kPatternRunWidth) {
      size_t uPrefix = uBlockSize;
      while (uPrefix < 256) uPrefix *= 2;
      FillPatternWith<V>(pDestination, uPrefix, pBlock, uBlockSize);
      V::CopyForwardString(pDestination + uPrefix, pDestination, uSize - uPrefix);
      return;
    }
  }
  if (uBlockSize <= 16 && uBlockSize != 1 && uSize >= kW) {
    FillShortPatternWith<V>(pDestination, uSize, pBlock, uBlockSize);
    return;
  }
  if (uBlockSize <= 16 || uBlockSize > kPatternRunWidth || uSize < 2 * kW) {
    FillPatternGeneric(pDestination, uSize, pBlock, uBlockSize);
    return;
  }
  // Without divisions where they can be avoided, which would cost more than the stores of a
  // short fill: the vector's width is a power of two, so the greatest common divisor of it and
  // the pattern's length is the lowest set bit of the length (at most the width), and the
  // period is the length's odd part (times what the width leaves of its twos) times the width.
  const size_t uLowBit = uBlockSize & (0 - uBlockSize);
  const size_t uCommon = uLowBit < kW ? uLowBit : kW;
  const size_t uPeriodVectors = uBlockSize >> __builtin_ctzll(uCommon);
  if (uPeriodVectors <= 4) {
    FillPeriodicPatternWith<V>(pDestination, uSize, pBlock, uBlockSize, uPeriodVectors);
    return;
  }
  const size_t uPeriod = uPeriodVectors * kW;
  const size_t uFirst = kW - (reinterpret_cast<uintptr_t>(pDestination) & (kW - 1));
  // The run: aucRun[k] = pattern[(uFirst + k) mod size], as far as the fill reads it.
  alignas(64) unsigned char aucRun[kPatternRunWidth * kW + 4 * kW];
  const size_t uRun = (uSize < uPeriod ? uSize : uPeriod) + 4 * kW;
  const size_t uShift = uFirst % uBlockSize;
  // One rotated copy, then copies of what is laid out, doubling. (Copies of 16 bytes from
  // one length back would be fewer instructions, but their loads straddle the stores just
  // made, which the processor cannot forward.)
  memcpy(aucRun, pBlock + uShift, uBlockSize - uShift);
  memcpy(aucRun + (uBlockSize - uShift), pBlock, uShift);
  for (size_t uDone = uBlockSize; uDone < uRun;) {
    const size_t uStep = uDone < uRun - uDone ? uDone : uRun - uDone;
    memcpy(aucRun + uDone, aucRun, uStep);
    uDone += uStep;
  }
  // Offset 0 lies uFirst before the run's start, which is (size - uShift) mod size into it.
  V::Store(pDestination, V::Load(aucRun + (uShift == 0 ? 0 : uBlockSize - uShift)));
  const unsigned char* const pPeriodEnd = aucRun + uPeriod;
  const size_t uStep4 = (uPeriodVectors > 4 ? 4 : 4 % uPeriodVectors) * kW;
  const unsigned char* q = aucRun;
  size_t o = uFirst;
  if (uSize >= kFillStreamFrom) {
    for (; uSize - o >= 4 * kW; o += 4 * kW) {
      for (size_t k = 0; k < 4; ++k) {
        V::StoreStream(pDestination + o + k * kW, V::LoadAligned(q + k * kW));
      }
      q += uStep4;
      if (q >= pPeriodEnd) q -= uPeriod;
    }
    V::StreamFence();
  } else {
    for (; uSize - o >= 4 * kW; o += 4 * kW) {
      for (size_t k = 0; k < 4; ++k) {
        V::StoreAligned(pDestination + o + k * kW, V::LoadAligned(q + k * kW));
      }
      q += uStep4;
      if (q >= pPeriodEnd) q -= uPeriod;
    }
  }
  for (; uSize - o >= kW; o += kW) {
    V::StoreAligned(pDestination + o, V::LoadAligned(q));
    q += kW;
    if (q >= pPeriodEnd) q -= uPeriod;
  }
  if (o < uSize) {
    // q is offset o's place in the period; the last store begins o - uLast (below kW) before.
    const size_t uLast = uSize - kW;
    const size_t uBack = o - uLast;
    const size_t uAt = static_cast<size_t>(q - aucRun);
    const size_t uLastAt = uAt >= uBack ? uAt - uBack : uAt + uPeriod - uBack;
    V::Store(pDestination + uLast, V::Load(aucRun + uLastAt));
  }
}

#endif  // K_MEMORY_SRC_KERNELS_ALGORITHMS_EDIT_FILL_H_
