// The start filter of the list searches written once over a level's vector type V. Included by
// the levels' files inside their region, after scan_set.h; includes nothing.

#ifndef K_MEMORY_SRC_KERNELS_ALGORITHMS_SCAN_BLOCKS_START_H_
#define K_MEMORY_SRC_KERNELS_ALGORITHMS_SCAN_BLOCKS_START_H_

// Marks the positions that pass the nibble masks of the records' first L bytes: those where
// some bucket has the bits of all L bytes (see BlocksStarts::aucNibbleLow).
template <typename V, int L>
struct NibbleMasks {
  typename V::Reg aLow[L], aHigh[L];

  explicit NibbleMasks(const BlocksStarts& starts)
      : NibbleMasks(starts.aucNibbleLow, starts.aucNibbleHigh) {}
  NibbleMasks(const unsigned char (*aucLow)[16], const unsigned char (*aucHigh)[16]) {
    for (int k = 0; k < L; ++k) {
      aLow[k] = V::Broadcast16(aucLow[k]);
      aHigh[k] = V::Broadcast16(aucHigh[k]);
    }
  }
  typename V::Reg MarksAt(const unsigned char* p) const {
    typename V::Reg buckets = BucketsOf(0, V::Load(p));
    for (int k = 1; k < L; ++k) buckets = V::And(buckets, BucketsOf(k, V::Load(p + k)));
    return buckets;
  }
  typename V::Hits HitsAt(const unsigned char* p) const { return V::NotZero(MarksAt(p)); }
  static typename V::Hits HitsOf(typename V::Reg marks) { return V::NotZero(marks); }

 private:
  typename V::Reg BucketsOf(int k, typename V::Reg v) const {
    return V::And(V::Lookup16(aLow[k], V::LowNibbles(v)), V::Lookup16(aHigh[k], V::HighNibbles(v)));
  }
};

// The start filter passes often (every position where a record may begin), and its masks
// take a dozen registers: one run a step, so that a pass does not cost a second run's work.
template <typename V, int L>
struct FindTwoRuns<V, NibbleMasks<V, L>> {
  static constexpr bool value = false;
};

template <typename V, int L>
const unsigned char* FindByNibbleMasks(const unsigned char* pStart, size_t uPositions,
                                       const BlocksStarts& starts) {
  if (uPositions < V::kBytes) {
    for (size_t i = 0; i < uPositions; ++i) {
      if (NibbleMasksPass(starts, pStart + i, L)) return pStart + i;
    }
    return nullptr;
  }
  return FindFirstMarked<V>(pStart, uPositions, NibbleMasks<V, L>(starts));
}

// The split hash's test at p where the long key fits: one load gives both keys. A list has
// one-byte records exactly when its shortest record is one byte, so that bSingles is known
// for the whole scan.
template <bool bSingles>
inline unsigned SplitHashPassLong(const BlocksStarts& starts, const unsigned char* p) {
  uint32_t uWord;
  memcpy(&uWord, p, sizeof uWord);
  uWord = PrefixKey(reinterpret_cast<const unsigned char*>(&uWord), kSplitLongBytes);
  const uint32_t uPair = uWord & 0xFFFF, uHash = PrefixHash(uWord, kPrefixHashBits);
  const unsigned uShort = (starts.aucShortPairs[uPair >> 3] >> (uPair & 7)) & 1;
  const unsigned uLong = (starts.aucPrefixHash[uHash >> 3] >> (uHash & 7)) & 1;
  return uShort | uLong | (bSingles ? starts.aucSingle[p[0]] : 0u);
}

// By the split hash (REQUIRES: starts.bSplitHash): four positions a step while the range
// holds the long key at each, their tests joined so that one branch serves them; then one at
// a time, each by the bytes left.
template <bool bSingles>
const unsigned char* FindBySplitHashOf(const unsigned char* p, const unsigned char* pEnd,
                                       const BlocksStarts& starts) {
  const unsigned char* const pStop = pEnd - static_cast<size_t>(starts.ullShortest) + 1;
  while (pEnd - p >= kSplitLongBytes + 3) {
    // Joined as integers: all four are looked up, without the branches that || would add.
    const unsigned uAny =
        SplitHashPassLong<bSingles>(starts, p) | SplitHashPassLong<bSingles>(starts, p + 1) |
        SplitHashPassLong<bSingles>(starts, p + 2) | SplitHashPassLong<bSingles>(starts, p + 3);
    if (uAny != 0) break;
    p += 4;
  }
  for (; p < pStop; ++p) {
    if (SplitHashPass(starts, p, static_cast<size_t>(pEnd - p))) return p;
  }
  return nullptr;
}

inline const unsigned char* FindBySplitHash(const unsigned char* p, size_t uSize,
                                            const BlocksStarts& starts) {
  if (starts.ullShortest == 0 || uSize < starts.ullShortest) return nullptr;
  return starts.ullShortest == 1 ? FindBySplitHashOf<true>(p, p + uSize, starts)
                                 : FindBySplitHashOf<false>(p, p + uSize, starts);
}

