// C interface: space operations: insertion and concatenation, once and every N bytes; cutting,
// once and every N bytes; move; swap and mirror.

#include "c_interface/record.h"

using kmemory_c::ObjectOf;
using kmemory_c::U64;

// Changes the layout of a record's workspace: opens or appends space, cuts it out, moves it and
// swaps ranges. C has no overloading, so one C++ name such as SpaceInsert, SpaceCat or SpaceSwap
// is spread over several C names, and the argument list alone decides which overload runs. Most
// arguments are integers that convert silently, so one dropped or misplaced in a forwarding call
// can pick another overload or shift values without a compile error. The adapters check no size or
// offset themselves and return the method's own result.
int32_t KMemory_SpaceInsert(KMemoryRecord* pkMem, uint64_t ullSize, uint64_t ullOffset) {
  return ObjectOf(pkMem).SpaceInsert(ullSize, ullOffset);
}
// The trailing ucByte selects the three-argument overload; without it the call would be the plain
// SpaceInsert.
int32_t KMemory_SpaceInsertByte(KMemoryRecord* pkMem, uint64_t ullSize, uint64_t ullOffset,
                                unsigned char ucByte) {
  return ObjectOf(pkMem).SpaceInsert(ullSize, ullOffset, ucByte);
}
int32_t KMemory_SpaceInsertBlock(KMemoryRecord* pkMem, uint64_t ullSize, uint64_t ullOffset,
                                 const void* pBlock, uint64_t ullBlockSize) {
  return ObjectOf(pkMem).SpaceInsert(ullSize, ullOffset, pBlock, ullBlockSize);
}
// Here the content precedes the offset, the reverse of KMemory_SpaceInsertByte. Both are integers,
// so swapping them compiles: byte 65 and offset 300 would arrive as byte 44 (300 modulo 256) and
// offset 65.
int32_t KMemory_ByteInsert(KMemoryRecord* pkMem, unsigned char ucByte, uint64_t ullOffset) {
  return ObjectOf(pkMem).ByteInsert(ucByte, ullOffset);
}
int32_t KMemory_BlockInsert(KMemoryRecord* pkMem, const void* pBlock, uint64_t ullBlockSize,
                            uint64_t ullOffset) {
  return ObjectOf(pkMem).BlockInsert(pBlock, ullBlockSize, ullOffset);
}
int32_t KMemory_SpaceCat(KMemoryRecord* pkMem, uint64_t ullSize) {
  return ObjectOf(pkMem).SpaceCat(ullSize);
}
int32_t KMemory_SpaceCatByte(KMemoryRecord* pkMem, uint64_t ullSize, unsigned char ucByte) {
  return ObjectOf(pkMem).SpaceCat(ullSize, ucByte);
}
int32_t KMemory_SpaceCatBlock(KMemoryRecord* pkMem, uint64_t ullSize, const void* pBlock,
                              uint64_t ullBlockSize) {
  return ObjectOf(pkMem).SpaceCat(ullSize, pBlock, ullBlockSize);
}
int32_t KMemory_ByteCat(KMemoryRecord* pkMem, unsigned char ucByte) {
  return ObjectOf(pkMem).ByteCat(ucByte);
}
// The block's own size is the only size here, whereas KMemory_SpaceCatBlock takes the size of the
// added space and that of the pattern separately.
int32_t KMemory_BlockCat(KMemoryRecord* pkMem, const void* pBlock, uint64_t ullBlockSize) {
  return ObjectOf(pkMem).BlockCat(pBlock, ullBlockSize);
}

