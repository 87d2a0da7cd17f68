// The pattern fill written once over a level's vector type V (vector/vector_*.h). Included by
// the levels' files inside their region (level_begin.h); includes nothing.

#ifndef K_MEMORY_SRC_KERNELS_ALGORITHMS_EDIT_FILL_H_
#define K_MEMORY_SRC_KERNELS_ALGORITHMS_EDIT_FILL_H_

// Fills this large bypass the caches, as memset does.
constexpr size_t kFillStreamFrom = size_t{8} << 20;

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

// A pattern of 2 to kPatternRunWidth bytes. The aligned stores repeat after the least common
// multiple of the pattern's length and the vector's (the period, a whole number of vectors):
// the pattern is laid out over one period (and 4 vectors more), rotated so that the bytes of
// the first aligned store come first, in an aligned buffer. The store at aligned offset o then
// takes the vector at (o - first) mod period, an aligned load; 4 stores a step, the place in
// the period advanced once a step. One unaligned store writes the first bytes, another the
// last. A pattern of at most 16 bytes is laid out a vector at a time, each by one byte shuffle
// of the pattern; a longer one by copies of itself, doubled.
template <typename V>
void FillPatternWith(unsigned char* pDestination, size_t uSize, const unsigned char* pBlock,
                     size_t uBlockSize) {
  constexpr size_t kW = V::kBytes;
  if (uBlockSize == 1 || uBlockSize > kPatternRunWidth || uSize < 2 * kW) {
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
  const size_t uPeriod = uPeriodVectors * kW;
  const size_t uFirst = kW - (reinterpret_cast<uintptr_t>(pDestination) & (kW - 1));
  // The run: aucRun[k] = pattern[(uFirst + k) mod size], as far as the fill reads it.
  alignas(64) unsigned char aucRun[kPatternRunWidth * kW + 4 * kW];
  const size_t uRun = (uSize < uPeriod ? uSize : uPeriod) + 4 * kW;
  // uFirst and kW are below 64, so the short patterns take their remainders from the table.
  static_assert(kW < 64, "the table's rows reach 63");
  const bool bShort = uBlockSize <= 16;
  const size_t uShift = bShort ? kModIndexes.aauc[uBlockSize][uFirst] : uFirst % uBlockSize;
  if (bShort) {
    // Byte k of the vector at run offset r is pattern[(uShift + r + k) mod size]: the shuffle
    // of the pattern by kModIndexes from (uShift + r) mod size. The last vector may run past
    // uRun, within the buffer (uRun is at most 16 vectors and 4 more).
    alignas(16) unsigned char aucPattern[16] = {};
    memcpy(aucPattern, pBlock, uBlockSize);
    const typename V::Reg pattern = V::Broadcast16(aucPattern);
    const unsigned char* const pIndexes = kModIndexes.aauc[uBlockSize];
    const size_t uAdvance = kModIndexes.aauc[uBlockSize][kW];
    size_t uAt = uShift;
    for (size_t r = 0; r < uRun; r += kW) {
      V::StoreAligned(aucRun + r, V::Lookup16(pattern, V::Load(pIndexes + uAt)));
      uAt += uAdvance;
      if (uAt >= uBlockSize) uAt -= uBlockSize;
    }
  } else {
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
