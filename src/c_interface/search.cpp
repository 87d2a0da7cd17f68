// C interface: the first, last and each occurrence of a byte, a set, a pattern or a list.

#include "c_interface/record.h"

using kmemory_c::BlocksOf;
using kmemory_c::ObjectOf;
using kmemory_c::U64;

// Looks for a byte, any byte of a set, a block or any block of a list within a range of the
// record, from the front, from the back or collecting each match. The adapters read a const
// record, hand offsets and sizes on untouched and return the method's int32_t; what was found
// travels through out-pointers. U64 reinterprets those pointers without copying, so the class
// writes directly into the caller's variables and arrays.
int32_t KMemory_ByteFind(const KMemoryRecord* pkMem, uint64_t* pullOffsetFound,
                         unsigned char ucByte, uint64_t ullOffset, uint64_t ullSize) {
  return ObjectOf(pkMem).ByteFind(U64(pullOffsetFound), ucByte, ullOffset, ullSize);
}
// Two results come back: the offset and, through pucByteFound, the byte of the set that matched.
// The latter needs no U64, since unsigned char is the same type on both sides.
int32_t KMemory_BytesFind(const KMemoryRecord* pkMem, uint64_t* pullOffsetFound,
                          unsigned char* pucByteFound, const void* pBytes, uint64_t ullBytesCount,
                          uint64_t ullOffset, uint64_t ullSize) {
  return ObjectOf(pkMem).BytesFind(U64(pullOffsetFound), pucByteFound, pBytes, ullBytesCount,
                                   ullOffset, ullSize);
}
int32_t KMemory_BlockFind(const KMemoryRecord* pkMem, uint64_t* pullOffsetFound, const void* pBlock,
                          uint64_t ullBlockSize, uint64_t ullOffset, uint64_t ullSize) {
  return ObjectOf(pkMem).BlockFind(U64(pullOffsetFound), pBlock, ullBlockSize, ullOffset, ullSize);
}
// Besides the offset it reports the index of the list entry found. The search also writes into
// pBlocks, so two threads must not pass the same list at once.
int32_t KMemory_BlocksFind(const KMemoryRecord* pkMem, uint64_t* pullOffsetFound,
                           uint64_t* pullBlockIdxFound, KMemory_SC_BLOCK* pBlocks,
                           uint64_t ullBlocksCount, uint64_t ullOffset, uint64_t ullSize) {
  return ObjectOf(pkMem).BlocksFind(U64(pullOffsetFound), U64(pullBlockIdxFound), BlocksOf(pBlocks),
                                    ullBlocksCount, ullOffset, ullSize);
}

// Takes the same arguments as KMemory_ByteFind; only the method called differs, so a caller can
// switch direction without changing anything else.
int32_t KMemory_ByteFindLast(const KMemoryRecord* pkMem, uint64_t* pullOffsetFound,
                             unsigned char ucByte, uint64_t ullOffset, uint64_t ullSize) {
  return ObjectOf(pkMem).ByteFindLast(U64(pullOffsetFound), ucByte, ullOffset, ullSize);
}
int32_t KMemory_BytesFindLast(const KMemoryRecord* pkMem, uint64_t* pullOffsetFound,
                              unsigned char* pucByteFound, const void* pBytes,
                              uint64_t ullBytesCount, uint64_t ullOffset, uint64_t ullSize) {
  return ObjectOf(pkMem).BytesFindLast(U64(pullOffsetFound), pucByteFound, pBytes, ullBytesCount,
                                       ullOffset, ullSize);
}
int32_t KMemory_BlockFindLast(const KMemoryRecord* pkMem, uint64_t* pullOffsetFound,
                              const void* pBlock, uint64_t ullBlockSize, uint64_t ullOffset,
                              uint64_t ullSize) {
  return ObjectOf(pkMem).BlockFindLast(U64(pullOffsetFound), pBlock, ullBlockSize, ullOffset,
                                       ullSize);
}
int32_t KMemory_BlocksFindLast(const KMemoryRecord* pkMem, uint64_t* pullOffsetFound,
                               uint64_t* pullBlockIdxFound, KMemory_SC_BLOCK* pBlocks,
                               uint64_t ullBlocksCount, uint64_t ullOffset, uint64_t ullSize) {
  return ObjectOf(pkMem).BlocksFindLast(U64(pullOffsetFound), U64(pullBlockIdxFound),
                                        BlocksOf(pBlocks), ullBlocksCount, ullOffset, ullSize);
}

// pullOffsets and pucBytesFound are parallel arrays supplied by the caller. ullOffsetsMax is the
// only capacity passed, so both need room for that many entries: with 4, that is 32 bytes of
// offsets and 4 bytes of found values.
int32_t KMemory_BytesFindEach(const KMemoryRecord* pkMem, uint64_t* pullFound,
                              uint64_t* pullOffsets, unsigned char* pucBytesFound,
                              uint64_t ullOffsetsMax, const void* pBytes, uint64_t ullBytesCount,
                              uint64_t ullOffset, uint64_t ullSize) {
  return ObjectOf(pkMem).BytesFindEach(U64(pullFound), U64(pullOffsets), pucBytesFound,
                                       ullOffsetsMax, pBytes, ullBytesCount, ullOffset, ullSize);
}
// One pattern is searched, so an offset alone identifies a match and no second array is passed.
int32_t KMemory_BlockFindEach(const KMemoryRecord* pkMem, uint64_t* pullFound,
                              uint64_t* pullOffsets, uint64_t ullOffsetsMax, const void* pBlock,
                              uint64_t ullBlockSize, uint64_t ullOffset, uint64_t ullSize) {
  return ObjectOf(pkMem).BlockFindEach(U64(pullFound), U64(pullOffsets), ullOffsetsMax, pBlock,
                                       ullBlockSize, ullOffset, ullSize);
}
// pullBlockIdxsFound holds 64-bit indexes, so unlike pucBytesFound it goes through U64; for 4
// entries it needs 32 bytes, as pullOffsets does.
int32_t KMemory_BlocksFindEach(const KMemoryRecord* pkMem, uint64_t* pullFound,
                               uint64_t* pullOffsets, uint64_t* pullBlockIdxsFound,
                               uint64_t ullOffsetsMax, KMemory_SC_BLOCK* pBlocks,
                               uint64_t ullBlocksCount, uint64_t ullOffset, uint64_t ullSize) {
  return ObjectOf(pkMem).BlocksFindEach(U64(pullFound), U64(pullOffsets), U64(pullBlockIdxsFound),
                                        ullOffsetsMax, BlocksOf(pBlocks), ullBlocksCount, ullOffset,
                                        ullSize);
}
