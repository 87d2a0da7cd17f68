// OverlapGuard: protects a caller's bytes that may lie inside the workspace an operation is
// about to write or resize. Implementation details of k_memory; not exported.

#ifndef K_MEMORY_SRC_CORE_OVERLAP_GUARD_H_
#define K_MEMORY_SRC_CORE_OVERLAP_GUARD_H_

#include <stdlib.h>

#include "core/primitives.h"

class KMemory;

namespace kmemory_internal {

// Built before the first write into (or resize of) the workspace, and read through SourceGet()
// from then on. When the caller's bytes intersect the target, the guard keeps a private heap
// copy of them, so the operation reads them as they were before it began; otherwise it takes
// no copy and allocates nothing. The copy is freed when the guard goes out of scope.
//
// A copy that cannot be allocated leaves the guard failed: CopyFailed() answers true and the
// operation must return KMemory::ErrorCode_Allocation without reading or writing anything.
class OverlapGuard {
 public:
  // Range form: the target is [pTarget, pTarget + ullTargetSize). Inline, as are the guard's
  // other members but the copy: a guard that copies nothing costs a member a compare or two.
  OverlapGuard(const void* pTarget, unsigned long long ullTargetSize, const void* pBlock,
               unsigned long long ullBlockSize)
      : m_pCopy(nullptr),
        m_pSource(static_cast<const unsigned char*>(pBlock)),
        m_bCopyFailed(false) {
    // Zero bytes are never read, so they need no copy even where their address lies inside.
    if (ullBlockSize != 0 && RangesOverlap(pTarget, ullTargetSize, pBlock, ullBlockSize)) {
      Copy(ullBlockSize);
    }
  }
  // Workspace form: the target is the object's whole current workspace (nothing, for an
  // object without a block).
  OverlapGuard(const KMemory& kMemTarget, const void* pBlock, unsigned long long ullBlockSize);
  ~OverlapGuard() {
    if (m_pCopy != nullptr) free(m_pCopy);
  }

  OverlapGuard(const OverlapGuard&) = delete;
  OverlapGuard& operator=(const OverlapGuard&) = delete;

  // Where the caller's bytes are to be read from: the private copy when one was taken, else
  // the caller's own pointer.
  const unsigned char* SourceGet() const { return m_pCopy != nullptr ? m_pCopy : m_pSource; }

  // True when a copy was needed and the heap refused it.
  bool CopyFailed() const { return m_bCopyFailed; }

 private:
  // The private copy of the ullBlockSize bytes at m_pSource (or the failure).
  void Copy(unsigned long long ullBlockSize);

  unsigned char* m_pCopy;
  const unsigned char* m_pSource;
  bool m_bCopyFailed;
};

}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_CORE_OVERLAP_GUARD_H_
