// Substitution: every byte of a value or of a set replaced in place, and every occurrence of a
// block or of the blocks of a list replaced by rebuilding the workspace in a new block of the
// final size. Removing is replacing by nothing, so content suppression shares the rebuilding
// cores. Implementation details of k_memory; not exported.

#ifndef K_MEMORY_SRC_CONTENT_SUBSTITUTE_H_
#define K_MEMORY_SRC_CONTENT_SUBSTITUTE_H_

#include <stddef.h>

#include "content/scan.h"
#include "k_memory.h"

namespace kmemory_internal {

// ---------------------------------------------------------------------------------------------
// What the byte forms look for
// ---------------------------------------------------------------------------------------------
// The byte forms of substitution and suppression skip to the next byte to change with the
// shared finds, then handle the bytes from there in short runs without branches, since hits
// tend to cluster. Each matcher gives both: Find (the shared scan) and Has (one byte's
// membership, 1 or 0, written so that loops over it vectorize).

// One byte value.
struct ByteMatchOne {
  unsigned char ucByte;
  const unsigned char* Find(const unsigned char* pStart, size_t uSize) const {
    return FindByte(pStart, uSize, ucByte);
  }
  unsigned Has(unsigned char ucValue) const { return static_cast<unsigned>(ucValue == ucByte); }
};

// The values of a set built by ByteSetBuild, tested through its table.
struct ByteMatchSet {
  const ByteSet& set;
  const unsigned char* Find(const unsigned char* pStart, size_t uSize) const {
    unsigned char ucFound = 0;
    return FindBytes(pStart, uSize, set, &ucFound);
  }
  unsigned Has(unsigned char ucValue) const { return set.aucMember[ucValue]; }
};

// The values of a set of at most N values (N <= kByteSetFew), compared with each of them. The
// values are held in the matcher itself: a window's writes cannot change them, so its loop
// keeps them in registers and vectorizes.
template <int N>
struct ByteMatchFew {
  const ByteSet& set;
  unsigned char aucFew[N];

  explicit ByteMatchFew(const ByteSet& setFrom) : set(setFrom) {
    for (int k = 0; k < N; ++k) aucFew[k] = setFrom.aucFew[k];
  }
  const unsigned char* Find(const unsigned char* pStart, size_t uSize) const {
    unsigned char ucFound = 0;
    return FindBytes(pStart, uSize, set, &ucFound);
  }
  unsigned Has(unsigned char ucValue) const { return IsOneOfFew<N>(ucValue, aucFew); }
};

// Calls visit with the matcher for the set's shape (ByteSetShapeOf) and returns what it
// returns: the byte forms of substitution and suppression meet a set through this only.
template <typename Visit>
unsigned long long WithByteMatch(const ByteSet& set, const Visit& visit) {
  switch (ByteSetShapeOf(set)) {
    case ByteSetShape_One:
      return visit(ByteMatchOne{set.aucFew[0]});
    case ByteSetShape_Four:
      return visit(ByteMatchFew<4>(set));
    case ByteSetShape_Few:
      return visit(ByteMatchFew<kByteSetFew>(set));
    case ByteSetShape_Table:
      break;
  }
  return visit(ByteMatchSet{set});
}

// ---------------------------------------------------------------------------------------------
// In place
// ---------------------------------------------------------------------------------------------
// Each works on [pStart, pStart + ullSize), which its caller has found to lie inside the
// workspace, and returns the number of bytes it replaced.

// Every byte equal to ucByte becomes ucByteNew.
unsigned long long SubstituteByte(unsigned char* pStart, unsigned long long ullSize,
                                  unsigned char ucByteNew, unsigned char ucByte);

// Every byte equal to a member of the set becomes ucByteNew (a member equal to ucByteNew is
// written over and counted too). The second form takes a set built by ByteSetBuild.
// REQUIRES: pBytes is not null when ullBytesCount > 0, and does not overlap the range.
unsigned long long SubstituteBytes(unsigned char* pStart, unsigned long long ullSize,
                                   unsigned char ucByteNew, const unsigned char* pBytes,
                                   unsigned long long ullBytesCount);
unsigned long long SubstituteBytes(unsigned char* pStart, unsigned long long ullSize,
                                   unsigned char ucByteNew, const ByteSet& set);

// ---------------------------------------------------------------------------------------------
// By rebuilding
// ---------------------------------------------------------------------------------------------
// The whole of BlockSubstitute (BlockReplace) and BlocksSubstitute (BlocksReplace) on kMem,
// checks included; the suppressions call them with no replacement (nullptr, 0). The range is
// counted with CountBlock or CountBlocks; a new block of the exact final size is built from the
// kept bytes and one copy of the replacement per occurrence, met by the same scan from the same
// positions, and exchanged with the old one, which is only read until then. *pullCount (and
// *pullBlockWeightAccrued, when given) receive the occurrences (and the bytes they covered).
// Only the first ullCountMax occurrences are replaced; 0 is nothing to replace (the first check).
int BlockReplace(KMemory& kMem, unsigned long long* pullCount, const void* pBlockNew,
                 unsigned long long ullBlockNewSize, const void* pBlock,
                 unsigned long long ullBlockSize, unsigned long long ullOffset,
                 unsigned long long ullSize, unsigned long long ullCountMax = ~0ull);
int BlocksReplace(KMemory& kMem, unsigned long long* pullCount,
                  unsigned long long* pullBlockWeightAccrued, const void* pBlockNew,
                  unsigned long long ullBlockNewSize, KMemory::SC_BLOCK* pBlocks,
                  unsigned long long ullBlocksCount, unsigned long long ullOffset,
                  unsigned long long ullSize, unsigned long long ullCountMax = ~0ull);

}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_CONTENT_SUBSTITUTE_H_
