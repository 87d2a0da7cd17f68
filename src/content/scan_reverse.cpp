// The reverse finds: the last occurrence of a byte, a member of a set, a block or a block of a
// list. Each gives the answer of the plain scan from the last position down to the first.
// Where hits are rare the range is examined from its end in runs of kRun bytes, each tested as
// a whole with fixed-length loops of compares that the compiler turns into vector instructions;
// only a run that holds a hit is walked byte by byte. A set is scanned in the shape that
// ByteSetShapeOf gives it.

#include <assert.h>
#include <stddef.h>
#include <string.h>

#include "content/scan.h"
#include "core/size_limits.h"

namespace kmemory_internal {

namespace {

// True when one of the kRun bytes at p equals ucByte.
inline bool RunHoldsByte(const unsigned char* p, unsigned char ucByte) {
  unsigned char ucAny = 0;
  for (size_t j = 0; j < kRun; ++j) ucAny |= static_cast<unsigned char>(p[j] == ucByte);
  return ucAny != 0;
}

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

// The last byte in [pStart, pEnd) for which bHit(byte) holds, whole runs that RunMay(run)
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

const unsigned char* ByteLast(const unsigned char* pStart, const unsigned char* pEnd,
                              unsigned char ucByte) {
#if defined(__GLIBC__)
  // The C library's own reverse scan, where it has one, as the forward finds use memchr.
  if (pStart == pEnd) return nullptr;
  return static_cast<const unsigned char*>(
      memrchr(pStart, ucByte, static_cast<size_t>(pEnd - pStart)));
#else
  return FindLastWith(
      pStart, pEnd, [ucByte](const unsigned char* p) { return RunHoldsByte(p, ucByte); },
      [ucByte](unsigned char uc) { return uc == ucByte; });
#endif
}

const unsigned char* SetLast(const unsigned char* pStart, const unsigned char* pEnd,
                             const ByteSet& set) {
  if (set.lMembers == 0) return nullptr;
  if (ByteSetShapeOf(set) == ByteSetShape_One) return ByteLast(pStart, pEnd, set.aucFew[0]);
  return FindLastWith(
      pStart, pEnd, [&set](const unsigned char* p) { return RunMayHoldMember(p, set); },
      [&set](unsigned char uc) { return set.aucMember[uc] != 0; });
}

inline void BlockReset(KMemory::SC_BLOCK& block) {
  block.ullBlockMatched = 0;
  block.pucBlockStart = nullptr;
  block.lBlockStatus = KMemory::BlockStatus_None;
}

// True when the record matches wholly inside [p, pEnd).
inline bool RecordMatchesAt(const KMemory::SC_BLOCK& block, const unsigned char* p,
                            const unsigned char* pEnd) {
  const unsigned long long ullBlockSize = block.ullBlockSize;
  if (ullBlockSize == 0 || ullBlockSize > static_cast<unsigned long long>(pEnd - p)) return false;
  return memcmp(p, block.pBlock, Bytes(ullBlockSize)) == 0;
}

// False when no record can begin at p, judged by its first two bytes (one where only one is
// left before pEnd).
inline bool MayBeginAt(const BlocksStarts& starts, const unsigned char* p,
                       const unsigned char* pEnd) {
  if (starts.aucSingle[p[0]]) return true;
  if (p + 1 == pEnd) return false;
  const unsigned uPair = BlocksPairIndex(p[0], p[1]);
  return (starts.aucPairs[uPair >> 3] >> (uPair & 7)) & 1;
}

}  // namespace

const unsigned char* FindByteLast(const unsigned char* pStart, unsigned long long ullSize,
                                  unsigned char ucByte) {
  return ByteLast(pStart, pStart + Bytes(ullSize), ucByte);
}

const unsigned char* FindBytesLast(const unsigned char* pStart, unsigned long long ullSize,
                                   const ByteSet& set, unsigned char* pucByteFound) {
  const unsigned char* pFound = SetLast(pStart, pStart + Bytes(ullSize), set);
  if (pFound != nullptr) *pucByteFound = *pFound;
  return pFound;
}

const unsigned char* FindBlockLast(const unsigned char* pStart, unsigned long long ullSize,
                                   const unsigned char* pBlock, unsigned long long ullBlockSize) {
  assert(ullBlockSize >= 1);
  if (ullSize < ullBlockSize) return nullptr;
  const size_t uBlockSize = Bytes(ullBlockSize);
  // Candidates are the positions whose byte is the pattern's first, from the last position at
  // which the whole pattern fits down to the start.
  const unsigned char* pLimit = pStart + Bytes(ullSize - ullBlockSize) + 1;
  for (;;) {
    const unsigned char* p = ByteLast(pStart, pLimit, pBlock[0]);
    if (p == nullptr) return nullptr;
    if (memcmp(p + 1, pBlock + 1, uBlockSize - 1) == 0) return p;
    pLimit = p;
  }
}

const unsigned char* FindBlocksLast(const unsigned char* pStart, unsigned long long ullSize,
                                    KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                                    const BlocksStarts& starts,
                                    unsigned long long* pullBlockIdxFound) {
  for (unsigned long long i = 0; i < ullBlocksCount; ++i) BlockReset(pBlocks[i]);
  if (starts.ullShortest == 0 || ullSize < starts.ullShortest) return nullptr;
  // Positions from the last at which the shortest record fits down to the start, skipping
  // those whose byte begins no record; the first position at which some record matches wholly
  // is the answer, and there the longest record, the lowest index among equals, wins.
  const unsigned char* const pEnd = pStart + Bytes(ullSize);
  const unsigned char* pLimit = pEnd - Bytes(starts.ullShortest) + 1;
  for (;;) {
    const unsigned char* p = SetLast(pStart, pLimit, starts.first);
    if (p == nullptr) return nullptr;
    if (MayBeginAt(starts, p, pEnd)) {
      unsigned long long ullWinnerSize = 0;
      for (unsigned long long i = 0; i < ullBlocksCount; ++i) {
        KMemory::SC_BLOCK& block = pBlocks[i];
        if (!RecordMatchesAt(block, p, pEnd)) continue;
        block.ullBlockMatched = block.ullBlockSize;
        block.pucBlockStart = p;
        block.lBlockStatus = KMemory::BlockStatus_Complete;
        if (block.ullBlockSize > ullWinnerSize) {
          ullWinnerSize = block.ullBlockSize;
          *pullBlockIdxFound = i;
        }
      }
      if (ullWinnerSize != 0) return p;
    }
    pLimit = p;
  }
}

}  // namespace kmemory_internal
