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

namespace kmemory_internal {

// The levels, each including the ones below it. The values are those of KMemory::CpuLevel.
//   Generic: portable C++ only.
//   Sse2:    SSE2 (every x86-64 CPU; checked at run time on i686).
//   Avx2:    AVX2 with BMI1, BMI2 and POPCNT, and the OS saving the YMM state.
//   Avx512:  AVX-512 F, BW and VL, and the OS saving the ZMM and mask state.
enum KernelLevel {
  KernelLevel_Generic = 0,
  KernelLevel_Sse2 = 1,
  KernelLevel_Avx2 = 2,
  KernelLevel_Avx512 = 3,
};

// What the CPU offers beyond its level, for kernels that have a faster form with it.
struct CpuFeatures {
  int lLevel;   // the highest KernelLevel the CPU and the OS support
  bool bVbmi2;  // AVX-512 VBMI2 (byte compress and expand), meaningful at Avx512
  bool bVbmi;   // AVX-512 VBMI (byte permutes over a whole register), meaningful at Avx512
};

// Reads the CPU once; the same answer on every call.
const CpuFeatures& CpuFeaturesGet();

// The level named by KMEMORY_CPU ("generic", "sse2", "avx2", "avx512"), or -1 when the variable
// is unset or names no level (no cap then).
int CpuLevelCapGet(const char* pszValue);

// The level the kernels of this process run at: the CPU's level, capped by KMEMORY_CPU.
int KernelLevelActive();

// "generic", "sse2", "avx2" or "avx512".
const char* KernelLevelName(int lLevel);

}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_KERNELS_CPU_LEVEL_H_
