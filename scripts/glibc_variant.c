/* Which variant of its string functions the C library picked in this process, for
 * scripts/bench.sh: for each function, its address as the dynamic linker resolved it (dlsym
 * answers an indirect function's choice), as an offset into the C library's file, for objdump
 * to disassemble; and memchr's speed over 64 KiB in the cache, which differs by about twice
 * between the SSE2 and the AVX2 variant.
 * Output: one line "NAME FILE OFFSET" per function, then "memchr_gbps VALUE". */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

int main(void) {
  static const char* const names[] = {"memchr", "memrchr", "memcpy", "memmove", "memset",
                                      "memmem", "strstr",  "strlen", "strcspn", "memcmp"};
  void* pLibc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (pLibc == NULL) return 1;
  for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
    void* pFunction = dlsym(pLibc, names[i]);
    Dl_info info;
    if (pFunction == NULL || dladdr(pFunction, &info) == 0) continue;
    printf("%s %s %#lx\n", names[i], info.dli_fname,
           (unsigned long)((uintptr_t)pFunction - (uintptr_t)info.dli_fbase));
  }
  enum { kSize = 65536, kCalls = 20000 };
  unsigned char* p = malloc(kSize);
  if (p == NULL) return 1;
  memset(p, 'a', kSize);
  void* (*volatile fMemchr)(const void*, int, size_t) = memchr;
  double dBest = 1e9;
  for (int lRound = 0; lRound < 5; ++lRound) {
    const double dStart = Now();
    for (int k = 0; k < kCalls; ++k) {
      if (fMemchr(p, '#', kSize) != NULL) return 1;
    }
    const double d = Now() - dStart;
    if (d < dBest) dBest = d;
  }
  printf("memchr_gbps %.1f\n", (double)kSize * kCalls / dBest / 1e9);
  free(p);
  return 0;
}
