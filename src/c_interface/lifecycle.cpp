// C interface: construction in the caller's record, destruction, sizing, statuses and sizes.

#include "c_interface/record.h"

using kmemory_c::ObjectOf;
using kmemory_c::U64;

// Runs the life of a KMemory in storage the caller owns: placement new builds the object in the
// record, the sizing and status calls work on it, and KMemory_Destroy ends it without releasing
// the record's own storage. An Init call must come before any other call on the record, and only
// on one that holds no live object, since an overwritten object's destructor would not run. Init
// functions return nothing, so a caller has to query the object to learn how construction went.
void KMemory_Init(KMemoryRecord* pkMem) { new (static_cast<void*>(pkMem)) KMemory(); }
void KMemory_InitSize(KMemoryRecord* pkMem, uint64_t ullSize) {
  new (static_cast<void*>(pkMem)) KMemory(ullSize);
}
void KMemory_InitSizeByte(KMemoryRecord* pkMem, uint64_t ullSize, unsigned char ucByte) {
  new (static_cast<void*>(pkMem)) KMemory(ullSize, ucByte);
}
void KMemory_InitSizeBlock(KMemoryRecord* pkMem, uint64_t ullSize, const void* pBlock,
                           uint64_t ullBlockSize) {
  new (static_cast<void*>(pkMem)) KMemory(ullSize, pBlock, ullBlockSize);
}
void KMemory_InitBlock(KMemoryRecord* pkMem, const void* pBlock, uint64_t ullBlockSize) {
  new (static_cast<void*>(pkMem)) KMemory(pBlock, ullBlockSize);
}
// pkMemOther must already be constructed and must be a different record: with the same one, the
// constructor would read from the object it is still building.
void KMemory_InitCopy(KMemoryRecord* pkMem, const KMemoryRecord* pkMemOther) {
  new (static_cast<void*>(pkMem)) KMemory(ObjectOf(pkMemOther));
}
// The cast only makes the source an rvalue. The source remains a constructed object and still
// needs its own KMemory_Destroy.
void KMemory_InitMove(KMemoryRecord* pkMem, KMemoryRecord* pkMemOther) {
  new (static_cast<void*>(pkMem)) KMemory(static_cast<KMemory&&>(ObjectOf(pkMemOther)));
}
void KMemory_Destroy(KMemoryRecord* pkMem) { ObjectOf(pkMem).~KMemory(); }

// An ordinary member call, not the destructor, so KMemory_Destroy is still due afterwards.
void KMemory_Free(KMemoryRecord* pkMem) { ObjectOf(pkMem).Free(); }
int32_t KMemory_Empty(KMemoryRecord* pkMem) { return ObjectOf(pkMem).Empty(); }
int32_t KMemory_SizeSet(KMemoryRecord* pkMem, uint64_t ullSize) {
  return ObjectOf(pkMem).SizeSet(ullSize);
}
int32_t KMemory_SizeSetByte(KMemoryRecord* pkMem, uint64_t ullSize, unsigned char ucByte) {
  return ObjectOf(pkMem).SizeSet(ullSize, ucByte);
}
int32_t KMemory_SizeSetBlock(KMemoryRecord* pkMem, uint64_t ullSize, const void* pBlock,
                             uint64_t ullBlockSize) {
  return ObjectOf(pkMem).SizeSet(ullSize, pBlock, ullBlockSize);
}

// A static member, so no record is needed and a code can be named even after its object is
// destroyed.
const char* KMemory_ErrorCodeNameGet(int32_t lErrorCode) {
  return KMemory::ErrorCodeNameGet(lErrorCode);
}
const char* KMemory_ErrorCodeDescriptionGet(int32_t lErrorCode) {
  return KMemory::ErrorCodeDescriptionGet(lErrorCode);
}

int32_t KMemory_ObjectStatusUnknownGet(const KMemoryRecord* pkMem) {
  return ObjectOf(pkMem).ObjectStatusUnknownGet();
}
int32_t KMemory_ObjectStatusFreeGet(const KMemoryRecord* pkMem) {
  return ObjectOf(pkMem).ObjectStatusFreeGet();
}
int32_t KMemory_ObjectStatusEmptyGet(const KMemoryRecord* pkMem) {
  return ObjectOf(pkMem).ObjectStatusEmptyGet();
}
int32_t KMemory_ObjectStatusEnableGet(const KMemoryRecord* pkMem) {
  return ObjectOf(pkMem).ObjectStatusEnableGet();
}
int32_t KMemory_ObjectStatusGet(const KMemoryRecord* pkMem) {
  return ObjectOf(pkMem).ObjectStatusGet();
}
int32_t KMemory_OffsetStatusGet(const KMemoryRecord* pkMem, uint64_t ullOffset) {
  return ObjectOf(pkMem).OffsetStatusGet(ullOffset);
}
int32_t KMemory_OffsetStatusSizeGet(const KMemoryRecord* pkMem, uint64_t ullOffset,
                                    uint64_t ullSize) {
  return ObjectOf(pkMem).OffsetStatusSizeGet(ullOffset, ullSize);
}
uint64_t KMemory_SizeGet(const KMemoryRecord* pkMem) { return ObjectOf(pkMem).SizeGet(); }
// Reaches the two-argument SizeGet: the size goes out through pullSize, which leaves the return
// value for the int32_t result, unlike KMemory_SizeGet, which returns the size itself.
int32_t KMemory_SizeFromOffsetGet(const KMemoryRecord* pkMem, uint64_t* pullSize,
                                  uint64_t ullOffset) {
  return ObjectOf(pkMem).SizeGet(U64(pullSize), ullOffset);
}
