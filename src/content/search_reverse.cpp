// The reverse finds: the last occurrence of a byte, of a member of a byte set, of a block or of
// any block of a list in a range of the workspace. The checks (core/range_resolve.h), their
// order and the out-values are those of the forward finds (search.cpp); only the scan runs
// from the end.

#include "content/scan.h"
#include "core/range_resolve.h"
#include "k_memory.h"

namespace {

namespace ki = kmemory_internal;

// The preset offset: all ones, the value of SizeToEnd, marks a miss.
constexpr unsigned long long kOffsetMissed = KMemory::SizeToEnd;

}  // namespace

int KMemory::ByteFindLast(unsigned long long* pullOffsetFound, unsigned char ucByte,
                          unsigned long long ullOffset, unsigned long long ullSize) const {
  // The preset comes before the checks, so a refused call, a call with nothing to do and a miss
  // all leave the same all-ones value. 0 could not mark a miss, as it is a valid offset.
  if (pullOffsetFound != nullptr) *pullOffsetFound = kOffsetMissed;
  // ReportsIf carries the null test for this method: the store after the scan writes through
  // pullOffsetFound without testing it again, so it must stay behind the bWork return.
  const ki::RangeResolved range = ki::RangeResolve(
      *this, ullOffset, ullSize, ki::RangeChecks().ReportsIf(pullOffsetFound != nullptr));
  if (!range.bWork) return range.lResult;

  const unsigned char* pFound =
      ki::FindByteLast(m_pBuffer + range.ullOffset, range.ullSize, ucByte);
  // The offset counts from the start of the workspace, not of the range. In "abcabc" with offset 1
  // and size 4, the last 'b' is 3 bytes into the range and is reported as 4.
  if (pFound != nullptr) *pullOffsetFound = static_cast<unsigned long long>(pFound - m_pBuffer);
  return ErrorCode_None;
}

int KMemory::BytesFindLast(unsigned long long* pullOffsetFound, unsigned char* pucByteFound,
                           const void* pBytes, unsigned long long ullBytesCount,
                           unsigned long long ullOffset, unsigned long long ullSize) const {
  if (pullOffsetFound != nullptr) *pullOffsetFound = kOffsetMissed;
  if (pucByteFound != nullptr) *pucByteFound = 0;
  const ki::RangeResolved range =
      ki::RangeResolve(*this, ullOffset, ullSize,
                       ki::RangeChecks()
                           .NothingToDoIf(ullBytesCount == 0)
                           .Needs(pBytes)
                           .ReportsIf(pullOffsetFound != nullptr || pucByteFound != nullptr));
  if (!range.bWork) return range.lResult;

  ki::ByteSet set;
  const bool bTables = ki::ByteSetTablesPay(range.ullSize, ullBytesCount);
  ki::ByteSetBuild(static_cast<const unsigned char*>(pBytes), ullBytesCount, &set, bTables,
                   ki::ByteSetMemberTableNeeded(range.ullSize, ullBytesCount, bTables));
  unsigned char ucByteFound = 0;
  const unsigned char* pFound =
      ki::FindBytesLast(m_pBuffer + range.ullOffset, range.ullSize, set, &ucByteFound);
  if (pFound == nullptr) return ErrorCode_None;
  if (pullOffsetFound != nullptr) {
    *pullOffsetFound = static_cast<unsigned long long>(pFound - m_pBuffer);
  }
  if (pucByteFound != nullptr) *pucByteFound = ucByteFound;
  return ErrorCode_None;
}

int KMemory::BlockFindLast(unsigned long long* pullOffsetFound, const void* pBlock,
                           unsigned long long ullBlockSize, unsigned long long ullOffset,
                           unsigned long long ullSize) const {
  if (pullOffsetFound != nullptr) *pullOffsetFound = kOffsetMissed;
  const ki::RangeResolved range = ki::RangeResolve(*this, ullOffset, ullSize,
                                                   ki::RangeChecks()
                                                       .NothingToDoIf(ullBlockSize == 0)
                                                       .Needs(pBlock)
                                                       .ReportsIf(pullOffsetFound != nullptr));
  if (!range.bWork) return range.lResult;

  const unsigned char* pFound =
      ki::FindBlockLast(m_pBuffer + range.ullOffset, range.ullSize,
                        static_cast<const unsigned char*>(pBlock), ullBlockSize);
  if (pFound != nullptr) *pullOffsetFound = static_cast<unsigned long long>(pFound - m_pBuffer);
  return ErrorCode_None;
}

int KMemory::BlocksFindLast(unsigned long long* pullOffsetFound,
                            unsigned long long* pullBlockIdxFound, SC_BLOCK* pBlocks,
                            unsigned long long ullBlocksCount, unsigned long long ullOffset,
                            unsigned long long ullSize) const {
  if (pullOffsetFound != nullptr) *pullOffsetFound = kOffsetMissed;
  if (pullBlockIdxFound != nullptr) *pullBlockIdxFound = 0;
  const ki::RangeResolved range =
      ki::RangeResolve(*this, ullOffset, ullSize,
                       ki::RangeChecks()
                           .NothingToDoIf(ullBlocksCount == 0)
                           .List(pBlocks, ullBlocksCount)
                           .ReportsIf(pullOffsetFound != nullptr || pullBlockIdxFound != nullptr));
  if (!range.bWork) return range.lResult;

  // The list's work fields are written from here on only; no check can fail after this.
  ki::BlocksStarts starts;
  // The reverse search goes by the first bytes' set and pairs alone, without prefix filters.
  ki::BlocksStartsBuild(pBlocks, ullBlocksCount, &starts, 0);
  unsigned long long ullBlockIdxFound = 0;
  const unsigned char* pFound =
      ki::FindBlocksLast(m_pBuffer + range.ullOffset, range.ullSize, pBlocks, ullBlocksCount,
                         starts, &ullBlockIdxFound);
  if (pFound == nullptr) return ErrorCode_None;
  if (pullOffsetFound != nullptr) {
    *pullOffsetFound = static_cast<unsigned long long>(pFound - m_pBuffer);
  }
  if (pullBlockIdxFound != nullptr) *pullBlockIdxFound = ullBlockIdxFound;
  return ErrorCode_None;
}
