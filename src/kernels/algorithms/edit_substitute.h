// The substitutions written once over a level's vector type V (vector/vector_*.h) and a
// matcher (edit_match.h). Included by the levels' files inside their region (level_begin.h);
// includes nothing.

#ifndef K_MEMORY_SRC_KERNELS_ALGORITHMS_EDIT_SUBSTITUTE_H_
#define K_MEMORY_SRC_KERNELS_ALGORITHMS_EDIT_SUBSTITUTE_H_

// Compare and blend, 64 bytes a step (one branch for the step, on its hits joined in a
// register, which predicts well on dense hits and on sparse ones alike); a step without a hit
// is not stored. The hits are counted in 8-bit lanes, summed once a run of steps, so that no
// step moves its hits to a general register but for the branch. A long range first goes
// byte by byte up to a vector boundary, so that no load or store of the loop straddles cache
// lines. The last bytes are taken by one more vector that ends at the range's end: the bytes
// it covers twice are already substituted, so it writes them again unchanged (a hit there is
// the new byte, a member of the set) and leaves them out of the count.
template <typename V, typename Match>
size_t SubstituteWith(unsigned char* pStart, size_t uSize, unsigned char ucByteNew,
                      const Match& matchFrom) {
  constexpr size_t kW = V::kBytes;
  constexpr size_t kPer = 64 / kW;
  // A local copy, which the byte stores cannot alias, stays in registers.
  const Match match = matchFrom;
  size_t uCount = 0;
  if (uSize < kW) {
    for (size_t i = 0; i < uSize; ++i) {
      const unsigned uHit = match.Has(pStart[i]);
      pStart[i] = uHit ? ucByteNew : pStart[i];
      uCount += uHit;
    }
    return uCount;
  }
  const typename V::Reg fresh = V::Splat(ucByteNew);
  size_t i = 0;
  if (uSize >= 256) {
    const size_t uHead = static_cast<size_t>(-reinterpret_cast<uintptr_t>(pStart) & (kW - 1));
    for (; i < uHead; ++i) {
      const unsigned uHit = match.Has(pStart[i]);
      pStart[i] = uHit ? ucByteNew : pStart[i];
      uCount += uHit;
    }
  }
  // Runs of steps that count their hits in 8-bit lanes: a step adds at most kPer to a lane.
  constexpr size_t kRunSteps = 255 / kPer;
  while (uSize - i >= 64) {
    const size_t uSteps = (uSize - i) / 64 < kRunSteps ? (uSize - i) / 64 : kRunSteps;
    typename V::Reg lanes = V::Zero();
    for (size_t s = 0; s < uSteps; ++s, i += 64) {
      typename V::Reg av[kPer];
      typename V::Hits ah[kPer];
      av[0] = V::Load(pStart + i);
      ah[0] = match.Hits(av[0]);
      typename V::Hits any = ah[0];
      for (size_t k = 1; k < kPer; ++k) {
        av[k] = V::Load(pStart + i + k * kW);
        ah[k] = match.Hits(av[k]);
        any = V::HitsOr(any, ah[k]);
      }
      if (!V::MaskOf(any).Any()) continue;
      for (size_t k = 0; k < kPer; ++k) {
        lanes = V::CountAdd(lanes, ah[k]);
        V::Store(pStart + i + k * kW, V::Select(ah[k], av[k], fresh));
      }
    }
    uCount += V::CountSum(lanes);
  }
  for (; uSize - i >= kW; i += kW) {
    const typename V::Reg v = V::Load(pStart + i);
    const typename V::Hits h = match.Hits(v);
    V::Store(pStart + i, V::Select(h, v, fresh));
    uCount += V::MaskOf(h).Count();
  }
  if (i < uSize) {
    const size_t uLast = uSize - kW;
    const typename V::Reg v = V::Load(pStart + uLast);
    const typename V::Hits h = match.Hits(v);
    V::Store(pStart + uLast, V::Select(h, v, fresh));
    typename V::Mask mask = V::MaskOf(h);
    mask.ClearBelow(static_cast<unsigned>(i - uLast));
    uCount += mask.Count();
  }
  return uCount;
}

template <typename V>
size_t SubstituteByteWith(unsigned char* pStart, size_t uSize, unsigned char ucByteNew,
                          unsigned char ucByte) {
  return SubstituteWith<V>(pStart, uSize, ucByteNew, MatchOne<V>(ucByte));
}

// REQUIRES: SetMatcherFits(set).
template <typename V>
size_t SubstituteInSetWith(unsigned char* pStart, size_t uSize, unsigned char ucByteNew,
                           const ByteSet& set) {
  return WithSetMatcher<V>(
      set, [&](const auto& match) { return SubstituteWith<V>(pStart, uSize, ucByteNew, match); });
}

#endif  // K_MEMORY_SRC_KERNELS_ALGORITHMS_EDIT_SUBSTITUTE_H_
