// The C interface's view of its arguments: a KMemoryRecord is the storage of a KMemory that
// KMemory_Init* constructed in place, a KMemory_SC_BLOCK list is a KMemory::SC_BLOCK list, and
// a uint64_t out-value is the class's unsigned long long. Every adapter goes through these.

#ifndef K_MEMORY_SRC_C_INTERFACE_RECORD_H_
#define K_MEMORY_SRC_C_INTERFACE_RECORD_H_

#include <stddef.h>
#include <stdint.h>

#include <new>
#include <type_traits>

#include "k_memory.h"
#include "k_memory_c.h"

namespace kmemory_c {

// The record must be able to hold the object: the same size and alignment on every ABI (on
// i686 Linux both align the 64-bit size to 4 bytes, on Windows to 8).
static_assert(sizeof(KMemoryRecord) == sizeof(KMemory), "KMemoryRecord is not KMemory's size");
static_assert(alignof(KMemoryRecord) == alignof(KMemory),
              "KMemoryRecord is not aligned as KMemory");

// The C list record is the class's record field for field, so a caller's list is handed to the
// class as it is (the list searches write their work fields back into it).
static_assert(sizeof(KMemory_SC_BLOCK) == sizeof(KMemory::SC_BLOCK), "SC_BLOCK size differs");
static_assert(
    offsetof(KMemory_SC_BLOCK, pBlock) == offsetof(KMemory::SC_BLOCK, pBlock) &&
        offsetof(KMemory_SC_BLOCK, ullBlockSize) == offsetof(KMemory::SC_BLOCK, ullBlockSize) &&
        offsetof(KMemory_SC_BLOCK, ullBlockMatched) ==
            offsetof(KMemory::SC_BLOCK, ullBlockMatched) &&
        offsetof(KMemory_SC_BLOCK, pucBlockStart) == offsetof(KMemory::SC_BLOCK, pucBlockStart) &&
        offsetof(KMemory_SC_BLOCK, lBlockStatus) == offsetof(KMemory::SC_BLOCK, lBlockStatus),
    "SC_BLOCK fields differ");

// uint64_t is unsigned long on LP64 systems, a type of its own beside the class's unsigned long
// long, with the same size and representation.
static_assert(sizeof(uint64_t) == sizeof(unsigned long long), "uint64_t is not 64 bits");
static_assert(std::is_same<KMemory_TraceReceiver, KMemory::TraceReceiver>::value,
              "the receivers' calling conventions differ");

inline KMemory& ObjectOf(KMemoryRecord* pkMem) {
  return *std::launder(reinterpret_cast<KMemory*>(pkMem));
}
inline const KMemory& ObjectOf(const KMemoryRecord* pkMem) {
  return *std::launder(reinterpret_cast<const KMemory*>(pkMem));
}
inline KMemory::SC_BLOCK* BlocksOf(KMemory_SC_BLOCK* pBlocks) {
  return reinterpret_cast<KMemory::SC_BLOCK*>(pBlocks);
}
inline unsigned long long* U64(uint64_t* pullValue) {
  return reinterpret_cast<unsigned long long*>(pullValue);
}

}  // namespace kmemory_c

#endif  // K_MEMORY_SRC_C_INTERFACE_RECORD_H_
