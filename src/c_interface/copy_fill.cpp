// C interface: copy and fill.

#include "c_interface/record.h"

using kmemory_c::ObjectOf;

// Copies bytes and blocks into a record's workspace, out of it, and over ranges of it, by
// forwarding each C call to the method of the same name on the KMemory inside the record. ObjectOf
// supplies that object, so the record must have been constructed by a KMemory_Init function first.
// The method's int32_t result is returned unchanged.
int32_t KMemory_ByteCopy(KMemoryRecord* pkMem, unsigned char ucByte, uint64_t ullOffset) {
  return ObjectOf(pkMem).ByteCopy(ucByte, ullOffset);
}
int32_t KMemory_BlockCopy(KMemoryRecord* pkMem, const void* pBlock, uint64_t ullBlockSize,
                          uint64_t ullOffset) {
  return ObjectOf(pkMem).BlockCopy(pBlock, ullBlockSize, ullOffset);
}
int32_t KMemory_ByteCopyExact(KMemoryRecord* pkMem, unsigned char ucByte) {
  return ObjectOf(pkMem).ByteCopyExact(ucByte);
}
int32_t KMemory_BlockCopyExact(KMemoryRecord* pkMem, const void* pBlock, uint64_t ullBlockSize) {
  return ObjectOf(pkMem).BlockCopyExact(pBlock, ullBlockSize);
}
int32_t KMemory_BlockCopyTo(const KMemoryRecord* pkMem, void* pDestination, uint64_t ullOffset,
                            uint64_t ullSize) {
  return ObjectOf(pkMem).BlockCopyTo(pDestination, ullOffset, ullSize);
}
int32_t KMemory_ZeroFill(KMemoryRecord* pkMem) { return ObjectOf(pkMem).ZeroFill(); }
int32_t KMemory_ByteFill(KMemoryRecord* pkMem, unsigned char ucByte, uint64_t ullOffset,
                         uint64_t ullSize) {
  return ObjectOf(pkMem).ByteFill(ucByte, ullOffset, ullSize);
}
// The pattern's size comes before the offset and size of the range; all three are uint64_t, so a
// swapped order would still compile.
int32_t KMemory_BlockFill(KMemoryRecord* pkMem, const void* pBlock, uint64_t ullBlockSize,
                          uint64_t ullOffset, uint64_t ullSize) {
  return ObjectOf(pkMem).BlockFill(pBlock, ullBlockSize, ullOffset, ullSize);
}
