// C interface: substitution, of every occurrence and of the first N.

#include "c_interface/record.h"

using kmemory_c::BlocksOf;
using kmemory_c::ObjectOf;
using kmemory_c::U64;

// Replaces matches inside a range of the record with new content, either every match or only up to
// a given limit. In each signature the count pointer and any limit come first, then the new
// content, then what is searched for, then the range, and forwarding keeps that order. New and old
// content often share a type, so exchanging them compiles: 'B' followed by 'A' asks for each A to
// become B.
int32_t KMemory_ByteSubstitute(KMemoryRecord* pkMem, uint64_t* pullCount, unsigned char ucByteNew,
                               unsigned char ucByte, uint64_t ullOffset, uint64_t ullSize) {
  return ObjectOf(pkMem).ByteSubstitute(U64(pullCount), ucByteNew, ucByte, ullOffset, ullSize);
}
// A whole set of bytes maps to the single ucByteNew, so the only length passed is that of the set.
int32_t KMemory_BytesSubstitute(KMemoryRecord* pkMem, uint64_t* pullCount, unsigned char ucByteNew,
                                const void* pBytes, uint64_t ullBytesCount, uint64_t ullOffset,
                                uint64_t ullSize) {
  return ObjectOf(pkMem).BytesSubstitute(U64(pullCount), ucByteNew, pBytes, ullBytesCount,
                                         ullOffset, ullSize);
}
int32_t KMemory_BlockSubstitute(KMemoryRecord* pkMem, uint64_t* pullCount, const void* pBlockNew,
                                uint64_t ullBlockNewSize, const void* pBlock, uint64_t ullBlockSize,
                                uint64_t ullOffset, uint64_t ullSize) {
  return ObjectOf(pkMem).BlockSubstitute(U64(pullCount), pBlockNew, ullBlockNewSize, pBlock,
                                         ullBlockSize, ullOffset, ullSize);
}
// One replacement serves all entries of the list: pBlockNew has a single size, while each entry
// carries its own in its ullBlockSize field.
int32_t KMemory_BlocksSubstitute(KMemoryRecord* pkMem, uint64_t* pullCount, const void* pBlockNew,
                                 uint64_t ullBlockNewSize, KMemory_SC_BLOCK* pBlocks,
                                 uint64_t ullBlocksCount, uint64_t ullOffset, uint64_t ullSize) {
  return ObjectOf(pkMem).BlocksSubstitute(U64(pullCount), pBlockNew, ullBlockNewSize,
                                          BlocksOf(pBlocks), ullBlocksCount, ullOffset, ullSize);
}
// The limit goes in by value and the count comes back through pullCount, so a caller still has the
// limit to compare with after the call.
int32_t KMemory_BlockSubstituteFirst(KMemoryRecord* pkMem, uint64_t* pullCount,
                                     uint64_t ullCountMax, const void* pBlockNew,
                                     uint64_t ullBlockNewSize, const void* pBlock,
                                     uint64_t ullBlockSize, uint64_t ullOffset, uint64_t ullSize) {
  return ObjectOf(pkMem).BlockSubstituteFirst(U64(pullCount), ullCountMax, pBlockNew,
                                              ullBlockNewSize, pBlock, ullBlockSize, ullOffset,
                                              ullSize);
}
int32_t KMemory_BlocksSubstituteFirst(KMemoryRecord* pkMem, uint64_t* pullCount,
                                      uint64_t ullCountMax, const void* pBlockNew,
                                      uint64_t ullBlockNewSize, KMemory_SC_BLOCK* pBlocks,
                                      uint64_t ullBlocksCount, uint64_t ullOffset,
                                      uint64_t ullSize) {
  return ObjectOf(pkMem).BlocksSubstituteFirst(U64(pullCount), ullCountMax, pBlockNew,
                                               ullBlockNewSize, BlocksOf(pBlocks), ullBlocksCount,
                                               ullOffset, ullSize);
}
