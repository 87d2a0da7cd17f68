// C interface: counting.

#include "c_interface/record.h"

using kmemory_c::BlocksOf;
using kmemory_c::ObjectOf;
using kmemory_c::U64;

// Counts matches in a range of the record by passing each request to the constructed KMemory. Only
// the out-pointers need U64: a uint64_t passed by value converts by itself, while a pointer to it
// does not. Results are written straight into the caller's variables, and the returned int32_t is
// the method's own.
int32_t KMemory_ByteCountGet(const KMemoryRecord* pkMem, uint64_t* pullCount, unsigned char ucByte,
                             uint64_t ullOffset, uint64_t ullSize) {
  return ObjectOf(pkMem).ByteCountGet(U64(pullCount), ucByte, ullOffset, ullSize);
}
int32_t KMemory_BytesCountGet(const KMemoryRecord* pkMem, uint64_t* pullCount, const void* pBytes,
                              uint64_t ullBytesCount, uint64_t ullOffset, uint64_t ullSize) {
  return ObjectOf(pkMem).BytesCountGet(U64(pullCount), pBytes, ullBytesCount, ullOffset, ullSize);
}
int32_t KMemory_BlockCountGet(const KMemoryRecord* pkMem, uint64_t* pullCount, const void* pBlock,
                              uint64_t ullBlockSize, uint64_t ullOffset, uint64_t ullSize) {
  return ObjectOf(pkMem).BlockCountGet(U64(pullCount), pBlock, ullBlockSize, ullOffset, ullSize);
}
// The record is const but pBlocks is not, because the class works in the caller's own array, not
// in a copy made here.
int32_t KMemory_BlocksCountGet(const KMemoryRecord* pkMem, uint64_t* pullCount,
                               uint64_t* pullBlockWeightAccrued, KMemory_SC_BLOCK* pBlocks,
                               uint64_t ullBlocksCount, uint64_t ullOffset, uint64_t ullSize) {
  return ObjectOf(pkMem).BlocksCountGet(U64(pullCount), U64(pullBlockWeightAccrued),
                                        BlocksOf(pBlocks), ullBlocksCount, ullOffset, ullSize);
}
