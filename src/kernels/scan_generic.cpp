// The generic scan kernels: portable C++ that every platform runs and every other level must
// agree with. memchr does the single-byte finds; elsewhere fixed-length loops of compares over
// runs of bytes let the compiler use whatever vector unit the target has by default.

#include <assert.h>
#include <stddef.h>
#include <string.h>

#include "kernels/kernel_levels.h"
#include "kernels/probe_offsets.h"
#include "kernels/swar.h"

namespace kmemory_internal {

namespace {

// Where hits are rare, positions are examined in runs of kRun: a run is first tested as a
// whole with fixed-length loops over its words (or bytes) that the compiler may turn into
// vector instructions, and only a run that holds a hit is walked word by word (or byte by byte).
constexpr size_t kRun = 64;

// The first byte of [p, pEnd) that is one of the N values of the set, or null.
template <int N>
const unsigned char* FindWithValues(const unsigned char* p, const unsigned char* pEnd,
                                    const swar::FewValues<N>& values, const ByteSet& set) {
  while (static_cast<size_t>(pEnd - p) >= kRun && !swar::RunHoldsAny<kRun>(p, values, set.aucFew)) {
    p += kRun;
  }
  for (; static_cast<size_t>(pEnd - p) >= swar::kWordBytes; p += swar::kWordBytes) {
    const swar::Word wMarks = values.Marks(swar::LoadInOrder(p));
    if (wMarks != 0) return p + swar::FirstMarked(wMarks);
  }
  for (; p != pEnd; ++p) {
    if (set.aucMember[*p]) return p;
  }
  return nullptr;
}

// How many bytes of [p, p + uSize) are one of the N values of the set. Where the compiler has a
// vector unit by default, runs of at most 255 bytes are summed in 8-bit lanes, which it turns
// into vector compares and adds; elsewhere words are counted.
template <int N>
size_t CountOfFew(const unsigned char* p, size_t uSize, const swar::FewValues<N>& values,
                  const ByteSet& set) {
  size_t uCount = 0;
  if constexpr (swar::kCompilerVectors) {
    while (uSize > 0) {
      const size_t uRun = uSize < 255 ? uSize : 255;
      unsigned char ucRunCount = 0;
      for (size_t i = 0; i < uRun; ++i) ucRunCount += IsOneOfFew<N>(p[i], set.aucFew);
      uCount += ucRunCount;
      p += uRun;
      uSize -= uRun;
    }
    return uCount;
  }
  const size_t uWords = uSize / swar::kWordBytes;
  uCount = swar::CountInWords(p, uWords, values);
  for (size_t i = uWords * swar::kWordBytes; i < uSize; ++i) uCount += set.aucMember[p[i]];
  return uCount;
}

// The first member of [p, pEnd) by the set's table: eight look-ups joined for one branch.
inline const unsigned char* FindByTable(const unsigned char* p, const unsigned char* pEnd,
                                        const unsigned char* aucMember) {
  while (pEnd - p >= 8) {
    const unsigned uAny = aucMember[p[0]] | aucMember[p[1]] | aucMember[p[2]] | aucMember[p[3]] |
                          aucMember[p[4]] | aucMember[p[5]] | aucMember[p[6]] | aucMember[p[7]];
    if (uAny != 0) break;
    p += 8;
  }
  for (; p != pEnd; ++p) {
    if (aucMember[*p]) return p;
  }
  return nullptr;
}

const unsigned char* FindByteGeneric(const unsigned char* pStart, size_t uSize,
                                     unsigned char ucByte) {
  if (uSize == 0) return nullptr;
  return static_cast<const unsigned char*>(memchr(pStart, ucByte, uSize));
}

// Where the compiler has a vector unit by default, runs of at most 255 bytes are summed in
// 8-bit lanes, which it turns into vector compares and adds; elsewhere words are counted.
size_t CountByteGeneric(const unsigned char* pStart, size_t uSize, unsigned char ucByte) {
  size_t uCount = 0;
  if constexpr (swar::kCompilerVectors) {
    while (uSize > 0) {
      const size_t uRun = uSize < 255 ? uSize : 255;
      unsigned char ucRunCount = 0;
      for (size_t i = 0; i < uRun; ++i) ucRunCount += pStart[i] == ucByte ? 1 : 0;
      uCount += ucRunCount;
      pStart += uRun;
      uSize -= uRun;
    }
    return uCount;
  }
  const size_t uWords = uSize / swar::kWordBytes;
  uCount = swar::CountInWords(pStart, uWords, swar::OneValue(ucByte));
  for (size_t i = uWords * swar::kWordBytes; i < uSize; ++i) uCount += pStart[i] == ucByte ? 1 : 0;
  return uCount;
}

const unsigned char* FindInSetByTable(const unsigned char* pStart, size_t uSize,
                                      const ByteSet& set) {
  assert(set.bMemberTable);
  if (set.lMembers == 0 || uSize == 0) return nullptr;
  if (set.lMembers == 1) return FindByteGeneric(pStart, uSize, set.aucFew[0]);
  const unsigned char* const pEnd = pStart + uSize;
  // The first eight bytes one by one by the table: where members are frequent (the list
  // searches call this at each candidate), the first is near, and found without the set-up of
  // the words; a range shorter than a run also costs less by the table.
  const unsigned char* p = pStart;
  for (int k = 0; k < 8 && p != pEnd; ++k, ++p) {
    if (set.aucMember[*p]) return p;
  }
  if (set.lMembers <= kByteSetFew && static_cast<size_t>(pEnd - p) >= kRun) {
    return swar::WithFewValues(
        set, [&](const auto& values) { return FindWithValues(p, pEnd, values, set); });
  }
  return FindByTable(p, pEnd, set.aucMember);
}

size_t CountInSetByTable(const unsigned char* pStart, size_t uSize, const ByteSet& set) {
  assert(set.bMemberTable);
  if (set.lMembers == 0) return 0;
  if (set.lMembers == 256) return uSize;
  if (set.lMembers == 1) return CountByteGeneric(pStart, uSize, set.aucFew[0]);
  if (set.lMembers <= kByteSetFew) {
    return swar::WithFewValues(
        set, [&](const auto& values) { return CountOfFew(pStart, uSize, values, set); });
  }
  size_t uCount = 0;
  while (uSize > 0) {
    const size_t uRun = uSize < 255 ? uSize : 255;
    unsigned char ucRunCount = 0;
    for (size_t i = 0; i < uRun; ++i) ucRunCount += set.aucMember[pStart[i]];
    uCount += ucRunCount;
    pStart += uRun;
    uSize -= uRun;
  }
  return uCount;
}

constexpr size_t kNoMatch = ~size_t{0};

// The short-range walks of the block finds take this many candidates by memchr before they go
// on by words: a call per candidate is cheapest where they are rare, and is bounded.
constexpr int kMemchrCandidates = 3;

// The first position in [p, pStop) at which the pattern (of 2 bytes or more) lies, every
// position's pattern inside the range, or null: for the fewer positions than a run, with a low
// fixed cost. After the first few candidates, eight positions at a time, their first and last
// bytes tested in one word each, the last eight ending the walk; fewer than eight one by one.
const unsigned char* FindBlockInFewPositions(const unsigned char* p, const unsigned char* pStop,
                                             const unsigned char* pBlock, size_t uBlock) {
  const unsigned char ucFirst = pBlock[0];
  const unsigned char ucLast = pBlock[uBlock - 1];
  // The first few candidates by memchr: where the first byte is rare, that is all.
  for (int k = 0; k < kMemchrCandidates; ++k) {
    p = static_cast<const unsigned char*>(memchr(p, ucFirst, static_cast<size_t>(pStop - p)));
    if (p == nullptr) return nullptr;
    if (p[uBlock - 1] == ucLast && BytesEqual(p + 1, pBlock + 1, uBlock - 2)) return p;
    if (++p == pStop) return nullptr;
  }
  const swar::OneValue first(ucFirst), last(ucLast);
  if (static_cast<size_t>(pStop - p) >= swar::kWordBytes) {
    // The last eight positions end the walk, those among them tested before masked out.
    const unsigned char* const pLast = pStop - swar::kWordBytes;
    for (;;) {
      const unsigned char* const q = p < pLast ? p : pLast;
      swar::Word wMarks =
          first.Marks(swar::LoadInOrder(q)) & last.Marks(swar::LoadInOrder(q + (uBlock - 1)));
      wMarks &= ~swar::Word{0} << (8 * static_cast<size_t>(p - q));
      for (; wMarks != 0; wMarks &= wMarks - 1) {
        const size_t j = swar::FirstMarked(wMarks);
        if (BytesEqual(q + j + 1, pBlock + 1, uBlock - 2)) return q + j;
      }
      if (q == pLast) return nullptr;
      p += swar::kWordBytes;
    }
  }
  for (; p < pStop; ++p) {
    if (*p == ucFirst && p[uBlock - 1] == ucLast && BytesEqual(p + 1, pBlock + 1, uBlock - 2)) {
      return p;
    }
  }
  return nullptr;
}

}  // namespace

const unsigned char* FindBlockGeneric(const unsigned char* pStart, size_t uSize,
                                      const unsigned char* pBlock, size_t uBlock) {
  if (uSize < uBlock) return nullptr;
  if (uBlock == 1) return FindByteGeneric(pStart, uSize, pBlock[0]);
  // Candidates begin at positions 0 to uSize - uBlock, taken in increasing order; a candidate
  // given up lets the search go on one byte further, so an occurrence that begins inside it is
  // still found. A candidate must have the pattern's first byte at its start and its last byte
  // at its end: whole runs of positions are tested for that pair at once, and only the
  // positions that pass are compared in full. Text on which too many pass goes to Two-Way.
  // The runs test the two probe bytes (ProbeOffsetsOf) in place of the first and last.
  const ProbeOffsets at = ProbeOffsetsOf(pBlock, uBlock, uSize - uBlock + 1);
  const unsigned char ucFirst = pBlock[at.uFirst];
  const unsigned char ucSecond = pBlock[at.uSecond];
  const size_t uFrom = at.bEnds ? 1 : 0;
  const size_t uCompared = at.bEnds ? uBlock - 2 : uBlock;
  const unsigned char* p = pStart;
  const unsigned char* const pStop = pStart + (uSize - uBlock) + 1;
  size_t uFailedBytes = 0;
  for (; static_cast<size_t>(pStop - p) >= kRun; p += kRun) {
    const unsigned char* const pHead = p + at.uFirst;
    const unsigned char* const pTail = p + at.uSecond;
    unsigned char ucAny = 0;
    for (size_t j = 0; j < kRun; ++j) ucAny |= (pHead[j] == ucFirst) & (pTail[j] == ucSecond);
    if (!ucAny) continue;
    for (size_t j = 0; j < kRun; ++j) {
      if (pHead[j] != ucFirst || pTail[j] != ucSecond) continue;
      if (BytesEqual(p + j + uFrom, pBlock + uFrom, uCompared)) return p + j;
      uFailedBytes += uBlock;
    }
    if (TooManyFailures(uFailedBytes, static_cast<size_t>(p - pStart))) {
      return FindBlockTwoWay(p + kRun, static_cast<size_t>(pStart + uSize - (p + kRun)), pBlock,
                             uBlock);
    }
  }
  return FindBlockInFewPositions(p, pStop, pBlock, uBlock);
}

size_t FindBlockEachGeneric(const unsigned char* pStart, size_t uSize, const unsigned char* pBlock,
                            size_t uBlock, size_t* puOffsets, size_t uMax) {
  if (uSize < uBlock || uMax == 0) return 0;
  size_t uFound = 0;
  if (uBlock == 1) {
    // Occurrences of one byte cannot overlap: every equal byte is one.
    const unsigned char* p = pStart;
    const unsigned char* const pEnd = pStart + uSize;
    while (p < pEnd) {
      p = static_cast<const unsigned char*>(memchr(p, pBlock[0], static_cast<size_t>(pEnd - p)));
      if (p == nullptr) break;
      puOffsets[uFound++] = static_cast<size_t>(p - pStart);
      if (uFound == uMax) break;
      ++p;
    }
    return uFound;
  }
  // The runs of FindBlockGeneric; behind an occurrence found, the next run begins at the byte
  // behind it.
  const unsigned char ucFirst = pBlock[0];
  const unsigned char ucLast = pBlock[uBlock - 1];
  const ProbeOffsets at = ProbeOffsetsOf(pBlock, uBlock, uSize - uBlock + 1);
  const unsigned char ucProbe = pBlock[at.uFirst];
  const unsigned char ucSecond = pBlock[at.uSecond];
  const size_t uFrom = at.bEnds ? 1 : 0;
  const size_t uCompared = at.bEnds ? uBlock - 2 : uBlock;
  const size_t uPositions = uSize - uBlock + 1;
  size_t i = 0;
  size_t uFailedBytes = 0;
  while (uPositions - i >= kRun) {
    const unsigned char* const p = pStart + i;
    const unsigned char* const pHead = p + at.uFirst;
    const unsigned char* const pTail = p + at.uSecond;
    unsigned char ucAny = 0;
    for (size_t j = 0; j < kRun; ++j) ucAny |= (pHead[j] == ucProbe) & (pTail[j] == ucSecond);
    size_t uNext = i + kRun;
    if (ucAny) {
      for (size_t j = 0; j < kRun; ++j) {
        if (pHead[j] != ucProbe || pTail[j] != ucSecond) continue;
        if (BytesEqual(p + j + uFrom, pBlock + uFrom, uCompared)) {
          puOffsets[uFound++] = i + j;
          if (uFound == uMax) return uFound;
          uNext = i + j + uBlock;
          break;
        }
        uFailedBytes += uBlock;
      }
    }
    i = uNext < uPositions ? uNext : uPositions;
    if (uFailedBytes != 0 && TooManyFailures(uFailedBytes, i)) {
      return FindBlockEachTwoWay(pStart, uSize, pBlock, uBlock, puOffsets, uFound, uMax, i);
    }
  }
  // The last positions, fewer than a run: after the first few candidates, eight at a time,
  // the first and last bytes tested before the rest, the last eight ending the walk; fewer
  // than eight in all one by one.
  const swar::OneValue first(ucFirst), last(ucLast);
  // The first few candidates by memchr: where the first byte is rare, that is all.
  for (int k = 0; k < kMemchrCandidates && i < uPositions; ++k) {
    const unsigned char* const p =
        static_cast<const unsigned char*>(memchr(pStart + i, ucFirst, uPositions - i));
    if (p == nullptr) return uFound;
    i = static_cast<size_t>(p - pStart);
    if (p[uBlock - 1] == ucLast && BytesEqual(p + 1, pBlock + 1, uBlock - 2)) {
      puOffsets[uFound++] = i;
      if (uFound == uMax) return uFound;
      i += uBlock;
    } else {
      ++i;
    }
  }
  while (i < uPositions) {
    const unsigned char* const p = pStart + i;
    size_t uMatch = kNoMatch;
    if (uPositions >= swar::kWordBytes) {
      // The last eight positions end the walk, those among them tested before masked out.
      const size_t uAt = i < uPositions - swar::kWordBytes ? i : uPositions - swar::kWordBytes;
      const unsigned char* const q = pStart + uAt;
      swar::Word wMarks =
          first.Marks(swar::LoadInOrder(q)) & last.Marks(swar::LoadInOrder(q + (uBlock - 1)));
      wMarks &= ~swar::Word{0} << (8 * (i - uAt));
      for (; wMarks != 0; wMarks &= wMarks - 1) {
        const size_t j = swar::FirstMarked(wMarks);
        if (BytesEqual(q + j + 1, pBlock + 1, uBlock - 2)) {
          uMatch = uAt + j;
          break;
        }
      }
      if (uMatch == kNoMatch) {
        if (uAt == uPositions - swar::kWordBytes) break;
        i += swar::kWordBytes;
        continue;
      }
    } else if (*p == ucFirst && p[uBlock - 1] == ucLast &&
               BytesEqual(p + 1, pBlock + 1, uBlock - 2)) {
      uMatch = i;
    } else {
      ++i;
      continue;
    }
    puOffsets[uFound++] = uMatch;
    if (uFound == uMax) break;
    i = uMatch + uBlock;
  }
  return uFound;
}

size_t FindBlockEachTwoWay(const unsigned char* pStart, size_t uSize, const unsigned char* pBlock,
                           size_t uBlock, size_t* puOffsets, size_t uFound, size_t uMax,
                           size_t uFrom) {
  // Each find costs the bytes it passes and one pattern's length, and occurrences do not
  // overlap: linear in all.
  while (uFound < uMax && uSize - uFrom >= uBlock) {
    const unsigned char* const p = FindBlockTwoWay(pStart + uFrom, uSize - uFrom, pBlock, uBlock);
    if (p == nullptr) break;
    const size_t uAt = static_cast<size_t>(p - pStart);
    puOffsets[uFound++] = uAt;
    uFrom = uAt + uBlock;
  }
  return uFound;
}

namespace {

template <int L>
const unsigned char* FindByHash(const unsigned char* p, const unsigned char* pStop,
                                const BlocksStarts& starts) {
  // Four positions a step, their tests joined so that one branch serves them.
  while (pStop - p >= 4) {
    // Added as integers: all four are looked up, without the branches that || would add.
    const int lAny = static_cast<int>(PrefixHashHas(starts, PrefixKey(p, L))) +
                     static_cast<int>(PrefixHashHas(starts, PrefixKey(p + 1, L))) +
                     static_cast<int>(PrefixHashHas(starts, PrefixKey(p + 2, L))) +
                     static_cast<int>(PrefixHashHas(starts, PrefixKey(p + 3, L)));
    const bool bAny = lAny != 0;
    if (bAny) break;
    p += 4;
  }
  for (; p < pStop; ++p) {
    if (PrefixHashHas(starts, PrefixKey(p, L))) return p;
  }
  return nullptr;
}

const unsigned char* FindBlocksStartGeneric(const unsigned char* pStart, size_t uSize,
                                            const BlocksStarts& starts) {
  if (starts.bPrefixHash) return FindBlocksStartByHash(pStart, uSize, starts);
  if (!starts.bFirstTables) {
    // Starts built for a vector level, which has the nibble masks alone.
    if (starts.ullShortest == 0 || uSize < starts.ullShortest) return nullptr;
    const size_t uPositions = uSize - static_cast<size_t>(starts.ullShortest) + 1;
    for (size_t i = 0; i < uPositions; ++i) {
      if (NibbleMasksPass(starts, pStart + i, starts.lNibbleBytes)) return pStart + i;
    }
    return nullptr;
  }
  return FindBlocksStartBySet(pStart, uSize, starts, FindInSetByTable);
}

// Two-Way: the pattern is cut at a critical factorization u.v (v its maximal suffix for one of
// the two byte orders, the later of the two); v is compared left to right, then u right to
// left. A mismatch in v shifts by the bytes of v that matched; a mismatch in u, or a match,
// shifts by the period. When u is a suffix of the first period of v, the pattern is
// periodic there and the part known to match after a period shift is not compared again.
//
// The algorithm reads the pattern and the text through two views: as they lie (the first
// occurrence), or both read from their ends (the first occurrence of the mirrored pattern in
// the mirrored text is the last occurrence, mirrored).

// The bytes of the pattern or the text: element i of [p, p + n).
struct ForwardBytes {
  const unsigned char* p;
  ptrdiff_t n;
  unsigned char operator[](ptrdiff_t i) const { return p[i]; }
};

// The bytes of [p, p + n) read from the end: element i is p[n - 1 - i].
struct MirroredBytes {
  const unsigned char* p;
  ptrdiff_t n;
  unsigned char operator[](ptrdiff_t i) const { return p[n - 1 - i]; }
};

// The start of the maximal suffix of the pattern for the byte order (bReversed: the opposite
// one), minus 1, and its period in *piPeriod.
template <typename Bytes>
ptrdiff_t MaximalSuffix(const Bytes& block, ptrdiff_t iSize, bool bReversed, ptrdiff_t* piPeriod) {
  ptrdiff_t iSuffix = -1, j = 0, k = 1, iPeriod = 1;
  while (j + k < iSize) {
    const unsigned char a = block[j + k];
    const unsigned char b = block[iSuffix + k];
    if (a == b) {
      if (k != iPeriod) {
        ++k;
      } else {
        j += iPeriod;
        k = 1;
      }
    } else if ((a < b) != bReversed) {
      j += k;
      k = 1;
      iPeriod = j - iSuffix;
    } else {
      iSuffix = j;
      j = iSuffix + 1;
      k = iPeriod = 1;
    }
  }
  *piPeriod = iPeriod;
  return iSuffix;
}

// The index in the text view of the first occurrence of the pattern view, -1 when there is
// none. REQUIRES: 1 <= block.n <= text.n.
template <typename Bytes>
ptrdiff_t TwoWay(const Bytes& text, const Bytes& block) {
  const ptrdiff_t m = block.n;
  const ptrdiff_t n = text.n;
  ptrdiff_t iPeriod = 0, iPeriodReversed = 0;
  const ptrdiff_t iSuffix = MaximalSuffix(block, m, false, &iPeriod);
  const ptrdiff_t iSuffixReversed = MaximalSuffix(block, m, true, &iPeriodReversed);
  // ell: the last byte of u (-1 when u is empty).
  ptrdiff_t ell = iSuffix, iShift = iPeriod;
  if (iSuffixReversed > iSuffix) {
    ell = iSuffixReversed;
    iShift = iPeriodReversed;
  }
  bool bPeriodic = iShift <= m - ell - 1;
  for (ptrdiff_t i = 0; bPeriodic && i <= ell; ++i) bPeriodic = block[i] == block[i + iShift];
  if (bPeriodic) {
    // Periodic: after a shift by the period, the first m - iShift bytes are known to match.
    ptrdiff_t iMemory = -1;
    for (ptrdiff_t j = 0; j <= n - m;) {
      ptrdiff_t i = (ell > iMemory ? ell : iMemory) + 1;
      while (i < m && block[i] == text[i + j]) ++i;
      if (i < m) {
        j += i - ell;
        iMemory = -1;
        continue;
      }
      i = ell;
      while (i > iMemory && block[i] == text[i + j]) --i;
      if (i <= iMemory) return j;
      j += iShift;
      iMemory = m - iShift - 1;
    }
    return -1;
  }
  // Not periodic there: any shift up to the larger of u and v is safe.
  iShift = (ell + 1 > m - ell - 1 ? ell + 1 : m - ell - 1) + 1;
  for (ptrdiff_t j = 0; j <= n - m;) {
    ptrdiff_t i = ell + 1;
    while (i < m && block[i] == text[i + j]) ++i;
    if (i < m) {
      j += i - ell;
      continue;
    }
    i = ell;
    while (i >= 0 && block[i] == text[i + j]) --i;
    if (i < 0) return j;
    j += iShift;
  }
  return -1;
}

}  // namespace

const unsigned char* FindInSetGeneric(const unsigned char* pStart, size_t uSize,
                                      const ByteSet& set) {
  return FindInSetByTable(pStart, uSize, set);
}

size_t CountInSetGeneric(const unsigned char* pStart, size_t uSize, const ByteSet& set) {
  return CountInSetByTable(pStart, uSize, set);
}

const unsigned char* FindBlockTwoWay(const unsigned char* pStart, size_t uSize,
                                     const unsigned char* pBlock, size_t uBlockSize) {
  if (uSize < uBlockSize) return nullptr;
  const ptrdiff_t iAt = TwoWay(ForwardBytes{pStart, static_cast<ptrdiff_t>(uSize)},
                               ForwardBytes{pBlock, static_cast<ptrdiff_t>(uBlockSize)});
  return iAt < 0 ? nullptr : pStart + iAt;
}

const unsigned char* FindBlockLastTwoWay(const unsigned char* pStart, size_t uSize,
                                         const unsigned char* pBlock, size_t uBlockSize) {
  if (uSize < uBlockSize) return nullptr;
  const ptrdiff_t iAt = TwoWay(MirroredBytes{pStart, static_cast<ptrdiff_t>(uSize)},
                               MirroredBytes{pBlock, static_cast<ptrdiff_t>(uBlockSize)});
  // The mirrored occurrence at iAt covers [iAt, iAt + m) of the mirrored text: its last byte
  // is the text's byte uSize - 1 - iAt, so it begins uBlockSize - 1 bytes before that.
  return iAt < 0 ? nullptr : pStart + (uSize - uBlockSize - static_cast<size_t>(iAt));
}

const unsigned char* FindBlocksStartByHash(const unsigned char* pStart, size_t uSize,
                                           const BlocksStarts& starts) {
  if (starts.ullShortest == 0 || uSize < starts.ullShortest) return nullptr;
  const unsigned char* const pStop = pStart + (uSize - static_cast<size_t>(starts.ullShortest)) + 1;
  switch (starts.lPrefixBytes) {
    case 1:
      return FindByHash<1>(pStart, pStop, starts);
    case 2:
      return FindByHash<2>(pStart, pStop, starts);
    case 3:
      return FindByHash<3>(pStart, pStop, starts);
    default:
      return FindByHash<4>(pStart, pStop, starts);
  }
}

const unsigned char* FindBlocksStartBySet(
    const unsigned char* pStart, size_t uSize, const BlocksStarts& starts,
    const unsigned char* (*pFindInSet)(const unsigned char*, size_t, const ByteSet&)) {
  if (starts.ullShortest == 0 || uSize < starts.ullShortest) return nullptr;
  const unsigned char* const pEnd = pStart + uSize;
  const unsigned char* const pStop = pEnd - static_cast<size_t>(starts.ullShortest) + 1;
  for (const unsigned char* p = pStart; p < pStop; ++p) {
    p = pFindInSet(p, static_cast<size_t>(pStop - p), starts.first);
    if (p == nullptr) return nullptr;
    if (BlocksMayBeginAt(starts, p, pEnd)) return p;
  }
  return nullptr;
}

void ScanKernelsGenericFill(ScanKernels* pScan) {
  pScan->pFindByte = FindByteGeneric;
  pScan->pCountByte = CountByteGeneric;
  pScan->pFindInSet = FindInSetGeneric;
  pScan->pCountInSet = CountInSetGeneric;
  pScan->pFindBlock = FindBlockGeneric;
  pScan->pFindBlockEach = FindBlockEachGeneric;
  pScan->pFindBlocksStart = FindBlocksStartGeneric;
}

}  // namespace kmemory_internal
