// The swaps written once over a level's vector type V (vector/vector_*.h): two ranges
// exchanged, units mirrored, adjacent units traded. Included by the levels' files inside their
// region (level_begin.h); includes nothing.

#ifndef K_MEMORY_SRC_KERNELS_ALGORITHMS_EDIT_SWAP_H_
#define K_MEMORY_SRC_KERNELS_ALGORITHMS_EDIT_SWAP_H_

// The n bytes at a and at b exchanged, for sizeof(W) <= n <= 2 * sizeof(W): a word from each
// end of each side, all four read before any is written.
template <typename W>
inline void ExchangeByTwoWords(unsigned char* a, unsigned char* b, size_t n) {
  W a0, a1, b0, b1;
  memcpy(&a0, a, sizeof(W));
  memcpy(&a1, a + n - sizeof(W), sizeof(W));
  memcpy(&b0, b, sizeof(W));
  memcpy(&b1, b + n - sizeof(W), sizeof(W));
  memcpy(a, &b0, sizeof(W));
  memcpy(a + n - sizeof(W), &b1, sizeof(W));
  memcpy(b, &a0, sizeof(W));
  memcpy(b + n - sizeof(W), &a1, sizeof(W));
}

// The uSize bytes at pFirst and at pSecond exchanged (the ranges do not overlap). From a
// vector up, the last vector of each side is read first and stored last, so that it may
// overlap what the loop exchanged (it holds the other side's original bytes there too);
// shorter ranges take two overlapping words of a size that fits.
template <typename V>
void ExchangeWith(unsigned char* pFirst, unsigned char* pSecond, size_t uSize) {
  constexpr size_t kW = V::kBytes;
  if (uSize >= kW) {
    const size_t uLast = uSize - kW;
    const typename V::Reg lastFirst = V::Load(pFirst + uLast);
    const typename V::Reg lastSecond = V::Load(pSecond + uLast);
    size_t i = 0;
    for (; uLast - i >= 2 * kW; i += 2 * kW) {
      const typename V::Reg first0 = V::Load(pFirst + i), first1 = V::Load(pFirst + i + kW);
      const typename V::Reg second0 = V::Load(pSecond + i), second1 = V::Load(pSecond + i + kW);
      V::Store(pFirst + i, second0);
      V::Store(pFirst + i + kW, second1);
      V::Store(pSecond + i, first0);
      V::Store(pSecond + i + kW, first1);
    }
    for (; i < uLast; i += kW) {
      const typename V::Reg first = V::Load(pFirst + i);
      const typename V::Reg second = V::Load(pSecond + i);
      V::Store(pFirst + i, second);
      V::Store(pSecond + i, first);
    }
    V::Store(pFirst + uLast, lastSecond);
    V::Store(pSecond + uLast, lastFirst);
    return;
  }
  if (uSize >= 16) {
    const typename V::Lane a0 = V::LaneLoad(pFirst), a1 = V::LaneLoad(pFirst + uSize - 16);
    const typename V::Lane b0 = V::LaneLoad(pSecond), b1 = V::LaneLoad(pSecond + uSize - 16);
    V::LaneStore(pFirst, b0);
    V::LaneStore(pFirst + uSize - 16, b1);
    V::LaneStore(pSecond, a0);
    V::LaneStore(pSecond + uSize - 16, a1);
    return;
  }
  if (uSize >= 8) return ExchangeByTwoWords<uint64_t>(pFirst, pSecond, uSize);
  if (uSize >= 4) return ExchangeByTwoWords<uint32_t>(pFirst, pSecond, uSize);
  for (size_t i = 0; i < uSize; ++i) {
    const unsigned char uc = pFirst[i];
    pFirst[i] = pSecond[i];
    pSecond[i] = uc;
  }
}

// ---- Mirrors

template <int U>
struct UnitSize {
  static constexpr int kValue = U;
};

// Calls f with UnitSize<uUnit>() and returns true when uUnit is a power of two from U up to
// kMaxUnit; else returns false.
template <size_t kMaxUnit, int U = 1, typename F>
inline bool WithPowerOfTwoUnit(size_t uUnit, F&& f) {
  if constexpr (static_cast<size_t>(U) > kMaxUnit) {
    return false;
  } else {
    if (uUnit == static_cast<size_t>(U)) {
      f(UnitSize<U>());
      return true;
    }
    return WithPowerOfTwoUnit<kMaxUnit, 2 * U>(uUnit, f);
  }
}

