// The counts: bytes equal to a value, bytes in a set, and occurrences (without overlap) of a
// block or of the blocks of a list, in a range of the workspace.
//
// Each runs the checks of the finds in the same order (store 0 in the out-parameters; nothing
// to count; resolve SizeToEnd; an empty range; null pointers; an invalid list; the range), then
// counts and stores what it counted. A null pullCount skips no check.

#include "content/scan.h"
#include "core/object_internal.h"
#include "k_memory.h"

namespace {

namespace ki = kmemory_internal;

}  // namespace

int KMemory::ByteCountGet(unsigned long long* pullCount, unsigned char ucByte,
                          unsigned long long ullOffset, unsigned long long ullSize) const {
  if (pullCount != nullptr) *pullCount = 0;
  const int lResolved = ki::SizeToEndResolve(*this, ullOffset, &ullSize);
  if (lResolved != ErrorCode_None) return lResolved;
  if (ullSize == 0) return ErrorCode_None;
  if (OffsetStatusSizeGet(ullOffset, ullSize) != OffsetStatus_Inside) return ErrorCode_OffsetLimit;

  const unsigned long long ullCount = ki::CountByte(m_pBuffer + ullOffset, ullSize, ucByte);
  if (pullCount != nullptr) *pullCount = ullCount;
  return ErrorCode_None;
}

int KMemory::BytesCountGet(unsigned long long* pullCount, const void* pBytes,
                           unsigned long long ullBytesCount, unsigned long long ullOffset,
                           unsigned long long ullSize) const {
  if (pullCount != nullptr) *pullCount = 0;
  if (ullBytesCount == 0) return ErrorCode_None;
  const int lResolved = ki::SizeToEndResolve(*this, ullOffset, &ullSize);
  if (lResolved != ErrorCode_None) return lResolved;
  if (ullSize == 0) return ErrorCode_None;
  if (pBytes == nullptr) return ErrorCode_Parameter;
  if (OffsetStatusSizeGet(ullOffset, ullSize) != OffsetStatus_Inside) return ErrorCode_OffsetLimit;

  const unsigned long long ullCount = ki::CountBytes(
      m_pBuffer + ullOffset, ullSize, static_cast<const unsigned char*>(pBytes), ullBytesCount);
  if (pullCount != nullptr) *pullCount = ullCount;
  return ErrorCode_None;
}

int KMemory::BlockCountGet(unsigned long long* pullCount, const void* pBlock,
                           unsigned long long ullBlockSize, unsigned long long ullOffset,
                           unsigned long long ullSize) const {
  if (pullCount != nullptr) *pullCount = 0;
  if (ullBlockSize == 0) return ErrorCode_None;
  const int lResolved = ki::SizeToEndResolve(*this, ullOffset, &ullSize);
  if (lResolved != ErrorCode_None) return lResolved;
  if (ullSize == 0) return ErrorCode_None;
  if (pBlock == nullptr) return ErrorCode_Parameter;
  if (OffsetStatusSizeGet(ullOffset, ullSize) != OffsetStatus_Inside) return ErrorCode_OffsetLimit;

  const unsigned long long ullCount = ki::CountBlock(
      m_pBuffer + ullOffset, ullSize, static_cast<const unsigned char*>(pBlock), ullBlockSize);
  if (pullCount != nullptr) *pullCount = ullCount;
  return ErrorCode_None;
}

int KMemory::BlocksCountGet(unsigned long long* pullCount,
                            unsigned long long* pullBlockWeightAccrued, SC_BLOCK* pBlocks,
                            unsigned long long ullBlocksCount, unsigned long long ullOffset,
                            unsigned long long ullSize) const {
  if (pullCount != nullptr) *pullCount = 0;
  if (pullBlockWeightAccrued != nullptr) *pullBlockWeightAccrued = 0;
  if (ullBlocksCount == 0) return ErrorCode_None;
  const int lResolved = ki::SizeToEndResolve(*this, ullOffset, &ullSize);
  if (lResolved != ErrorCode_None) return lResolved;
  if (ullSize == 0) return ErrorCode_None;
  if (pBlocks == nullptr) return ErrorCode_Parameter;
  if (!ki::BlocksValid(pBlocks, ullBlocksCount)) return ErrorCode_Parameter;
  if (OffsetStatusSizeGet(ullOffset, ullSize) != OffsetStatus_Inside) return ErrorCode_OffsetLimit;

  // The list's work fields are written from here on only; no check can fail after this.
  unsigned long long ullWeight = 0;
  const unsigned long long ullCount =
      ki::CountBlocks(m_pBuffer + ullOffset, ullSize, pBlocks, ullBlocksCount, &ullWeight);
  if (pullCount != nullptr) *pullCount = ullCount;
  if (pullBlockWeightAccrued != nullptr) *pullBlockWeightAccrued = ullWeight;
  return ErrorCode_None;
}
