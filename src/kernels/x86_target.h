// Function attributes that compile one function for an x86 level, so that the rest of the
// library (and every inline function it shares with other files) stays at the target's
// baseline and the library runs on any CPU of its platform. Implementation details of k_memory.

#ifndef K_MEMORY_SRC_KERNELS_X86_TARGET_H_
#define K_MEMORY_SRC_KERNELS_X86_TARGET_H_

#include "kernels/cpu_level.h"

#if KMEMORY_X86
#define KMEMORY_TARGET_SSE2 __attribute__((target("sse2")))
#define KMEMORY_TARGET_AVX2 __attribute__((target("avx2,bmi,bmi2,popcnt")))
#define KMEMORY_TARGET_AVX512 \
  __attribute__((target("avx512f,avx512bw,avx512vl,avx2,bmi,bmi2,popcnt")))
#define KMEMORY_TARGET_AVX512_VBMI \
  __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx2,bmi,bmi2,popcnt")))
#define KMEMORY_TARGET_AVX512_VBMI2 \
  __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi2,avx2,bmi,bmi2,popcnt")))
#endif

#endif  // K_MEMORY_SRC_KERNELS_X86_TARGET_H_