// Units of U bytes (a power of two up to the vector) four vectors, then one, from each end at a
// time, each vector's units reversed in the register; the middle goes to the generic kernel.
// REQUIRES: pBack - pFront is the length of a range whose mirror this is.
template <typename V, int U>
void MirrorUnitsSymmetric(unsigned char* pFront, unsigned char* pBack) {
  constexpr size_t kW = V::kBytes;
  constexpr size_t kStep = 4;  // vectors from each end a step
  while (static_cast<size_t>(pBack - pFront) >= 2 * kStep * kW) {
    typename V::Reg aFront[kStep], aBack[kStep];
    for (size_t k = 0; k < kStep; ++k) aFront[k] = V::Load(pFront + k * kW);
    for (size_t k = 0; k < kStep; ++k) aBack[k] = V::Load(pBack - (k + 1) * kW);
    for (size_t k = 0; k < kStep; ++k) {
      V::Store(pFront + k * kW, V::template UnitsReversed<U>(aBack[k]));
    }
    for (size_t k = 0; k < kStep; ++k) {
      V::Store(pBack - (k + 1) * kW, V::template UnitsReversed<U>(aFront[k]));
    }
    pFront += kStep * kW;
    pBack -= kStep * kW;
  }
  while (static_cast<size_t>(pBack - pFront) >= 2 * kW) {
    const typename V::Reg front = V::Load(pFront);
    const typename V::Reg back = V::Load(pBack - kW);
    V::Store(pFront, V::template UnitsReversed<U>(back));
    V::Store(pBack - kW, V::template UnitsReversed<U>(front));
    pFront += kW;
    pBack -= kW;
  }
  SwapMirrorGeneric(pFront, static_cast<size_t>(pBack - pFront), U);
}

// Where the two ends lie at different places in a vector, every store of the symmetric form
// straddles two vectors. This form stores aligned vectors at each end whose units allow it:
// the front from hf bytes in, the back up to hb bytes before the end (hf and hb multiples of
// U below a vector, 0 for an end that cannot be aligned), after one unaligned vector at each
// end. The front's vector at step k takes the back's units that end hf + k vectors before the
// end, the back's the front's that start hb + k vectors in: the two sides run delta = hb - hf
// bytes apart. Each step's loads are made before the stores of the step before, which keeps
// every load ahead of the stores that reach its bytes (delta is less than a vector). After the
// loop, the side that is behind takes its first |delta| bytes from the loads of the step not
// stored, which hold the other side's bytes as they were; what is left between is a mirror
// again, for the symmetric form. Returns false, having done nothing, where no end gains.
template <typename V, int U>
bool MirrorUnitsAligned(unsigned char* pStart, size_t uSize) {
  using Reg = typename V::Reg;
  constexpr size_t kW = V::kBytes;
  const uintptr_t uStart = reinterpret_cast<uintptr_t>(pStart);
  const uintptr_t uEnd = uStart + uSize;
  size_t hf = (kW - uStart % kW) % kW;
  size_t hb = uEnd % kW;
  if (hf % U != 0) hf = 0;
  if (hb % U != 0) hb = 0;
  if (hf == 0 && hb == 0) return false;  // aligned already, or no end can be
  if (uSize < hf + hb + 8 * kW) return false;
  unsigned char* const pEnd = pStart + uSize;
  unsigned char* pFront = pStart + hf;
  unsigned char* pBack = pEnd - hb;
  const unsigned char* pFromBack = pEnd - hf - kW;  // the front's source at this step
  const unsigned char* pFromFront = pStart + hb;    // the back's
  const Reg headFront = V::Load(pStart), headBack = V::Load(pEnd - kW);
  Reg fromBack = V::Load(pFromBack), fromFront = V::Load(pFromFront);
  V::Store(pStart, V::template UnitsReversed<U>(headBack));
  V::Store(pEnd - kW, V::template UnitsReversed<U>(headFront));
  // While the next step's two sources lie apart.
  while (static_cast<size_t>(pFromBack - pFromFront) >= 3 * kW) {
    const Reg nextFromBack = V::Load(pFromBack - kW);
    const Reg nextFromFront = V::Load(pFromFront + kW);
    V::Store(pFront, V::template UnitsReversed<U>(fromBack));
    V::Store(pBack - kW, V::template UnitsReversed<U>(fromFront));
    fromBack = nextFromBack;
    fromFront = nextFromFront;
    pFromBack -= kW;
    pFromFront += kW;
    pFront += kW;
    pBack -= kW;
  }
  // Masks of the first or the last n bytes of a vector: 0xFF from kW to 2 * kW.
  unsigned char aucEdge[3 * kW];
  memset(aucEdge, 0, sizeof aucEdge);
  memset(aucEdge + kW, 0xFF, kW);
  if (hb > hf) {
    const size_t uDelta = hb - hf;
    const Reg mask = V::Load(aucEdge + 2 * kW - uDelta);  // the first uDelta bytes
    const Reg kept = V::Load(pFront);
    V::Store(pFront,
             V::Or(V::And(V::template UnitsReversed<U>(fromBack), mask), V::AndNot(kept, mask)));
    pFront += uDelta;
  } else if (hf > hb) {
    const size_t uDelta = hf - hb;
    const Reg mask = V::Load(aucEdge + uDelta);  // the last uDelta bytes
    const Reg kept = V::Load(pBack - kW);
    V::Store(pBack - kW,
             V::Or(V::And(V::template UnitsReversed<U>(fromFront), mask), V::AndNot(kept, mask)));
    pBack -= uDelta;
  }
  MirrorUnitsSymmetric<V, U>(pFront, pBack);
  return true;
}

