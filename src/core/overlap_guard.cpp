// OverlapGuard: a private copy of the caller's bytes, taken only when they intersect the
// target.

#include "core/overlap_guard.h"

#include <stdlib.h>

#include "core/primitives.h"
#include "core/size_limits.h"
#include "k_memory.h"

namespace kmemory_internal {

OverlapGuard::OverlapGuard(const void* pTarget, unsigned long long ullTargetSize,
                           const void* pBlock, unsigned long long ullBlockSize)
    : m_pCopy(nullptr),
      m_pSource(static_cast<const unsigned char*>(pBlock)),
      m_bCopyFailed(false) {
  Protect(pTarget, ullTargetSize, ullBlockSize);
}

OverlapGuard::OverlapGuard(const KMemory& kMemTarget, const void* pBlock,
                           unsigned long long ullBlockSize)
    : m_pCopy(nullptr),
      m_pSource(static_cast<const unsigned char*>(pBlock)),
      m_bCopyFailed(false) {
  // A free object has no block: nothing can overlap it.
  if (kMemTarget.PointerGet() == nullptr) return;
  Protect(kMemTarget.PointerGet(), kMemTarget.SizeGet(), ullBlockSize);
}

OverlapGuard::~OverlapGuard() {
  free(m_pCopy);
  m_pCopy = nullptr;
  m_pSource = nullptr;
}

const unsigned char* OverlapGuard::SourceGet() const {
  return m_pCopy != nullptr ? m_pCopy : m_pSource;
}

bool OverlapGuard::CopyFailed() const { return m_bCopyFailed; }

void OverlapGuard::Protect(const void* pTarget, unsigned long long ullTargetSize,
                           unsigned long long ullBlockSize) {
  // Zero bytes are never read, so they need no copy even where their address lies inside.
  if (ullBlockSize == 0) return;
  if (!RangesOverlap(pTarget, ullTargetSize, m_pSource, ullBlockSize)) return;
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
