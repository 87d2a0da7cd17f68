// Object-level steps shared by the operations: the resolution of a SizeToEnd length and the
// exchange of two workspaces. Implementation details of k_memory; not exported.

#ifndef K_MEMORY_SRC_CORE_OBJECT_INTERNAL_H_
#define K_MEMORY_SRC_CORE_OBJECT_INTERNAL_H_

#include "k_memory.h"

namespace kmemory_internal {

// Replaces a SizeToEnd length in *pullSize by the bytes from ullOffset to the end (0 at the
// end offset) and returns ErrorCode_None; for an offset beyond the end stores 0 and returns
// ErrorCode_OffsetLimit. Any other length is left as it is. REQUIRES: pullSize is not null.
int SizeToEndResolve(const KMemory& kMem, unsigned long long ullOffset,
                     unsigned long long* pullSize);

// SwapContents(kMemFirst, kMemOther), declared in k_memory.h where it is the class's friend,
// exchanges the blocks and sizes of two objects; nothing is allocated, freed or copied.
//
// EmptyKeepingBlock(kMem), declared there too, makes an object that holds a block empty
// without allocating: it keeps the block and records a size of 0. A free object stays free.
// For an operation that must end empty when the heap refuses a fresh zero-byte block.

}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_CORE_OBJECT_INTERNAL_H_
