// Object-level steps shared by the operations: the resolution of a SizeToEnd length and the
// exchange of two workspaces. Implementation details of k_memory; not exported.

#ifndef K_MEMORY_SRC_CORE_OBJECT_INTERNAL_H_
#define K_MEMORY_SRC_CORE_OBJECT_INTERNAL_H_

#include <stddef.h>

#include "k_memory.h"

namespace kmemory_internal {

// The object's size. Where size_t holds every unsigned long long, the header's inline size()
// reads it without a call; elsewhere the member does.
inline unsigned long long ObjectSizeOf(const KMemory& kMem) {
  if (sizeof(size_t) >= sizeof(unsigned long long)) return kMem.size();
  return kMem.SizeGet();
}

// OffsetStatusGet and OffsetStatusSizeGet of an object of ullObjectSize bytes, for the members
// and for the range checks inlined into every member.
inline int OffsetStatusOf(unsigned long long ullObjectSize, unsigned long long ullOffset) {
  if (ullOffset < ullObjectSize) return KMemory::OffsetStatus_Inside;
  if (ullOffset == ullObjectSize) return KMemory::OffsetStatus_End;
  return KMemory::OffsetStatus_Outside;
}
inline int OffsetStatusSizeOf(unsigned long long ullObjectSize, unsigned long long ullOffset,
                              unsigned long long ullSize) {
  const int lStart = OffsetStatusOf(ullObjectSize, ullOffset);
  if (lStart != KMemory::OffsetStatus_Inside) return lStart;
  if (ullSize > KMemory::SizeToEnd - ullOffset) return KMemory::OffsetStatus_Outside;
  return OffsetStatusOf(ullObjectSize, ullOffset + ullSize) == KMemory::OffsetStatus_Outside
             ? KMemory::OffsetStatus_Overrun
             : KMemory::OffsetStatus_Inside;
}

// Replaces a SizeToEnd length in *pullSize by the bytes from ullOffset to the end (0 at the
// end offset) and returns ErrorCode_None; for an offset beyond the end stores 0 and returns
// ErrorCode_OffsetLimit. Any other length is left as it is. REQUIRES: pullSize is not null.
inline int SizeToEndResolve(unsigned long long ullObjectSize, unsigned long long ullOffset,
                            unsigned long long* pullSize) {
  if (*pullSize != KMemory::SizeToEnd) return KMemory::ErrorCode_None;
  if (ullOffset > ullObjectSize) {
    *pullSize = 0;
    return KMemory::ErrorCode_OffsetLimit;
  }
  *pullSize = ullObjectSize - ullOffset;
  return KMemory::ErrorCode_None;
}
inline int SizeToEndResolve(const KMemory& kMem, unsigned long long ullOffset,
                            unsigned long long* pullSize) {
  if (*pullSize != KMemory::SizeToEnd) return KMemory::ErrorCode_None;
  return SizeToEndResolve(ObjectSizeOf(kMem), ullOffset, pullSize);
}

// SwapContents(kMemFirst, kMemOther), declared in k_memory.h where it is the class's friend,
// exchanges the blocks and sizes of two objects; nothing is allocated, freed or copied.
//
// EmptyKeepingBlock(kMem), declared there too, makes an object that holds a block empty
// without allocating: it keeps the block and records a size of 0. A free object stays free.
// For an operation that must end empty when the heap refuses a fresh zero-byte block.

}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_CORE_OBJECT_INTERNAL_H_
