// The spaced copies written once over a level's vector type V (vector/vector_*.h): intervals
// spread out with spaces between them (insertion), or gathered with the spaces between them
// dropped (suppression). Included by the levels' files inside their region (level_begin.h);
// includes nothing.

#ifndef K_MEMORY_SRC_KERNELS_ALGORITHMS_EDIT_SPACED_H_
#define K_MEMORY_SRC_KERNELS_ALGORITHMS_EDIT_SPACED_H_

// Where a period (an interval and a space) fits 16 bytes, each step handles as many whole
// periods as fit with one byte shuffle of 16 bytes read: the intervals' bytes spread out with
// the space's bytes or'ed in between (insertion), or gathered at the front (suppression); the
// last periods go to the generic kernel. Longer periods copy each interval (and space) with
// CopyShort, up to kCopyShortMax bytes.
struct SpacedPlan {
  unsigned char aucControl[16];  // the shuffle; 0x80 leaves a zero byte
  unsigned char aucImage[16];    // the space's bytes at their places, zero elsewhere
  size_t uPerStep;               // whole periods per step
};

inline void SpacedPlanBuild(size_t uInterval, size_t uSpace, const unsigned char* pSpace,
                            bool bInsert, SpacedPlan* pPlan) {
  const size_t uPeriod = uInterval + uSpace;
  pPlan->uPerStep = 16 / uPeriod;
  memset(pPlan->aucControl, 0x80, sizeof pPlan->aucControl);
  memset(pPlan->aucImage, 0, sizeof pPlan->aucImage);
  size_t uKept = 0;
  for (size_t j = 0; j < pPlan->uPerStep * uPeriod; ++j) {
    const size_t r = j % uPeriod;
    if (r < uInterval) {
      if (bInsert) {
        pPlan->aucControl[j] = static_cast<unsigned char>(uKept);
      } else {
        pPlan->aucControl[uKept] = static_cast<unsigned char>(j);
      }
      ++uKept;
    } else if (bInsert && pSpace != nullptr) {
      pPlan->aucImage[j] = pSpace[r - uInterval];
    }
  }
}

// Intervals and spaces up to this many bytes are copied by CopyShort, longer ones by the
// generic kernel's memmove, whose call costs little beside them.
constexpr size_t kCopyShortMax = 256;

// The n bytes at pRead copied to pWrite, for sizeof(W) <= n <= 2 * sizeof(W): a word from
// each end, both read before either is stored.
template <typename W>
inline void CopyByTwoWords(unsigned char* pWrite, const unsigned char* pRead, size_t n) {
  W first, last;
  memcpy(&first, pRead, sizeof(W));
  memcpy(&last, pRead + n - sizeof(W), sizeof(W));
  memcpy(pWrite, &first, sizeof(W));
  memcpy(pWrite + n - sizeof(W), &last, sizeof(W));
}

// The n bytes at pRead copied to pWrite without a call: vectors from the front and one that
// ends at the end (read first), or for fewer than a vector's bytes two overlapping lanes or
// words, each read before it is stored. REQUIRES: n <= kCopyShortMax; the two ranges do not
// overlap, or pWrite + V::kBytes <= pRead (a copy down by a vector or more, whose stores land
// below the bytes still to be read).
template <typename V>
inline void CopyShort(unsigned char* pWrite, const unsigned char* pRead, size_t n) {
  constexpr size_t kW = V::kBytes;
  if (n >= kW) {
    const typename V::Reg last = V::Load(pRead + n - kW);
    for (size_t j = 0; j + kW < n; j += kW) V::Store(pWrite + j, V::Load(pRead + j));
    V::Store(pWrite + n - kW, last);
  } else if (n >= 16) {
    const typename V::Lane first = V::LaneLoad(pRead), last = V::LaneLoad(pRead + n - 16);
    V::LaneStore(pWrite, first);
    V::LaneStore(pWrite + n - 16, last);
  } else if (n >= 8) {
    CopyByTwoWords<uint64_t>(pWrite, pRead, n);
  } else if (n >= 4) {
    CopyByTwoWords<uint32_t>(pWrite, pRead, n);
  } else if (n != 0) {
    const unsigned char uc0 = pRead[0], uc1 = pRead[n / 2], uc2 = pRead[n - 1];
    pWrite[0] = uc0;
    pWrite[n / 2] = uc1;
    pWrite[n - 1] = uc2;
  }
}

