// The swaps: two bytes, two ranges, and the units of one range mirrored or exchanged in pairs.

#include <utility>

#include "core/object_internal.h"
#include "core/primitives.h"
#include "core/size_limits.h"
#include "diagnostics/debug_output.h"
#include "k_memory.h"
#include "kernels/kernels.h"
#include "space/move.h"

namespace {

// Exchanges ullSize bytes between two ranges that do not overlap: a plain loop for a few
// bytes, the kernel for more. Nothing is allocated. REQUIRES: ullSize fits size_t (both
// ranges lie in the workspace).
void ExchangeBytes(unsigned char* pFirst, unsigned char* pSecond, unsigned long long ullSize) {
  constexpr unsigned long long kLoopSize = 16;
  if (ullSize <= kLoopSize) {
    for (unsigned long long i = 0; i < ullSize; ++i) {
      const unsigned char ucBuf = pFirst[i];
      pFirst[i] = pSecond[i];
      pSecond[i] = ucBuf;
    }
    return;
  }
  kmemory_internal::KernelsGet().edit.pExchange(pFirst, pSecond, kmemory_internal::Bytes(ullSize));
}

// The checks the two unit members share, in their order, after their own test of a zero unit.
// On success stores the resolved length and the number of unit pairs. REQUIRES: ullUnitSize
// is at least 1.
int UnitRangeCheck(const KMemory& kMem, unsigned long long ullUnitSize,
                   unsigned long long ullOffset, unsigned long long* pullSize,
                   unsigned long long* pullPairs) {
  const int lResult = kmemory_internal::SizeToEndResolve(kMem, ullOffset, pullSize);
  if (lResult != KMemory::ErrorCode_None) return lResult;
  *pullPairs = *pullSize / ullUnitSize / 2;
  if (*pullPairs == 0) return KMemory::ErrorCode_SpaceConflict;
  if (kMem.OffsetStatusSizeGet(ullOffset, *pullSize) != KMemory::OffsetStatus_Inside) {
    return KMemory::ErrorCode_OffsetLimit;
  }
  return KMemory::ErrorCode_None;
}

}  // namespace

int KMemory::SpaceSwap(unsigned long long ullFirstOffset, unsigned long long ullSecondOffset) {
  if (ullFirstOffset == ullSecondOffset) return ErrorCode_None;
  if (OffsetStatusGet(ullFirstOffset) != OffsetStatus_Inside) return ErrorCode_OffsetLimit;
  if (OffsetStatusGet(ullSecondOffset) != OffsetStatus_Inside) return ErrorCode_OffsetLimit;
  ExchangeBytes(PointerUCharGet(ullFirstOffset), PointerUCharGet(ullSecondOffset), 1);
  return ErrorCode_None;
}

int KMemory::SpaceSwap(unsigned long long ullFirstOffset, unsigned long long ullSecondOffset,
                       unsigned long long ullSize) {
  if (ullSize == 1) return SpaceSwap(ullFirstOffset, ullSecondOffset);
  return SpaceSwap(ullFirstOffset, ullSize, ullSecondOffset, ullSize);
}

