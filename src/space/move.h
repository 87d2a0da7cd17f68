// The rotation behind SpaceMove and the swap of unequal ranges, and the room it sets bytes
// aside in. Implementation details of k_memory; not exported.

#ifndef K_MEMORY_SRC_SPACE_MOVE_H_
#define K_MEMORY_SRC_SPACE_MOVE_H_

#include "k_memory.h"

namespace kmemory_internal {

// Room for bytes set aside during one operation: a buffer on the stack for a few bytes, one
// heap block (a private KMemory) for more. Freed when it goes out of scope.
class ScratchSpace {
 public:
  // Bytes that fit in the stack buffer and never touch the heap.
  static constexpr unsigned long long kLocalSize = 256;

  ScratchSpace() : m_pBytes(m_ucLocal) {}
  ScratchSpace(const ScratchSpace&) = delete;
  ScratchSpace& operator=(const ScratchSpace&) = delete;

  // Makes room for ullSize bytes. Returns ErrorCode_None, or ErrorCode_Allocation when the
  // heap refuses the block (the room is then unusable and the operation must stop).
  int Reserve(unsigned long long ullSize);

  // The first byte of the room.
  unsigned char* PointerGet() const { return m_pBytes; }

 private:
  unsigned char m_ucLocal[kLocalSize];
  KMemory m_kMemHeap;
  unsigned char* m_pBytes;
};

// The bytes RotateSpan sets aside: the shorter of its two parts.
inline unsigned long long RotateScratchSize(unsigned long long ullFirstSize,
                                            unsigned long long ullSecondSize) {
  return ullFirstSize < ullSecondSize ? ullFirstSize : ullSecondSize;
}

// Exchanges the two adjacent parts of [pSpan, pSpan + ullFirstSize + ullSecondSize): the first
// ullFirstSize bytes X and the ullSecondSize bytes Y after them become Y then X. The shorter
// part is set aside in pScratch, the longer one shifts once, the shorter is written back.
// REQUIRES: pScratch holds RotateScratchSize(ullFirstSize, ullSecondSize) bytes outside the
// span.
void RotateSpan(unsigned char* pSpan, unsigned long long ullFirstSize,
                unsigned long long ullSecondSize, unsigned char* pScratch);

}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_SPACE_MOVE_H_
