// The generic scan kernels: portable C++ that every platform runs and every other level must
// agree with. memchr does the single-byte finds; elsewhere fixed-length loops of compares over
// runs of bytes let the compiler use whatever vector unit the target has by default.

#include <stddef.h>
#include <string.h>

#include "kernels/kernel_levels.h"

namespace kmemory_internal {

namespace {

// Where hits are rare, positions are examined in runs of kRun: a run is first tested as a
// whole with fixed-length loops of compares that the compiler turns into vector instructions,
// and only a run that holds a hit is walked byte by byte.
constexpr size_t kRun = 64;

// True when one of the kRun bytes at p equals one of the first N values of aucFew.
template <int N>
inline bool RunHoldsOneOfFew(const unsigned char* p, const unsigned char* aucFew) {
  unsigned char ucAny = 0;
  for (size_t j = 0; j < kRun; ++j) ucAny |= IsOneOfFew<N>(p[j], aucFew);
  return ucAny != 0;
}

// True when one of the kRun bytes at p may belong to the set: always true for a set too large
// to test this way.
inline bool RunMayHoldMember(const unsigned char* p, const ByteSet& set) {
  if (set.lMembers <= 4) return RunHoldsOneOfFew<4>(p, set.aucFew);
  if (set.lMembers <= kByteSetFew) return RunHoldsOneOfFew<kByteSetFew>(p, set.aucFew);
  return true;
}

const unsigned char* FindByteGeneric(const unsigned char* pStart, size_t uSize,
                                     unsigned char ucByte) {
  if (uSize == 0) return nullptr;
  return static_cast<const unsigned char*>(memchr(pStart, ucByte, uSize));
}

// Runs of at most 255 bytes are summed in 8-bit lanes, which the compiler turns into vector
// compares and adds, and the run totals are then added up.
size_t CountByteGeneric(const unsigned char* pStart, size_t uSize, unsigned char ucByte) {
  size_t uCount = 0;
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

const unsigned char* FindInSetGeneric(const unsigned char* pStart, size_t uSize,
                                      const ByteSet& set) {
  if (set.lMembers == 0 || uSize == 0) return nullptr;
  if (set.lMembers == 1) return FindByteGeneric(pStart, uSize, set.aucFew[0]);
  const unsigned char* p = pStart;
  const unsigned char* const pEnd = pStart + uSize;
  while (static_cast<size_t>(pEnd - p) >= kRun && !RunMayHoldMember(p, set)) p += kRun;
  for (; p != pEnd; ++p) {
    if (set.aucMember[*p]) return p;
  }
  return nullptr;
}

size_t CountInSetGeneric(const unsigned char* pStart, size_t uSize, const ByteSet& set) {
  if (set.lMembers == 0) return 0;
  if (set.lMembers == 256) return uSize;
  if (set.lMembers == 1) return CountByteGeneric(pStart, uSize, set.aucFew[0]);
  size_t uCount = 0;
  while (uSize > 0) {
    const size_t uRun = uSize < 255 ? uSize : 255;
    unsigned char ucRunCount = 0;
    if (set.lMembers <= 4) {
      for (size_t i = 0; i < uRun; ++i) ucRunCount += IsOneOfFew<4>(pStart[i], set.aucFew);
    } else if (set.lMembers <= kByteSetFew) {
      for (size_t i = 0; i < uRun; ++i) {
        ucRunCount += IsOneOfFew<kByteSetFew>(pStart[i], set.aucFew);
      }
    } else {
      for (size_t i = 0; i < uRun; ++i) ucRunCount += set.aucMember[pStart[i]];
    }
    uCount += ucRunCount;
    pStart += uRun;
    uSize -= uRun;
  }
  return uCount;
}

const unsigned char* FindBlockGeneric(const unsigned char* pStart, size_t uSize,
                                      const unsigned char* pBlock, size_t uBlock) {
  if (uSize < uBlock) return nullptr;
  if (uBlock == 1) return FindByteGeneric(pStart, uSize, pBlock[0]);
  // Candidates begin at positions 0 to uSize - uBlock, taken in increasing order; a candidate
  // given up lets the search go on one byte further, so an occurrence that begins inside it is
  // still found. A candidate must have the pattern's first byte at its start and its last byte
  // at its end: whole runs of positions are tested for that pair at once, and only the
  // positions that pass are compared in full.
  const unsigned char ucFirst = pBlock[0];
  const unsigned char ucLast = pBlock[uBlock - 1];
  const unsigned char* p = pStart;
  const unsigned char* const pStop = pStart + (uSize - uBlock) + 1;
  for (; static_cast<size_t>(pStop - p) >= kRun; p += kRun) {
    const unsigned char* const pTail = p + (uBlock - 1);
    unsigned char ucAny = 0;
    for (size_t j = 0; j < kRun; ++j) ucAny |= (p[j] == ucFirst) & (pTail[j] == ucLast);
    if (!ucAny) continue;
    for (size_t j = 0; j < kRun; ++j) {
      if (p[j] == ucFirst && pTail[j] == ucLast && memcmp(p + j + 1, pBlock + 1, uBlock - 2) == 0) {
        return p + j;
      }
    }
  }
  while (p < pStop) {
    p = static_cast<const unsigned char*>(memchr(p, ucFirst, static_cast<size_t>(pStop - p)));
    if (p == nullptr) return nullptr;
    if (p[uBlock - 1] == ucLast && memcmp(p + 1, pBlock + 1, uBlock - 2) == 0) return p;
    ++p;
  }
  return nullptr;
}

}  // namespace

void ScanKernelsGenericFill(ScanKernels* pScan) {
  pScan->pFindByte = FindByteGeneric;
  pScan->pCountByte = CountByteGeneric;
  pScan->pFindInSet = FindInSetGeneric;
  pScan->pCountInSet = CountInSetGeneric;
  pScan->pFindBlock = FindBlockGeneric;
}

}  // namespace kmemory_internal