int KMemory::SpaceSwap(unsigned long long ullFirstOffset, unsigned long long ullFirstSize,
                       unsigned long long ullSecondOffset, unsigned long long ullSecondSize) {
  if (ullFirstSize == 0 && ullSecondSize == 0) return ErrorCode_None;
  if (ullFirstOffset == ullSecondOffset) {
    return ullFirstSize == ullSecondSize ? ErrorCode_None : ErrorCode_SpaceConflict;
  }
  // From here on the first range is the lower one.
  if (ullFirstOffset > ullSecondOffset) {
    std::swap(ullFirstOffset, ullSecondOffset);
    std::swap(ullFirstSize, ullSecondSize);
  }
  if (OffsetStatusSizeGet(ullFirstOffset, ullFirstSize) != OffsetStatus_Inside) {
    return ErrorCode_OffsetLimit;
  }
  if (OffsetStatusSizeGet(ullSecondOffset, ullSecondSize) != OffsetStatus_Inside) {
    return ErrorCode_OffsetLimit;
  }
  unsigned char* pFirst = PointerUCharGet(ullFirstOffset);
  unsigned char* pSecond = PointerUCharGet(ullSecondOffset);
  if (kmemory_internal::RangesOverlap(pFirst, ullFirstSize, pSecond, ullSecondSize)) {
    kmemory_internal::DebugOutputW(L"Ride\n");
    return ErrorCode_SpaceConflict;
  }

  // The span is [first][between][second] and becomes [second][between][first]. The common
  // length is exchanged in place; what one range has beyond it then still has to cross the
  // bytes between, a rotation that sets aside at most the difference of the two lengths.
  const unsigned long long ullBetween = ullSecondOffset - (ullFirstOffset + ullFirstSize);
  unsigned char* pRotation;
  unsigned long long ullRotateFirst;
  unsigned long long ullRotateSecond;
  if (ullFirstSize < ullSecondSize) {
    // [A][between][B1 B2] -> [B1][between][A B2]; then [between A][B2] -> [B2][between A].
    pRotation = pFirst + ullFirstSize;
    ullRotateFirst = ullBetween + ullFirstSize;
    ullRotateSecond = ullSecondSize - ullFirstSize;
  } else {
    // [A1 A2][between][B] -> [B A2][between][A1]; then [A2][between A1] -> [between A1][A2].
    pRotation = pFirst + ullSecondSize;
    ullRotateFirst = ullFirstSize - ullSecondSize;
    ullRotateSecond = ullBetween + ullSecondSize;
  }
  // Everything that can fail happens before the first byte is written.
  kmemory_internal::ScratchSpace kMemSwap;
  const unsigned long long ullCommon = ullFirstSize < ullSecondSize ? ullFirstSize : ullSecondSize;
  if (ullRotateFirst != 0 && ullRotateSecond != 0) {
    const int lResult =
        kMemSwap.Reserve(kmemory_internal::RotateScratchSize(ullRotateFirst, ullRotateSecond));
    if (lResult != ErrorCode_None) return lResult;
  }
  ExchangeBytes(pFirst, pSecond, ullCommon);
  if (ullRotateFirst != 0 && ullRotateSecond != 0) {
    kmemory_internal::RotateSpan(pRotation, ullRotateFirst, ullRotateSecond, kMemSwap.PointerGet());
  }
  return ErrorCode_None;
}

int KMemory::SpaceSwapSymetric(unsigned long long ullUnitSize, unsigned long long ullOffset,
                               unsigned long long ullSize) {
  if (ullUnitSize == 0) return ErrorCode_None;
  unsigned long long ullPairs = 0;
  const int lResult = UnitRangeCheck(*this, ullUnitSize, ullOffset, &ullSize, &ullPairs);
  if (lResult != ErrorCode_None) return lResult;

  // The back unit is the last whole unit that ends at the range's end; the leftover bytes
  // that make no whole unit stay in the middle with an odd middle unit. A unit that makes a
  // pair lies inside the range, so its size fits size_t.
  kmemory_internal::KernelsGet().edit.pSwapMirror(PointerUCharGet(ullOffset),
                                                  kmemory_internal::Bytes(ullSize),
                                                  kmemory_internal::Bytes(ullUnitSize));
  return ErrorCode_None;
}

int KMemory::SpaceSwapAdjacent(unsigned long long ullUnitSize, unsigned long long ullOffset,
                               unsigned long long ullSize) {
  if (ullUnitSize == 0) return ErrorCode_None;
  unsigned long long ullPairs = 0;
  const int lResult = UnitRangeCheck(*this, ullUnitSize, ullOffset, &ullSize, &ullPairs);
  if (lResult != ErrorCode_None) return lResult;

  // Units 2i and 2i + 1 trade places; an odd last unit and the leftover bytes stay.
  kmemory_internal::KernelsGet().edit.pSwapAdjacent(PointerUCharGet(ullOffset),
                                                    kmemory_internal::Bytes(ullPairs),
                                                    kmemory_internal::Bytes(ullUnitSize));
  return ErrorCode_None;
}