// Six arguments reach SpaceInsertEach here, seven in the byte form and eight in the block form;
// that number is what separates the overloads.
int32_t KMemory_SpaceInsertEach(KMemoryRecord* pkMem, uint64_t* pullCount, uint64_t ullSpaceSize,
                                uint64_t ullInterval, int32_t bSpaceFirst, uint64_t ullOffset,
                                uint64_t ullSize) {
  return ObjectOf(pkMem).SpaceInsertEach(U64(pullCount), ullSpaceSize, ullInterval, bSpaceFirst,
                                         ullOffset, ullSize);
}
// The fill byte sits between bSpaceFirst and ullOffset, not at the end as in
// KMemory_SpaceInsertByte.
int32_t KMemory_SpaceInsertEachByte(KMemoryRecord* pkMem, uint64_t* pullCount,
                                    uint64_t ullSpaceSize, uint64_t ullInterval,
                                    int32_t bSpaceFirst, unsigned char ucByte, uint64_t ullOffset,
                                    uint64_t ullSize) {
  return ObjectOf(pkMem).SpaceInsertEach(U64(pullCount), ullSpaceSize, ullInterval, bSpaceFirst,
                                         ucByte, ullOffset, ullSize);
}
int32_t KMemory_SpaceInsertEachBlock(KMemoryRecord* pkMem, uint64_t* pullCount,
                                     uint64_t ullSpaceSize, uint64_t ullInterval,
                                     int32_t bSpaceFirst, const void* pBlock, uint64_t ullBlockSize,
                                     uint64_t ullOffset, uint64_t ullSize) {
  return ObjectOf(pkMem).SpaceInsertEach(U64(pullCount), ullSpaceSize, ullInterval, bSpaceFirst,
                                         pBlock, ullBlockSize, ullOffset, ullSize);
}
int32_t KMemory_ByteInsertEach(KMemoryRecord* pkMem, uint64_t* pullCount, unsigned char ucByte,
                               uint64_t ullInterval, int32_t bSpaceFirst, uint64_t ullOffset,
                               uint64_t ullSize) {
  return ObjectOf(pkMem).ByteInsertEach(U64(pullCount), ucByte, ullInterval, bSpaceFirst, ullOffset,
                                        ullSize);
}
// Unlike KMemory_SpaceInsertEachBlock, it passes no separate space size, only the block's.
int32_t KMemory_BlockInsertEach(KMemoryRecord* pkMem, uint64_t* pullCount, const void* pBlock,
                                uint64_t ullBlockSize, uint64_t ullInterval, int32_t bSpaceFirst,
                                uint64_t ullOffset, uint64_t ullSize) {
  return ObjectOf(pkMem).BlockInsertEach(U64(pullCount), pBlock, ullBlockSize, ullInterval,
                                         bSpaceFirst, ullOffset, ullSize);
}

int32_t KMemory_SpaceSuppress(KMemoryRecord* pkMem, uint64_t ullOffset, uint64_t ullSize) {
  return ObjectOf(pkMem).SpaceSuppress(ullOffset, ullSize);
}
// Keeps the argument order of KMemory_SpaceInsertEach, though ullSpaceSize is now the amount cut
// each time.
int32_t KMemory_SpaceSuppressEach(KMemoryRecord* pkMem, uint64_t* pullCount, uint64_t ullSpaceSize,
                                  uint64_t ullInterval, int32_t bSpaceFirst, uint64_t ullOffset,
                                  uint64_t ullSize) {
  return ObjectOf(pkMem).SpaceSuppressEach(U64(pullCount), ullSpaceSize, ullInterval, bSpaceFirst,
                                           ullOffset, ullSize);
}

// Destination comes before source, as in memmove, but the size comes first: moving 8 bytes from
// offset 100 to offset 20 is written 8, 20, 100.
int32_t KMemory_SpaceMove(KMemoryRecord* pkMem, uint64_t ullSize, uint64_t ullDestinationOffset,
                          uint64_t ullSourceOffset) {
  return ObjectOf(pkMem).SpaceMove(ullSize, ullDestinationOffset, ullSourceOffset);
}

int32_t KMemory_SpaceSwap(KMemoryRecord* pkMem, uint64_t ullFirstOffset, uint64_t ullSecondOffset) {
  return ObjectOf(pkMem).SpaceSwap(ullFirstOffset, ullSecondOffset);
}
int32_t KMemory_SpaceSwapSize(KMemoryRecord* pkMem, uint64_t ullFirstOffset,
                              uint64_t ullSecondOffset, uint64_t ullSize) {
  return ObjectOf(pkMem).SpaceSwap(ullFirstOffset, ullSecondOffset, ullSize);
}
// The four-argument overload pairs each offset with its size, so its second argument is a size
// where the two- and three-argument forms have the second offset. Ranges of 4 bytes at 0 and 2
// bytes at 10 go in as 0, 4, 10, 2.
int32_t KMemory_SpaceSwapSizes(KMemoryRecord* pkMem, uint64_t ullFirstOffset, uint64_t ullFirstSize,
                               uint64_t ullSecondOffset, uint64_t ullSecondSize) {
  return ObjectOf(pkMem).SpaceSwap(ullFirstOffset, ullFirstSize, ullSecondOffset, ullSecondSize);
}
int32_t KMemory_SpaceSwapSymetric(KMemoryRecord* pkMem, uint64_t ullUnitSize, uint64_t ullOffset,
                                  uint64_t ullSize) {
  return ObjectOf(pkMem).SpaceSwapSymetric(ullUnitSize, ullOffset, ullSize);
}
int32_t KMemory_SpaceSwapAdjacent(KMemoryRecord* pkMem, uint64_t ullUnitSize, uint64_t ullOffset,
                                  uint64_t ullSize) {
  return ObjectOf(pkMem).SpaceSwapAdjacent(ullUnitSize, ullOffset, ullSize);
}
