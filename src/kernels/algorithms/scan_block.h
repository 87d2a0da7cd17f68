// The block finds written once over a level's vector type V: the first occurrence, each
// occurrence, and (scan_reverse.h) the last one. Included by the levels' files inside their
// region, after scan_byte.h; includes nothing.
//
// Positions are candidates when they hold the pattern's bytes at its two probe offsets, the
// first and last bytes unless two others are rarer in usual data (BlockProbe, ProbeOffsetsOf);
// only those are compared in full, with word or vector loads and no call, so that the loops
// keep their vectors in registers. Runs of kRun positions are tested a step; the last positions
// are taken by a step (or vectors) that ends at the last position. Text on which too many
// candidates fail goes on with Two-Way, so that no text costs more than linear time. A range
// with fewer positions than a vector goes position by position.

#ifndef K_MEMORY_SRC_KERNELS_ALGORITHMS_SCAN_BLOCK_H_
#define K_MEMORY_SRC_KERNELS_ALGORITHMS_SCAN_BLOCK_H_

// Whether the n bytes at a and at b are equal, without a call.
template <typename V>
KMEMORY_SCAN_INLINE bool InsideEqual(const unsigned char* a, const unsigned char* b, size_t n) {
  if (n <= 16) return BytesEqual(a, b, n);
  if (n < V::kBytes) {
    for (size_t o = 0; o + 16 < n; o += 16) {
      if (!BytesEqualByTwoWords<uint64_t>(a + o, b + o, 16)) return false;
    }
    return BytesEqualByTwoWords<uint64_t>(a + n - 16, b + n - 16, 16);
  }
  for (size_t o = 0; o + V::kBytes < n; o += V::kBytes) {
    if (V::AnyNonZero(V::Xor(V::Load(a + o), V::Load(b + o)))) return false;
  }
  return !V::AnyNonZero(V::Xor(V::Load(a + n - V::kBytes), V::Load(b + n - V::kBytes)));
}

// Marks the candidates of a pattern of at least 2 bytes: the positions that hold the pattern's
// bytes at its two probe offsets (ProbeOffsetsOf), and compares them in full. With kEnds the
// probes are its first and last bytes, at offsets known to the loops, and a candidate compares
// only its inside.
template <typename V, bool kEnds>
struct BlockProbe {
  typename V::Reg first, second;
  size_t uFirst, uSecond;

  BlockProbe(const unsigned char* pBlock, const ProbeOffsets& at)
      : first(V::Splat(pBlock[at.uFirst])),
        second(V::Splat(pBlock[at.uSecond])),
        uFirst(at.uFirst),
        uSecond(at.uSecond) {}
  typename V::Reg MarksAt(const unsigned char* p) const {
    if (kEnds) return V::HitsAnd(V::Eq(V::Load(p), first), V::Eq(V::Load(p + uSecond), second));
    return V::HitsAnd(V::Eq(V::Load(p + uFirst), first), V::Eq(V::Load(p + uSecond), second));
  }
  typename V::Hits HitsAt(const unsigned char* p) const { return MarksAt(p); }
  static typename V::Hits HitsOf(typename V::Reg marks) { return marks; }
  // Whether the candidate at p, which holds the probe bytes, holds the pattern of uBlock bytes.
  bool Matches(const unsigned char* p, const unsigned char* pBlock, size_t uBlock) const {
    if (kEnds) return InsideEqual<V>(p + 1, pBlock + 1, uBlock - 2);
    return InsideEqual<V>(p, pBlock, uBlock);
  }
};

#if defined(__GNUC__)
#define KMEMORY_SCAN_NOINLINE __attribute__((noinline))
#else
#define KMEMORY_SCAN_NOINLINE
#endif

// Whether the pattern matches at position j, by its first, last and inside bytes.
template <typename V>
inline bool BlockAt(const unsigned char* pStart, size_t j, const unsigned char* pBlock,
                    size_t uBlock) {
  return pStart[j] == pBlock[0] && pStart[j + uBlock - 1] == pBlock[uBlock - 1] &&
         InsideEqual<V>(pStart + j + 1, pBlock + 1, uBlock - 2);
}

