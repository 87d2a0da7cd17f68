// Content suppression: bytes of a value or of a set removed in place (one compaction, one move
// of the tail, one shrink), occurrences of a block or of the blocks of a list removed by
// rebuilding the workspace without them.
//
// Every member stores 0 in its out-parameters and runs the shared range checks
// (core/range_resolve.h) without the step of nowhere to report.

#include "content/suppress.h"

#include <assert.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "content/scan.h"
#include "content/substitute.h"
#include "core/overlap_guard.h"
#include "core/primitives.h"
#include "core/range_resolve.h"
#include "core/size_limits.h"
#include "k_memory.h"

namespace kmemory_internal {

namespace {

// Copies the uSize bytes at pRead to aucChunk and marks in aucDrop those the matcher holds;
// answers whether there is any. With uSize = kRun the loop vectorizes.
template <typename Match>
inline bool ChunkMark(const unsigned char* pRead, size_t uSize, unsigned char* aucChunk,
                      unsigned char* aucDrop, const Match& match) {
  memcpy(aucChunk, pRead, uSize);
  unsigned uAny = 0;
  for (size_t i = 0; i < uSize; ++i) {
    aucDrop[i] = static_cast<unsigned char>(match.Has(aucChunk[i]));
    uAny |= aucDrop[i];
  }
  return uAny != 0;
}

// Drops every byte of [pStart, pEnd) that the matcher holds and returns how many. Nothing
// moves before the first one, which a find skips to. From there the range is taken in chunks
// of kRun bytes, each marked in one pass. A chunk with nothing to drop moves down in one piece
// together with what follows it up to the next byte to drop, which a find skips to. Any other
// chunk is compacted without branches from its copy (which the writes cannot reach): every
// byte is written at the write cursor, which passes only the kept ones.
template <typename Match>
unsigned long long SuppressWith(unsigned char* pStart, unsigned char* pEnd, const Match& match) {
  const unsigned char* pFound = match.Find(pStart, static_cast<size_t>(pEnd - pStart));
  if (pFound == nullptr) return 0;
  unsigned char* pWrite = pStart + (pFound - pStart);
  const unsigned char* pRead = pWrite;
  unsigned char aucChunk[kRun];
  unsigned char aucDrop[kRun];
  while (pRead != pEnd) {
    const size_t uLeft = static_cast<size_t>(pEnd - pRead);
    const size_t uChunk = uLeft < kRun ? uLeft : kRun;
    const bool bAny = uChunk == kRun ? ChunkMark(pRead, kRun, aucChunk, aucDrop, match)
                                     : ChunkMark(pRead, uChunk, aucChunk, aucDrop, match);
    if (!bAny) {
      const unsigned char* pNext = match.Find(pRead + uChunk, uLeft - uChunk);
      const unsigned char* pStop = pNext != nullptr ? pNext : pEnd;
      const size_t uKept = static_cast<size_t>(pStop - pRead);
      CopyForward(pWrite, pRead, uKept);
      pWrite += uKept;
      pRead = pStop;
      continue;
    }
    for (size_t i = 0; i < uChunk; ++i) {
      *pWrite = aucChunk[i];
      pWrite += 1 - aucDrop[i];
    }
    pRead += uChunk;
  }
  return static_cast<unsigned long long>(pEnd - pWrite);
}

}  // namespace

unsigned long long SuppressByte(unsigned char* pStart, unsigned long long ullSize,
                                unsigned char ucByte) {
  return SuppressWith(pStart, pStart + Bytes(ullSize), ByteMatchOne{ucByte});
}

unsigned long long SuppressBytes(unsigned char* pStart, unsigned long long ullSize,
                                 const unsigned char* pBytes, unsigned long long ullBytesCount) {
  if (ullSize == 0 || ullBytesCount == 0) return 0;
  ByteSet set;
  ByteSetBuild(pBytes, ullBytesCount, &set);
  return SuppressBytes(pStart, ullSize, set);
}

unsigned long long SuppressBytes(unsigned char* pStart, unsigned long long ullSize,
                                 const ByteSet& set) {
  unsigned char* const pEnd = pStart + Bytes(ullSize);
  return WithByteMatch(set, [&](const auto& match) { return SuppressWith(pStart, pEnd, match); });
}

namespace {

// Finishes a byte suppression whose compaction kept its bytes at the start of a range ending at
// ullEnd and left ullDropped bytes over: stores the count, moves the bytes behind the range
// down once to follow the kept ones (the left-over bytes are overwritten or cut off) and
// shrinks the workspace once.
int CloseUp(KMemory& kMem, unsigned long long* pullCount, unsigned long long ullEnd,
            unsigned long long ullDropped) {
  if (ullDropped == 0) return KMemory::ErrorCode_None;
  if (pullCount != nullptr) *pullCount = ullDropped;
  const unsigned long long ullSize = kMem.SizeGet();
  CopyForward(kMem.PointerUCharGet(ullEnd - ullDropped), kMem.PointerUCharGet(ullEnd),
              ullSize - ullEnd);
  return kMem.SizeSet(ullSize - ullDropped);
}

}  // namespace

}  // namespace kmemory_internal

