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
// In place
// ---------------------------------------------------------------------------------------------
// Each works on [pStart, pStart + ullSize), which its caller has found to lie inside the
// workspace, with the edit kernels (kernels/kernels.h), and returns the number of bytes it
// replaced.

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