// The candidates k, positions i + b, compared in full from the lowest (bFromTop: the highest):
// true with the first (last) match in *puAt; each failure adds the pattern's size to
// *puFailedBytes.
template <typename V, bool bFromTop, typename Probe, typename Mask>
KMEMORY_SCAN_INLINE bool BlockMatchOf(const Probe& probe, const unsigned char* pStart, size_t i,
                                      Mask k, const unsigned char* pBlock, size_t uBlock,
                                      size_t* puFailedBytes, size_t* puAt) {
  while (k.Any()) {
    const size_t j = i + (bFromTop ? k.Last() : k.First());
    if (probe.Matches(pStart + j, pBlock, uBlock)) {
      *puAt = j;
      return true;
    }
    *puFailedBytes += uBlock;
    if (bFromTop) {
      k.ClearLast();
    } else {
      k.ClearFirst();
    }
  }
  return false;
}

// FindBlockWith over uBlock - 1 + V::kBytes bytes or more, with the pattern's probe.
template <typename V, typename Probe>
KMEMORY_SCAN_INLINE const unsigned char* FindBlockProbed(const Probe& probe,
                                                         const unsigned char* pStart, size_t uSize,
                                                         const unsigned char* pBlock,
                                                         size_t uBlock) {
  const size_t uPositions = uSize - uBlock + 1;
  size_t uFailedBytes = 0, j = 0;
  size_t i = 0;
  if (uPositions >= kAlignFrom<V>) {
    if (BlockMatchOf<V, false>(probe, pStart, 0, VectorMaskOf<V>(probe, pStart), pBlock, uBlock,
                               &uFailedBytes, &j)) {
      return pStart + j;
    }
    i = AlignedAfterFirst<V>(pStart);
  }
  RunMask k;
  for (; uPositions - i >= kRun; i += kRun) {
    PrefetchAhead(pStart + i);
    if (!RunMarked<V>(probe, pStart + i, &k)) continue;
    if (BlockMatchOf<V, false>(probe, pStart, i, k, pBlock, uBlock, &uFailedBytes, &j)) {
      return pStart + j;
    }
    if (TooManyFailures(uFailedBytes, i)) {
      return FindBlockTwoWay(pStart + i + kRun, uSize - i - kRun, pBlock, uBlock);
    }
  }
  // Fewer than kRun positions left: vectors, the last one ending at the last position (the
  // earlier positions it takes held nothing).
  while (i < uPositions) {
    if (uPositions - i < V::kBytes) i = uPositions - V::kBytes;
    if (BlockMatchOf<V, false>(probe, pStart, i, VectorMaskOf<V>(probe, pStart + i), pBlock, uBlock,
                               &uFailedBytes, &j)) {
      return pStart + j;
    }
    i += V::kBytes;
  }
  return nullptr;
}

// FindBlockProbed with probes other than the ends: out of line, so that the loops of the usual
// case keep their registers.
template <typename V>
KMEMORY_SCAN_NOINLINE const unsigned char* FindBlockRare(const ProbeOffsets& at,
                                                         const unsigned char* pStart, size_t uSize,
                                                         const unsigned char* pBlock,
                                                         size_t uBlock) {
  return FindBlockProbed<V>(BlockProbe<V, false>(pBlock, at), pStart, uSize, pBlock, uBlock);
}

template <typename V>
const unsigned char* FindBlockWith(const unsigned char* pStart, size_t uSize,
                                   const unsigned char* pBlock, size_t uBlock) {
  if (uSize < uBlock) return nullptr;
  if (uBlock == 1) return static_cast<const unsigned char*>(memchr(pStart, pBlock[0], uSize));
  const size_t uPositions = uSize - uBlock + 1;
  if (uPositions < V::kBytes) {
    for (size_t i = 0; i < uPositions; ++i) {
      if (BlockAt<V>(pStart, i, pBlock, uBlock)) return pStart + i;
    }
    return nullptr;
  }
  const ProbeOffsets at = ProbeOffsetsOf(pBlock, uBlock, uPositions);
  if (!at.bEnds) return FindBlockRare<V>(at, pStart, uSize, pBlock, uBlock);
  return FindBlockProbed<V>(BlockProbe<V, true>(pBlock, at), pStart, uSize, pBlock, uBlock);
}

