// The counts: bytes equal to a value, bytes in a set, and occurrences (without overlap) of a
// block or of the blocks of a list, in a range of the workspace.
//
// Each stores 0 in its out-parameters, runs the shared range checks (core/range_resolve.h)
// without the step of nowhere to report (a null pullCount skips nothing), then counts and
// stores what it counted.

#include "content/scan.h"
#include "core/range_resolve.h"
#include "k_memory.h"

namespace {

namespace ki = kmemory_internal;

}  // namespace

int KMemory::ByteCountGet(unsigned long long* pullCount, unsigned char ucByte,
                          unsigned long long ullOffset, unsigned long long ullSize) const {
  if (pullCount != nullptr) *pullCount = 0;
  const ki::RangeResolved range = ki::RangeResolve(*this, ullOffset, ullSize, ki::RangeChecks());
  if (!range.bWork) return range.lResult;

  const unsigned long long ullCount =
      ki::CountByte(m_pBuffer + range.ullOffset, range.ullSize, ucByte);
  if (pullCount != nullptr) *pullCount = ullCount;
  return ErrorCode_None;
}

int KMemory::BytesCountGet(unsigned long long* pullCount, const void* pBytes,
                           unsigned long long ullBytesCount, unsigned long long ullOffset,
                           unsigned long long ullSize) const {
  if (pullCount != nullptr) *pullCount = 0;
  const ki::RangeResolved range = ki::RangeResolve(
      *this, ullOffset, ullSize, ki::RangeChecks().NothingToDoIf(ullBytesCount == 0).Needs(pBytes));
  if (!range.bWork) return range.lResult;

  const unsigned long long ullCount =
      ki::CountBytes(m_pBuffer + range.ullOffset, range.ullSize,
                     static_cast<const unsigned char*>(pBytes), ullBytesCount);
  if (pullCount != nullptr) *pullCount = ullCount;
  return ErrorCode_None;
}

int KMemory::BlockCountGet(unsigned long long* pullCount, const void* pBlock,
                           unsigned long long ullBlockSize, unsigned long long ullOffset,
                           unsigned long long ullSize) const {
  if (pullCount != nullptr) *pullCount = 0;
  const ki::RangeResolved range = ki::RangeResolve(
      *this, ullOffset, ullSize, ki::RangeChecks().NothingToDoIf(ullBlockSize == 0).Needs(pBlock));
  if (!range.bWork) return range.lResult;

  const unsigned long long ullCount =
      ki::CountBlock(m_pBuffer + range.ullOffset, range.ullSize,
                     static_cast<const unsigned char*>(pBlock), ullBlockSize);
  if (pullCount != nullptr) *pullCount = ullCount;
  return ErrorCode_None;
}

int KMemory::BlocksCountGet(unsigned long long* pullCount,
                            unsigned long long* pullBlockWeightAccrued, SC_BLOCK* pBlocks,
                            unsigned long long ullBlocksCount, unsigned long long ullOffset,
                            unsigned long long ullSize) const {
  if (pullCount != nullptr) *pullCount = 0;
  if (pullBlockWeightAccrued != nullptr) *pullBlockWeightAccrued = 0;
  const ki::RangeResolved range = ki::RangeResolve(
      *this, ullOffset, ullSize,
      ki::RangeChecks().NothingToDoIf(ullBlocksCount == 0).List(pBlocks, ullBlocksCount));
  if (!range.bWork) return range.lResult;

  // The list's work fields are written from here on only; no check can fail after this.
  unsigned long long ullWeight = 0;
  const unsigned long long ullCount = ki::CountBlocks(m_pBuffer + range.ullOffset, range.ullSize,
                                                      pBlocks, ullBlocksCount, &ullWeight);
  if (pullCount != nullptr) *pullCount = ullCount;
  if (pullBlockWeightAccrued != nullptr) *pullBlockWeightAccrued = ullWeight;
  return ErrorCode_None;
}