template <typename V, int U>
void MirrorUnitsByVectors(unsigned char* pStart, size_t uSize) {
  if (MirrorUnitsAligned<V, U>(pStart, uSize)) return;
  MirrorUnitsSymmetric<V, U>(pStart, pStart + uSize);
}

// Units of other sizes up to 16 bytes: G = 16 / uUnit units from each end a chunk, by byte
// shuffles of the 16 bytes at the front and the 16 that end at the back. A step takes two
// registers of chunks from each end (a register holds V::kLanes chunks, one a 16-byte lane).
// A chunk's store writes its G units and zeros in the rest of its 16 bytes, which the next
// chunk's store writes over; the last step gives those bytes back their own values instead.
// The loads of a step are made before the stores of the one before it, so that they read
// bytes the stores have not reached yet, and keep apart from stores still in flight.
struct MirrorPlan {
  unsigned char aucFront[16];      // the front's new bytes from the back's 16, 0x80 behind them
  unsigned char aucBack[16];       // the back's new bytes from the front's 16, 0x80 before them
  unsigned char aucKeepFront[16];  // 0xFF where the front keeps its bytes
  unsigned char aucKeepBack[16];   // 0xFF where the back keeps its bytes
  size_t uStep;                    // G * uUnit
};

inline void MirrorPlanBuild(size_t uUnit, MirrorPlan* pPlan) {
  const size_t uUnits = 16 / uUnit;
  const size_t uStep = uUnits * uUnit;
  pPlan->uStep = uStep;
  for (size_t j = 0; j < 16; ++j) {
    // Front byte j: unit j / uUnit from the front takes the same unit from the back.
    const bool bFront = j < uStep;
    pPlan->aucFront[j] =
        bFront ? static_cast<unsigned char>(16 - (j / uUnit + 1) * uUnit + j % uUnit) : 0x80;
    pPlan->aucKeepFront[j] = bFront ? 0 : 0xFF;
    // Back byte j (of the 16 that end at the back): unit (15 - j) / uUnit from the back.
    const bool bBack = j >= 16 - uStep;
    const size_t i = (15 - j) / uUnit;
    pPlan->aucBack[j] =
        bBack ? static_cast<unsigned char>(i * uUnit + j + (i + 1) * uUnit - 16) : 0x80;
    pPlan->aucKeepBack[j] = bBack ? 0 : 0xFF;
  }
}

