// The generic reverse scan kernels: the last byte equal to a value, the last member of a set
// and the last occurrence of a block. The range is examined from its end in runs of kRun
// bytes (or positions), each tested as a whole with fixed-length loops that the compiler may
// turn into vector instructions; a run that holds a hit is walked a word at a time from its
// end (swar.h). The byte find is the C library's memrchr where there is one.

#include <assert.h>
#include <stddef.h>
#include <string.h>

#include "kernels/kernel_levels.h"
#include "kernels/probe_offsets.h"
#include "kernels/swar.h"

namespace kmemory_internal {

namespace {

constexpr size_t kRun = 64;

// The last byte of [pStart, pEnd) that is one of the values (which aucFew holds; hit(byte)
// answers for the bytes of a last partial word), or null.
template <typename Values, typename Hit>
const unsigned char* FindLastWithValues(const unsigned char* pStart, const unsigned char* pEnd,
                                        const Values& values, const unsigned char* aucFew,
                                        Hit hit) {
  const unsigned char* p = pEnd;
  while (static_cast<size_t>(p - pStart) >= kRun &&
         !swar::RunHoldsAny<kRun>(p - kRun, values, aucFew)) {
    p -= kRun;
  }
  for (; static_cast<size_t>(p - pStart) >= swar::kWordBytes; p -= swar::kWordBytes) {
    const swar::Word wMarks = values.Marks(swar::LoadInOrder(p - swar::kWordBytes));
    if (wMarks != 0) return p - swar::kWordBytes + swar::LastMarked(wMarks);
  }
  while (p != pStart) {
    --p;
    if (hit(*p)) return p;
  }
  return nullptr;
}

// The last member of [pStart, pEnd) by the set's table: eight look-ups joined for one branch.
const unsigned char* FindLastByTable(const unsigned char* pStart, const unsigned char* pEnd,
                                     const unsigned char* aucMember) {
  const unsigned char* p = pEnd;
  while (p - pStart >= 8) {
    const unsigned uAny = aucMember[p[-1]] | aucMember[p[-2]] | aucMember[p[-3]] |
                          aucMember[p[-4]] | aucMember[p[-5]] | aucMember[p[-6]] |
                          aucMember[p[-7]] | aucMember[p[-8]];
    if (uAny != 0) break;
    p -= 8;
  }
  while (p != pStart) {
    --p;
    if (aucMember[*p]) return p;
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
  return FindLastWithValues(pStart, pStart + uSize, swar::FewValues<1>(&ucByte), &ucByte,
                            [ucByte](unsigned char uc) { return uc == ucByte; });
#endif
}

const unsigned char* FindInSetLastGeneric(const unsigned char* pStart, size_t uSize,
                                          const ByteSet& set) {
  assert(set.bMemberTable);
  if (set.lMembers == 0 || uSize == 0) return nullptr;
  if (ByteSetShapeOf(set) == ByteSetShape_One) {
    return FindByteLastGeneric(pStart, uSize, set.aucFew[0]);
  }
  if (set.lMembers <= kByteSetFew) {
    return swar::WithFewValues(set, [&](const auto& values) {
      return FindLastWithValues(pStart, pStart + uSize, values, set.aucFew,
                                [&set](unsigned char uc) { return set.aucMember[uc] != 0; });
    });
  }
  return FindLastByTable(pStart, pStart + uSize, set.aucMember);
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
  // The runs test the two probe bytes (ProbeOffsetsOf) in place of the first and last.
  const unsigned char ucFirst = pBlock[0];
  const unsigned char ucLast = pBlock[uBlock - 1];
  const ProbeOffsets at = ProbeOffsetsOf(pBlock, uBlock, uSize - uBlock + 1);
  const unsigned char ucProbe = pBlock[at.uFirst];
  const unsigned char ucSecond = pBlock[at.uSecond];
  const size_t uFrom = at.bEnds ? 1 : 0;
  const size_t uCompared = at.bEnds ? uBlock - 2 : uBlock;
  const size_t uAllPositions = uSize - uBlock + 1;
  size_t uPositions = uAllPositions;  // the positions [0, uPositions) are still to examine
  size_t uFailedBytes = 0;
  for (; uPositions >= kRun; uPositions -= kRun) {
    const unsigned char* const p = pStart + (uPositions - kRun);
    const unsigned char* const pHead = p + at.uFirst;
    const unsigned char* const pTail = p + at.uSecond;
    unsigned char ucAny = 0;
    for (size_t j = 0; j < kRun; ++j) ucAny |= (pHead[j] == ucProbe) & (pTail[j] == ucSecond);
    if (!ucAny) continue;
    for (size_t j = kRun; j-- != 0;) {
      if (pHead[j] != ucProbe || pTail[j] != ucSecond) continue;
      if (BytesEqual(p + j + uFrom, pBlock + uFrom, uCompared)) return p + j;
      uFailedBytes += uBlock;
    }
    if (TooManyFailures(uFailedBytes, uAllPositions - (uPositions - kRun))) {
      return FindBlockLastTwoWay(pStart, uPositions - kRun + uBlock - 1, pBlock, uBlock);
    }
  }
  // The first positions, fewer than a run: eight at a time from the top while whole words
  // remain, their first and last bytes tested in one word each; then one by one.
  const swar::OneValue first(ucFirst), last(ucLast);
  for (; uPositions >= swar::kWordBytes; uPositions -= swar::kWordBytes) {
    const unsigned char* const p = pStart + (uPositions - swar::kWordBytes);
    swar::Word wMarks =
        first.Marks(swar::LoadInOrder(p)) & last.Marks(swar::LoadInOrder(p + (uBlock - 1)));
    while (wMarks != 0) {
      const size_t j = swar::LastMarked(wMarks);
      if (BytesEqual(p + j + 1, pBlock + 1, uBlock - 2)) return p + j;
      wMarks &= ~(swar::Word{0x80} << (8 * j));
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
