// The scans written once over a level's vector type V (vector/vector_*.h): the loops that look
// for, or count, the positions a matcher marks, and the matcher of a few byte values. Included
// by the levels' files inside their region (level_begin.h); includes nothing.
//
// A matcher M gives, for the vector of positions at p, a vector that is not 0 in each byte it
// marks (M::MarksAt(p)), and turns such a vector into hits, 0xFF where marked (M::HitsOf);
// M::HitsAt(p) gives the hits at once, in the fewest operations, for the counts. The
// loops examine runs of kRun positions, kRun / V::kBytes vectors a step, whose marks are tested
// together, so that a run's hits make one 64-bit word (V::Bits64) at every width. Every vector
// load lies inside the range: the last positions are taken by one more vector that ends at the
// range's end and overlaps positions already examined (a find has found nothing there; a count
// leaves them out).

#ifndef K_MEMORY_SRC_KERNELS_ALGORITHMS_SCAN_BYTE_H_
#define K_MEMORY_SRC_KERNELS_ALGORITHMS_SCAN_BYTE_H_

// For the helpers of the loops that must not become calls: a call inside a loop would have the
// loop keep its vectors on the stack around it.
#define KMEMORY_SCAN_INLINE inline __attribute__((always_inline))

constexpr size_t kRun = 64;

// The positions of a run, bit b for its position b.
using RunMask = PositionMask<uint64_t, 1>;

// Whether a matcher M marks a run's vectors itself (M::VectorsMarksAt<kVectors>(p, aMarks)),
// choosing by their bytes how; other matchers mark each vector by M::MarksAt.
template <typename M>
struct MatcherMarksRuns {
  static constexpr bool value = false;
};

// The marks of the kVectors vectors at p into aMarks, and whether any is set.
template <typename V, size_t kVectors, typename M>
KMEMORY_SCAN_INLINE bool VectorsMarked(const M& m, const unsigned char* p,
                                       typename V::Reg* aMarks) {
  if constexpr (MatcherMarksRuns<M>::value) {
    m.template VectorsMarksAt<kVectors>(p, aMarks);
  } else {
    for (size_t k = 0; k < kVectors; ++k) aMarks[k] = m.MarksAt(p + k * V::kBytes);
  }
  typename V::Reg any = aMarks[0];
  for (size_t k = 1; k < kVectors; ++k) any = V::Or(any, aMarks[k]);
  return V::AnyNonZero(any);
}

// Whether m marks some position of the run of kRun positions at p: the run's vectors are
// tested together, and only a run that holds a mark has its positions taken, into *pk.
template <typename V, typename M>
KMEMORY_SCAN_INLINE bool RunMarked(const M& m, const unsigned char* p, RunMask* pk) {
  constexpr size_t kVectors = kRun / V::kBytes;
  typename V::Reg aMarks[kVectors];
  if (!VectorsMarked<V, kVectors>(m, p, aMarks)) return false;
  typename V::Hits aHits[kVectors];
  for (size_t k = 0; k < kVectors; ++k) aHits[k] = M::HitsOf(aMarks[k]);
  *pk = RunMask{V::Bits64(aHits)};
  return true;
}

// Whether the first-position find with matcher M steps by two runs (RunsMarked) before it takes
// one: where that measures faster at the level (the reverse find always does).
template <typename V, typename M>
struct FindTwoRuns {
  static constexpr bool value = true;
};

// Whether m marks some position of the kRuns runs of kRun positions at p, all tested at once:
// the loops that look for the first run with a mark step by it, with no other branch, and take
// the positions of that run alone once found (RunMarked).
template <typename V, size_t kRuns, typename M>
KMEMORY_SCAN_INLINE bool RunsMarked(const M& m, const unsigned char* p) {
  constexpr size_t kVectors = kRuns * kRun / V::kBytes;
  typename V::Reg aMarks[kVectors];
  return VectorsMarked<V, kVectors>(m, p, aMarks);
}

// The positions of the run at p that m marks, taken whether or not there are any: for the
// loops over text where most runs hold some (the each-occurrence find), which RunMarked's test
// would only delay.
template <typename V, typename M>
KMEMORY_SCAN_INLINE RunMask RunMaskAt(const M& m, const unsigned char* p) {
  typename V::Hits aHits[kRun / V::kBytes];
  for (size_t k = 0; k < kRun / V::kBytes; ++k) aHits[k] = m.HitsAt(p + k * V::kBytes);
  return RunMask{V::Bits64(aHits)};
}

