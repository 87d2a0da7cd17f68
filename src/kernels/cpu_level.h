// Which vector instructions this process may use: what the CPU and the operating system
// support, capped by the environment variable KMEMORY_CPU. Implementation details of k_memory.

#ifndef K_MEMORY_SRC_KERNELS_CPU_LEVEL_H_
#define K_MEMORY_SRC_KERNELS_CPU_LEVEL_H_

// KMEMORY_X86 is 1 where the x86 kernels are compiled (x86-64 and i686, GCC or Clang).
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define KMEMORY_X86 1
#else
#define KMEMORY_X86 0
#endif

// KMEMORY_NEON is 1 where the NEON kernels are compiled: aarch64, whose every CPU has NEON
// (Advanced SIMD is part of ARMv8-A), little-endian.
#if defined(__aarch64__) && defined(__ARM_NEON) && \
    (!defined(__BYTE_ORDER__) || __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__)
#define KMEMORY_NEON 1
#else
#define KMEMORY_NEON 0
#endif

namespace kmemory_internal {

// The levels. The values are those of KMemory::CpuLevel. On x86 each level includes the ones
// below it; on aarch64 the levels are Generic and Neon.
//   Generic: portable C++ only.
//   Sse42:   SSSE3, SSE4.1, SSE4.2 and POPCNT (x86-64-v2: byte shuffles, blends, ptest).
//   Avx2:    AVX2 with BMI1, BMI2 and POPCNT, and the OS saving the YMM state.
//   Avx512:  AVX-512 F, BW and VL, and the OS saving the ZMM and mask state.
//   Neon:    aarch64's Advanced SIMD, which every ARMv8-A CPU has.
enum KernelLevel {
  KernelLevel_Generic = 0,
  KernelLevel_Sse42 = 1,
  KernelLevel_Avx2 = 2,
  KernelLevel_Avx512 = 3,
  KernelLevel_Neon = 4,
  KernelLevel_Count = 5,
};

// What the CPU offers beyond its level, for kernels that have a faster form with it.
struct CpuFeatures {
  int lLevel;   // the highest KernelLevel the CPU and the OS support
  bool bVbmi2;  // AVX-512 VBMI2 (byte compress and expand), meaningful at Avx512
  bool bVbmi;   // AVX-512 VBMI (byte permutes over a whole register), meaningful at Avx512
  bool bErms;   // fast string copies (rep movsb as fast as vector stores), meaningful from Sse42
};

// Reads the CPU once; the same answer on every call.
const CpuFeatures& CpuFeaturesGet();

// The levels this build's architecture has, lowest first (Generic first, then each level that
// includes the ones before it); *plCount of them.
const int* KernelLevelsOfArchitecture(int* plCount);

// The highest level of this architecture that is at most lLevel (Generic when none is).
int KernelLevelAtMost(int lLevel);

// The level named by KMEMORY_CPU ("generic", "sse4.2", "avx2", "avx512", "neon"; "sse2", the
// older name of "sse4.2", caps there too), or -1 when the variable is unset or names no level
// of this architecture (no cap then).
int CpuLevelCapGet(const char* pszValue);

// The level the kernels of this process run at: the CPU's level, capped by KMEMORY_CPU.
int KernelLevelActive();

// "generic", "sse4.2", "avx2", "avx512" or "neon".
const char* KernelLevelName(int lLevel);

}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_KERNELS_CPU_LEVEL_H_
