// C interface: unchecked typed pointers into the workspace, and checked values in a byte order.

#include "c_interface/record.h"

using kmemory_c::ObjectOf;

// Gives C callers two ways into a record's workspace. The Pointer functions return a raw address
// and no status, so the caller must keep index and range valid. The Value functions copy one
// number in or out at an offset, in the byte order given by lByteOrder, and return an int32_t
// result that should be read before the value is used. Both need a constructed record. The
// pointers are not const even though the record is, so a caller can write through them.
void* KMemory_PointerGet(const KMemoryRecord* pkMem) { return ObjectOf(pkMem).PointerGet(); }
// Treat the address as valid only until the next call that may resize, free or destroy the object;
// the adapter keeps no track of pointers it has handed out.
void* KMemory_PointerVoidGet(const KMemoryRecord* pkMem, uint64_t ullOffset) {
  return ObjectOf(pkMem).PointerVoidGet(ullOffset);
}
char* KMemory_PointerCharGet(const KMemoryRecord* pkMem, uint64_t ullIndex) {
  return ObjectOf(pkMem).PointerCharGet(ullIndex);
}
unsigned char* KMemory_PointerUCharGet(const KMemoryRecord* pkMem, uint64_t ullIndex) {
  return ObjectOf(pkMem).PointerUCharGet(ullIndex);
}
// Off Windows the class hands out char16_t, which C99 lacks; the C type is its 16-bit twin.
KMemory_WideUnit* KMemory_PointerWCharGet(const KMemoryRecord* pkMem, uint64_t ullIndex) {
  // The cast below would compile whatever the two sizes were, so this check is what stops the
  // build if they ever differ.
  static_assert(sizeof(KMemory_WideUnit) == sizeof(KMemory::WideUnit), "wide units differ");
  // Only the pointer's type changes, not the address. With equal unit sizes indexing agrees too:
  // for 2-byte units, element 3 lies 6 bytes on in either type.
  return reinterpret_cast<KMemory_WideUnit*>(ObjectOf(pkMem).PointerWCharGet(ullIndex));
}
short* KMemory_PointerShortGet(const KMemoryRecord* pkMem, uint64_t ullIndex) {
  return ObjectOf(pkMem).PointerShortGet(ullIndex);
}
unsigned short* KMemory_PointerUShortGet(const KMemoryRecord* pkMem, uint64_t ullIndex) {
  return ObjectOf(pkMem).PointerUShortGet(ullIndex);
}
int* KMemory_PointerIntGet(const KMemoryRecord* pkMem, uint64_t ullIndex) {
  return ObjectOf(pkMem).PointerIntGet(ullIndex);
}
unsigned int* KMemory_PointerUIntGet(const KMemoryRecord* pkMem, uint64_t ullIndex) {
  return ObjectOf(pkMem).PointerUIntGet(ullIndex);
}
// No cast is used, so KMemory_LongUnit has to be the very type the class points to; a differing
// typedef would fail to compile here.
KMemory_LongUnit* KMemory_PointerLongGet(const KMemoryRecord* pkMem, uint64_t ullIndex) {
  return ObjectOf(pkMem).PointerLongGet(ullIndex);
}
KMemory_ULongUnit* KMemory_PointerULongGet(const KMemoryRecord* pkMem, uint64_t ullIndex) {
  return ObjectOf(pkMem).PointerULongGet(ullIndex);
}
long long* KMemory_PointerLongLongGet(const KMemoryRecord* pkMem, uint64_t ullIndex) {
  return ObjectOf(pkMem).PointerLongLongGet(ullIndex);
}
// Returns unsigned long long, not uint64_t. On LP64 systems these are distinct types, so a caller
// there needs a cast to store the result in a uint64_t pointer.
unsigned long long* KMemory_PointerULongLongGet(const KMemoryRecord* pkMem, uint64_t ullIndex) {
  return ObjectOf(pkMem).PointerULongLongGet(ullIndex);
}
// Takes a byte order although a single byte has none to choose, which gives the getters one common
// shape: out-pointer, offset, order.
int32_t KMemory_ValueUInt8Get(const KMemoryRecord* pkMem, uint8_t* pucValue, uint64_t ullOffset,
                              int32_t lByteOrder) {
  return ObjectOf(pkMem).ValueUInt8Get(pucValue, ullOffset, lByteOrder);
}
int32_t KMemory_ValueInt8Get(const KMemoryRecord* pkMem, int8_t* pcValue, uint64_t ullOffset,
                             int32_t lByteOrder) {
  return ObjectOf(pkMem).ValueInt8Get(pcValue, ullOffset, lByteOrder);
}
int32_t KMemory_ValueUInt16Get(const KMemoryRecord* pkMem, uint16_t* pusValue, uint64_t ullOffset,
                               int32_t lByteOrder) {
  return ObjectOf(pkMem).ValueUInt16Get(pusValue, ullOffset, lByteOrder);
}
int32_t KMemory_ValueInt16Get(const KMemoryRecord* pkMem, int16_t* psValue, uint64_t ullOffset,
                              int32_t lByteOrder) {
  return ObjectOf(pkMem).ValueInt16Get(psValue, ullOffset, lByteOrder);
}
// The value is 32 bits on every platform, because the parameter is uint32_t and not unsigned long.
int32_t KMemory_ValueUInt32Get(const KMemoryRecord* pkMem, uint32_t* pulValue, uint64_t ullOffset,
                               int32_t lByteOrder) {
  return ObjectOf(pkMem).ValueUInt32Get(pulValue, ullOffset, lByteOrder);
}
int32_t KMemory_ValueInt32Get(const KMemoryRecord* pkMem, int32_t* plValue, uint64_t ullOffset,
                              int32_t lByteOrder) {
  return ObjectOf(pkMem).ValueInt32Get(plValue, ullOffset, lByteOrder);
}
// pullValue goes on without U64, unlike the out-values of the other adapters: the method accepts a
// uint64_t pointer itself. Wrapping it would produce an unsigned long long pointer, which on LP64
// systems does not convert back.
int32_t KMemory_ValueUInt64Get(const KMemoryRecord* pkMem, uint64_t* pullValue, uint64_t ullOffset,
                               int32_t lByteOrder) {
  return ObjectOf(pkMem).ValueUInt64Get(pullValue, ullOffset, lByteOrder);
}
int32_t KMemory_ValueInt64Get(const KMemoryRecord* pkMem, int64_t* pllValue, uint64_t ullOffset,
                              int32_t lByteOrder) {
  return ObjectOf(pkMem).ValueInt64Get(pllValue, ullOffset, lByteOrder);
}
int32_t KMemory_ValueFloatGet(const KMemoryRecord* pkMem, float* pfValue, uint64_t ullOffset,
                              int32_t lByteOrder) {
  return ObjectOf(pkMem).ValueFloatGet(pfValue, ullOffset, lByteOrder);
}
int32_t KMemory_ValueDoubleGet(const KMemoryRecord* pkMem, double* pdValue, uint64_t ullOffset,
                               int32_t lByteOrder) {
  return ObjectOf(pkMem).ValueDoubleGet(pdValue, ullOffset, lByteOrder);
}
// The setters take the value itself and a non-const record. Conversion to the parameter type
// happens in the caller, before the adapter runs: 300 passed as a uint8_t arrives as 44, and the
// result cannot reveal it.
int32_t KMemory_ValueUInt8Set(KMemoryRecord* pkMem, uint8_t ucValue, uint64_t ullOffset,
                              int32_t lByteOrder) {
  return ObjectOf(pkMem).ValueUInt8Set(ucValue, ullOffset, lByteOrder);
}
int32_t KMemory_ValueInt8Set(KMemoryRecord* pkMem, int8_t cValue, uint64_t ullOffset,
                             int32_t lByteOrder) {
  return ObjectOf(pkMem).ValueInt8Set(cValue, ullOffset, lByteOrder);
}
int32_t KMemory_ValueUInt16Set(KMemoryRecord* pkMem, uint16_t usValue, uint64_t ullOffset,
                               int32_t lByteOrder) {
  return ObjectOf(pkMem).ValueUInt16Set(usValue, ullOffset, lByteOrder);
}
int32_t KMemory_ValueInt16Set(KMemoryRecord* pkMem, int16_t sValue, uint64_t ullOffset,
                              int32_t lByteOrder) {
  return ObjectOf(pkMem).ValueInt16Set(sValue, ullOffset, lByteOrder);
}
int32_t KMemory_ValueUInt32Set(KMemoryRecord* pkMem, uint32_t ulValue, uint64_t ullOffset,
                               int32_t lByteOrder) {
  return ObjectOf(pkMem).ValueUInt32Set(ulValue, ullOffset, lByteOrder);
}
int32_t KMemory_ValueInt32Set(KMemoryRecord* pkMem, int32_t lValue, uint64_t ullOffset,
                              int32_t lByteOrder) {
  return ObjectOf(pkMem).ValueInt32Set(lValue, ullOffset, lByteOrder);
}
// Passed by value, so any difference between uint64_t and unsigned long long is settled by an
// ordinary conversion that keeps the number.
int32_t KMemory_ValueUInt64Set(KMemoryRecord* pkMem, uint64_t ullValue, uint64_t ullOffset,
                               int32_t lByteOrder) {
  return ObjectOf(pkMem).ValueUInt64Set(ullValue, ullOffset, lByteOrder);
}
int32_t KMemory_ValueInt64Set(KMemoryRecord* pkMem, int64_t llValue, uint64_t ullOffset,
                              int32_t lByteOrder) {
  return ObjectOf(pkMem).ValueInt64Set(llValue, ullOffset, lByteOrder);
}
// The value stays a float all the way to the method; routing it through an integer parameter would
// turn 1.5 into 1.
int32_t KMemory_ValueFloatSet(KMemoryRecord* pkMem, float fValue, uint64_t ullOffset,
                              int32_t lByteOrder) {
  return ObjectOf(pkMem).ValueFloatSet(fValue, ullOffset, lByteOrder);
}
// A separate function from the float one, since C cannot pick by argument type: a double given to
// KMemory_ValueFloatSet would be narrowed first.
int32_t KMemory_ValueDoubleSet(KMemoryRecord* pkMem, double dValue, uint64_t ullOffset,
                               int32_t lByteOrder) {
  return ObjectOf(pkMem).ValueDoubleSet(dValue, ullOffset, lByteOrder);
}
