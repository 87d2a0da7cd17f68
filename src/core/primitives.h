// The byte primitives every operation moves and sets bytes with, and the overlap test.
// Implementation details of k_memory; not exported.

#ifndef K_MEMORY_SRC_CORE_PRIMITIVES_H_
#define K_MEMORY_SRC_CORE_PRIMITIVES_H_

#include <stdint.h>

namespace kmemory_internal {

// pDestination[i] = pSource[i] for i = 0, 1, ... ullSize - 1, in that order. Where the
// destination starts inside the source above its start, bytes written early are read again,
// so the source's first bytes repeat through the destination.
void CopyForward(unsigned char* pDestination, const unsigned char* pSource,
                 unsigned long long ullSize);

// pDestination[i] = pSource[i] for i = ullSize - 1 down to 0: the copy that moves bytes
// towards higher addresses within one block. Where the source starts inside the destination
// above its start, the mirror of CopyForward's repetition happens.
void CopyBackward(unsigned char* pDestination, const unsigned char* pSource,
                  unsigned long long ullSize);

// pDestination[i] = ucByte for every i below ullSize.
void FillByte(unsigned char* pDestination, unsigned long long ullSize, unsigned char ucByte);

// pDestination[i] = pBlock[i mod ullBlockSize] for every i below ullSize: the pattern's first
// byte lands on pDestination[0]. REQUIRES: ullBlockSize >= 1; the pattern does not overlap the
// destination.
void FillPattern(unsigned char* pDestination, unsigned long long ullSize,
                 const unsigned char* pBlock, unsigned long long ullBlockSize);

// FillByte for a one-byte fill, FillPattern for a longer one: the fill of SizeSet and the
// insertions. REQUIRES: ullBlockSize >= 1.
void FillWith(unsigned char* pDestination, unsigned long long ullSize, const unsigned char* pBlock,
              unsigned long long ullBlockSize);

// 1 when [pFirst, pFirst + ullFirstSize) and [pSecond, pSecond + ullSecondSize) intersect by
// address, else 0. Ranges that only touch do not overlap; a zero-length range strictly inside
// the other one does; two zero-length ranges never do.
// Inline: every member that reads a caller's block asks it before its first write.
inline int RangesOverlap(const void* pFirst, unsigned long long ullFirstSize, const void* pSecond,
                         unsigned long long ullSecondSize) {
  // Compare as integers: the sums may describe addresses past any real object.
  const unsigned long long ullFirst = reinterpret_cast<uintptr_t>(pFirst);
  const unsigned long long ullSecond = reinterpret_cast<uintptr_t>(pSecond);
  const bool bSecondBeforeFirstEnd = ullSecond < ullFirst || ullSecond - ullFirst < ullFirstSize;
  const bool bFirstBeforeSecondEnd = ullFirst < ullSecond || ullFirst - ullSecond < ullSecondSize;
  return bSecondBeforeFirstEnd && bFirstBeforeSecondEnd ? 1 : 0;
}

}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_CORE_PRIMITIVES_H_
