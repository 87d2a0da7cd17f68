// A heap that can be told to refuse: the fuzz programs link the library's objects with
// malloc and realloc wrapped (the linker's --wrap), so every block the library asks for passes
// through here. Requests above a fixed ceiling are always refused, so a size near 2^64 fails
// the same quick way on every platform and under every sanitizer; a countdown, armed around one
// call, refuses the Nth request of that call (or the Nth and every later one).

#ifndef K_MEMORY_TESTS_FUZZ_HEAP_HOOK_H_
#define K_MEMORY_TESTS_FUZZ_HEAP_HOOK_H_

#include <stddef.h>

namespace kmemory_fuzz {

// The largest block the wrapped heap grants.
constexpr size_t kHeapCeiling = size_t{16} << 20;

// Refuses the ullNth request from now on (1: the next one); with bEveryLater, every request
// after it too. 0 disarms.
void HeapRefusalArm(unsigned long long ullNth, bool bEveryLater);
// The requests refused by the countdown since the last arming (the ceiling's refusals excluded).
unsigned long long HeapRefusedGet();

}  // namespace kmemory_fuzz

#endif  // K_MEMORY_TESTS_FUZZ_HEAP_HOOK_H_