// Drops the candidates k, positions i + b, that lie before uNext.
template <typename Mask>
inline void ClearBefore(Mask* pk, size_t uNext, size_t i) {
  if (uNext > i) pk->ClearBelow(static_cast<unsigned>(uNext - i < kRun ? uNext - i : kRun));
}

// The step of the each-occurrence find over the candidates k, positions i + b: from the lowest,
// the candidates from *puNext on are compared in full; a match is stored and moves *puNext
// behind it, which drops the candidates that begin inside it; a failure adds the pattern's
// size to *puFailedBytes. True when the uMax-th offset was stored.
template <typename V, typename Probe, typename Mask>
KMEMORY_SCAN_INLINE bool BlockEachVerify(const Probe& probe, const unsigned char* pStart, size_t i,
                                         Mask k, const unsigned char* pBlock, size_t uBlock,
                                         size_t* puOffsets, size_t* puFound, size_t uMax,
                                         size_t* puNext, size_t* puFailedBytes) {
  ClearBefore(&k, *puNext, i);
  while (k.Any()) {
    const size_t j = i + k.First();
    if (probe.Matches(pStart + j, pBlock, uBlock)) {
      puOffsets[(*puFound)++] = j;
      if (*puFound == uMax) return true;
      *puNext = j + uBlock;
      ClearBefore(&k, *puNext, i);
    } else {
      *puFailedBytes += uBlock;
      k.ClearFirst();
    }
  }
  return false;
}

// The occurrences from uNext on, positions taken one by one, for the ranges with fewer
// positions than a vector.
template <typename V>
size_t FindBlockEachShort(const unsigned char* pStart, size_t uPositions,
                          const unsigned char* pBlock, size_t uBlock, size_t* puOffsets,
                          size_t uMax) {
  size_t uFound = 0;
  for (size_t i = 0; i < uPositions;) {
    if (!BlockAt<V>(pStart, i, pBlock, uBlock)) {
      ++i;
      continue;
    }
    puOffsets[uFound++] = i;
    if (uFound == uMax) break;
    i += uBlock;
  }
  return uFound;
}

// The occurrences of a one-byte pattern: every equal byte, stored from the positions that runs
// and vectors mark (the last vector's positions examined already left out).
template <typename V>
size_t FindByteEachWith(const unsigned char* pStart, size_t uSize, unsigned char ucByte,
                        size_t* puOffsets, size_t uMax) {
  size_t uFound = 0;
  if (uSize < V::kBytes) {
    for (size_t i = 0; i < uSize; ++i) {
      if (pStart[i] != ucByte) continue;
      puOffsets[uFound++] = i;
      if (uFound == uMax) break;
    }
    return uFound;
  }
  const OneOf<V, 1> m(&ucByte);
  size_t i = 0;
  for (; uSize - i >= kRun; i += kRun) {
    for (RunMask k = RunMaskAt<V>(m, pStart + i); k.Any(); k.ClearFirst()) {
      puOffsets[uFound++] = i + k.First();
      if (uFound == uMax) return uFound;
    }
  }
  while (i < uSize) {
    const size_t uFrom = i;
    if (uSize - i < V::kBytes) i = uSize - V::kBytes;
    typename V::Mask mask = VectorMaskOf<V>(m, pStart + i);
    mask.ClearBelow(static_cast<unsigned>(uFrom - i));
    for (; mask.Any(); mask.ClearFirst()) {
      puOffsets[uFound++] = i + mask.First();
      if (uFound == uMax) return uFound;
    }
    i += V::kBytes;
  }
  return uFound;
}

