// The shared scans. Each gives the result of the plain forward scan, one byte at a time, that
// its header describes; memchr, memcmp, vector-friendly runs of compares and small tables on the
// stack do the work wherever they give the same answer.

#include "content/scan.h"

#include <assert.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "core/size_limits.h"

namespace kmemory_internal {

namespace {

inline const unsigned char* PatternOf(const KMemory::SC_BLOCK& block) {
  return static_cast<const unsigned char*>(block.pBlock);
}

inline void BlockReset(KMemory::SC_BLOCK& block) {
  block.ullBlockMatched = 0;
  block.pucBlockStart = nullptr;
  block.lBlockStatus = KMemory::BlockStatus_None;
}

// ---------------------------------------------------------------------------------------------
// Runs of positions
// ---------------------------------------------------------------------------------------------
// Where hits are rare, positions are examined in runs of kRun: a run is first tested as a
// whole with fixed-length loops of compares that the compiler turns into vector instructions,
// and only a run that holds a hit is walked byte by byte.

// True when one of the kRun bytes at p equals one of the first N values of aucFew.
template <int N>
inline bool RunHoldsOneOfFew(const unsigned char* p, const unsigned char* aucFew) {
  unsigned char ucAny = 0;
  for (size_t j = 0; j < kRun; ++j) ucAny |= IsOneOfFew<N>(p[j], aucFew);
  return ucAny != 0;
}

// True when one of the kRun bytes at p may begin a member of the set: always true for a set
// too large to test this way.
inline bool RunMayHoldMember(const unsigned char* p, const ByteSet& set) {
  switch (ByteSetShapeOf(set)) {
    case ByteSetShape_One:
    case ByteSetShape_Four:
      return RunHoldsOneOfFew<4>(p, set.aucFew);
    case ByteSetShape_Few:
      return RunHoldsOneOfFew<kByteSetFew>(p, set.aucFew);
    case ByteSetShape_Table:
      break;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Byte sets
// ---------------------------------------------------------------------------------------------

void ByteSetClear(ByteSet* pSet) {
  memset(pSet->aucMember, 0, sizeof pSet->aucMember);
  memset(pSet->aucFew, 0, sizeof pSet->aucFew);
  pSet->lMembers = 0;
}

void ByteSetAdd(ByteSet* pSet, unsigned char ucValue) {
  if (pSet->aucMember[ucValue]) return;
  pSet->aucMember[ucValue] = 1;
  if (pSet->lMembers == 0) {
    memset(pSet->aucFew, ucValue, sizeof pSet->aucFew);
  } else if (pSet->lMembers < kByteSetFew) {
    pSet->aucFew[pSet->lMembers] = ucValue;
  }
  ++pSet->lMembers;
}

// The first byte of [pStart, pStart + uSize) that belongs to the set, or null.
const unsigned char* FindInSet(const unsigned char* pStart, size_t uSize, const ByteSet& set) {
  if (set.lMembers == 0 || uSize == 0) return nullptr;
  if (ByteSetShapeOf(set) == ByteSetShape_One) {
    return static_cast<const unsigned char*>(memchr(pStart, set.aucFew[0], uSize));
  }
  const unsigned char* p = pStart;
  const unsigned char* const pEnd = pStart + uSize;
  while (static_cast<size_t>(pEnd - p) >= kRun && !RunMayHoldMember(p, set)) p += kRun;
  for (; p != pEnd; ++p) {
    if (set.aucMember[*p]) return p;
  }
  return nullptr;
}

// The bytes of [pStart, pStart + uSize) that belong to the set. Runs of at most 255 bytes are
// summed in 8-bit lanes, which the compiler turns into vector compares and adds, and the run
// totals are then added up.
unsigned long long CountInSet(const unsigned char* pStart, size_t uSize, const ByteSet& set) {
  if (set.lMembers == 0) return 0;
  if (set.lMembers == 256) return uSize;
  const ByteSetShape lShape = ByteSetShapeOf(set);
  unsigned long long ullCount = 0;
  while (uSize > 0) {
    const size_t uRun = uSize < 255 ? uSize : 255;
    unsigned char ucRunCount = 0;
    switch (lShape) {
      case ByteSetShape_One: {
        const unsigned char ucValue = set.aucFew[0];
        for (size_t i = 0; i < uRun; ++i) ucRunCount += pStart[i] == ucValue ? 1 : 0;
        break;
      }
      case ByteSetShape_Four:
        for (size_t i = 0; i < uRun; ++i) ucRunCount += IsOneOfFew<4>(pStart[i], set.aucFew);
        break;
      case ByteSetShape_Few:
        for (size_t i = 0; i < uRun; ++i) {
          ucRunCount += IsOneOfFew<kByteSetFew>(pStart[i], set.aucFew);
        }
        break;
      case ByteSetShape_Table:
        for (size_t i = 0; i < uRun; ++i) ucRunCount += set.aucMember[pStart[i]];
        break;
    }
    ullCount += ucRunCount;
    pStart += uRun;
    uSize -= uRun;
  }
  return ullCount;
}

// ---------------------------------------------------------------------------------------------
// Blocks
// ---------------------------------------------------------------------------------------------

// True when the uSize bytes at p equal those at pPattern. Most candidates of a search fail at
// once, so the first bytes are compared inline before memcmp takes the rest.
inline bool Equal(const unsigned char* p, const unsigned char* pPattern, size_t uSize) {
  const size_t uHead = uSize < 4 ? uSize : 4;
  for (size_t i = 0; i < uHead; ++i) {
    if (p[i] != pPattern[i]) return false;
  }
  return uSize == uHead || memcmp(p + uHead, pPattern + uHead, uSize - uHead) == 0;
}

// False when no record of the list can begin at p, judged by its first byte and, where the
// range holds one, its second. pEnd is the end of the range.
inline bool MayBeginAt(const BlocksStarts& starts, const unsigned char* p,
                       const unsigned char* pEnd) {
  if (starts.aucSingle[p[0]]) return true;
  if (p + 1 == pEnd) return false;
  const unsigned uPair = BlocksPairIndex(p[0], p[1]);
  return (starts.aucPairs[uPair >> 3] >> (uPair & 7)) & 1;
}

// Compares at p every record that begins with p's byte. Those that match wholly before pEnd
// are marked Complete there; when there are any, the longest (the lowest index among equals)
// goes to *pullWinner and the answer is true.
bool BlocksMatchAt(const unsigned char* p, const unsigned char* pEnd, KMemory::SC_BLOCK* pBlocks,
                   unsigned long long ullBlocksCount, unsigned long long* pullWinner) {
  const unsigned long long ullRoom = static_cast<unsigned long long>(pEnd - p);
  unsigned long long ullWinnerSize = 0;
  for (unsigned long long i = 0; i < ullBlocksCount; ++i) {
    KMemory::SC_BLOCK& block = pBlocks[i];
    const unsigned long long ullBlockSize = block.ullBlockSize;
    if (ullBlockSize == 0 || ullBlockSize > ullRoom) continue;
    if (!Equal(p, PatternOf(block), Bytes(ullBlockSize))) continue;
    block.ullBlockMatched = ullBlockSize;
    block.pucBlockStart = p;
    block.lBlockStatus = KMemory::BlockStatus_Complete;
    if (ullBlockSize > ullWinnerSize) {
      *pullWinner = i;
      ullWinnerSize = ullBlockSize;
    }
  }
  return ullWinnerSize != 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Byte sets and lists
// ---------------------------------------------------------------------------------------------

void ByteSetBuild(const unsigned char* pBytes, unsigned long long ullBytesCount, ByteSet* pSet) {
  ByteSetClear(pSet);
  for (unsigned long long i = 0; i < ullBytesCount; ++i) {
    ByteSetAdd(pSet, pBytes[i]);
    // Every value is a member: nothing further can change the set.
    if (pSet->lMembers == 256) break;
  }
}

bool BlocksValid(const KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount) {
  for (unsigned long long i = 0; i < ullBlocksCount; ++i) {
    if (pBlocks[i].ullBlockSize != 0 && pBlocks[i].pBlock == nullptr) return false;
  }
  return true;
}

void BlocksStartsBuild(const KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                       BlocksStarts* pStarts) {
  ByteSetClear(&pStarts->first);
  memset(pStarts->aucSingle, 0, sizeof pStarts->aucSingle);
  memset(pStarts->aucPairs, 0, sizeof pStarts->aucPairs);
  pStarts->ullShortest = 0;
  for (unsigned long long i = 0; i < ullBlocksCount; ++i) {
    const KMemory::SC_BLOCK& block = pBlocks[i];
    if (block.ullBlockSize == 0) continue;
    const unsigned char* pPattern = PatternOf(block);
    ByteSetAdd(&pStarts->first, pPattern[0]);
    if (block.ullBlockSize == 1) {
      pStarts->aucSingle[pPattern[0]] = 1;
    } else {
      const unsigned uPair = BlocksPairIndex(pPattern[0], pPattern[1]);
      pStarts->aucPairs[uPair >> 3] |= static_cast<unsigned char>(1u << (uPair & 7));
    }
    if (pStarts->ullShortest == 0 || block.ullBlockSize < pStarts->ullShortest) {
      pStarts->ullShortest = block.ullBlockSize;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Finds
// ---------------------------------------------------------------------------------------------

const unsigned char* FindByte(const unsigned char* pStart, unsigned long long ullSize,
                              unsigned char ucByte) {
  if (ullSize == 0) return nullptr;
  return static_cast<const unsigned char*>(memchr(pStart, ucByte, Bytes(ullSize)));
}

const unsigned char* FindBytes(const unsigned char* pStart, unsigned long long ullSize,
                               const unsigned char* pBytes, unsigned long long ullBytesCount,
                               unsigned char* pucByteFound) {
  if (ullSize == 0 || ullBytesCount == 0) return nullptr;
  ByteSet set;
  ByteSetBuild(pBytes, ullBytesCount, &set);
  return FindBytes(pStart, ullSize, set, pucByteFound);
}

const unsigned char* FindBytes(const unsigned char* pStart, unsigned long long ullSize,
                               const ByteSet& set, unsigned char* pucByteFound) {
  const unsigned char* pFound = FindInSet(pStart, Bytes(ullSize), set);
  // The member that equals the byte is the byte itself, whichever member compares first.
  if (pFound != nullptr) *pucByteFound = *pFound;
  return pFound;
}

const unsigned char* FindBlock(const unsigned char* pStart, unsigned long long ullSize,
                               const unsigned char* pBlock, unsigned long long ullBlockSize) {
  assert(ullBlockSize >= 1);
  if (ullSize < ullBlockSize) return nullptr;
  if (ullBlockSize == 1) return FindByte(pStart, ullSize, pBlock[0]);
  // Candidates begin at positions 0 to ullSize - ullBlockSize, taken in increasing order; a
  // candidate given up lets the search go on one byte further, so an occurrence that begins
  // inside it is still found. A candidate must have the pattern's first byte at its start and
  // its last byte at its end: whole runs of positions are tested for that pair at once, and
  // only the positions that pass are compared in full.
  const size_t uBlock = Bytes(ullBlockSize);
  const unsigned char ucFirst = pBlock[0];
  const unsigned char ucLast = pBlock[uBlock - 1];
  const unsigned char* p = pStart;
  const unsigned char* const pStop = pStart + Bytes(ullSize - ullBlockSize) + 1;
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

const unsigned char* FindBlocks(const unsigned char* pStart, unsigned long long ullSize,
                                KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                                unsigned long long* pullBlockIdxFound) {
  BlocksStarts starts;
  BlocksStartsBuild(pBlocks, ullBlocksCount, &starts);
  return FindBlocks(pStart, ullSize, pBlocks, ullBlocksCount, starts, pullBlockIdxFound);
}

const unsigned char* FindBlocks(const unsigned char* pStart, unsigned long long ullSize,
                                KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                                const BlocksStarts& starts, unsigned long long* pullBlockIdxFound) {
  for (unsigned long long i = 0; i < ullBlocksCount; ++i) BlockReset(pBlocks[i]);
  if (starts.ullShortest == 0 || ullSize < starts.ullShortest) return nullptr;

  // Positions are taken in increasing order. At each one where a record may begin (by its
  // first two bytes), every record is compared in full there: what fails to match, or would
  // run past the end of the range, is no candidate; the records that match wholly are
  // Complete, and the longest of them, the lowest index among equals, is the answer. When none
  // matches, the search goes on one byte after that position, so an occurrence that begins
  // inside a failed candidate is still found. No record fits from pStop on. Runs of positions
  // none of whose bytes begins a record are passed over whole.
  const unsigned char* const pEnd = pStart + Bytes(ullSize);
  const unsigned char* const pStop = pEnd - Bytes(starts.ullShortest) + 1;
  const unsigned char* p = pStart;
  while (p < pStop) {
    const size_t uLeft = static_cast<size_t>(pStop - p);
    const size_t uSpan = uLeft < kRun ? uLeft : kRun;
    if (uSpan == kRun && !RunMayHoldMember(p, starts.first)) {
      p += kRun;
      continue;
    }
    const unsigned char* const pSpanEnd = p + uSpan;
    if (starts.ullShortest >= 2) {
      // No one-byte record, and a second byte after every position taken.
      for (; p != pSpanEnd; ++p) {
        const unsigned uPair = BlocksPairIndex(p[0], p[1]);
        if (((starts.aucPairs[uPair >> 3] >> (uPair & 7)) & 1) == 0) continue;
        if (BlocksMatchAt(p, pEnd, pBlocks, ullBlocksCount, pullBlockIdxFound)) return p;
      }
      continue;
    }
    for (; p != pSpanEnd; ++p) {
      if (!MayBeginAt(starts, p, pEnd)) continue;
      if (BlocksMatchAt(p, pEnd, pBlocks, ullBlocksCount, pullBlockIdxFound)) return p;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Counts
// ---------------------------------------------------------------------------------------------

unsigned long long CountByte(const unsigned char* pStart, unsigned long long ullSize,
                             unsigned char ucByte) {
  ByteSet set;
  ByteSetClear(&set);
  ByteSetAdd(&set, ucByte);
  return CountInSet(pStart, Bytes(ullSize), set);
}

unsigned long long CountBytes(const unsigned char* pStart, unsigned long long ullSize,
                              const unsigned char* pBytes, unsigned long long ullBytesCount) {
  if (ullSize == 0 || ullBytesCount == 0) return 0;
  ByteSet set;
  ByteSetBuild(pBytes, ullBytesCount, &set);
  return CountBytes(pStart, ullSize, set);
}

unsigned long long CountBytes(const unsigned char* pStart, unsigned long long ullSize,
                              const ByteSet& set) {
  return CountInSet(pStart, Bytes(ullSize), set);
}

unsigned long long CountBlock(const unsigned char* pStart, unsigned long long ullSize,
                              const unsigned char* pBlock, unsigned long long ullBlockSize) {
  assert(ullBlockSize >= 1);
  // Occurrences of one byte cannot overlap: every equal byte counts.
  if (ullBlockSize == 1) return CountByte(pStart, ullSize, pBlock[0]);
  unsigned long long ullCount = 0;
  const unsigned char* pCursor = pStart;
  unsigned long long ullRemaining = ullSize;
  for (;;) {
    const unsigned char* pFound = FindBlock(pCursor, ullRemaining, pBlock, ullBlockSize);
    if (pFound == nullptr) return ullCount;
    ++ullCount;
    const unsigned long long ullPassed = static_cast<unsigned long long>(pFound - pCursor);
    ullRemaining -= ullPassed + ullBlockSize;
    pCursor = pFound + Bytes(ullBlockSize);
  }
}

unsigned long long CountBlocks(const unsigned char* pStart, unsigned long long ullSize,
                               KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                               unsigned long long* pullBlockWeightAccrued) {
  BlocksStarts starts;
  BlocksStartsBuild(pBlocks, ullBlocksCount, &starts);
  return CountBlocks(pStart, ullSize, pBlocks, ullBlocksCount, starts, pullBlockWeightAccrued);
}

unsigned long long CountBlocks(const unsigned char* pStart, unsigned long long ullSize,
                               KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                               const BlocksStarts& starts,
                               unsigned long long* pullBlockWeightAccrued) {
  *pullBlockWeightAccrued = 0;
  unsigned long long ullCount = 0;
  const unsigned char* pCursor = pStart;
  unsigned long long ullRemaining = ullSize;
  for (;;) {
    unsigned long long ullIdx = 0;
    const unsigned char* pFound =
        FindBlocks(pCursor, ullRemaining, pBlocks, ullBlocksCount, starts, &ullIdx);
    if (pFound == nullptr) return ullCount;
    const unsigned long long ullBlockSize = pBlocks[ullIdx].ullBlockSize;
    ++ullCount;
    // Occurrences do not overlap, so the weight never passes ullSize.
    *pullBlockWeightAccrued += ullBlockSize;
    const unsigned long long ullPassed = static_cast<unsigned long long>(pFound - pCursor);
    ullRemaining -= ullPassed + ullBlockSize;
    pCursor = pFound + Bytes(ullBlockSize);
  }
}

}  // namespace kmemory_internal
