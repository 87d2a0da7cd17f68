// The shared scans. Each gives the result of the plain forward scan, one byte at a time, that
// its header describes; memchr, memcmp and 256-entry tables on the stack do the work wherever
// they give the same answer.

#include "content/scan.h"

#include <assert.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace kmemory_internal {

namespace {

// A scanned range lies inside a workspace, which SizeSet only grants when it fits in size_t,
// so the cast cannot cut it.
inline size_t Bytes(unsigned long long ullSize) {
  assert(ullSize <= SIZE_MAX);
  return static_cast<size_t>(ullSize);
}

inline const unsigned char* PatternOf(const KMemory::SC_BLOCK& block) {
  return static_cast<const unsigned char*>(block.pBlock);
}

inline void BlockReset(KMemory::SC_BLOCK& block) {
  block.ullBlockMatched = 0;
  block.pucBlockStart = nullptr;
  block.lBlockStatus = KMemory::BlockStatus_None;
}

// The first byte of [pStart, pStart + uSize) whose value the table marks, or null.
inline const unsigned char* FindMarked(const unsigned char* pStart, size_t uSize,
                                       const unsigned char* aucMarked, int lOnly) {
  if (lOnly >= 0) return static_cast<const unsigned char*>(memchr(pStart, lOnly, uSize));
  const unsigned char* const pEnd = pStart + uSize;
  for (const unsigned char* p = pStart; p != pEnd; ++p) {
    if (aucMarked[*p]) return p;
  }
  return nullptr;
}

// Bytes of [pStart, pStart + uSize) whose value the table marks (1) or not (0). Short runs
// are summed in 8-bit lanes the compiler can widen into vectors, then added up.
inline unsigned long long CountMarked(const unsigned char* pStart, size_t uSize,
                                      const unsigned char* aucMarked) {
  unsigned long long ullCount = 0;
  while (uSize > 0) {
    const size_t uRun = uSize < 255 ? uSize : 255;
    unsigned int uRunCount = 0;
    for (size_t i = 0; i < uRun; ++i) uRunCount += aucMarked[pStart[i]];
    ullCount += uRunCount;
    pStart += uRun;
    uSize -= uRun;
  }
  return ullCount;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Byte sets and lists
// ---------------------------------------------------------------------------------------------

void ByteSetBuild(const unsigned char* pBytes, unsigned long long ullBytesCount, ByteSet* pSet) {
  memset(pSet->aucMember, 0, sizeof pSet->aucMember);
  pSet->lOnly = -1;
  int lMembers = 0;
  for (unsigned long long i = 0; i < ullBytesCount; ++i) {
    const unsigned char ucValue = pBytes[i];
    if (pSet->aucMember[ucValue]) continue;
    pSet->aucMember[ucValue] = 1;
    pSet->lOnly = ++lMembers == 1 ? ucValue : -1;
    // Every value is a member: nothing further can change the table.
    if (lMembers == 256) break;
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
  memset(pStarts->aucStart, 0, sizeof pStarts->aucStart);
  pStarts->ullShortest = 0;
  pStarts->lOnly = -1;
  bool bFirst = true;
  for (unsigned long long i = 0; i < ullBlocksCount; ++i) {
    const KMemory::SC_BLOCK& block = pBlocks[i];
    if (block.ullBlockSize == 0) continue;
    const unsigned char ucFirst = PatternOf(block)[0];
    pStarts->aucStart[ucFirst] = 1;
    if (bFirst) {
      pStarts->lOnly = ucFirst;
      pStarts->ullShortest = block.ullBlockSize;
      bFirst = false;
      continue;
    }
    if (pStarts->lOnly != ucFirst) pStarts->lOnly = -1;
    if (block.ullBlockSize < pStarts->ullShortest) pStarts->ullShortest = block.ullBlockSize;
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
  if (ullSize == 0) return nullptr;
  const unsigned char* pFound = FindMarked(pStart, Bytes(ullSize), set.aucMember, set.lOnly);
  // The member that equals the byte is the byte itself, whichever member compares first.
  if (pFound != nullptr) *pucByteFound = *pFound;
  return pFound;
}

const unsigned char* FindBlock(const unsigned char* pStart, unsigned long long ullSize,
                               const unsigned char* pBlock, unsigned long long ullBlockSize) {
  assert(ullBlockSize >= 1);
  if (ullSize < ullBlockSize) return nullptr;
  if (ullBlockSize == 1) return FindByte(pStart, ullSize, pBlock[0]);
  // Candidates begin at positions 0 to ullSize - ullBlockSize. Each is found by its first byte
  // and checked by its last one before the rest is compared; a candidate given up lets the
  // search go on one byte further, so an occurrence that begins inside it is still found.
  const size_t uBlock = Bytes(ullBlockSize);
  const unsigned char ucFirst = pBlock[0];
  const unsigned char ucLast = pBlock[uBlock - 1];
  const unsigned char* p = pStart;
  const unsigned char* const pLast = pStart + Bytes(ullSize - ullBlockSize);
  while (p <= pLast) {
    p = static_cast<const unsigned char*>(memchr(p, ucFirst, static_cast<size_t>(pLast - p) + 1));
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

  // Positions are taken in increasing order. At each one where some record can begin, every
  // record that begins with its byte is compared in full (what fails to match, or would run
  // past the end of the range, is no candidate); the records that match wholly there are
  // Complete, and the longest of them, the lowest index among equals, is the answer. When
  // none matches, the search goes on one byte after that position, so an occurrence that
  // begins inside a failed candidate is still found. No record fits past pLast.
  const unsigned char* const pEnd = pStart + Bytes(ullSize);
  const unsigned char* const pLast = pEnd - Bytes(starts.ullShortest);
  const unsigned char* p = pStart;
  while (p <= pLast) {
    p = FindMarked(p, static_cast<size_t>(pLast - p) + 1, starts.aucStart, starts.lOnly);
    if (p == nullptr) return nullptr;
    const unsigned long long ullRoom = static_cast<unsigned long long>(pEnd - p);
    unsigned long long ullWinner = ullBlocksCount;
    unsigned long long ullWinnerSize = 0;
    for (unsigned long long i = 0; i < ullBlocksCount; ++i) {
      KMemory::SC_BLOCK& block = pBlocks[i];
      const unsigned long long ullBlockSize = block.ullBlockSize;
      if (ullBlockSize == 0 || ullBlockSize > ullRoom) continue;
      const unsigned char* pPattern = PatternOf(block);
      if (pPattern[0] != *p) continue;
      if (memcmp(p + 1, pPattern + 1, Bytes(ullBlockSize - 1)) != 0) continue;
      block.ullBlockMatched = ullBlockSize;
      block.pucBlockStart = p;
      block.lBlockStatus = KMemory::BlockStatus_Complete;
      if (ullBlockSize > ullWinnerSize) {
        ullWinner = i;
        ullWinnerSize = ullBlockSize;
      }
    }
    if (ullWinnerSize != 0) {
      *pullBlockIdxFound = ullWinner;
      return p;
    }
    ++p;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Counts
// ---------------------------------------------------------------------------------------------

unsigned long long CountByte(const unsigned char* pStart, unsigned long long ullSize,
                             unsigned char ucByte) {
  size_t uSize = Bytes(ullSize);
  unsigned long long ullCount = 0;
  // Runs of at most 255 bytes are counted in an 8-bit lane per byte position, which the
  // compiler turns into vector compares; the run totals are then added up.
  while (uSize > 0) {
    const size_t uRun = uSize < 255 ? uSize : 255;
    unsigned char ucRunCount = 0;
    for (size_t i = 0; i < uRun; ++i) ucRunCount += pStart[i] == ucByte ? 1 : 0;
    ullCount += ucRunCount;
    pStart += uRun;
    uSize -= uRun;
  }
  return ullCount;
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
  if (set.lOnly >= 0) return CountByte(pStart, ullSize, static_cast<unsigned char>(set.lOnly));
  return CountMarked(pStart, Bytes(ullSize), set.aucMember);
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
  *pullBlockWeightAccrued = 0;
  BlocksStarts starts;
  BlocksStartsBuild(pBlocks, ullBlocksCount, &starts);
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
