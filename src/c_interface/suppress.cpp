// C interface: content suppression, of every occurrence and of the first N.

#include "c_interface/record.h"

using kmemory_c::BlocksOf;
using kmemory_c::ObjectOf;
using kmemory_c::U64;

// Cuts matches out of a range of the record: a byte, any byte of a set, a block or any block of a
// list, either every match or up to a limit. The signatures resemble those for substitution
// without the new content, so the searched content follows the out-values and any limit. The
// adapters forward to the constructed KMemory and return its int32_t, while counts go straight
// into the caller's variables through U64.
int32_t KMemory_ByteSuppress(KMemoryRecord* pkMem, uint64_t* pullCount, unsigned char ucByte,
                             uint64_t ullOffset, uint64_t ullSize) {
  return ObjectOf(pkMem).ByteSuppress(U64(pullCount), ucByte, ullOffset, ullSize);
}
int32_t KMemory_BytesSuppress(KMemoryRecord* pkMem, uint64_t* pullCount, const void* pBytes,
                              uint64_t ullBytesCount, uint64_t ullOffset, uint64_t ullSize) {
  return ObjectOf(pkMem).BytesSuppress(U64(pullCount), pBytes, ullBytesCount, ullOffset, ullSize);
}
int32_t KMemory_BlockSuppress(KMemoryRecord* pkMem, uint64_t* pullCount, const void* pBlock,
                              uint64_t ullBlockSize, uint64_t ullOffset, uint64_t ullSize) {
  return ObjectOf(pkMem).BlockSuppress(U64(pullCount), pBlock, ullBlockSize, ullOffset, ullSize);
}
// The weight is a second out-value, which KMemory_BlocksSubstitute does not have. It shares its
// type with pullCount, so exchanging the two compiles and would report each number in the other's
// variable.
int32_t KMemory_BlocksSuppress(KMemoryRecord* pkMem, uint64_t* pullCount,
                               uint64_t* pullBlockWeightAccrued, KMemory_SC_BLOCK* pBlocks,
                               uint64_t ullBlocksCount, uint64_t ullOffset, uint64_t ullSize) {
  return ObjectOf(pkMem).BlocksSuppress(U64(pullCount), U64(pullBlockWeightAccrued),
                                        BlocksOf(pBlocks), ullBlocksCount, ullOffset, ullSize);
}
int32_t KMemory_BlockSuppressFirst(KMemoryRecord* pkMem, uint64_t* pullCount, uint64_t ullCountMax,
                                   const void* pBlock, uint64_t ullBlockSize, uint64_t ullOffset,
                                   uint64_t ullSize) {
  return ObjectOf(pkMem).BlockSuppressFirst(U64(pullCount), ullCountMax, pBlock, ullBlockSize,
                                            ullOffset, ullSize);
}
// ullCountMax follows both out-pointers here, while in KMemory_BlockSuppressFirst it comes right
// after pullCount.
int32_t KMemory_BlocksSuppressFirst(KMemoryRecord* pkMem, uint64_t* pullCount,
                                    uint64_t* pullBlockWeightAccrued, uint64_t ullCountMax,
                                    KMemory_SC_BLOCK* pBlocks, uint64_t ullBlocksCount,
                                    uint64_t ullOffset, uint64_t ullSize) {
  return ObjectOf(pkMem).BlocksSuppressFirst(U64(pullCount), U64(pullBlockWeightAccrued),
                                             ullCountMax, BlocksOf(pBlocks), ullBlocksCount,
                                             ullOffset, ullSize);
}
