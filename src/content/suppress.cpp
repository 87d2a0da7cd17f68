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
#include "kernels/kernels.h"

namespace kmemory_internal {

unsigned long long SuppressByte(unsigned char* pStart, unsigned long long ullSize,
                                unsigned char ucByte) {
  return KernelsGet().edit.pSuppressByte(pStart, Bytes(ullSize), ucByte);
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
  return KernelsGet().edit.pSuppressInSet(pStart, Bytes(ullSize), set);
}

namespace {

// Finishes a byte suppression whose compaction kept its bytes at the start of a range ending at
// ullEnd and left ullDropped bytes over: stores the count, moves the bytes behind the range
// down once to follow the kept ones (the left-over bytes are overwritten or cut off) and
// shrinks the workspace once. When every byte goes the object ends empty whatever the heap
// does: the fresh zero-byte block is taken before the old one goes, and if the heap refuses it
// the old block stays, with a size of 0.
int CloseUp(KMemory& kMem, unsigned long long* pullCount, unsigned long long ullEnd,
            unsigned long long ullDropped) {
  if (ullDropped == 0) return KMemory::ErrorCode_None;
  if (pullCount != nullptr) *pullCount = ullDropped;
  const unsigned long long ullSize = kMem.SizeGet();
  if (ullDropped == ullSize) {
    KMemory kMemEmpty;
    if (kMemEmpty.Empty() == KMemory::ErrorCode_None) {
      SwapContents(kMem, kMemEmpty);
    } else {
      EmptyKeepingBlock(kMem);
    }
    return KMemory::ErrorCode_None;
  }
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
