// SpaceMove: one range taken out of its place and put back before another byte, the bytes
// between closing up behind it or making room for it.

#include "space/move.h"

#include "core/primitives.h"
#include "k_memory.h"

namespace kmemory_internal {

int ScratchSpace::Reserve(unsigned long long ullSize) {
  if (ullSize <= kLocalSize) {
    m_pBytes = m_ucLocal;
    return KMemory::ErrorCode_None;
  }
  const int lResult = m_kMemHeap.SizeSet(ullSize);
  if (lResult != KMemory::ErrorCode_None) return lResult;
  m_pBytes = m_kMemHeap.PointerUCharGet(0);
  return KMemory::ErrorCode_None;
}

void RotateSpan(unsigned char* pSpan, unsigned long long ullFirstSize,
                unsigned long long ullSecondSize, unsigned char* pScratch) {
  if (ullFirstSize <= ullSecondSize) {
    // Set X aside, slide Y down over it (increasing order is safe downwards), put X after Y.
    CopyForward(pScratch, pSpan, ullFirstSize);
    CopyForward(pSpan, pSpan + ullFirstSize, ullSecondSize);
    CopyForward(pSpan + ullSecondSize, pScratch, ullFirstSize);
  } else {
    // Set Y aside, slide X up over it (decreasing order is safe upwards), put Y in front.
    CopyForward(pScratch, pSpan + ullFirstSize, ullSecondSize);
    CopyBackward(pSpan + ullSecondSize, pSpan, ullFirstSize);
    CopyForward(pSpan, pScratch, ullSecondSize);
  }
}

}  // namespace kmemory_internal

int KMemory::SpaceMove(unsigned long long ullSize, unsigned long long ullDestinationOffset,
                       unsigned long long ullSourceOffset) {
  if (ullSize == 0) return ErrorCode_None;
  // Before its own first byte, or right after its last one: the range is already there.
  if (ullDestinationOffset == ullSourceOffset) return ErrorCode_None;
  // The differences below are the exact distances, so a range whose end would pass 2^64 - 1
  // is neither "right before" nor "around" a destination by wrapping; the bounds refuse it.
  if (ullDestinationOffset > ullSourceOffset && ullDestinationOffset - ullSourceOffset == ullSize) {
    return ErrorCode_None;
  }
  // A destination strictly inside the moved range has no meaning, wherever the range lies.
  if (ullDestinationOffset > ullSourceOffset && ullDestinationOffset - ullSourceOffset < ullSize) {
    return ErrorCode_SpaceConflict;
  }
  if (OffsetStatusSizeGet(ullSourceOffset, ullSize) != OffsetStatus_Inside) {
    return ErrorCode_OffsetLimit;
  }
  const int lDestinationStatus = OffsetStatusGet(ullDestinationOffset);
  if (lDestinationStatus != OffsetStatus_Inside && lDestinationStatus != OffsetStatus_End) {
    return ErrorCode_OffsetLimit;
  }

  // Only the span between the two places changes: it is the range and the bytes between, in
  // one order before and in the other after.
  unsigned long long ullSpanStart;
  unsigned long long ullFirstSize;
  unsigned long long ullSecondSize;
  if (ullSourceOffset < ullDestinationOffset) {
    // Towards the end: [range][between] becomes [between][range].
    ullSpanStart = ullSourceOffset;
    ullFirstSize = ullSize;
    ullSecondSize = ullDestinationOffset - ullSourceOffset - ullSize;
  } else {
    // Towards the start: [between][range] becomes [range][between].
    ullSpanStart = ullDestinationOffset;
    ullFirstSize = ullSourceOffset - ullDestinationOffset;
    ullSecondSize = ullSize;
  }

  // The shorter of the two parts is set aside, so the copy never exceeds the range; a few
  // bytes stay on the stack. A refused heap block stops the move before anything is written.
  kmemory_internal::ScratchSpace kMemSwap;
  const int lResult =
      kMemSwap.Reserve(kmemory_internal::RotateScratchSize(ullFirstSize, ullSecondSize));
  if (lResult != ErrorCode_None) return lResult;
  kmemory_internal::RotateSpan(PointerUCharGet(ullSpanStart), ullFirstSize, ullSecondSize,
                               kMemSwap.PointerGet());
  return ErrorCode_None;
}
