// OverlapGuard: a private copy of the caller's bytes, taken only when they intersect the
// target.

#include "core/overlap_guard.h"

#include <stdlib.h>

#include "core/primitives.h"
#include "core/size_limits.h"
#include "k_memory.h"

namespace kmemory_internal {

OverlapGuard::OverlapGuard(const KMemory& kMemTarget, const void* pBlock,
                           unsigned long long ullBlockSize)
    : m_pCopy(nullptr),
      m_pSource(static_cast<const unsigned char*>(pBlock)),
      m_bCopyFailed(false) {
  // A free object has no block: nothing can overlap it.
  if (kMemTarget.PointerGet() == nullptr || ullBlockSize == 0) return;
  if (RangesOverlap(kMemTarget.PointerGet(), kMemTarget.SizeGet(), m_pSource, ullBlockSize)) {
    Copy(ullBlockSize);
  }
}

void OverlapGuard::Copy(unsigned long long ullBlockSize) {
  // Bytes that overlap the target exist in this process, so their length fits in size_t;
  // the test only keeps the conversion visibly exact.
  if (!SizeFitsPlatform(ullBlockSize)) {
    m_bCopyFailed = true;
    return;
  }
  m_pCopy = static_cast<unsigned char*>(malloc(static_cast<size_t>(ullBlockSize)));
  if (m_pCopy == nullptr) {
    m_bCopyFailed = true;
    return;
  }
  CopyForward(m_pCopy, m_pSource, ullBlockSize);
}

}  // namespace kmemory_internal
