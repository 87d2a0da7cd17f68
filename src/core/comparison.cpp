// Byte comparison of two workspaces.

#include <string.h>

#include "core/size_limits.h"
#include "k_memory.h"

// Orders two workspaces by their first differing unsigned byte, or by size when one is a prefix of
// the other; equality rejects differing sizes before reading bytes.
int KMemory::ObjectCompare(const KMemory& kMemOther) const noexcept {
  const unsigned long long ullCommon =
      m_ullSize < kMemOther.m_ullSize ? m_ullSize : kMemOther.m_ullSize;
  // A free object's null buffer must not reach memcmp, even for zero bytes.
  if (ullCommon != 0) {
    const int lOrder = memcmp(m_pBuffer, kMemOther.m_pBuffer, kmemory_internal::Bytes(ullCommon));
    // memcmp promises only the sign.
    if (lOrder != 0) return lOrder < 0 ? -1 : 1;
  }
  if (m_ullSize == kMemOther.m_ullSize) return 0;
  return m_ullSize < kMemOther.m_ullSize ? -1 : 1;
}

bool KMemory::operator==(const KMemory& kMemOther) const noexcept {
  if (m_ullSize != kMemOther.m_ullSize) return false;
  // A free and an empty object compare equal.
  return m_ullSize == 0 ||
         memcmp(m_pBuffer, kMemOther.m_pBuffer, kmemory_internal::Bytes(m_ullSize)) == 0;
}

bool KMemory::operator!=(const KMemory& kMemOther) const noexcept { return !(*this == kMemOther); }
