// C interface: objects as a whole (assignment, appending, moves, exchange, comparison) and
// blocks handed in and out.

#include "c_interface/record.h"

using kmemory_c::ObjectOf;
using kmemory_c::U64;

// Applies whole-object operators and block handovers to constructed records. Both records of a
// pair must hold live objects, because assignment and move work on an existing target, unlike
// KMemory_InitCopy and KMemory_InitMove, which build one. Assign, append and move return nothing
// and drop the operator's result.
void KMemory_ObjectAssign(KMemoryRecord* pkMem, const KMemoryRecord* pkMemOther) {
  ObjectOf(pkMem) = ObjectOf(pkMemOther);
}
void KMemory_ObjectCat(KMemoryRecord* pkMem, const KMemoryRecord* pkMemOther) {
  ObjectOf(pkMem) += ObjectOf(pkMemOther);
}
// The cast makes the source an rvalue, so move assignment can be chosen; without it this would do
// the same as KMemory_ObjectAssign.
void KMemory_ObjectMove(KMemoryRecord* pkMem, KMemoryRecord* pkMemOther) {
  ObjectOf(pkMem) = static_cast<KMemory&&>(ObjectOf(pkMemOther));
}
void KMemory_ObjectSwap(KMemoryRecord* pkMem, KMemoryRecord* pkMemOther) {
  ObjectOf(pkMem).ObjectSwap(ObjectOf(pkMemOther));
}
int32_t KMemory_ObjectEqual(const KMemoryRecord* pkMem, const KMemoryRecord* pkMemOther) {
  return ObjectOf(pkMem) == ObjectOf(pkMemOther) ? 1 : 0;
}
int32_t KMemory_ObjectCompare(const KMemoryRecord* pkMem, const KMemoryRecord* pkMemOther) {
  return ObjectOf(pkMem).ObjectCompare(ObjectOf(pkMemOther));
}

void* KMemory_BlockAllocate(uint64_t ullSize) { return KMemory::BlockAllocate(ullSize); }
// Blocks from KMemory_BlockAllocate belong here, not in the C runtime's free.
void KMemory_BlockFree(void* pBlock) { KMemory::BlockFree(pBlock); }
int32_t KMemory_BlockAdopt(KMemoryRecord* pkMem, void* pBlock, uint64_t ullSize) {
  return ObjectOf(pkMem).BlockAdopt(pBlock, ullSize);
}
void* KMemory_BlockRelease(KMemoryRecord* pkMem, uint64_t* pullSize) {
  return ObjectOf(pkMem).BlockRelease(U64(pullSize));
}
