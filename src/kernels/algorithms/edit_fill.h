// The pattern fill written once over a level's vector type V (vector/vector_*.h). Included by
// the levels' files inside their region (level_begin.h); includes nothing.

#ifndef K_MEMORY_SRC_KERNELS_ALGORITHMS_EDIT_FILL_H_
#define K_MEMORY_SRC_KERNELS_ALGORITHMS_EDIT_FILL_H_

// Fills this large bypass the caches, as memset does.
constexpr size_t kFillStreamFrom = size_t{8} << 20;

// A pattern of 2 to kPatternRunWidth bytes. The aligned stores repeat after the least common
// multiple of the pattern's length and the vector's (the period, a whole number of vectors):
// the pattern is laid out over one period (and 4 vectors more), rotated so that the bytes of
// the first aligned store come first, in an aligned buffer. The store at aligned offset o then
// takes the vector at (o - first) mod period, an aligned load; 4 stores a step, the place in
// the period advanced once a step. One unaligned store writes the first bytes, another the
// last.
template <typename V>
void FillPatternWith(unsigned char* pDestination, size_t uSize, const unsigned char* pBlock,
                     size_t uBlockSize) {
  constexpr size_t kW = V::kBytes;
  if (uBlockSize == 1 || uBlockSize > kPatternRunWidth || uSize < 2 * kW) {
    FillPatternGeneric(pDestination, uSize, pBlock, uBlockSize);
    return;
  }
  size_t a = uBlockSize, b = kW;
  while (b != 0) {
    const size_t t = a % b;
    a = b;
    b = t;
  }
  const size_t uPeriod = uBlockSize / a * kW;
  const size_t uFirst = kW - (reinterpret_cast<uintptr_t>(pDestination) & (kW - 1));
  // The run: aucRun[k] = pattern[(uFirst + k) mod size], as far as the fill reads it.
  alignas(64) unsigned char aucRun[kPatternRunWidth * kW + 4 * kW];
  const size_t uRun = (uSize < uPeriod ? uSize : uPeriod) + 4 * kW;
  const size_t uShift = uFirst % uBlockSize;
  memcpy(aucRun, pBlock + uShift, uBlockSize - uShift);
  memcpy(aucRun + (uBlockSize - uShift), pBlock, uShift);
  for (size_t uDone = uBlockSize; uDone < uRun;) {
    const size_t uStep = uDone < uRun - uDone ? uDone : uRun - uDone;
    memcpy(aucRun + uDone, aucRun, uStep);
    uDone += uStep;
  }
  // Offset 0 lies uFirst before the run's start, which is (size - uShift) mod size into it.
  V::Store(pDestination, V::Load(aucRun + (uBlockSize - uShift) % uBlockSize));
  const unsigned char* const pPeriodEnd = aucRun + uPeriod;
  const size_t uStep4 = 4 * kW % uPeriod;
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
    const size_t uLast = uSize - kW;
    V::Store(pDestination + uLast, V::Load(aucRun + (uLast - uFirst) % uPeriod));
  }
}

#endif  // K_MEMORY_SRC_KERNELS_ALGORITHMS_EDIT_FILL_H_
