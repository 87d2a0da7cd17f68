// The generic reverse scan kernels: the last byte equal to a value, the last member of a set
// and the last occurrence of a block. The range is examined from its end in runs of kRun
// bytes (or positions), each tested as a whole with fixed-length loops of compares that the
// compiler turns into vector instructions; only a run that holds a hit is walked byte by byte.
// The byte find is the C library's memrchr where there is one.

#include <stddef.h>
#include <string.h>

#include "kernels/kernel_levels.h"

namespace kmemory_internal {

namespace {

constexpr size_t kRun = 64;

#if !defined(__GLIBC__)
// True when one of the kRun bytes at p equals ucByte (where the C library has no memrchr).
inline bool RunHoldsByte(const unsigned char* p, unsigned char ucByte) {
  unsigned char ucAny = 0;
  for (size_t j = 0; j < kRun; ++j) ucAny |= static_cast<unsigned char>(p[j] == ucByte);
  return ucAny != 0;
}
#endif

// True when one of the kRun bytes at p may belong to the set: always for a set too large to
// test this way.
inline bool RunMayHoldMember(const unsigned char* p, const ByteSet& set) {
  unsigned char ucAny = 0;
  switch (ByteSetShapeOf(set)) {
    case ByteSetShape_One:
    case ByteSetShape_Four:
      for (size_t j = 0; j < kRun; ++j) ucAny |= IsOneOfFew<4>(p[j], set.aucFew);
      return ucAny != 0;
    case ByteSetShape_Few:
      for (size_t j = 0; j < kRun; ++j) ucAny |= IsOneOfFew<kByteSetFew>(p[j], set.aucFew);
      return ucAny != 0;
    default:
      return true;
  }
}

// The last byte in [pStart, pEnd) for which hit(byte) holds, whole runs that runMay(run)
// rejects passed over.
template <typename RunMay, typename Hit>
const unsigned char* FindLastWith(const unsigned char* pStart, const unsigned char* pEnd,
                                  RunMay runMay, Hit hit) {
  const unsigned char* p = pEnd;
  while (static_cast<size_t>(p - pStart) >= kRun) {
    if (runMay(p - kRun)) {
      for (const unsigned char* q = p; q != p - kRun;) {
        --q;
        if (hit(*q)) return q;
      }
    }
    p -= kRun;
  }
  while (p != pStart) {
    --p;
    if (hit(*p)) return p;
  }
  return nullptr;
}

}  // namespace

const unsigned char* FindByteLastGeneric(const unsigned char* pStart, size_t uSize,
                                         unsigned char ucByte) {
  if (uSize == 0) return nullptr;
#if defined(__GLIBC__)
  // The C library's own reverse scan, where it has one, as the forward find uses memchr.
  return static_cast<const unsigned char*>(memrchr(pStart, ucByte, uSize));
#else
  return FindLastWith(
      pStart, pStart + uSize, [ucByte](const unsigned char* p) { return RunHoldsByte(p, ucByte); },
      [ucByte](unsigned char uc) { return uc == ucByte; });
#endif
}

const unsigned char* FindInSetLastGeneric(const unsigned char* pStart, size_t uSize,
                                          const ByteSet& set) {
  if (set.lMembers == 0 || uSize == 0) return nullptr;
  if (ByteSetShapeOf(set) == ByteSetShape_One) {
    return FindByteLastGeneric(pStart, uSize, set.aucFew[0]);
  }
  return FindLastWith(
      pStart, pStart + uSize, [&set](const unsigned char* p) { return RunMayHoldMember(p, set); },
      [&set](unsigned char uc) { return set.aucMember[uc] != 0; });
}

const unsigned char* FindBlockLastGeneric(const unsigned char* pStart, size_t uSize,
                                          const unsigned char* pBlock, size_t uBlock) {
  if (uSize < uBlock) return nullptr;
  if (uBlock == 1) return FindByteLastGeneric(pStart, uSize, pBlock[0]);
  // Candidates begin at positions uSize - uBlock down to 0. A candidate must have the
  // pattern's first byte at its start and its last byte at its end: whole runs of positions,
  // from the top, are tested for that pair at once, and only the positions that pass are
  // compared in full, highest first. Text on which too many pass goes on with Two-Way over the
  // positions left.
  const unsigned char ucFirst = pBlock[0];
  const unsigned char ucLast = pBlock[uBlock - 1];
  const size_t uAllPositions = uSize - uBlock + 1;
  size_t uPositions = uAllPositions;  // the positions [0, uPositions) are still to examine
  size_t uFailedBytes = 0;
  for (; uPositions >= kRun; uPositions -= kRun) {
    const unsigned char* const p = pStart + (uPositions - kRun);
    const unsigned char* const pTail = p + (uBlock - 1);
    unsigned char ucAny = 0;
    for (size_t j = 0; j < kRun; ++j) ucAny |= (p[j] == ucFirst) & (pTail[j] == ucLast);
    if (!ucAny) continue;
    for (size_t j = kRun; j-- != 0;) {
      if (p[j] != ucFirst || pTail[j] != ucLast) continue;
      if (BytesEqual(p + j + 1, pBlock + 1, uBlock - 2)) return p + j;
      uFailedBytes += uBlock;
    }
    if (TooManyFailures(uFailedBytes, uAllPositions - (uPositions - kRun))) {
      return FindBlockLastTwoWay(pStart, uPositions - kRun + uBlock - 1, pBlock, uBlock);
    }
  }
  while (uPositions != 0) {
    const unsigned char* const p = pStart + --uPositions;
    if (*p == ucFirst && p[uBlock - 1] == ucLast && BytesEqual(p + 1, pBlock + 1, uBlock - 2)) {
      return p;
    }
  }
  return nullptr;
}

void ScanKernelsReverseGenericFill(ScanKernels* pScan) {
  pScan->pFindByteLast = FindByteLastGeneric;
  pScan->pFindInSetLast = FindInSetLastGeneric;
  pScan->pFindBlockLast = FindBlockLastGeneric;
}

}  // namespace kmemory_internal