// Ranges of at least kAlignFrom positions are taken by a first vector at their start, then
// from the first position whose address is a multiple of V::kBytes on (1 to V::kBytes), so
// that the loops' first loads do not cross cache lines; the reverse finds take a last vector
// at their end, then go down from the highest such position at most as high as the end.
template <typename V>
constexpr size_t kAlignFrom = kRun + V::kBytes;
template <typename V>
inline size_t AlignedAfterFirst(const unsigned char* p) {
  return V::kBytes - (reinterpret_cast<uintptr_t>(p) & (V::kBytes - 1));
}
template <typename V>
inline size_t AlignedBelow(const unsigned char* p, size_t uEnd) {
  return uEnd - (reinterpret_cast<uintptr_t>(p + uEnd) & (V::kBytes - 1));
}

template <typename V, typename M>
inline typename V::Mask VectorMaskOf(const M& m, const unsigned char* p) {
  return V::MaskOf(m.HitsAt(p));
}

// p, which the caller knows to be a multiple of V::kBytes, as the compiler may assume it: the
// loads from it are then aligned ones, which the 128-bit level folds into the instructions
// that use them.
template <typename V>
KMEMORY_SCAN_INLINE const unsigned char* AlignedAt(const unsigned char* p) {
  return static_cast<const unsigned char*>(__builtin_assume_aligned(p, V::kBytes));
}

// The first of the positions [0, uPositions) that m marks: a range of at least kAlignFrom
// positions by a first vector, then by runs from the first aligned position on; the positions
// left, and a short range's, by vectors. REQUIRES: uPositions >= V::kBytes.
template <typename V, typename M>
const unsigned char* FindFirstMarked(const unsigned char* pStart, size_t uPositions, const M& m) {
  size_t i = 0;
  if (uPositions >= kAlignFrom<V>) {
    const typename V::Mask first = VectorMaskOf<V>(m, pStart);
    if (first.Any()) return pStart + first.First();
    i = AlignedAfterFirst<V>(pStart);
    const unsigned char* p = pStart + i;
    const unsigned char* const pRunsEnd = p + (uPositions - i) / kRun * kRun;
    // Two runs a step (FindTwoRuns), then the run that holds the first mark.
    while (FindTwoRuns<V, M>::value && static_cast<size_t>(pRunsEnd - p) >= 2 * kRun &&
           !RunsMarked<V, 2>(m, AlignedAt<V>(p))) {
      p += 2 * kRun;
    }
    while (p != pRunsEnd && !RunsMarked<V, 1>(m, AlignedAt<V>(p))) p += kRun;
    if (p != pRunsEnd) return p + RunMaskAt<V>(m, AlignedAt<V>(p)).First();
    i = static_cast<size_t>(p - pStart);
  }
  while (i < uPositions) {
    if (uPositions - i < V::kBytes) i = uPositions - V::kBytes;
    const typename V::Mask mask = VectorMaskOf<V>(m, pStart + i);
    if (mask.Any()) return pStart + i + mask.First();
    i += V::kBytes;
  }
  return nullptr;
}

// How many of the positions [0, uPositions) m marks. Past a first vector, the vectors whose
// addresses are multiples of V::kBytes are taken kCountStep a step, their hits added into two
// sets of 8-bit lanes, each a chain of its own, which are merged and summed every
// kCountStepsMax steps (each lane then holds at most 2 * 2 * 63 = 252); the vectors left, and
// a short range's, go into lanes one by one. REQUIRES: uPositions >= V::kBytes.
template <typename V>
constexpr size_t kCountStep = 4 * V::kBytes;
constexpr size_t kCountStepsMax = 63;
template <typename V, typename M>
size_t CountMarked(const unsigned char* pStart, size_t uPositions, const M& m) {
  size_t uCount = 0;
  size_t i = 0;
  if (uPositions >= kAlignFrom<V>) {
    i = AlignedAfterFirst<V>(pStart);
    typename V::Mask first = VectorMaskOf<V>(m, pStart);
    first.ClearFrom(static_cast<unsigned>(i));  // counted from i on
    uCount = first.Count();
    while (uPositions - i >= kCountStep<V>) {
      const size_t uSteps = (uPositions - i) / kCountStep<V>;
      const unsigned char* p = pStart + i;
      const unsigned char* const pStop =
          p + (uSteps < kCountStepsMax ? uSteps : kCountStepsMax) * kCountStep<V>;
      typename V::Reg lanes0 = V::Zero(), lanes1 = V::Zero();
      do {
        const unsigned char* const q = AlignedAt<V>(p);
        lanes0 = V::CountAdd(lanes0, m.HitsAt(q));
        lanes1 = V::CountAdd(lanes1, m.HitsAt(q + V::kBytes));
        lanes0 = V::CountAdd(lanes0, m.HitsAt(q + 2 * V::kBytes));
        lanes1 = V::CountAdd(lanes1, m.HitsAt(q + 3 * V::kBytes));
        p += kCountStep<V>;
      } while (p != pStop);
      i = static_cast<size_t>(p - pStart);
      uCount += V::CountSum(V::CountMerge(lanes0, lanes1));
    }
  }
  // Fewer than kCountStep / V::kBytes vectors, or a short range's kAlignFrom / V::kBytes.
  if (uPositions - i >= V::kBytes) {
    typename V::Reg lanes = V::Zero();
    do {
      lanes = V::CountAdd(lanes, m.HitsAt(pStart + i));
      i += V::kBytes;
    } while (uPositions - i >= V::kBytes);
    uCount += V::CountSum(lanes);
  }
  if (i == uPositions) return uCount;
  typename V::Mask mask = VectorMaskOf<V>(m, pStart + uPositions - V::kBytes);
  mask.ClearBelow(static_cast<unsigned>(V::kBytes - (uPositions - i)));  // counted already
  return uCount + mask.Count();
}

