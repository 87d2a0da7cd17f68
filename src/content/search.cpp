// The finds: the first occurrence of a byte, of a member of a byte set, of a block or of any
// block of a list in a range of the workspace.
//
// Each runs the same checks in one order, and the first that ends it decides the result:
// preset the out-parameters; nothing to look for; resolve SizeToEnd; an empty range; null
// pointers; an invalid list; the range; nowhere to report; then the scan, whose finding alone
// is stored.

#include "content/scan.h"
#include "core/object_internal.h"
#include "k_memory.h"

namespace {

namespace ki = kmemory_internal;

// The preset offset: all ones, the value of SizeToEnd, marks a miss.
constexpr unsigned long long kOffsetMissed = KMemory::SizeToEnd;

}  // namespace

int KMemory::ByteFind(unsigned long long* pullOffsetFound, unsigned char ucByte,
                      unsigned long long ullOffset, unsigned long long ullSize) const {
  if (pullOffsetFound != nullptr) *pullOffsetFound = kOffsetMissed;
  const int lResolved = ki::SizeToEndResolve(*this, ullOffset, &ullSize);
  if (lResolved != ErrorCode_None) return lResolved;
  if (ullSize == 0) return ErrorCode_None;
  if (OffsetStatusSizeGet(ullOffset, ullSize) != OffsetStatus_Inside) return ErrorCode_OffsetLimit;
  if (pullOffsetFound == nullptr) return ErrorCode_None;

  const unsigned char* pFound = ki::FindByte(m_pBuffer + ullOffset, ullSize, ucByte);
  if (pFound != nullptr) *pullOffsetFound = static_cast<unsigned long long>(pFound - m_pBuffer);
  return ErrorCode_None;
}

int KMemory::BytesFind(unsigned long long* pullOffsetFound, unsigned char* pucByteFound,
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

  unsigned char ucByteFound = 0;
  const unsigned char* pFound =
      ki::FindBytes(m_pBuffer + ullOffset, ullSize, static_cast<const unsigned char*>(pBytes),
                    ullBytesCount, &ucByteFound);
  if (pFound == nullptr) return ErrorCode_None;
  if (pullOffsetFound != nullptr) {
    *pullOffsetFound = static_cast<unsigned long long>(pFound - m_pBuffer);
  }
  if (pucByteFound != nullptr) *pucByteFound = ucByteFound;
  return ErrorCode_None;
}

int KMemory::BlockFind(unsigned long long* pullOffsetFound, const void* pBlock,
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

  const unsigned char* pFound = ki::FindBlock(
      m_pBuffer + ullOffset, ullSize, static_cast<const unsigned char*>(pBlock), ullBlockSize);
  if (pFound != nullptr) *pullOffsetFound = static_cast<unsigned long long>(pFound - m_pBuffer);
  return ErrorCode_None;
}

int KMemory::BlocksFind(unsigned long long* pullOffsetFound, unsigned long long* pullBlockIdxFound,
                        SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                        unsigned long long ullOffset, unsigned long long ullSize) const {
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
  unsigned long long ullBlockIdxFound = 0;
  const unsigned char* pFound =
      ki::FindBlocks(m_pBuffer + ullOffset, ullSize, pBlocks, ullBlocksCount, &ullBlockIdxFound);
  if (pFound == nullptr) return ErrorCode_None;
  if (pullOffsetFound != nullptr) {
    *pullOffsetFound = static_cast<unsigned long long>(pFound - m_pBuffer);
  }
  if (pullBlockIdxFound != nullptr) *pullBlockIdxFound = ullBlockIdxFound;
  return ErrorCode_None;
}
