// CPU detection: cpuid for what the processor implements, xgetbv for what the operating system
// saves on a context switch (a vector register file the OS does not save cannot be used).

#include "kernels/cpu_level.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#if KMEMORY_X86
#include <cpuid.h>
#endif

namespace kmemory_internal {

namespace {

#if KMEMORY_X86

struct CpuidRegisters {
  unsigned uEax, uEbx, uEcx, uEdx;
};

CpuidRegisters Cpuid(unsigned uLeaf, unsigned uSubleaf) {
  CpuidRegisters r = {0, 0, 0, 0};
  if (!__get_cpuid_count(uLeaf, uSubleaf, &r.uEax, &r.uEbx, &r.uEcx, &r.uEdx)) {
    r = CpuidRegisters{0, 0, 0, 0};
  }
  return r;
}

// XCR0: which register states the OS saves. Only read when cpuid reports OSXSAVE.
uint64_t XcrFeatureMask() {
  unsigned uLow = 0, uHigh = 0;
  __asm__ volatile("xgetbv" : "=a"(uLow), "=d"(uHigh) : "c"(0));
  return (static_cast<uint64_t>(uHigh) << 32) | uLow;
}

CpuFeatures CpuRead() {
  CpuFeatures features = {KernelLevel_Generic, false, false, false};
  const CpuidRegisters leaf1 = Cpuid(1, 0);
  const bool bSse2 = (leaf1.uEdx >> 26) & 1;
  const bool bSsse3 = (leaf1.uEcx >> 9) & 1;
  const bool bSse41 = (leaf1.uEcx >> 19) & 1;
  const bool bSse42 = (leaf1.uEcx >> 20) & 1;
  const bool bPopcnt = (leaf1.uEcx >> 23) & 1;
  if (!bSse2 || !bSsse3 || !bSse41 || !bSse42 || !bPopcnt) return features;
  features.lLevel = KernelLevel_Sse42;
  const CpuidRegisters leaf7 = Cpuid(7, 0);
  features.bErms = (leaf7.uEbx >> 9) & 1;

  const bool bOsxsave = (leaf1.uEcx >> 27) & 1;
  const bool bAvx = (leaf1.uEcx >> 28) & 1;
  if (!bOsxsave || !bAvx) return features;
  const uint64_t ullXcr0 = XcrFeatureMask();
  const bool bYmmSaved = (ullXcr0 & 0x6) == 0x6;    // SSE and AVX state
  const bool bZmmSaved = (ullXcr0 & 0xE6) == 0xE6;  // plus opmask and both ZMM halves
  const bool bAvx2 = (leaf7.uEbx >> 5) & 1;
  const bool bBmi1 = (leaf7.uEbx >> 3) & 1;
  const bool bBmi2 = (leaf7.uEbx >> 8) & 1;
  if (!bYmmSaved || !bAvx2 || !bBmi1 || !bBmi2) return features;
  features.lLevel = KernelLevel_Avx2;

  const bool bAvx512F = (leaf7.uEbx >> 16) & 1;
  const bool bAvx512Bw = (leaf7.uEbx >> 30) & 1;
  const bool bAvx512Vl = (leaf7.uEbx >> 31) & 1;
  if (!bZmmSaved || !bAvx512F || !bAvx512Bw || !bAvx512Vl) return features;
  features.lLevel = KernelLevel_Avx512;
  features.bVbmi2 = (leaf7.uEcx >> 6) & 1;
  features.bVbmi = (leaf7.uEcx >> 1) & 1;
  return features;
}

#elif KMEMORY_NEON

CpuFeatures CpuRead() { return CpuFeatures{KernelLevel_Neon, false, false, false}; }

#else

CpuFeatures CpuRead() { return CpuFeatures{KernelLevel_Generic, false, false, false}; }

#endif

const char* const kLevelNames[KernelLevel_Count] = {"generic", "sse4.2", "avx2", "avx512",
                                                    "neon"};

#if KMEMORY_X86
const int kArchitectureLevels[] = {KernelLevel_Generic, KernelLevel_Sse42, KernelLevel_Avx2,
                                   KernelLevel_Avx512};
#elif KMEMORY_NEON
const int kArchitectureLevels[] = {KernelLevel_Generic, KernelLevel_Neon};
#else
const int kArchitectureLevels[] = {KernelLevel_Generic};
#endif
constexpr int kArchitectureLevelCount =
    static_cast<int>(sizeof kArchitectureLevels / sizeof kArchitectureLevels[0]);

}  // namespace

const int* KernelLevelsOfArchitecture(int* plCount) {
  *plCount = kArchitectureLevelCount;
  return kArchitectureLevels;
}

// The levels of one architecture rise with their values, so the highest one at most lLevel is
// the last of them that is not above it.
int KernelLevelAtMost(int lLevel) {
  int lFound = KernelLevel_Generic;
  for (int l : kArchitectureLevels) {
    if (l <= lLevel) lFound = l;
  }
  return lFound;
}

const CpuFeatures& CpuFeaturesGet() {
  static const CpuFeatures features = CpuRead();
  return features;
}

int CpuLevelCapGet(const char* pszValue) {
  if (pszValue == nullptr) return -1;
#if KMEMORY_X86
  if (strcmp(pszValue, "sse2") == 0) return KernelLevel_Sse42;
#endif
  for (int l : kArchitectureLevels) {
    if (strcmp(pszValue, kLevelNames[l]) == 0) return l;
  }
  return -1;
}

int KernelLevelActive() {
  static const int lLevel = [] {
    const int lCpu = CpuFeaturesGet().lLevel;
    const int lCap = CpuLevelCapGet(getenv("KMEMORY_CPU"));
    return lCap >= 0 && lCap < lCpu ? lCap : lCpu;
  }();
  return lLevel;
}

const char* KernelLevelName(int lLevel) {
  if (lLevel < KernelLevel_Generic || lLevel >= KernelLevel_Count) return "generic";
  return kLevelNames[lLevel];
}

}  // namespace kmemory_internal
