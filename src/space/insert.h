// The one procedure behind every single insertion and concatenation. Implementation details
// of k_memory; not exported.

#ifndef K_MEMORY_SRC_SPACE_INSERT_H_
#define K_MEMORY_SRC_SPACE_INSERT_H_

class KMemory;

namespace kmemory_internal {

// Opens a gap of ullSize bytes at ullOffset (inside, or at the end to append): grows the
// workspace once, moves the tail up once and fills the gap from the pattern (pBlock,
// ullBlockSize), which may lie in the workspace; (nullptr, 0) leaves the gap unwritten. Checks
// in order: ullSize 0 returns None; a null pBlock with ullBlockSize > 0 returns Parameter; an
// offset beyond the end returns OffsetLimit; a new size past 2^64 - 1, one the platform or the
// heap refuses, or a refused copy of the pattern returns Allocation. Failures change nothing.
int InsertCore(KMemory& kMem, unsigned long long ullSize, const void* pBlock,
               unsigned long long ullBlockSize, unsigned long long ullOffset);

}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_SPACE_INSERT_H_
