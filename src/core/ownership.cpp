// Moves, the exchange of two objects, and blocks that enter and leave an object without a copy.
// Every block the library holds comes from malloc or realloc and goes back through free.

#include <stdlib.h>

#include "core/object_internal.h"
#include "core/size_limits.h"
#include "k_memory.h"

KMemory::KMemory(KMemory&& kMemOther) noexcept
    : m_pBuffer(kMemOther.m_pBuffer), m_ullSize(kMemOther.m_ullSize) {
  kMemOther.m_pBuffer = nullptr;
  kMemOther.m_ullSize = 0;
}

KMemory& KMemory::operator=(KMemory&& kMemOther) noexcept {
  if (&kMemOther == this) return *this;
  Free();
  kmemory_internal::SwapContents(*this, kMemOther);
  return *this;
}

void KMemory::ObjectSwap(KMemory& kMemOther) noexcept {
  kmemory_internal::SwapContents(*this, kMemOther);
}

void* KMemory::BlockAllocate(unsigned long long ullSize) noexcept {
  if (!kmemory_internal::SizeFitsPlatform(ullSize)) return nullptr;
  // A zero-byte block is made as a one-byte block, as Resize makes it, so it is never null.
  return malloc(ullSize != 0 ? static_cast<size_t>(ullSize) : 1);
}

void KMemory::BlockFree(void* pBlock) noexcept { free(pBlock); }

int KMemory::BlockAdopt(void* pBlock, unsigned long long ullSize) {
  if (pBlock == nullptr) return ErrorCode_Parameter;
  if (pBlock == m_pBuffer) return ErrorCode_SpaceConflict;
  if (!kmemory_internal::SizeFitsPlatform(ullSize)) return ErrorCode_Allocation;
  Free();
  m_pBuffer = static_cast<unsigned char*>(pBlock);
  m_ullSize = ullSize;
  return ErrorCode_None;
}

void* KMemory::BlockRelease(unsigned long long* pullSize) noexcept {
  void* const pBlock = m_pBuffer;
  if (pullSize != nullptr) *pullSize = m_ullSize;
  m_pBuffer = nullptr;
  m_ullSize = 0;
  return pBlock;
}