// Runs of kRun positions from the lowest; the runs wholly before uNext (inside the last
// occurrence found) are passed over, and the candidates before it left out.
// FindBlockEachWith over uBlock - 1 + V::kBytes bytes or more, with the pattern's probe.
template <typename V, typename Probe>
KMEMORY_SCAN_INLINE size_t FindBlockEachProbed(const Probe& probe, const unsigned char* pStart,
                                               size_t uSize, const unsigned char* pBlock,
                                               size_t uBlock, size_t* puOffsets, size_t uMax) {
  const size_t uPositions = uSize - uBlock + 1;
  size_t uFound = 0, uNext = 0, uFailedBytes = 0;
  size_t i = 0;
  if (uPositions >= kAlignFrom<V>) {
    if (BlockEachVerify<V>(probe, pStart, 0, VectorMaskOf<V>(probe, pStart), pBlock, uBlock,
                           puOffsets, &uFound, uMax, &uNext, &uFailedBytes)) {
      return uFound;
    }
    if (uNext < V::kBytes) uNext = V::kBytes;  // the positions below were examined
    i = AlignedAfterFirst<V>(pStart);
  }
  RunMask k;
  for (;;) {
    if (uNext > i) i += (uNext - i) & ~(kRun - 1);
    if (i >= uPositions || uNext >= uPositions) return uFound;
    if (uPositions - i < kRun) break;
    PrefetchAhead(pStart + i);
    k = RunMaskAt<V>(probe, pStart + i);
    if (k.Any()) {
      if (BlockEachVerify<V>(probe, pStart, i, k, pBlock, uBlock, puOffsets, &uFound, uMax, &uNext,
                             &uFailedBytes)) {
        return uFound;
      }
      if (uFailedBytes != 0 && TooManyFailures(uFailedBytes, i)) {
        return FindBlockEachTwoWay(pStart, uSize, pBlock, uBlock, puOffsets, uFound, uMax,
                                   uNext > i + kRun ? uNext : i + kRun);
      }
    }
    i += kRun;
  }
  // Fewer than kRun positions left: a run, or vectors, the last ending at the last position
  // (the positions it shares with those examined left out).
  if (uNext < i) uNext = i;
  if (uPositions >= kRun) {
    i = uPositions - kRun;
    k = RunMaskAt<V>(probe, pStart + i);
    if (k.Any()) {
      BlockEachVerify<V>(probe, pStart, i, k, pBlock, uBlock, puOffsets, &uFound, uMax, &uNext,
                         &uFailedBytes);
    }
    return uFound;
  }
  for (; i < uPositions; i += V::kBytes) {
    if (uPositions - i < V::kBytes) {
      if (uNext < i) uNext = i;
      i = uPositions - V::kBytes;
    }
    if (BlockEachVerify<V>(probe, pStart, i, VectorMaskOf<V>(probe, pStart + i), pBlock, uBlock,
                           puOffsets, &uFound, uMax, &uNext, &uFailedBytes)) {
      break;
    }
  }
  return uFound;
}

// FindBlockEachProbed with probes other than the ends, out of line (see FindBlockRare).
template <typename V>
KMEMORY_SCAN_NOINLINE size_t FindBlockEachRare(const ProbeOffsets& at, const unsigned char* pStart,
                                               size_t uSize, const unsigned char* pBlock,
                                               size_t uBlock, size_t* puOffsets, size_t uMax) {
  return FindBlockEachProbed<V>(BlockProbe<V, false>(pBlock, at), pStart, uSize, pBlock, uBlock,
                                puOffsets, uMax);
}

template <typename V>
size_t FindBlockEachWith(const unsigned char* pStart, size_t uSize, const unsigned char* pBlock,
                         size_t uBlock, size_t* puOffsets, size_t uMax) {
  if (uSize < uBlock || uMax == 0) return 0;
  if (uBlock == 1) return FindByteEachWith<V>(pStart, uSize, pBlock[0], puOffsets, uMax);
  const size_t uPositions = uSize - uBlock + 1;
  if (uPositions < V::kBytes) {
    return FindBlockEachShort<V>(pStart, uPositions, pBlock, uBlock, puOffsets, uMax);
  }
  const ProbeOffsets at = ProbeOffsetsOf(pBlock, uBlock, uPositions);
  if (!at.bEnds) return FindBlockEachRare<V>(at, pStart, uSize, pBlock, uBlock, puOffsets, uMax);
  return FindBlockEachProbed<V>(BlockProbe<V, true>(pBlock, at), pStart, uSize, pBlock, uBlock,
                                puOffsets, uMax);
}

#endif  // K_MEMORY_SRC_KERNELS_ALGORITHMS_SCAN_BLOCK_H_