template <typename V>
void InsertSpacedWith(unsigned char* pWrite, const unsigned char* pRead, size_t uIntervals,
                      size_t uInterval, const unsigned char* pSpace, size_t uSpace) {
  using Lane = typename V::Lane;
  const size_t uPeriod = uInterval + uSpace;
  if (uPeriod <= 16) {
    SpacedPlan plan;
    SpacedPlanBuild(uInterval, uSpace, pSpace, true, &plan);
    const Lane control = V::LaneLoad(plan.aucControl);
    const Lane image = V::LaneLoad(plan.aucImage);
    const size_t uReadStep = plan.uPerStep * uInterval;
    const size_t uWriteStep = plan.uPerStep * uPeriod;
    // 16 bytes are read and written while that many remain on both sides.
    while (uIntervals * uInterval >= 16 && uIntervals * uPeriod >= 16 &&
           uIntervals >= plan.uPerStep) {
      V::LaneStore(pWrite, V::LaneOr(V::LaneShuffle(V::LaneLoad(pRead), control), image));
      pRead += uReadStep;
      pWrite += uWriteStep;
      uIntervals -= plan.uPerStep;
    }
  } else if (uInterval <= kCopyShortMax && uSpace <= kCopyShortMax) {
    for (; uIntervals != 0; --uIntervals) {
      CopyShort<V>(pWrite, pRead, uInterval);
      pWrite += uInterval;
      pRead += uInterval;
      if (pSpace != nullptr) CopyShort<V>(pWrite, pSpace, uSpace);
      pWrite += uSpace;
    }
    return;
  }
  InsertSpacedGeneric(pWrite, pRead, uIntervals, uInterval, pSpace, uSpace);
}

template <typename V>
void SuppressSpacedWith(unsigned char* pWrite, const unsigned char* pRead, size_t uIntervals,
                        size_t uInterval, size_t uSpace) {
  using Lane = typename V::Lane;
  const size_t uPeriod = uInterval + uSpace;
  if (uPeriod > 16 && uInterval <= kCopyShortMax) {
    // The intervals move one by one until the write cursor trails the read cursor by a vector.
    while (uIntervals != 0 && static_cast<size_t>(pRead - pWrite) < V::kBytes) {
      SuppressSpacedGeneric(pWrite, pRead, 1, uInterval, uSpace);
      pWrite += uInterval;
      pRead += uPeriod;
      --uIntervals;
    }
    for (; uIntervals != 0; --uIntervals) {
      CopyShort<V>(pWrite, pRead, uInterval);
      pWrite += uInterval;
      pRead += uPeriod;
    }
    return;
  }
  if (uPeriod <= 16) {
    // The 16 bytes stored may reach past the kept ones into bytes not read yet until the write
    // cursor trails the read cursor by 16: the first intervals are moved one by one.
    while (uIntervals != 0 && static_cast<size_t>(pRead - pWrite) < 16) {
      SuppressSpacedGeneric(pWrite, pRead, 1, uInterval, uSpace);
      pWrite += uInterval;
      pRead += uPeriod;
      --uIntervals;
    }
    SpacedPlan plan;
    SpacedPlanBuild(uInterval, uSpace, nullptr, false, &plan);
    const Lane control = V::LaneLoad(plan.aucControl);
    const size_t uReadStep = plan.uPerStep * uPeriod;
    const size_t uWriteStep = plan.uPerStep * uInterval;
    // 16 bytes are read while that many belong to the intervals left (the space after the last
    // one may lie past the range).
    while (uIntervals >= plan.uPerStep && (uIntervals - 1) * uPeriod + uInterval >= 16) {
      V::LaneStore(pWrite, V::LaneShuffle(V::LaneLoad(pRead), control));
      pRead += uReadStep;
      pWrite += uWriteStep;
      uIntervals -= plan.uPerStep;
    }
  }
  SuppressSpacedGeneric(pWrite, pRead, uIntervals, uInterval, uSpace);
}

#endif  // K_MEMORY_SRC_KERNELS_ALGORITHMS_EDIT_SPACED_H_
