// The range checks that every member working on [ullOffset, ullOffset + ullSize) shares, run
// once in one order. Implementation details of k_memory; not exported.
//
// A member presets its out-parameters, fills a RangeChecks with what differs between members
// (its nothing-to-do case, the pointers it needs, its list, whether it has somewhere to report,
// the shortest range it works on) and calls RangeResolve, which runs the seven steps of the
// order of checks that k_memory.h states (the step numbers below are that table's) and answers
// either the member's final result or the resolved range to work on.

#ifndef K_MEMORY_SRC_CORE_RANGE_RESOLVE_H_
#define K_MEMORY_SRC_CORE_RANGE_RESOLVE_H_

#include "content/scan.h"
#include "core/object_internal.h"
#include "k_memory.h"

namespace kmemory_internal {

// What a member's checks take besides the range. The defaults check nothing beyond the range,
// so each member names only what it has.
struct RangeChecks {
  bool bNothingToDo = false;  // step 1: an empty set, pattern or list, equal bytes, ...
  bool bPointerNull = false;  // step 4: a pointer the member needs is null
  const KMemory::SC_BLOCK* pBlocks = nullptr;  // step 5: the list tested, when ullBlocksCount > 0
  unsigned long long ullBlocksCount = 0;
  bool bNowhereToReport = false;      // step 7: every out-parameter of a find is null
  unsigned long long ullMinSize = 1;  // step 3: the fewest bytes the member works on

  RangeChecks& NothingToDoIf(bool bNothing) {
    bNothingToDo = bNothing;
    return *this;
  }
  // A pointer that must not be null whenever the checks get this far.
  RangeChecks& Needs(const void* p) {
    bPointerNull = bPointerNull || p == nullptr;
    return *this;
  }
  // A block that needs its pointer only when it has bytes (a replacement may be empty).
  RangeChecks& NeedsBlock(const void* pBlock, unsigned long long ullBlockSize) {
    bPointerNull = bPointerNull || (pBlock == nullptr && ullBlockSize != 0);
    return *this;
  }
  // The list: its pointer must not be null, and then it must be valid.
  RangeChecks& List(const KMemory::SC_BLOCK* pList, unsigned long long ullCount) {
    bPointerNull = bPointerNull || pList == nullptr;
    pBlocks = pList;
    ullBlocksCount = ullCount;
    return *this;
  }
  // A find with somewhere to report its answer (some out-parameter not null).
  RangeChecks& ReportsIf(bool bReports) {
    bNowhereToReport = !bReports;
    return *this;
  }
  // A member that works only on ranges of at least ullMin bytes (ullMin >= 1).
  RangeChecks& MinSize(unsigned long long ullMin) {
    ullMinSize = ullMin;
    return *this;
  }
};

// The answer of the checks: bWork false ends the member with lResult; bWork true hands it the
// range, [ullOffset, ullOffset + ullSize) with ullSize >= ullMinSize (at least 1), lying inside
// the workspace (so ullSize fits in size_t).
struct RangeResolved {
  bool bWork;
  int lResult;
  unsigned long long ullOffset;
  unsigned long long ullSize;
};

// Runs the checks in their order on kMem. ullSize accepts SizeToEnd. Inline, so that a member
// over a short range pays for no more calls than its own checks made.
inline RangeResolved RangeResolve(const KMemory& kMem, unsigned long long ullOffset,
                                  unsigned long long ullSize, const RangeChecks& checks) {
  const RangeResolved kDone = {false, KMemory::ErrorCode_None, 0, 0};
  if (checks.bNothingToDo) return kDone;
  const unsigned long long ullObjectSize = ObjectSizeOf(kMem);
  const int lResolved = SizeToEndResolve(ullObjectSize, ullOffset, &ullSize);
  if (lResolved != KMemory::ErrorCode_None) return {false, lResolved, 0, 0};
  if (ullSize == 0 || ullSize < checks.ullMinSize) return kDone;
  if (checks.bPointerNull) return {false, KMemory::ErrorCode_Parameter, 0, 0};
  if (checks.ullBlocksCount != 0 && !BlocksValid(checks.pBlocks, checks.ullBlocksCount)) {
    return {false, KMemory::ErrorCode_Parameter, 0, 0};
  }
  if (OffsetStatusSizeOf(ullObjectSize, ullOffset, ullSize) != KMemory::OffsetStatus_Inside) {
    return {false, KMemory::ErrorCode_OffsetLimit, 0, 0};
  }
  if (checks.bNowhereToReport) return kDone;
  return {true, KMemory::ErrorCode_None, ullOffset, ullSize};
}

}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_CORE_RANGE_RESOLVE_H_
