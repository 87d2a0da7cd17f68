// Repeated insertion: spaces of one length at a regular interval through a range, built in one
// pass into a new block of the final size.

#include "space/insert_each.h"

#include "core/primitives.h"
#include "core/range_resolve.h"
#include "core/size_limits.h"
#include "diagnostics/debug_output.h"
#include "diagnostics/message_text.h"
#include "k_memory.h"
#include "kernels/kernels.h"

namespace kmemory_internal {

namespace {

// How one space is written; chosen once per call, by the first rule that applies.
enum SpaceFill {
  SpaceFill_None = 0,     // no pattern: the space is left unspecified (not written, or zeros)
  SpaceFill_Store = 1,    // a one-byte pattern and a one-byte space: a single store
  SpaceFill_Byte = 2,     // a one-byte pattern: FillByte over the space
  SpaceFill_Copy = 3,     // a pattern exactly one space long: one copy
  SpaceFill_Pattern = 4,  // any other length: the pattern repeated, cut at the space's end
};

SpaceFill SpaceFillChoose(unsigned long long ullSpaceSize, unsigned long long ullBlockSize) {
  if (ullBlockSize == 0) return SpaceFill_None;
  if (ullBlockSize == 1) return ullSpaceSize == 1 ? SpaceFill_Store : SpaceFill_Byte;
  if (ullBlockSize == ullSpaceSize) return SpaceFill_Copy;
  return SpaceFill_Pattern;
}

void SpaceWrite(unsigned char* pWrite, SpaceFill lFill, unsigned long long ullSpaceSize,
                const unsigned char* pPattern, unsigned long long ullBlockSize) {
  switch (lFill) {
    case SpaceFill_None:
      break;
    case SpaceFill_Store:
      *pWrite = pPattern[0];
      break;
    case SpaceFill_Byte:
      FillByte(pWrite, ullSpaceSize, pPattern[0]);
      break;
    case SpaceFill_Copy:
      CopyForward(pWrite, pPattern, ullSpaceSize);
      break;
    case SpaceFill_Pattern:
      FillPattern(pWrite, ullSpaceSize, pPattern, ullBlockSize);
      break;
  }
}

// The longest space written from an image on the stack.
constexpr unsigned long long kSpaceImageSize = 256;

}  // namespace

int InsertEachCore(KMemory& kMem, unsigned long long* pullCount, unsigned long long ullSpaceSize,
                   unsigned long long ullInterval, int bSpaceFirst, const void* pBlock,
                   unsigned long long ullBlockSize, unsigned long long ullOffset,
                   unsigned long long ullSize) {
  if (pullCount != nullptr) *pullCount = 0;
  // One space after every whole interval; a range shorter than one interval gets none at all,
  // not even the leading one, and is nothing to do before the pattern is looked at.
  const RangeResolved range = RangeResolve(kMem, ullOffset, ullSize,
                                           RangeChecks()
                                               .NothingToDoIf(ullInterval == 0 || ullSpaceSize == 0)
                                               .MinSize(ullInterval)
                                               .NeedsBlock(pBlock, ullBlockSize));
  if (!range.bWork) return range.lResult;
  ullSize = range.ullSize;

  // ullSize is no longer SizeToEnd here, so the extra leading space cannot wrap the count.
  unsigned long long ullCount = ullSize / ullInterval;
  if (bSpaceFirst != 0) ++ullCount;

  // A new size past 2^64 - 1 has no block that could hold it: refused before anything is
  // written, the debug line included, since there is no size to report.
  unsigned long long ullSpaceBytes = 0;
  unsigned long long ullMemMewSize = 0;
  if (!SizeMultiply(ullCount, ullSpaceSize, &ullSpaceBytes) ||
      !SizeAdd(kMem.SizeGet(), ullSpaceBytes, &ullMemMewSize)) {
    return KMemory::ErrorCode_Allocation;
  }
  DebugOutputW(MessageText().Text(L"ullMemMewSize = ").Decimal(ullMemMewSize).Char(L'\n').Get());

  KMemory kMemNew;
  const int lSized = kMemNew.SizeSet(ullMemMewSize);
  if (lSized != KMemory::ErrorCode_None) return lSized;
  if (pullCount != nullptr) *pullCount = ullCount;

  // The old block stays untouched until the exchange below, so the pattern is read directly
  // even when it lies inside the workspace.
  const SpaceFill lFill = SpaceFillChoose(ullSpaceSize, ullBlockSize);
  const unsigned char* pPattern = static_cast<const unsigned char*>(pBlock);
  const unsigned char* pRead = kMem.PointerUCharGet(0);
  unsigned char* pWrite = kMemNew.PointerUCharGet(0);

  if (ullOffset != 0) {
    CopyForward(pWrite, pRead, ullOffset);
    pWrite += ullOffset;
    pRead += ullOffset;
  }
  unsigned long long ullSpacesLeft = ullCount;
  if (bSpaceFirst != 0) {
    SpaceWrite(pWrite, lFill, ullSpaceSize, pPattern, ullBlockSize);
    pWrite += ullSpaceSize;
    --ullSpacesLeft;
  }
  if (lFill == SpaceFill_None || ullSpaceSize <= kSpaceImageSize) {
    // Spaces left unset, or short enough to be written from one image of a space: the kernel
    // copies the intervals and the spaces together.
    unsigned char aucSpace[kSpaceImageSize];
    if (lFill != SpaceFill_None) SpaceWrite(aucSpace, lFill, ullSpaceSize, pPattern, ullBlockSize);
    KernelsGet().edit.pInsertSpaced(pWrite, pRead, Bytes(ullSpacesLeft), Bytes(ullInterval),
                                    lFill != SpaceFill_None ? aucSpace : nullptr,
                                    Bytes(ullSpaceSize));
    pWrite += ullSpacesLeft * (ullInterval + ullSpaceSize);
    pRead += ullSpacesLeft * ullInterval;
    ullSpacesLeft = 0;
  }
  for (; ullSpacesLeft != 0; --ullSpacesLeft) {
    CopyForward(pWrite, pRead, ullInterval);
    pWrite += ullInterval;
    pRead += ullInterval;
    SpaceWrite(pWrite, lFill, ullSpaceSize, pPattern, ullBlockSize);
    pWrite += ullSpaceSize;
  }

  // What is left to write equals what is left to read: the rest of the range after its last
  // whole interval, then everything after the range.
  const unsigned long long ullDestDiff =
      static_cast<unsigned long long>(kMemNew.PointerUCharGet(kMemNew.SizeGet()) - pWrite);
  DebugOutputW(MessageText().Text(L"ullDestDiff = ").Decimal(ullDestDiff).Text(L".\n").Get());
  if (ullDestDiff != 0) CopyForward(pWrite, pRead, ullDestDiff);

  SwapContents(kMem, kMemNew);
  // kMemNew now holds the old block and frees it as it goes out of scope.
  return KMemory::ErrorCode_None;
}

}  // namespace kmemory_internal

