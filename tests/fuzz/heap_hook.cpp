// The wrapped malloc and realloc behind heap_hook.h. The fuzz programs are single-threaded,
// so plain counters do.

#include "heap_hook.h"

#include <stdlib.h>

extern "C" void* __real_malloc(size_t uBytes);
extern "C" void* __real_realloc(void* pBlock, size_t uBytes);

namespace kmemory_fuzz {
namespace {

unsigned long long g_ullCountdown = 0;  // requests left before the refused one; 0: disarmed
bool g_bEveryLater = false;
unsigned long long g_ullRefused = 0;

// Answers true when this request is to be refused, and counts it.
bool Refuse(size_t uBytes) {
  if (uBytes > kHeapCeiling) return true;
  if (g_ullCountdown == 0) return false;
  if (g_ullCountdown > 1) {
    --g_ullCountdown;
    return false;
  }
  if (!g_bEveryLater) g_ullCountdown = 0;
  ++g_ullRefused;
  return true;
}

}  // namespace

void HeapRefusalArm(unsigned long long ullNth, bool bEveryLater) {
  g_ullCountdown = ullNth;
  g_bEveryLater = bEveryLater;
  g_ullRefused = 0;
}

unsigned long long HeapRefusedGet() { return g_ullRefused; }

}  // namespace kmemory_fuzz

extern "C" void* __wrap_malloc(size_t uBytes) {
  if (kmemory_fuzz::Refuse(uBytes)) return nullptr;
  return __real_malloc(uBytes);
}

extern "C" void* __wrap_realloc(void* pBlock, size_t uBytes) {
  if (kmemory_fuzz::Refuse(uBytes)) return nullptr;
  return __real_realloc(pBlock, uBytes);
}
