// Typed pointers into the workspace. Nothing is checked: each member offsets the block's
// address by index x element width, wrapping as pointer arithmetic does.

#include <stdint.h>

#include "k_memory.h"

namespace {

// The address m_pBuffer + ullIndex * width, computed in the width of a pointer (the product
// and the sum wrap there), so a free object's null base is offset without undefined behaviour.
template <typename T>
T* ElementAddress(const unsigned char* pBuffer, unsigned long long ullIndex) {
  const uintptr_t uAddress = reinterpret_cast<uintptr_t>(pBuffer) +
                             static_cast<uintptr_t>(ullIndex) * static_cast<uintptr_t>(sizeof(T));
  return reinterpret_cast<T*>(uAddress);
}

static_assert(sizeof(KMemory::WideUnit) == 2, "WChar elements are 2 bytes wide");
static_assert(sizeof(KMemory::LongUnit) == 4, "Long elements are 4 bytes wide");
static_assert(sizeof(KMemory::ULongUnit) == 4, "ULong elements are 4 bytes wide");
static_assert(sizeof(short) == 2 && sizeof(int) == 4 && sizeof(long long) == 8,
              "Short, Int and LongLong elements are 2, 4 and 8 bytes wide");

}  // namespace

void* KMemory::PointerGet() const { return m_pBuffer; }

void* KMemory::PointerVoidGet(unsigned long long ullOffset) const {
  return ElementAddress<unsigned char>(m_pBuffer, ullOffset);
}

char* KMemory::PointerCharGet(unsigned long long ullIndex) const {
  return ElementAddress<char>(m_pBuffer, ullIndex);
}

unsigned char* KMemory::PointerUCharGet(unsigned long long ullIndex) const {
  return ElementAddress<unsigned char>(m_pBuffer, ullIndex);
}

KMemory::WideUnit* KMemory::PointerWCharGet(unsigned long long ullIndex) const {
  return ElementAddress<WideUnit>(m_pBuffer, ullIndex);
}

short* KMemory::PointerShortGet(unsigned long long ullIndex) const {
  return ElementAddress<short>(m_pBuffer, ullIndex);
}

unsigned short* KMemory::PointerUShortGet(unsigned long long ullIndex) const {
  return ElementAddress<unsigned short>(m_pBuffer, ullIndex);
}

int* KMemory::PointerIntGet(unsigned long long ullIndex) const {
  return ElementAddress<int>(m_pBuffer, ullIndex);
}

unsigned int* KMemory::PointerUIntGet(unsigned long long ullIndex) const {
  return ElementAddress<unsigned int>(m_pBuffer, ullIndex);
}

KMemory::LongUnit* KMemory::PointerLongGet(unsigned long long ullIndex) const {
  return ElementAddress<LongUnit>(m_pBuffer, ullIndex);
}

KMemory::ULongUnit* KMemory::PointerULongGet(unsigned long long ullIndex) const {
  return ElementAddress<ULongUnit>(m_pBuffer, ullIndex);
}

long long* KMemory::PointerLongLongGet(unsigned long long ullIndex) const {
  return ElementAddress<long long>(m_pBuffer, ullIndex);
}

unsigned long long* KMemory::PointerULongLongGet(unsigned long long ullIndex) const {
  return ElementAddress<unsigned long long>(m_pBuffer, ullIndex);
}

unsigned char& KMemory::operator[](unsigned long long ullOffset) const {
  return *ElementAddress<unsigned char>(m_pBuffer, ullOffset);
}

void* KMemory::operator()(unsigned long long ullOffset) const {
  return ElementAddress<unsigned char>(m_pBuffer, ullOffset);
}