// The last of the positions [0, uPositions) that m marks, runs taken from the top: a range of
// at least kAlignFrom positions by a last vector, then by runs down from the highest aligned
// position; the positions left, and a short range's, by vectors. REQUIRES: uPositions >=
// V::kBytes.
template <typename V, typename M>
const unsigned char* FindLastMarked(const unsigned char* pStart, size_t uPositions, const M& m) {
  size_t i = uPositions;  // the positions from i up hold no mark
  if (uPositions >= kAlignFrom<V>) {
    const typename V::Mask last = VectorMaskOf<V>(m, pStart + uPositions - V::kBytes);
    if (last.Any()) return pStart + uPositions - V::kBytes + last.Last();
    i = AlignedBelow<V>(pStart, uPositions);
    const unsigned char* p = pStart + i;
    const unsigned char* const pRunsEnd = p - i / kRun * kRun;
    // Two runs a step, then the run that holds the last mark.
    while (static_cast<size_t>(p - pRunsEnd) >= 2 * kRun &&
           !RunsMarked<V, 2>(m, AlignedAt<V>(p - 2 * kRun))) {
      p -= 2 * kRun;
    }
    while (p != pRunsEnd && !RunsMarked<V, 1>(m, AlignedAt<V>(p - kRun))) p -= kRun;
    if (p != pRunsEnd) return p - kRun + RunMaskAt<V>(m, AlignedAt<V>(p - kRun)).Last();
    i = static_cast<size_t>(p - pStart);
  }
  while (i > 0) {
    // The first vector overlaps positions examined already, whose bytes held no mark.
    i = i >= V::kBytes ? i - V::kBytes : 0;
    const typename V::Mask mask = VectorMaskOf<V>(m, pStart + i);
    if (mask.Any()) return pStart + i + mask.Last();
  }
  return nullptr;
}

// Marks the bytes equal to one of N values.
template <typename V, int N>
struct OneOf {
  typename V::Reg aNeedles[N];

  explicit OneOf(const unsigned char* aucValues) {
    for (int k = 0; k < N; ++k) aNeedles[k] = V::Splat(aucValues[k]);
  }
  // The hits of the bytes of v (the edit kernels take them from vectors they hold).
  typename V::Hits HitsIn(typename V::Reg v) const {
    typename V::Hits hits = V::Eq(v, aNeedles[0]);
    for (int k = 1; k < N; ++k) hits = V::HitsOr(hits, V::Eq(v, aNeedles[k]));
    return hits;
  }
  // One load for the N compares: the compilers would fold it into each compare, N loads.
  typename V::Reg MarksAt(const unsigned char* p) const {
    typename V::Reg v = V::Load(p);
    if constexpr (N > 1) V::InRegister(v);
    return HitsIn(v);
  }
  typename V::Hits HitsAt(const unsigned char* p) const { return MarksAt(p); }
  static typename V::Hits HitsOf(typename V::Reg marks) { return marks; }
};

template <typename V>
size_t CountByteWith(const unsigned char* pStart, size_t uSize, unsigned char ucByte) {
  if (uSize < V::kBytes) {
    size_t uCount = 0;
    for (size_t i = 0; i < uSize; ++i) uCount += pStart[i] == ucByte;
    return uCount;
  }
  return CountMarked<V>(pStart, uSize, OneOf<V, 1>(&ucByte));
}

#endif  // K_MEMORY_SRC_KERNELS_ALGORITHMS_SCAN_BYTE_H_