template <typename V>
void MirrorUnitsByShuffles(unsigned char* pStart, size_t uSize, size_t uUnit) {
  using Reg = typename V::Reg;
  MirrorPlan plan;
  MirrorPlanBuild(uUnit, &plan);
  const Reg controlFront = V::Broadcast16(plan.aucFront);
  const Reg controlBack = V::Broadcast16(plan.aucBack);
  const Reg keepFront = V::Broadcast16(plan.aucKeepFront);
  const Reg keepBack = V::Broadcast16(plan.aucKeepBack);
  const size_t uStep = plan.uStep;
  const ptrdiff_t lStep = static_cast<ptrdiff_t>(uStep);
  const size_t uRegStep = V::kLanes * uStep;  // the bytes of one register of chunks
  const size_t uSpan = 2 * uRegStep;          // of a step, from each end
  // A step reads 16 - uStep bytes past its span on each side and leaves the two spans apart.
  const size_t uNeed = 2 * uSpan + 16 - uStep;
  unsigned char* pFront = pStart;
  unsigned char* pBack = pStart + uSize;
  if (static_cast<size_t>(pBack - pFront) >= uNeed) {
    Reg front0 = V::LanesLoad(pFront, lStep), front1 = V::LanesLoad(pFront + uRegStep, lStep);
    Reg back0 = V::LanesLoad(pBack - 16, -lStep);
    Reg back1 = V::LanesLoad(pBack - 16 - uRegStep, -lStep);
    for (;;) {
      const bool bNext = static_cast<size_t>(pBack - pFront) >= uNeed + 2 * uSpan;
      Reg frontNext0 = front0, frontNext1 = front1, backNext0 = back0, backNext1 = back1;
      if (bNext) {
        frontNext0 = V::LanesLoad(pFront + uSpan, lStep);
        frontNext1 = V::LanesLoad(pFront + uSpan + uRegStep, lStep);
        backNext0 = V::LanesLoad(pBack - 16 - uSpan, -lStep);
        backNext1 = V::LanesLoad(pBack - 16 - uSpan - uRegStep, -lStep);
      }
      const Reg newFront0 = V::Lookup16(back0, controlFront);
      const Reg newBack0 = V::Lookup16(front0, controlBack);
      Reg newFront1 = V::Lookup16(back1, controlFront);
      Reg newBack1 = V::Lookup16(front1, controlBack);
      if (!bNext) {
        newFront1 = V::Or(newFront1, V::And(front1, keepFront));
        newBack1 = V::Or(newBack1, V::And(back1, keepBack));
      }
      V::LanesStore(pFront, lStep, newFront0);
      V::LanesStore(pFront + uRegStep, lStep, newFront1);
      V::LanesStore(pBack - 16, -lStep, newBack0);
      V::LanesStore(pBack - 16 - uRegStep, -lStep, newBack1);
      pFront += uSpan;
      pBack -= uSpan;
      if (!bNext) break;
      front0 = frontNext0;
      front1 = frontNext1;
      back0 = backNext0;
      back1 = backNext1;
    }
  }
  SwapMirrorGeneric(pFront, static_cast<size_t>(pBack - pFront), uUnit);
}

template <typename V>
void SwapMirrorWith(unsigned char* pStart, size_t uSize, size_t uUnit) {
  const auto byVectors = [&](auto unit) {
    MirrorUnitsByVectors<V, decltype(unit)::kValue>(pStart, uSize);
  };
  if (WithPowerOfTwoUnit<16>(uUnit, byVectors)) return;
  if (uUnit < 16) return MirrorUnitsByShuffles<V>(pStart, uSize, uUnit);
  size_t uPairs = uSize / uUnit / 2;
  if (uPairs == 0) return;
  unsigned char* pBack = pStart + (uSize - uUnit);
  for (; uPairs != 0; --uPairs) {
    ExchangeWith<V>(pStart, pBack, uUnit);
    pStart += uUnit;
    pBack -= uUnit;
  }
}

// ---- Adjacent units

