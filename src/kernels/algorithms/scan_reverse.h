// The reverse finds written once over a level's vector type V: the last byte equal to a value,
// the last member of a set, the last occurrence of a pattern. Runs of kRun positions from the
// range's end down; the first positions are taken by vectors, the first of which begins at the
// range's start and overlaps positions already examined, which held nothing, so that its
// highest hit lies below them. Included by the levels' files inside their region, after
// scan_byte.h, scan_set.h and scan_block.h; includes nothing.

#ifndef K_MEMORY_SRC_KERNELS_ALGORITHMS_SCAN_REVERSE_H_
#define K_MEMORY_SRC_KERNELS_ALGORITHMS_SCAN_REVERSE_H_

// PrefetchAhead for the loops that go down: the cache line kPrefetchAhead bytes below p.
inline void PrefetchBehind(const unsigned char* p) {
#if defined(__GNUC__)
  __builtin_prefetch(
      reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(p) - kPrefetchAhead));
#else
  (void)p;
#endif
}

template <typename V>
const unsigned char* FindByteLastWith(const unsigned char* pStart, size_t uSize,
                                      unsigned char ucByte) {
#if defined(__GLIBC__)
  // The C library's memrchr picks its own vector width and is faster than this loop.
  return FindByteLastGeneric(pStart, uSize, ucByte);
#else
  if (uSize < V::kBytes) return FindByteLastGeneric(pStart, uSize, ucByte);
  return FindLastMarked<V>(pStart, uSize, OneOf<V, 1>(&ucByte));
#endif
}

template <typename V>
const unsigned char* FindInSetLastWith(const unsigned char* pStart, size_t uSize,
                                       const ByteSet& set) {
  if (set.lMembers == 0 || uSize == 0) return nullptr;
  if (set.lMembers == 1) return FindByteLastWith<V>(pStart, uSize, set.aucFew[0]);
  if (uSize < V::kBytes || !SetScansByVector(set)) {
    if constexpr (V::kHasHalf) {
      if (uSize >= V::Half::kBytes && SetScansByVector(set)) {
        return FindInSetLastWith<typename V::Half>(pStart, uSize, set);
      }
    }
    return FindInSetLastGeneric(pStart, uSize, set);
  }
  return ScanSet<V>(set, MarkedScan<V, MarkedScan_Last>{pStart, uSize});
}

// FindBlockLastWith over uBlock - 1 + V::kBytes bytes or more, with the pattern's probe.
template <typename V, typename Probe>
KMEMORY_SCAN_INLINE const unsigned char* FindBlockLastProbed(const Probe& probe,
                                                             const unsigned char* pStart,
                                                             size_t uSize,
                                                             const unsigned char* pBlock,
                                                             size_t uBlock) {
  const size_t uPositions = uSize - uBlock + 1;
  size_t uFailedBytes = 0, j = 0;
  size_t i = uPositions;  // the positions from i up hold no occurrence
  if (uPositions >= kAlignFrom<V>) {
    const size_t uLast = uPositions - V::kBytes;
    if (BlockMatchOf<V, true>(probe, pStart, uLast, VectorMaskOf<V>(probe, pStart + uLast), pBlock,
                              uBlock, &uFailedBytes, &j)) {
      return pStart + j;
    }
    i = AlignedBelow<V>(pStart, uPositions);
  }
  RunMask k;
  while (i >= kRun) {
    i -= kRun;
    PrefetchBehind(pStart + i);
    if (!RunMarked<V>(probe, pStart + i, &k)) continue;
    if (BlockMatchOf<V, true>(probe, pStart, i, k, pBlock, uBlock, &uFailedBytes, &j)) {
      return pStart + j;
    }
    // Too many failed candidates: Two-Way over the positions below i.
    if (TooManyFailures(uFailedBytes, uPositions - i)) {
      return FindBlockLastTwoWay(pStart, i + uBlock - 1, pBlock, uBlock);
    }
  }
  while (i > 0) {
    i = i >= V::kBytes ? i - V::kBytes : 0;
    if (BlockMatchOf<V, true>(probe, pStart, i, VectorMaskOf<V>(probe, pStart + i), pBlock, uBlock,
                              &uFailedBytes, &j)) {
      return pStart + j;
    }
  }
  return nullptr;
}

// FindBlockLastProbed with probes other than the ends, out of line (see FindBlockRare).
template <typename V>
KMEMORY_SCAN_NOINLINE const unsigned char* FindBlockLastRare(const ProbeOffsets& at,
                                                             const unsigned char* pStart,
                                                             size_t uSize,
                                                             const unsigned char* pBlock,
                                                             size_t uBlock) {
  return FindBlockLastProbed<V>(BlockProbe<V, false>(pBlock, at), pStart, uSize, pBlock, uBlock);
}

template <typename V>
const unsigned char* FindBlockLastWith(const unsigned char* pStart, size_t uSize,
                                       const unsigned char* pBlock, size_t uBlock) {
  if (uSize < uBlock) return nullptr;
  if (uBlock == 1) return FindByteLastWith<V>(pStart, uSize, pBlock[0]);
  const size_t uPositions = uSize - uBlock + 1;
  if (uPositions < V::kBytes) {
    for (size_t i = uPositions; i > 0; --i) {
      if (BlockAt<V>(pStart, i - 1, pBlock, uBlock)) return pStart + i - 1;
    }
    return nullptr;
  }
  const ProbeOffsets at = ProbeOffsetsOf(pBlock, uBlock, uPositions);
  if (!at.bEnds) return FindBlockLastRare<V>(at, pStart, uSize, pBlock, uBlock);
  return FindBlockLastProbed<V>(BlockProbe<V, true>(pBlock, at), pStart, uSize, pBlock, uBlock);
}

#endif  // K_MEMORY_SRC_KERNELS_ALGORITHMS_SCAN_REVERSE_H_
