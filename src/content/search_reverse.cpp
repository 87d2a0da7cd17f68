// The reverse finds: the last occurrence of a byte, of a member of a byte set, of a block or of
// any block of a list in a range of the workspace. The checks, their order and the out-values
// are those of the forward finds (search.cpp); only the scan runs from the end.

#include "content/scan.h"
#include "core/object_internal.h"
#include "k_memory.h"

namespace {

namespace ki = kmemory_internal;

// The preset offset: all ones, the value of SizeToEnd, marks a miss.
constexpr unsigned long long kOffsetMissed = KMemory::SizeToEnd;

}  // namespace

int KMemory::ByteFindLast(unsigned long long* pullOffsetFound, unsigned char ucByte,
                          unsigned long long ullOffset, unsigned long long ullSize) const {
  if (pullOffsetFound != nullptr) *pullOffsetFound = kOffsetMissed;
  const int lResolved = ki::SizeToEndResolve(*this, ullOffset, &ullSize);
  if (lResolved != ErrorCode_None) return lResolved;
  if (ullSize == 0) return ErrorCode_None;
  if (OffsetStatusSizeGet(ullOffset, ullSize) != OffsetStatus_Inside) return ErrorCode_OffsetLimit;
  if (pullOffsetFound == nullptr) return ErrorCode_None;

  const unsigned char* pFound = ki::FindByteLast(m_pBuffer + ullOffset, ullSize, ucByte);
  if (pFound != nullptr) *pullOffsetFound = static_cast<unsigned long long>(pFound - m_pBuffer);
  return ErrorCode_None;
}

int KMemory::BytesFindLast(unsigned long long* pullOffsetFound, unsigned char* pucByteFound,
                           const void* pBytes, unsigned long long ullBytesCount,
                           unsigned long long ullOffset, unsigned long long ullSize) const {
  if (pullOffsetFound != nullptr) *pullOffsetFound = kOffsetMissed;
  if (pucByteFound != nullptr) *pucByteFound = 0;
  if (ullBytesCount == 0) return ErrorCode_None;
  const int lResolved = ki::SizeToEndResolve(*this, ullOffset, &ullSize);
  if (lResolved != ErrorCode_None) return lResolved;
  if (ullSize == 0) return ErrorCode_None;
  if (pBytes == nullptr) return ErrorCode_Parameter;
  if (OffsetStatusSizeGet(ullOffset, ullSize) != OffsetStatus_Inside) return ErrorCode_OffsetLimit;
  if (pullOffsetFound == nullptr && pucByteFound == nullptr) return ErrorCode_None;

  ki::ByteSet set;
  ki::ByteSetBuild(static_cast<const unsigned char*>(pBytes), ullBytesCount, &set);
  unsigned char ucByteFound = 0;
  const unsigned char* pFound =
      ki::FindBytesLast(m_pBuffer + ullOffset, ullSize, set, &ucByteFound);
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
  if (ullBlockSize == 0) return ErrorCode_None;
  const int lResolved = ki::SizeToEndResolve(*this, ullOffset, &ullSize);
  if (lResolved != ErrorCode_None) return lResolved;
  if (ullSize == 0) return ErrorCode_None;
  if (pBlock == nullptr) return ErrorCode_Parameter;
  if (OffsetStatusSizeGet(ullOffset, ullSize) != OffsetStatus_Inside) return ErrorCode_OffsetLimit;
  if (pullOffsetFound == nullptr) return ErrorCode_None;

  const unsigned char* pFound = ki::FindBlockLast(
      m_pBuffer + ullOffset, ullSize, static_cast<const unsigned char*>(pBlock), ullBlockSize);
  if (pFound != nullptr) *pullOffsetFound = static_cast<unsigned long long>(pFound - m_pBuffer);
  return ErrorCode_None;
}

int KMemory::BlocksFindLast(unsigned long long* pullOffsetFound,
                            unsigned long long* pullBlockIdxFound, SC_BLOCK* pBlocks,
                            unsigned long long ullBlocksCount, unsigned long long ullOffset,
                            unsigned long long ullSize) const {
  if (pullOffsetFound != nullptr) *pullOffsetFound = kOffsetMissed;
  if (pullBlockIdxFound != nullptr) *pullBlockIdxFound = 0;
  if (ullBlocksCount == 0) return ErrorCode_None;
  const int lResolved = ki::SizeToEndResolve(*this, ullOffset, &ullSize);
  if (lResolved != ErrorCode_None) return lResolved;
  if (ullSize == 0) return ErrorCode_None;
  if (pBlocks == nullptr) return ErrorCode_Parameter;
  if (!ki::BlocksValid(pBlocks, ullBlocksCount)) return ErrorCode_Parameter;
  if (OffsetStatusSizeGet(ullOffset, ullSize) != OffsetStatus_Inside) return ErrorCode_OffsetLimit;
  if (pullOffsetFound == nullptr && pullBlockIdxFound == nullptr) return ErrorCode_None;

  // The list's work fields are written from here on only; no check can fail after this.
  ki::BlocksStarts starts;
  ki::BlocksStartsBuild(pBlocks, ullBlocksCount, &starts);
  unsigned long long ullBlockIdxFound = 0;
  const unsigned char* pFound = ki::FindBlocksLast(m_pBuffer + ullOffset, ullSize, pBlocks,
                                                   ullBlocksCount, starts, &ullBlockIdxFound);
  if (pFound == nullptr) return ErrorCode_None;
  if (pullOffsetFound != nullptr) {
    *pullOffsetFound = static_cast<unsigned long long>(pFound - m_pBuffer);
  }
  if (pullBlockIdxFound != nullptr) *pullBlockIdxFound = ullBlockIdxFound;
  return ErrorCode_None;
}
