// Copying construction and assignment: thin members that forward to BlockCopyExact,
// BlockCat, Free and Empty and drop their result codes. Copies are deep.

#include "k_memory.h"

KMemory::KMemory(const void* pBlock, unsigned long long ullBlockSize)
    : m_pBuffer(nullptr), m_ullSize(0) {
  BlockCopyExact(pBlock, ullBlockSize);
}

KMemory::KMemory(const KMemory& kMemOther) : m_pBuffer(nullptr), m_ullSize(0) {
  // The members are reset first, so even a self-initialisation leaves a free object.
  *this = kMemOther;
}

KMemory& KMemory::operator=(const KMemory& kMemOther) {
  if (&kMemOther == this) return *this;
  switch (kMemOther.ObjectStatusGet()) {
    case ObjectStatus_Empty:
      Empty();
      break;
    case ObjectStatus_Enable:
      BlockCopyExact(kMemOther.m_pBuffer, kMemOther.m_ullSize);
      break;
    default:  // Free, or a size without a block, which is taken as free
      Free();
      break;
  }
  return *this;
}

KMemory& KMemory::operator+=(const KMemory& kMemOther) {
  // No test for kMemOther being this object: BlockCat reads its source as it was before the
  // growth, so appending an object to itself doubles it.
  if (kMemOther.ObjectStatusGet() == ObjectStatus_Enable) {
    BlockCat(kMemOther.m_pBuffer, kMemOther.m_ullSize);
  }
  return *this;
}
