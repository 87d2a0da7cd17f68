// The size checks every resizing path shares: a size must fit the platform's address width,
// and a computed size must not pass 2^64 - 1. Implementation details of k_memory.

#ifndef K_MEMORY_SRC_CORE_SIZE_LIMITS_H_
#define K_MEMORY_SRC_CORE_SIZE_LIMITS_H_

#include <assert.h>
#include <stddef.h>
#include <stdint.h>

namespace kmemory_internal {

// True when a block of ullSize bytes can be asked of this platform's heap at all (a 32-bit
// build cannot hold 4 GiB or more). A size that fails is refused, never cut.
inline bool SizeFitsPlatform(unsigned long long ullSize) { return ullSize <= SIZE_MAX; }

// A byte count of memory that exists in this process (a range inside a workspace, which SizeSet
// grants only when it fits in size_t), for the C library's size_t routines: the cast cannot
// cut it.
inline size_t Bytes(unsigned long long ullSize) {
  assert(ullSize <= SIZE_MAX);
  return static_cast<size_t>(ullSize);
}

// Stores ullFirst + ullSecond in *pullSum and answers true, or answers false (storing nothing)
// when the sum would pass 2^64 - 1.
inline bool SizeAdd(unsigned long long ullFirst, unsigned long long ullSecond,
                    unsigned long long* pullSum) {
  if (ullSecond > ~0ull - ullFirst) return false;
  *pullSum = ullFirst + ullSecond;
  return true;
}

// Stores ullFirst * ullSecond in *pullProduct and answers true, or answers false (storing
// nothing) when the product would pass 2^64 - 1.
inline bool SizeMultiply(unsigned long long ullFirst, unsigned long long ullSecond,
                         unsigned long long* pullProduct) {
  if (ullFirst != 0 && ullSecond > ~0ull / ullFirst) return false;
  *pullProduct = ullFirst * ullSecond;
  return true;
}

}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_CORE_SIZE_LIMITS_H_
