// The finds of every occurrence: the offsets of all the occurrences of a byte set, a block or
// the blocks of a list in a range, in order, up to a number the caller gives.
//
// Each presets its count, runs the shared range checks (core/range_resolve.h) without the step
// of nowhere to report (the offsets array is needed), then the scan that the counts use, which
// writes the arrays.

#include "content/scan.h"
#include "core/range_resolve.h"
#include "k_memory.h"

namespace ki = kmemory_internal;

int KMemory::BytesFindEach(unsigned long long* pullFound, unsigned long long* pullOffsets,
                           unsigned char* pucBytesFound, unsigned long long ullOffsetsMax,
                           const void* pBytes, unsigned long long ullBytesCount,
                           unsigned long long ullOffset, unsigned long long ullSize) const {
  if (pullFound != nullptr) *pullFound = 0;
  const ki::RangeResolved range =
      ki::RangeResolve(*this, ullOffset, ullSize,
                       ki::RangeChecks()
                           .NothingToDoIf(ullBytesCount == 0 || ullOffsetsMax == 0)
                           .Needs(pBytes)
                           .Needs(pullOffsets));
  if (!range.bWork) return range.lResult;

  const unsigned long long ullFound = ki::FindBytesEach(
      m_pBuffer + range.ullOffset, range.ullSize, static_cast<const unsigned char*>(pBytes),
      ullBytesCount, range.ullOffset, ullOffsetsMax, pullOffsets, pucBytesFound);
  if (pullFound != nullptr) *pullFound = ullFound;
  return ErrorCode_None;
}

int KMemory::BlockFindEach(unsigned long long* pullFound, unsigned long long* pullOffsets,
                           unsigned long long ullOffsetsMax, const void* pBlock,
                           unsigned long long ullBlockSize, unsigned long long ullOffset,
                           unsigned long long ullSize) const {
  if (pullFound != nullptr) *pullFound = 0;
  const ki::RangeResolved range =
      ki::RangeResolve(*this, ullOffset, ullSize,
                       ki::RangeChecks()
                           .NothingToDoIf(ullBlockSize == 0 || ullOffsetsMax == 0)
                           .Needs(pBlock)
                           .Needs(pullOffsets));
  if (!range.bWork) return range.lResult;

  const unsigned long long ullFound = ki::FindBlockEach(
      m_pBuffer + range.ullOffset, range.ullSize, static_cast<const unsigned char*>(pBlock),
      ullBlockSize, range.ullOffset, ullOffsetsMax, pullOffsets);
  if (pullFound != nullptr) *pullFound = ullFound;
  return ErrorCode_None;
}

int KMemory::BlocksFindEach(unsigned long long* pullFound, unsigned long long* pullOffsets,
                            unsigned long long* pullBlockIdxsFound,
                            unsigned long long ullOffsetsMax, SC_BLOCK* pBlocks,
                            unsigned long long ullBlocksCount, unsigned long long ullOffset,
                            unsigned long long ullSize) const {
  if (pullFound != nullptr) *pullFound = 0;
  const ki::RangeResolved range =
      ki::RangeResolve(*this, ullOffset, ullSize,
                       ki::RangeChecks()
                           .NothingToDoIf(ullBlocksCount == 0 || ullOffsetsMax == 0)
                           .List(pBlocks, ullBlocksCount)
                           .Needs(pullOffsets));
  if (!range.bWork) return range.lResult;

  // The list's work fields are written from here on only; no check can fail after this.
  const unsigned long long ullFound =
      ki::FindBlocksEach(m_pBuffer + range.ullOffset, range.ullSize, pBlocks, ullBlocksCount,
                         range.ullOffset, ullOffsetsMax, pullOffsets, pullBlockIdxsFound);
  if (pullFound != nullptr) *pullFound = ullFound;
  return ErrorCode_None;
}