namespace ki = kmemory_internal;

int KMemory::ByteSuppress(unsigned long long* pullCount, unsigned char ucByte,
                          unsigned long long ullOffset, unsigned long long ullSize) {
  if (pullCount != nullptr) *pullCount = 0;
  const ki::RangeResolved range = ki::RangeResolve(*this, ullOffset, ullSize, ki::RangeChecks());
  if (!range.bWork) return range.lResult;

  const unsigned long long ullDropped =
      ki::SuppressByte(m_pBuffer + range.ullOffset, range.ullSize, ucByte);
  return ki::CloseUp(*this, pullCount, range.ullOffset + range.ullSize, ullDropped);
}

int KMemory::BytesSuppress(unsigned long long* pullCount, const void* pBytes,
                           unsigned long long ullBytesCount, unsigned long long ullOffset,
                           unsigned long long ullSize) {
  if (pullCount != nullptr) *pullCount = 0;
  const ki::RangeResolved range = ki::RangeResolve(
      *this, ullOffset, ullSize, ki::RangeChecks().NothingToDoIf(ullBytesCount == 0).Needs(pBytes));
  if (!range.bWork) return range.lResult;

  // A set that lies in the range would change under the compaction: it is read from the
  // guard, which lives until the shrink below is done.
  ki::OverlapGuard kMemSwap(m_pBuffer + range.ullOffset, range.ullSize, pBytes, ullBytesCount);
  if (kMemSwap.CopyFailed()) return ErrorCode_Allocation;
  const unsigned long long ullDropped = ki::SuppressBytes(
      m_pBuffer + range.ullOffset, range.ullSize, kMemSwap.SourceGet(), ullBytesCount);
  return ki::CloseUp(*this, pullCount, range.ullOffset + range.ullSize, ullDropped);
}

int KMemory::BlockSuppress(unsigned long long* pullCount, const void* pBlock,
                           unsigned long long ullBlockSize, unsigned long long ullOffset,
                           unsigned long long ullSize) {
  return ki::BlockReplace(*this, pullCount, nullptr, 0, pBlock, ullBlockSize, ullOffset, ullSize);
}

int KMemory::BlocksSuppress(unsigned long long* pullCount,
                            unsigned long long* pullBlockWeightAccrued, SC_BLOCK* pBlocks,
                            unsigned long long ullBlocksCount, unsigned long long ullOffset,
                            unsigned long long ullSize) {
  return ki::BlocksReplace(*this, pullCount, pullBlockWeightAccrued, nullptr, 0, pBlocks,
                           ullBlocksCount, ullOffset, ullSize);
}
