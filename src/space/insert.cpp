// Insertion and concatenation: a gap opened at one offset, or at the end, with or without a
// byte or pattern fill. Every member comes down to InsertCore.

#include "space/insert.h"

#include "core/overlap_guard.h"
#include "core/primitives.h"
#include "core/size_limits.h"
#include "k_memory.h"

namespace kmemory_internal {

int InsertCore(KMemory& kMem, unsigned long long ullSize, const void* pBlock,
               unsigned long long ullBlockSize, unsigned long long ullOffset) {
  if (ullSize == 0) return KMemory::ErrorCode_None;
  if (pBlock == nullptr && ullBlockSize != 0) return KMemory::ErrorCode_Parameter;
  const int lOffsetStatus = kMem.OffsetStatusGet(ullOffset);
  if (lOffsetStatus != KMemory::OffsetStatus_Inside && lOffsetStatus != KMemory::OffsetStatus_End) {
    return KMemory::ErrorCode_OffsetLimit;
  }
  const unsigned long long ullOldSize = kMem.SizeGet();
  unsigned long long ullNewSize = 0;
  // A size that wraps past 2^64 - 1 would leave the block too small for the tail move.
  if (!SizeAdd(ullOldSize, ullSize, &ullNewSize)) return KMemory::ErrorCode_Allocation;

  // Only the pattern's first ullSize bytes can reach the gap; the rest is never read. What is
  // read goes through the guard, built before the growth may move or free a pattern that lies
  // in the workspace (possibly in the very tail that moves).
  const unsigned long long ullPatternSize = ullBlockSize < ullSize ? ullBlockSize : ullSize;
  OverlapGuard kMemSwap(kMem, pBlock, ullPatternSize);
  if (kMemSwap.CopyFailed()) return KMemory::ErrorCode_Allocation;

  const unsigned long long ullTailSize = ullOldSize - ullOffset;
  const int lResult = kMem.SizeSet(ullNewSize);
  if (lResult != KMemory::ErrorCode_None) return lResult;

  // Addresses are taken after the resize: the block may have moved.
  unsigned char* const pGap = kMem.PointerUCharGet(ullOffset);
  // One backward pass moves the tail up without overwriting bytes it has yet to read. The
  // places it leaves keep their old bytes; a gap without a fill keeps them too.
  CopyBackward(pGap + ullSize, pGap, ullTailSize);
  if (ullPatternSize != 0) FillWith(pGap, ullSize, kMemSwap.SourceGet(), ullPatternSize);
  return KMemory::ErrorCode_None;
}

}  // namespace kmemory_internal

using kmemory_internal::InsertCore;

int KMemory::SpaceInsert(unsigned long long ullSize, unsigned long long ullOffset) {
  return InsertCore(*this, ullSize, nullptr, 0, ullOffset);
}

int KMemory::SpaceInsert(unsigned long long ullSize, unsigned long long ullOffset,
                         unsigned char ucByte) {
  return InsertCore(*this, ullSize, &ucByte, 1, ullOffset);
}

int KMemory::SpaceInsert(unsigned long long ullSize, unsigned long long ullOffset,
                         const void* pBlock, unsigned long long ullBlockSize) {
  return InsertCore(*this, ullSize, pBlock, ullBlockSize, ullOffset);
}

int KMemory::ByteInsert(unsigned char ucByte, unsigned long long ullOffset) {
  return InsertCore(*this, 1, &ucByte, 1, ullOffset);
}

int KMemory::BlockInsert(const void* pBlock, unsigned long long ullBlockSize,
                         unsigned long long ullOffset) {
  return InsertCore(*this, ullBlockSize, pBlock, ullBlockSize, ullOffset);
}

int KMemory::SpaceCat(unsigned long long ullSize) { return SpaceInsert(ullSize, SizeGet()); }

int KMemory::SpaceCat(unsigned long long ullSize, unsigned char ucByte) {
  return SpaceInsert(ullSize, SizeGet(), ucByte);
}

int KMemory::SpaceCat(unsigned long long ullSize, const void* pBlock,
                      unsigned long long ullBlockSize) {
  return SpaceInsert(ullSize, SizeGet(), pBlock, ullBlockSize);
}

int KMemory::ByteCat(unsigned char ucByte) { return ByteInsert(ucByte, SizeGet()); }

int KMemory::BlockCat(const void* pBlock, unsigned long long ullBlockSize) {
  return BlockInsert(pBlock, ullBlockSize, SizeGet());
}
