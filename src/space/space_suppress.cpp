// Space suppression: cuts one range, or spaces recurring at a regular interval, out of the
// workspace in place, then shrinks it once.

#include "core/object_internal.h"
#include "core/primitives.h"
#include "core/range_resolve.h"
#include "core/size_limits.h"
#include "diagnostics/debug_output.h"
#include "diagnostics/message_text.h"
#include "k_memory.h"
#include "kernels/kernels.h"

int KMemory::SpaceSuppress(unsigned long long ullOffset, unsigned long long ullSize) {
  const kmemory_internal::RangeResolved range =
      kmemory_internal::RangeResolve(*this, ullOffset, ullSize, kmemory_internal::RangeChecks());
  if (!range.bWork) return range.lResult;
  // The whole workspace goes: the object keeps a zero-byte block.
  if (range.ullOffset == 0 && range.ullSize == SizeGet()) return Empty();

  const unsigned long long ullTail = SizeGet() - (range.ullOffset + range.ullSize);
  if (ullTail != 0) {
    kmemory_internal::CopyForward(PointerUCharGet(range.ullOffset),
                                  PointerUCharGet(range.ullOffset + range.ullSize), ullTail);
  }
  return SizeSet(SizeGet() - range.ullSize);
}

int KMemory::SpaceSuppressEach(unsigned long long* pullCount, unsigned long long ullSpaceSize,
                               unsigned long long ullInterval, int bSpaceFirst,
                               unsigned long long ullOffset, unsigned long long ullSize) {
  using kmemory_internal::DebugOutputW;
  using kmemory_internal::MessageText;

  if (pullCount != nullptr) *pullCount = 0;
  if (ullInterval == 0 || ullSpaceSize == 0) return ErrorCode_None;
  const int lResolved = kmemory_internal::SizeToEndResolve(*this, ullOffset, &ullSize);
  if (lResolved != ErrorCode_None) return lResolved;
  if (ullSize == 0) return ErrorCode_None;

  // One period is an interval of kept bytes and one space. Nothing goes unless a whole period
  // fits in the range; a period whose length passes 2^64 - 1 never fits.
  unsigned long long ullPeriod = 0;
  if (!kmemory_internal::SizeAdd(ullInterval, ullSpaceSize, &ullPeriod) || ullPeriod > ullSize) {
    return ErrorCode_None;
  }

  unsigned long long ullToSupprCount = ullSize / ullPeriod;
  DebugOutputW(
      MessageText().Text(L"ullToSupprCount = ").Decimal(ullToSupprCount).Text(L".\n").Get());
  // A range that begins with a space ends with one more whenever the bytes after the last whole
  // period hold a whole space.
  const unsigned long long ullRemainder = ullSize - ullToSupprCount * ullPeriod;
  if (bSpaceFirst != 0 && ullRemainder >= ullSpaceSize) ++ullToSupprCount;
  DebugOutputW(MessageText()
                   .Text(L"ullToSupprCount after modulo = ")
                   .Decimal(ullToSupprCount)
                   .Text(L".\n")
                   .Get());

  if (OffsetStatusSizeGet(ullOffset, ullSize) != OffsetStatus_Inside) return ErrorCode_OffsetLimit;

  // Compaction: each kept interval moves down over the spaces removed before it, once.
  unsigned char* pWrite = PointerUCharGet(ullOffset);
  const unsigned char* pRead = pWrite;
  unsigned long long ullCycles = ullToSupprCount;
  if (bSpaceFirst != 0) {
    pRead += ullSpaceSize;
    --ullCycles;
  }
  // The removed spaces and the kept intervals all lie inside the range, so their sizes fit
  // size_t.
  kmemory_internal::KernelsGet().edit.pSuppressSpaced(
      pWrite, pRead, kmemory_internal::Bytes(ullCycles), kmemory_internal::Bytes(ullInterval),
      kmemory_internal::Bytes(ullSpaceSize));
  pWrite += ullCycles * ullInterval;
  pRead += ullCycles * ullPeriod;

  // The rest of the range after the last removed space, then everything after the range.
  const unsigned long long ullSourceDiff =
      static_cast<unsigned long long>(PointerUCharGet(SizeGet()) - pRead);
  DebugOutputW(MessageText().Text(L"ullSourceDiff = ").Decimal(ullSourceDiff).Text(L".\n").Get());
  if (ullSourceDiff != 0) kmemory_internal::CopyForward(pWrite, pRead, ullSourceDiff);

  if (pullCount != nullptr) *pullCount = ullToSupprCount;
  return SizeSet(SizeGet() - ullToSupprCount * ullSpaceSize);
}
