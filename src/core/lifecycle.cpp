// Construction, destruction and the one resizing procedure behind SizeSet, Empty and Free.

#include <stdint.h>
#include <stdlib.h>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "core/object_internal.h"
#include "core/overlap_guard.h"
#include "core/primitives.h"
#include "core/size_limits.h"
#include "k_memory.h"

namespace {

#if defined(__linux__) && defined(MADV_HUGEPAGE)
// Blocks from this size on are backed by transparent huge pages where the system allows it:
// a fresh block then costs one page fault per 2 MiB rather than per 4 KiB when it is first
// written. The advice covers the block's 2 MiB-aligned interior and changes no byte; a
// refusal is of no consequence.
constexpr size_t kHugePageSize = size_t{2} << 20;
constexpr size_t kHugeAdviceFrom = size_t{4} << 20;

void HugePagesAdvise(unsigned char* pBlock, size_t uSize) {
  if (uSize < kHugeAdviceFrom) return;
  const uintptr_t uStart = (reinterpret_cast<uintptr_t>(pBlock) + kHugePageSize - 1) &
                           ~static_cast<uintptr_t>(kHugePageSize - 1);
  const uintptr_t uEnd =
      (reinterpret_cast<uintptr_t>(pBlock) + uSize) & ~static_cast<uintptr_t>(kHugePageSize - 1);
  if (uEnd > uStart) madvise(reinterpret_cast<void*>(uStart), uEnd - uStart, MADV_HUGEPAGE);
}
#else
void HugePagesAdvise(unsigned char*, size_t) {}
#endif

}  // namespace

KMemory::KMemory() : m_pBuffer(nullptr), m_ullSize(0) {}

KMemory::KMemory(unsigned long long ullSize) : m_pBuffer(nullptr), m_ullSize(0) {
  SizeSet(ullSize);
}

KMemory::KMemory(unsigned long long ullSize, unsigned char ucByte)
    : m_pBuffer(nullptr), m_ullSize(0) {
  SizeSet(ullSize, ucByte);
}

KMemory::KMemory(unsigned long long ullSize, const void* pBlock, unsigned long long ullBlockSize)
    : m_pBuffer(nullptr), m_ullSize(0) {
  SizeSet(ullSize, pBlock, ullBlockSize);
}

KMemory::~KMemory() { Free(); }

void KMemory::Free() {
  free(m_pBuffer);
  m_pBuffer = nullptr;
  m_ullSize = 0;
}

int KMemory::Empty() { return SizeSet(0); }

int KMemory::SizeSet(unsigned long long ullSize) { return Resize(ullSize, nullptr, 0); }

int KMemory::SizeSet(unsigned long long ullSize, unsigned char ucByte) {
  return Resize(ullSize, &ucByte, 1);
}

int KMemory::SizeSet(unsigned long long ullSize, const void* pBlock,
                     unsigned long long ullBlockSize) {
  return Resize(ullSize, pBlock, ullBlockSize);
}

int KMemory::Resize(unsigned long long ullSize, const void* pBlock,
                    unsigned long long ullBlockSize) {
  using kmemory_internal::FillWith;

  // The current size of an object that holds a block: nothing to do, nothing looked at.
  if (ullSize == m_ullSize && m_pBuffer != nullptr) return ErrorCode_None;
  if (ullBlockSize != 0 && pBlock == nullptr) return ErrorCode_Parameter;
  // A size this platform cannot hold is refused before anything changes.
  if (!kmemory_internal::SizeFitsPlatform(ullSize)) return ErrorCode_Allocation;

  // The bytes the fill writes: those a shrink cuts off, or those a growth adds. Only the
  // pattern's first ullFillSize bytes can reach them; the rest is never read.
  const unsigned long long ullOldSize = m_ullSize;
  const unsigned long long ullFillSize =
      ullSize < ullOldSize ? ullOldSize - ullSize : ullSize - ullOldSize;
  const unsigned long long ullPatternSize = ullBlockSize < ullFillSize ? ullBlockSize : ullFillSize;

  // A pattern that lies in the workspace would be overwritten by a shrink's fill, or moved or
  // freed by the reallocation, before it is read in full: read it through the guard.
  kmemory_internal::OverlapGuard kMemSwap(*this, pBlock, ullPatternSize);
  if (kMemSwap.CopyFailed()) return ErrorCode_Allocation;
  const unsigned char* pFill = kMemSwap.SourceGet();

  const bool bGrowWithFill = ullPatternSize != 0 && ullSize > ullOldSize;
  if (ullPatternSize != 0 && ullSize < ullOldSize) {
    // The bytes about to be cut off are overwritten first; the fill starts at the new end.
    FillWith(m_pBuffer + ullSize, ullFillSize, pFill, ullPatternSize);
  }

  if (ullSize == 0 && m_pBuffer != nullptr) {
    // An existing block is never reallocated to zero bytes: release it and take a fresh
    // zero-byte block, so the object is empty rather than free.
    Free();
    m_pBuffer = static_cast<unsigned char*>(malloc(1));
    return m_pBuffer != nullptr ? ErrorCode_None : ErrorCode_Allocation;
  }

  // A zero-byte request is made as a one-byte block, so that it is never null whatever the
  // allocator does with zero; the recorded size stays 0.
  const size_t uBytes = ullSize != 0 ? static_cast<size_t>(ullSize) : 1;
  unsigned char* pNew = static_cast<unsigned char*>(realloc(m_pBuffer, uBytes));
  if (pNew == nullptr) return ErrorCode_Allocation;
  // The bytes not yet written, before they are first touched: the whole of a fresh block, the
  // new end of a grown one. Bytes already in use keep their pages (advising them too made a
  // growth in place cost twice as much).
  if (m_pBuffer == nullptr) {
    HugePagesAdvise(pNew, uBytes);
  } else if (ullSize > ullOldSize) {
    HugePagesAdvise(pNew + ullOldSize, static_cast<size_t>(ullSize - ullOldSize));
  }
  m_pBuffer = pNew;
  m_ullSize = ullSize;
  if (bGrowWithFill) FillWith(m_pBuffer + ullOldSize, ullFillSize, pFill, ullPatternSize);
  return ErrorCode_None;
}

namespace kmemory_internal {

void SwapContents(KMemory& kMemFirst, KMemory& kMemOther) {
  unsigned char* const pBuffer = kMemFirst.m_pBuffer;
  const unsigned long long ullSize = kMemFirst.m_ullSize;
  kMemFirst.m_pBuffer = kMemOther.m_pBuffer;
  kMemFirst.m_ullSize = kMemOther.m_ullSize;
  kMemOther.m_pBuffer = pBuffer;
  kMemOther.m_ullSize = ullSize;
}

void EmptyKeepingBlock(KMemory& kMem) {
  if (kMem.m_pBuffer != nullptr) kMem.m_ullSize = 0;
}

}  // namespace kmemory_internal