int KMemory::SpaceInsertEach(unsigned long long* pullCount, unsigned long long ullSpaceSize,
                             unsigned long long ullInterval, int bSpaceFirst,
                             unsigned long long ullOffset, unsigned long long ullSize) {
  return kmemory_internal::InsertEachCore(*this, pullCount, ullSpaceSize, ullInterval, bSpaceFirst,
                                          nullptr, 0, ullOffset, ullSize);
}

int KMemory::SpaceInsertEach(unsigned long long* pullCount, unsigned long long ullSpaceSize,
                             unsigned long long ullInterval, int bSpaceFirst, unsigned char ucByte,
                             unsigned long long ullOffset, unsigned long long ullSize) {
  return kmemory_internal::InsertEachCore(*this, pullCount, ullSpaceSize, ullInterval, bSpaceFirst,
                                          &ucByte, 1, ullOffset, ullSize);
}

int KMemory::SpaceInsertEach(unsigned long long* pullCount, unsigned long long ullSpaceSize,
                             unsigned long long ullInterval, int bSpaceFirst, const void* pBlock,
                             unsigned long long ullBlockSize, unsigned long long ullOffset,
                             unsigned long long ullSize) {
  return kmemory_internal::InsertEachCore(*this, pullCount, ullSpaceSize, ullInterval, bSpaceFirst,
                                          pBlock, ullBlockSize, ullOffset, ullSize);
}

int KMemory::ByteInsertEach(unsigned long long* pullCount, unsigned char ucByte,
                            unsigned long long ullInterval, int bSpaceFirst,
                            unsigned long long ullOffset, unsigned long long ullSize) {
  return kmemory_internal::InsertEachCore(*this, pullCount, 1, ullInterval, bSpaceFirst, &ucByte, 1,
                                          ullOffset, ullSize);
}

int KMemory::BlockInsertEach(unsigned long long* pullCount, const void* pBlock,
                             unsigned long long ullBlockSize, unsigned long long ullInterval,
                             int bSpaceFirst, unsigned long long ullOffset,
                             unsigned long long ullSize) {
  return kmemory_internal::InsertEachCore(*this, pullCount, ullBlockSize, ullInterval, bSpaceFirst,
                                          pBlock, ullBlockSize, ullOffset, ullSize);
}
