// Copy and fill: caller bytes written into the workspace in place or at an exact size, a range
// copied out, and ranges set to zero, a byte or a repeated pattern. Every check runs before the
// first byte is written; a caller's block that may lie in the workspace is read through an
// OverlapGuard.

#include "core/overlap_guard.h"
#include "core/primitives.h"
#include "core/range_resolve.h"
#include "k_memory.h"

using kmemory_internal::CopyForward;
using kmemory_internal::FillByte;
using kmemory_internal::FillPattern;
using kmemory_internal::OverlapGuard;
using kmemory_internal::RangeChecks;
using kmemory_internal::RangeResolve;
using kmemory_internal::RangeResolved;

int KMemory::ByteCopy(unsigned char ucByte, unsigned long long ullOffset) {
  if (OffsetStatusGet(ullOffset) != OffsetStatus_Inside) return ErrorCode_OffsetLimit;
  m_pBuffer[ullOffset] = ucByte;
  return ErrorCode_None;
}

int KMemory::BlockCopy(const void* pBlock, unsigned long long ullBlockSize,
                       unsigned long long ullOffset) {
  if (ullBlockSize == 0) return ErrorCode_None;
  if (pBlock == nullptr) return ErrorCode_Parameter;
  if (OffsetStatusSizeGet(ullOffset, ullBlockSize) != OffsetStatus_Inside) {
    return ErrorCode_OffsetLimit;
  }
  unsigned char* const pTarget = m_pBuffer + ullOffset;
  // A block inside the target range would be overwritten while it is read.
  OverlapGuard kMemSwap(pTarget, ullBlockSize, pBlock, ullBlockSize);
  if (kMemSwap.CopyFailed()) return ErrorCode_Allocation;
  CopyForward(pTarget, kMemSwap.SourceGet(), ullBlockSize);
  return ErrorCode_None;
}

int KMemory::ByteCopyExact(unsigned char ucByte) {
  const int lResult = SizeSet(1);
  if (lResult != ErrorCode_None) return lResult;
  m_pBuffer[0] = ucByte;
  return ErrorCode_None;
}

int KMemory::BlockCopyExact(const void* pBlock, unsigned long long ullBlockSize) {
  if (ullBlockSize == 0) return SizeSet(0);
  if (pBlock == nullptr) return ErrorCode_Parameter;
  // The resize may move or free the block that holds the caller's bytes: a block inside the
  // workspace is copied aside before it.
  OverlapGuard kMemSwap(*this, pBlock, ullBlockSize);
  if (kMemSwap.CopyFailed()) return ErrorCode_Allocation;
  const int lResult = SizeSet(ullBlockSize);
  if (lResult != ErrorCode_None) return lResult;
  CopyForward(m_pBuffer, kMemSwap.SourceGet(), ullBlockSize);
  return ErrorCode_None;
}

int KMemory::BlockCopyTo(void* pDestination, unsigned long long ullOffset,
                         unsigned long long ullSize) const {
  const RangeResolved range =
      RangeResolve(*this, ullOffset, ullSize, RangeChecks().Needs(pDestination));
  if (!range.bWork) return range.lResult;
  // A destination inside the workspace gets exactly what the increasing byte order gives.
  CopyForward(static_cast<unsigned char*>(pDestination), m_pBuffer + range.ullOffset,
              range.ullSize);
  return ErrorCode_None;
}

int KMemory::ZeroFill() { return ByteFill(0, 0, m_ullSize); }

int KMemory::ByteFill(unsigned char ucByte, unsigned long long ullOffset,
                      unsigned long long ullSize) {
  const RangeResolved range = RangeResolve(*this, ullOffset, ullSize, RangeChecks());
  if (!range.bWork) return range.lResult;
  FillByte(m_pBuffer + range.ullOffset, range.ullSize, ucByte);
  return ErrorCode_None;
}

int KMemory::BlockFill(const void* pBlock, unsigned long long ullBlockSize,
                       unsigned long long ullOffset, unsigned long long ullSize) {
  const RangeResolved range = RangeResolve(
      *this, ullOffset, ullSize, RangeChecks().NothingToDoIf(ullBlockSize == 0).Needs(pBlock));
  if (!range.bWork) return range.lResult;
  // Only the pattern's first ullSize bytes can reach the range; the rest is never read, so it
  // is neither protected nor copied.
  const unsigned long long ullPatternSize =
      ullBlockSize < range.ullSize ? ullBlockSize : range.ullSize;
  OverlapGuard kMemSwap(m_pBuffer + range.ullOffset, range.ullSize, pBlock, ullPatternSize);
  if (kMemSwap.CopyFailed()) return ErrorCode_Allocation;
  FillPattern(m_pBuffer + range.ullOffset, range.ullSize, kMemSwap.SourceGet(), ullPatternSize);
  return ErrorCode_None;
}
