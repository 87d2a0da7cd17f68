// Checked typed values in a named byte order at any offset: each member checks its arguments
// and the range, then reads or writes the value's bytes one by one, so alignment and the
// machine's own byte order play no part.

#include <stdint.h>
#include <string.h>

#include "k_memory.h"

namespace {

// True when lByteOrder is one of the two orders the members take.
bool ByteOrderValid(int lByteOrder) {
  return lByteOrder == KMemory::ByteOrder_Little || lByteOrder == KMemory::ByteOrder_Big;
}

// The unsigned integer of N bytes at pucBytes, least significant first or last.
template <typename U>
U BytesDecode(const unsigned char* pucBytes, int lByteOrder) {
  U value = 0;
  for (size_t k = 0; k < sizeof(U); ++k) {
    const size_t uAt = lByteOrder == KMemory::ByteOrder_Little ? sizeof(U) - 1 - k : k;
    value = static_cast<U>((value << 8) | pucBytes[uAt]);
  }
  return value;
}

template <typename U>
void BytesEncode(U value, unsigned char* pucBytes, int lByteOrder) {
  for (size_t k = 0; k < sizeof(U); ++k) {
    const size_t uAt = lByteOrder == KMemory::ByteOrder_Little ? k : sizeof(U) - 1 - k;
    pucBytes[uAt] = static_cast<unsigned char>(value & 0xFF);
    value = static_cast<U>(value >> 8);
  }
}

// The bits of a value of type T as the unsigned integer U of the same width, and back: by
// memcpy between the objects' bytes, never through a T held in a register. On 32-bit x86
// without SSE a float or double that passes through the x87 unit has a signaling NaN turned
// into a quiet one, which would change the bytes a caller reads or writes.
template <typename U, typename T>
U BitsOf(const T& value) {
  static_assert(sizeof(T) == sizeof(U), "same width");
  U bits;
  memcpy(&bits, &value, sizeof(T));
  return bits;
}

template <typename T, typename U>
void BitsStore(U bits, T* pValue) {
  static_assert(sizeof(T) == sizeof(U), "same width");
  memcpy(pValue, &bits, sizeof(T));
}

static_assert(sizeof(float) == 4 && sizeof(double) == 8, "float and double are 32 and 64 bits");

}  // namespace

namespace kmemory_internal {

// The shared steps of every Get: checks, then the decode, then one store. U is the unsigned
// integer of T's width. The value is decoded before *pValue is written, so an out-parameter that
// lies on the bytes read still receives their value; a failure stores 0.
template <typename T, typename U>
int OrderedValueGet(const KMemory& kMem, T* pValue, unsigned long long ullOffset, int lByteOrder) {
  if (pValue == nullptr) return KMemory::ErrorCode_Parameter;
  int lResult = KMemory::ErrorCode_None;
  U bits = 0;
  if (!ByteOrderValid(lByteOrder)) {
    lResult = KMemory::ErrorCode_Parameter;
  } else if (kMem.OffsetStatusSizeGet(ullOffset, sizeof(T)) != KMemory::OffsetStatus_Inside) {
    lResult = KMemory::ErrorCode_OffsetLimit;
  } else {
    bits = BytesDecode<U>(kMem.data() + ullOffset, lByteOrder);
  }
  BitsStore<T>(bits, pValue);
  return lResult;
}

template <typename T, typename U>
int OrderedValueSet(KMemory& kMem, const T& value, unsigned long long ullOffset, int lByteOrder) {
  if (!ByteOrderValid(lByteOrder)) return KMemory::ErrorCode_Parameter;
  if (kMem.OffsetStatusSizeGet(ullOffset, sizeof(T)) != KMemory::OffsetStatus_Inside) {
    return KMemory::ErrorCode_OffsetLimit;
  }
  BytesEncode<U>(BitsOf<U>(value), kMem.data() + ullOffset, lByteOrder);
  return KMemory::ErrorCode_None;
}

}  // namespace kmemory_internal

namespace ki = kmemory_internal;

