// The generic edit kernels: portable C++ that every platform runs and every other level must
// agree with. Fixed-length loops over runs of bytes let the compiler use whatever vector unit
// the target has by default; memcpy and memmove move the longer pieces.

#include <stddef.h>
#include <string.h>

#include <algorithm>

#include "kernels/kernel_levels.h"

namespace kmemory_internal {

namespace {

// Runs of positions tested whole for a hit before any is rewritten or moved.
constexpr size_t kRun = 64;

// Membership tests, each written without branches so that loops over them vectorize.
struct MatchOne {
  unsigned char ucByte;
  unsigned Has(unsigned char ucValue) const { return static_cast<unsigned>(ucValue == ucByte); }
};

// At most N values; the unused places of aucFew repeat the first value.
template <int N>
struct MatchFew {
  unsigned char aucFew[N];
  explicit MatchFew(const ByteSet& set) {
    for (int k = 0; k < N; ++k) aucFew[k] = set.aucFew[k];
  }
  unsigned Has(unsigned char ucValue) const { return IsOneOfFew<N>(ucValue, aucFew); }
};

struct MatchTable {
  const unsigned char* aucMember;
  unsigned Has(unsigned char ucValue) const { return aucMember[ucValue]; }
};

template <typename Match>
inline bool RunHasAny(const unsigned char* p, const Match& match) {
  unsigned uAny = 0;
  for (size_t j = 0; j < kRun; ++j) uAny |= match.Has(p[j]);
  return uAny != 0;
}

// The uSize bytes at p rewritten without branches: each hit becomes ucByteNew, every other
// byte is written back unchanged. Returns the hits.
template <typename Match>
inline size_t RewriteRun(unsigned char* p, size_t uSize, unsigned char ucByteNew,
                         const Match& match) {
  size_t uHits = 0;
  for (size_t i = 0; i < uSize; ++i) {
    const unsigned char ucValue = p[i];
    const unsigned uHit = match.Has(ucValue);
    p[i] = uHit ? ucByteNew : ucValue;
    uHits += uHit;
  }
  return uHits;
}

template <typename Match>
size_t SubstituteWith(unsigned char* pStart, size_t uSize, unsigned char ucByteNew,
                      const Match& matchFrom) {
  // A local copy, which the byte stores cannot alias: the compiler keeps it in registers and
  // vectorizes the runs, where through the reference it reloads it after every store.
  const Match match = matchFrom;
  size_t uCount = 0;
  size_t i = 0;
  for (; uSize - i >= kRun; i += kRun) {
    if (RunHasAny(pStart + i, match)) uCount += RewriteRun(pStart + i, kRun, ucByteNew, match);
  }
  return uCount + RewriteRun(pStart + i, uSize - i, ucByteNew, match);
}

// The first hit at or after p before pEnd, or pEnd.
template <typename Match>
const unsigned char* SkipToHit(const unsigned char* p, const unsigned char* pEnd,
                               const Match& match) {
  while (static_cast<size_t>(pEnd - p) >= kRun && !RunHasAny(p, match)) p += kRun;
  while (p != pEnd && !match.Has(*p)) ++p;
  return p;
}

inline const unsigned char* SkipToHit(const unsigned char* p, const unsigned char* pEnd,
                                      const MatchOne& match) {
  const void* pFound = memchr(p, match.ucByte, static_cast<size_t>(pEnd - p));
  return pFound != nullptr ? static_cast<const unsigned char*>(pFound) : pEnd;
}

// Nothing moves before the first hit. From there the range is taken in runs, marked in one
// pass: a run without a hit moves down in one piece together with what follows it up to the
// next hit; any other run is compacted without branches from a copy (which the writes cannot
// reach): every byte is written at the write cursor, which passes only the kept ones.
template <typename Match>
size_t SuppressWith(unsigned char* pStart, size_t uSize, const Match& match) {
  const unsigned char* const pEnd = pStart + uSize;
  const unsigned char* pRead = SkipToHit(pStart, pEnd, match);
  unsigned char* pWrite = pStart + (pRead - pStart);
  unsigned char aucRun[kRun];
  unsigned char aucDrop[kRun];
  while (pRead != pEnd) {
    const size_t uLeft = static_cast<size_t>(pEnd - pRead);
    const size_t uRun = uLeft < kRun ? uLeft : kRun;
    memcpy(aucRun, pRead, uRun);
    unsigned uAny = 0;
    for (size_t i = 0; i < uRun; ++i) {
      aucDrop[i] = static_cast<unsigned char>(match.Has(aucRun[i]));
      uAny |= aucDrop[i];
    }
    if (uAny == 0) {
      const unsigned char* pStop = SkipToHit(pRead + uRun, pEnd, match);
      const size_t uKept = static_cast<size_t>(pStop - pRead);
      memmove(pWrite, pRead, uKept);
      pWrite += uKept;
      pRead = pStop;
      continue;
    }
    for (size_t i = 0; i < uRun; ++i) {
      *pWrite = aucRun[i];
      pWrite += 1 - aucDrop[i];
    }
    pRead += uRun;
  }
  return static_cast<size_t>(pEnd - pWrite);
}

// Exchanges uSize bytes between two ranges that do not overlap, through a stack buffer.
inline void ExchangeBytes(unsigned char* pFirst, unsigned char* pSecond, size_t uSize) {
  if (uSize <= 16) {
    for (size_t i = 0; i < uSize; ++i) std::swap(pFirst[i], pSecond[i]);
    return;
  }
  unsigned char aucBuf[512];
  while (uSize != 0) {
    const size_t uChunk = uSize < sizeof aucBuf ? uSize : sizeof aucBuf;
    memcpy(aucBuf, pFirst, uChunk);
    memcpy(pFirst, pSecond, uChunk);
    memcpy(pSecond, aucBuf, uChunk);
    pFirst += uChunk;
    pSecond += uChunk;
    uSize -= uChunk;
  }
}

// Copies uSize bytes forward where the destination lies at or below the source; short pieces
// by a loop, which costs less than a call.
inline void MoveDown(unsigned char* pDestination, const unsigned char* pSource, size_t uSize) {
  if (uSize <= 16) {
    for (size_t i = 0; i < uSize; ++i) pDestination[i] = pSource[i];
  } else {
    memmove(pDestination, pSource, uSize);
  }
}

}  // namespace

size_t SubstituteByteGeneric(unsigned char* pStart, size_t uSize, unsigned char ucByteNew,
                             unsigned char ucByte) {
  return SubstituteWith(pStart, uSize, ucByteNew, MatchOne{ucByte});
}

size_t SubstituteInSetGeneric(unsigned char* pStart, size_t uSize, unsigned char ucByteNew,
                              const ByteSet& set) {
  if (set.lMembers == 0) return 0;
  switch (ByteSetShapeOf(set)) {
    case ByteSetShape_One:
      return SubstituteWith(pStart, uSize, ucByteNew, MatchOne{set.aucFew[0]});
    case ByteSetShape_Four:
      return SubstituteWith(pStart, uSize, ucByteNew, MatchFew<4>(set));
    case ByteSetShape_Few:
      return SubstituteWith(pStart, uSize, ucByteNew, MatchFew<kByteSetFew>(set));
    case ByteSetShape_Table:
      break;
  }
  return SubstituteWith(pStart, uSize, ucByteNew, MatchTable{set.aucMember});
}

size_t SuppressByteGeneric(unsigned char* pStart, size_t uSize, unsigned char ucByte) {
  return SuppressWith(pStart, uSize, MatchOne{ucByte});
}

size_t SuppressInSetGeneric(unsigned char* pStart, size_t uSize, const ByteSet& set) {
  if (set.lMembers == 0) return 0;
  switch (ByteSetShapeOf(set)) {
    case ByteSetShape_One:
      return SuppressWith(pStart, uSize, MatchOne{set.aucFew[0]});
    case ByteSetShape_Four:
      return SuppressWith(pStart, uSize, MatchFew<4>(set));
    case ByteSetShape_Few:
      return SuppressWith(pStart, uSize, MatchFew<kByteSetFew>(set));
    case ByteSetShape_Table:
      break;
  }
  return SuppressWith(pStart, uSize, MatchTable{set.aucMember});
}

size_t ExpandByteGeneric(unsigned char* pWrite, size_t uRoom, const unsigned char* pRead,
                         size_t uSize, unsigned char ucByte, const unsigned char* pNew,
                         size_t uNewSize) {
  unsigned char* const pWriteStart = pWrite;
  unsigned char* const pWriteEnd = pWrite + uRoom;
  const unsigned char* const pReadEnd = pRead + uSize;
  while (pRead != pReadEnd) {
    const void* pHit = memchr(pRead, ucByte, static_cast<size_t>(pReadEnd - pRead));
    const unsigned char* pStop =
        pHit != nullptr ? static_cast<const unsigned char*>(pHit) : pReadEnd;
    size_t uGap = static_cast<size_t>(pStop - pRead);
    const size_t uFree = static_cast<size_t>(pWriteEnd - pWrite);
    if (uGap > uFree) uGap = uFree;
    MoveDown(pWrite, pRead, uGap);
    pWrite += uGap;
    pRead += uGap;
    if (pRead != pStop || pStop == pReadEnd) break;
    if (uNewSize > static_cast<size_t>(pWriteEnd - pWrite)) break;
    MoveDown(pWrite, pNew, uNewSize);
    pWrite += uNewSize;
    ++pRead;
  }
  return static_cast<size_t>(pWrite - pWriteStart);
}

void NibbleTablesBuild(const ByteSet& set, NibbleTables* pTables) {
  memset(pTables, 0, sizeof *pTables);
  for (unsigned v = 0; v < 256; ++v) {
    if (!set.aucMember[v]) continue;
    unsigned char* aucRow = v < 128 ? pTables->aucLow : pTables->aucHigh;
    aucRow[v & 15] = static_cast<unsigned char>(aucRow[v & 15] | (1u << ((v >> 4) & 7)));
  }
}

void PatternRunBuild(const unsigned char* pBlock, size_t uBlockSize, size_t uWidth,
                     PatternRun* pRun) {
  // The period of the aligned stores: the least common multiple of the two lengths.
  size_t a = uBlockSize, b = uWidth;
  while (b != 0) {
    const size_t t = a % b;
    a = b;
    b = t;
  }
  pRun->uPeriod = uBlockSize / a * uWidth;
  // The pattern once, then the written part doubled, up to the period and one width more.
  const size_t uFill = pRun->uPeriod + uWidth;
  memcpy(pRun->aucBytes, pBlock, uBlockSize);
  size_t uDone = uBlockSize;
  while (uDone < uFill) {
    const size_t uStep = uDone < uFill - uDone ? uDone : uFill - uDone;
    memcpy(pRun->aucBytes + uDone, pRun->aucBytes, uStep);
    uDone += uStep;
  }
}

void FillPatternGeneric(unsigned char* pDestination, size_t uSize, const unsigned char* pBlock,
                        size_t uBlockSize) {
  if (uSize == 0) return;
  if (uBlockSize == 1) {
    memset(pDestination, pBlock[0], uSize);
    return;
  }
  // A short pattern is repeated once into a stack buffer of whole copies, which is then copied
  // out as often as needed; a long one is copied out directly.
  unsigned char aucRun[1024];
  const unsigned char* pRun = pBlock;
  size_t uRun = uBlockSize;
  if (uBlockSize <= sizeof aucRun / 2 && uSize > uBlockSize) {
    uRun = sizeof aucRun / uBlockSize * uBlockSize;
    for (size_t i = 0; i < uRun; i += uBlockSize) memcpy(aucRun + i, pBlock, uBlockSize);
    pRun = aucRun;
  }
  while (uSize != 0) {
    const size_t uStep = uRun < uSize ? uRun : uSize;
    memcpy(pDestination, pRun, uStep);
    pDestination += uStep;
    uSize -= uStep;
  }
}

void ExchangeGeneric(unsigned char* pFirst, unsigned char* pSecond, size_t uSize) {
  ExchangeBytes(pFirst, pSecond, uSize);
}

void SwapMirrorGeneric(unsigned char* pStart, size_t uSize, size_t uUnit) {
  size_t uPairs = uSize / uUnit / 2;
  if (uPairs == 0) return;
  if (uUnit == 1) {
    // Single bytes: the mirror is a plain reversal of the range.
    std::reverse(pStart, pStart + uSize);
    return;
  }
  unsigned char* pBack = pStart + (uSize - uUnit);
  for (; uPairs != 0; --uPairs) {
    ExchangeBytes(pStart, pBack, uUnit);
    pStart += uUnit;
    pBack -= uUnit;
  }
}

void SwapAdjacentGeneric(unsigned char* pStart, size_t uPairs, size_t uUnit) {
  for (; uPairs != 0; --uPairs) {
    ExchangeBytes(pStart, pStart + uUnit, uUnit);
    pStart += 2 * uUnit;
  }
}

void InsertSpacedGeneric(unsigned char* pWrite, const unsigned char* pRead, size_t uIntervals,
                         size_t uInterval, const unsigned char* pSpace, size_t uSpace) {
  for (; uIntervals != 0; --uIntervals) {
    MoveDown(pWrite, pRead, uInterval);
    pWrite += uInterval;
    pRead += uInterval;
    if (pSpace != nullptr) MoveDown(pWrite, pSpace, uSpace);
    pWrite += uSpace;
  }
}

void SuppressSpacedGeneric(unsigned char* pWrite, const unsigned char* pRead, size_t uIntervals,
                           size_t uInterval, size_t uSpace) {
  for (; uIntervals != 0; --uIntervals) {
    MoveDown(pWrite, pRead, uInterval);
    pWrite += uInterval;
    pRead += uInterval + uSpace;
  }
}

void EditKernelsGenericFill(EditKernels* pEdit) {
  pEdit->pSubstituteByte = SubstituteByteGeneric;
  pEdit->pSubstituteInSet = SubstituteInSetGeneric;
  pEdit->pSuppressByte = SuppressByteGeneric;
  pEdit->pSuppressInSet = SuppressInSetGeneric;
  pEdit->pExpandByte = ExpandByteGeneric;
  pEdit->pFillPattern = FillPatternGeneric;
  pEdit->pSwapMirror = SwapMirrorGeneric;
  pEdit->pExchange = ExchangeGeneric;
  pEdit->pSwapAdjacent = SwapAdjacentGeneric;
  pEdit->pInsertSpaced = InsertSpacedGeneric;
  pEdit->pSuppressSpaced = SuppressSpacedGeneric;
}

}  // namespace kmemory_internal
