// The shared range checks, in the order range_resolve.h states.

#include "core/range_resolve.h"

#include "content/scan.h"
#include "core/object_internal.h"
#include "k_memory.h"

namespace kmemory_internal {

namespace {

// Each check either ends the call with a final result or lets the next one run, so the first
// condition met decides the answer. A SizeToEnd length is turned into a byte count before the
// length and bounds checks use it.
inline RangeResolved Done(int lResult) { return RangeResolved{false, lResult, 0, 0, nullptr}; }

}  // namespace

RangeResolved RangeResolve(const KMemory& kMem, unsigned long long ullOffset,
                           unsigned long long ullSize, const RangeChecks& checks) {
  if (checks.bNothingToDo) return Done(KMemory::ErrorCode_None);
  const int lResolved = SizeToEndResolve(kMem, ullOffset, &ullSize);
  if (lResolved != KMemory::ErrorCode_None) return Done(lResolved);
  // A short range succeeds before pointers or bounds are looked at: with ullMinSize 4, a size of 3
  // gives ErrorCode_None even at an offset past the end.
  if (ullSize == 0 || ullSize < checks.ullMinSize) return Done(KMemory::ErrorCode_None);
  if (checks.bPointerNull) return Done(KMemory::ErrorCode_Parameter);
  if (checks.ullBlocksCount != 0 && !BlocksValid(checks.pBlocks, checks.ullBlocksCount)) {
    return Done(KMemory::ErrorCode_Parameter);
  }
  if (kMem.OffsetStatusSizeGet(ullOffset, ullSize) != KMemory::OffsetStatus_Inside) {
    return Done(KMemory::ErrorCode_OffsetLimit);
  }
  if (checks.bNowhereToReport) return Done(KMemory::ErrorCode_None);
  return RangeResolved{true, KMemory::ErrorCode_None, ullOffset, ullSize,
                       kMem.PointerUCharGet(ullOffset)};
}

}  // namespace kmemory_internal