int KMemory::ValueUInt8Get(uint8_t* pucValue, unsigned long long ullOffset, int lByteOrder) const {
  return ki::OrderedValueGet<uint8_t, uint8_t>(*this, pucValue, ullOffset, lByteOrder);
}
int KMemory::ValueInt8Get(int8_t* pcValue, unsigned long long ullOffset, int lByteOrder) const {
  return ki::OrderedValueGet<int8_t, uint8_t>(*this, pcValue, ullOffset, lByteOrder);
}
int KMemory::ValueUInt16Get(uint16_t* pusValue, unsigned long long ullOffset,
                            int lByteOrder) const {
  return ki::OrderedValueGet<uint16_t, uint16_t>(*this, pusValue, ullOffset, lByteOrder);
}
int KMemory::ValueInt16Get(int16_t* psValue, unsigned long long ullOffset, int lByteOrder) const {
  return ki::OrderedValueGet<int16_t, uint16_t>(*this, psValue, ullOffset, lByteOrder);
}
int KMemory::ValueUInt32Get(uint32_t* pulValue, unsigned long long ullOffset,
                            int lByteOrder) const {
  return ki::OrderedValueGet<uint32_t, uint32_t>(*this, pulValue, ullOffset, lByteOrder);
}
int KMemory::ValueInt32Get(int32_t* plValue, unsigned long long ullOffset, int lByteOrder) const {
  return ki::OrderedValueGet<int32_t, uint32_t>(*this, plValue, ullOffset, lByteOrder);
}
int KMemory::ValueUInt64Get(uint64_t* pullValue, unsigned long long ullOffset,
                            int lByteOrder) const {
  return ki::OrderedValueGet<uint64_t, uint64_t>(*this, pullValue, ullOffset, lByteOrder);
}
int KMemory::ValueInt64Get(int64_t* pllValue, unsigned long long ullOffset, int lByteOrder) const {
  return ki::OrderedValueGet<int64_t, uint64_t>(*this, pllValue, ullOffset, lByteOrder);
}
int KMemory::ValueFloatGet(float* pfValue, unsigned long long ullOffset, int lByteOrder) const {
  return ki::OrderedValueGet<float, uint32_t>(*this, pfValue, ullOffset, lByteOrder);
}
int KMemory::ValueDoubleGet(double* pdValue, unsigned long long ullOffset, int lByteOrder) const {
  return ki::OrderedValueGet<double, uint64_t>(*this, pdValue, ullOffset, lByteOrder);
}

int KMemory::ValueUInt8Set(uint8_t ucValue, unsigned long long ullOffset, int lByteOrder) {
  return ki::OrderedValueSet<uint8_t, uint8_t>(*this, ucValue, ullOffset, lByteOrder);
}
int KMemory::ValueInt8Set(int8_t cValue, unsigned long long ullOffset, int lByteOrder) {
  return ki::OrderedValueSet<int8_t, uint8_t>(*this, cValue, ullOffset, lByteOrder);
}
int KMemory::ValueUInt16Set(uint16_t usValue, unsigned long long ullOffset, int lByteOrder) {
  return ki::OrderedValueSet<uint16_t, uint16_t>(*this, usValue, ullOffset, lByteOrder);
}
int KMemory::ValueInt16Set(int16_t sValue, unsigned long long ullOffset, int lByteOrder) {
  return ki::OrderedValueSet<int16_t, uint16_t>(*this, sValue, ullOffset, lByteOrder);
}
int KMemory::ValueUInt32Set(uint32_t ulValue, unsigned long long ullOffset, int lByteOrder) {
  return ki::OrderedValueSet<uint32_t, uint32_t>(*this, ulValue, ullOffset, lByteOrder);
}
int KMemory::ValueInt32Set(int32_t lValue, unsigned long long ullOffset, int lByteOrder) {
  return ki::OrderedValueSet<int32_t, uint32_t>(*this, lValue, ullOffset, lByteOrder);
}
int KMemory::ValueUInt64Set(uint64_t ullValue, unsigned long long ullOffset, int lByteOrder) {
  return ki::OrderedValueSet<uint64_t, uint64_t>(*this, ullValue, ullOffset, lByteOrder);
}
int KMemory::ValueInt64Set(int64_t llValue, unsigned long long ullOffset, int lByteOrder) {
  return ki::OrderedValueSet<int64_t, uint64_t>(*this, llValue, ullOffset, lByteOrder);
}
int KMemory::ValueFloatSet(float fValue, unsigned long long ullOffset, int lByteOrder) {
  return ki::OrderedValueSet<float, uint32_t>(*this, fValue, ullOffset, lByteOrder);
}
int KMemory::ValueDoubleSet(double dValue, unsigned long long ullOffset, int lByteOrder) {
  return ki::OrderedValueSet<double, uint64_t>(*this, dValue, ullOffset, lByteOrder);
}