// Units of U bytes (a power of two, two of them within the vector), 64 bytes a step, then a
// vector at a time.
template <typename V, int U>
void SwapPairsByVectors(unsigned char* pStart, size_t uPairs) {
  constexpr size_t kW = V::kBytes;
  const size_t uSize = 2 * U * uPairs;
  size_t i = 0;
  for (; uSize - i >= 64; i += 64) {
    typename V::Reg av[64 / kW];
    for (size_t k = 0; k < 64 / kW; ++k) av[k] = V::Load(pStart + i + k * kW);
    for (size_t k = 0; k < 64 / kW; ++k) {
      V::Store(pStart + i + k * kW, V::template UnitPairsSwapped<U>(av[k]));
    }
  }
  for (; uSize - i >= kW; i += kW) {
    V::Store(pStart + i, V::template UnitPairsSwapped<U>(V::Load(pStart + i)));
  }
  SwapAdjacentGeneric(pStart + i, (uSize - i) / (2 * U), U);
}

// Pairs of other sizes up to 16 bytes: G = 16 / (2 * uUnit) pairs a chunk by a byte shuffle
// of 16 bytes, which gives the bytes behind the pairs their own values; two registers of
// chunks a step (V::kLanes chunks a register, one a lane), the next step's read before this
// step's are stored.
template <typename V>
void SwapPairsByShuffles(unsigned char* pStart, size_t uPairs, size_t uUnit) {
  using Reg = typename V::Reg;
  const size_t uPerStep = 16 / (2 * uUnit);
  const size_t uStep = uPerStep * 2 * uUnit;
  unsigned char aucControl[16];
  for (size_t j = 0; j < 16; ++j) {
    const size_t r = j % (2 * uUnit);
    const size_t uPairStart = j - r;
    aucControl[j] = static_cast<unsigned char>(
        j >= uStep ? j : uPairStart + (r < uUnit ? r + uUnit : r - uUnit));
  }
  const Reg control = V::Broadcast16(aucControl);
  const ptrdiff_t lStep = static_cast<ptrdiff_t>(uStep);
  const size_t uRegStep = V::kLanes * uStep;
  const size_t uSpan = 2 * uRegStep;
  // A step reads 16 - uStep bytes past its span.
  const size_t uNeed = uSpan + 16 - uStep;
  const size_t uSize = 2 * uUnit * uPairs;
  size_t i = 0;
  if (uSize >= uNeed) {
    Reg x0 = V::LanesLoad(pStart, lStep), x1 = V::LanesLoad(pStart + uRegStep, lStep);
    for (;;) {
      const bool bNext = uSize - i - uSpan >= uNeed;
      Reg next0 = x0, next1 = x1;
      if (bNext) {
        next0 = V::LanesLoad(pStart + i + uSpan, lStep);
        next1 = V::LanesLoad(pStart + i + uSpan + uRegStep, lStep);
      }
      V::LanesStore(pStart + i, lStep, V::Lookup16(x0, control));
      V::LanesStore(pStart + i + uRegStep, lStep, V::Lookup16(x1, control));
      i += uSpan;
      if (!bNext) break;
      x0 = next0;
      x1 = next1;
    }
  }
  SwapAdjacentGeneric(pStart + i, (uSize - i) / (2 * uUnit), uUnit);
}

template <typename V>
void SwapAdjacentWith(unsigned char* pStart, size_t uPairs, size_t uUnit) {
  const auto byVectors = [&](auto unit) {
    SwapPairsByVectors<V, decltype(unit)::kValue>(pStart, uPairs);
  };
  if (WithPowerOfTwoUnit<V::kBytes / 2>(uUnit, byVectors)) return;
  if (2 * uUnit <= 16) return SwapPairsByShuffles<V>(pStart, uPairs, uUnit);
  if (uUnit % V::kBytes == 0) {
    // Whole vectors a unit: each vector of a pair's first unit loaded with its counterpart in
    // the second, then the two stored in each other's place.
    for (; uPairs != 0; --uPairs) {
      for (size_t k = 0; k < uUnit; k += V::kBytes) {
        const typename V::Reg first = V::Load(pStart + k), second = V::Load(pStart + uUnit + k);
        V::Store(pStart + k, second);
        V::Store(pStart + uUnit + k, first);
      }
      pStart += 2 * uUnit;
    }
    return;
  }
  for (; uPairs != 0; --uPairs) {
    ExchangeWith<V>(pStart, pStart + uUnit, uUnit);
    pStart += 2 * uUnit;
  }
}

#endif  // K_MEMORY_SRC_KERNELS_ALGORITHMS_EDIT_SWAP_H_