// 1 when the four bytes at p have their bit in the sampled hash, else 0.
inline unsigned SampledHashHas(const BlocksStarts& starts, const unsigned char* p) {
  uint32_t uWord;
  memcpy(&uWord, p, sizeof uWord);
  const uint32_t uHash =
      PrefixHash(PrefixKey(reinterpret_cast<const unsigned char*>(&uWord), 4), kPrefixHashBits);
  return (starts.aucSampledHash[uHash >> 3] >> (uHash & 7)) & 1;
}

// By the wide nibble masks (REQUIRES: starts.bNibbleWide) where their bytes are left, then by
// the first bytes and pairs.
template <typename V>
const unsigned char* FindByNibbleWide(const unsigned char* pStart, size_t uSize,
                                      const BlocksStarts& starts) {
  constexpr int L = kNibbleBytesMax;
  const unsigned char* const pEnd = pStart + uSize;
  const unsigned char* const pStop = pEnd - static_cast<size_t>(starts.ullShortest) + 1;
  const unsigned char* p = pStart;
  if (uSize >= static_cast<size_t>(L)) {
    const size_t uPositions = uSize - L + 1;
    if (uPositions < V::kBytes) {
      for (size_t i = 0; i < uPositions; ++i) {
        unsigned uBuckets = 0xFF;
        for (int k = 0; k < L; ++k) {
          const unsigned char uc = pStart[i + k];
          uBuckets &= starts.aucNibbleWideLow[k][uc & 15] & starts.aucNibbleWideHigh[k][uc >> 4];
        }
        if (uBuckets != 0) return pStart + i;
      }
    } else {
      const unsigned char* pFound = FindFirstMarked<V>(
          pStart, uPositions, NibbleMasks<V, L>(starts.aucNibbleWideLow, starts.aucNibbleWideHigh));
      if (pFound != nullptr) return pFound;
    }
    p = pStart + uPositions;
  }
  for (; p < pStop; ++p) {
    if (BlocksMayBeginAt(starts, p, pEnd)) return p;
  }
  return nullptr;
}

// By the sampled hash (REQUIRES: starts.bSampledHash): every lSampleStep-th position from
// pStart, four a step, their tests joined. A record beginning at s sets the bit at the first
// such position j from s on, so the first j that passes gives j - lSampleStep + 1 (or pStart)
// as the first position where one may begin.
inline const unsigned char* FindBySampledHash(const unsigned char* pStart, size_t uSize,
                                              const BlocksStarts& starts) {
  if (starts.ullShortest == 0 || uSize < starts.ullShortest) return nullptr;
  const size_t uStep = static_cast<size_t>(starts.lSampleStep);
  const size_t uPositions = uSize - static_cast<size_t>(starts.ullShortest) + 1;
  // A position j is tested while its four bytes lie in the range.
  const size_t uTested = uSize - 3;
  size_t j = 0;
  while (j + 3 * uStep < uTested) {
    const unsigned uAny = SampledHashHas(starts, pStart + j) |
                          SampledHashHas(starts, pStart + j + uStep) |
                          SampledHashHas(starts, pStart + j + 2 * uStep) |
                          SampledHashHas(starts, pStart + j + 3 * uStep);
    if (uAny != 0) break;
    j += 4 * uStep;
  }
  for (; j < uTested; j += uStep) {
    if (SampledHashHas(starts, pStart + j) != 0) {
      const size_t uFrom = j >= uStep ? j - uStep + 1 : 0;
      return uFrom < uPositions ? pStart + uFrom : nullptr;
    }
  }
  return nullptr;
}

// By the nibble masks where the starts have them; else by the prefix hash or the split hash,
// or by the first bytes' set, its one-byte records and its pairs.
template <typename V>
const unsigned char* FindBlocksStartWith(const unsigned char* pStart, size_t uSize,
                                         const BlocksStarts& starts) {
  if (starts.ullShortest == 0 || uSize < starts.ullShortest) return nullptr;
  if (starts.bNibbleWide) return FindByNibbleWide<V>(pStart, uSize, starts);
  if (starts.bNibbleMasks) {
    const size_t uPositions = uSize - static_cast<size_t>(starts.ullShortest) + 1;
    switch (starts.lNibbleBytes) {
      case 1:
        return FindByNibbleMasks<V, 1>(pStart, uPositions, starts);
      case 2:
        return FindByNibbleMasks<V, 2>(pStart, uPositions, starts);
      default:
        return FindByNibbleMasks<V, 3>(pStart, uPositions, starts);
    }
  }
  if (starts.bSampledHash) return FindBySampledHash(pStart, uSize, starts);
  if (starts.bPrefixHash) return FindBlocksStartByHash(pStart, uSize, starts);
  if (starts.bSplitHash) return FindBySplitHash(pStart, uSize, starts);
  return FindBlocksStartBySet(pStart, uSize, starts, FindInSetWith<V>);
}

#endif  // K_MEMORY_SRC_KERNELS_ALGORITHMS_SCAN_BLOCKS_START_H_
