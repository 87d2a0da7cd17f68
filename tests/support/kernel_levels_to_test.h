// The kernel tables the kernel tests hold to their models: every level up to the one this
// process runs at (KMEMORY_CPU caps it), each once, and at AVX-512 also the table of a CPU
// without the optional extensions (VBMI, VBMI2), whose kernels this CPU can run too.

#ifndef K_MEMORY_TESTS_SUPPORT_KERNEL_LEVELS_TO_TEST_H_
#define K_MEMORY_TESTS_SUPPORT_KERNEL_LEVELS_TO_TEST_H_

#include <string>
#include <vector>

#include "kernels/cpu_level.h"
#include "kernels/kernel_levels.h"
#include "kernels/kernels.h"

namespace kmemory_test {

inline std::vector<kmemory_internal::Kernels> LevelsToTest() {
  namespace ki = kmemory_internal;
  std::vector<ki::Kernels> levels;
  int lCount = 0;
  const int* plLevels = ki::KernelLevelsOfArchitecture(&lCount);
  for (int k = 0; k < lCount; ++k) {
    if (plLevels[k] <= ki::KernelLevelActive()) levels.push_back(ki::KernelsForLevel(plLevels[k]));
  }
#if KMEMORY_X86
  const ki::CpuFeatures& features = ki::CpuFeaturesGet();
  if (ki::KernelLevelActive() == ki::KernelLevel_Avx512 && (features.bVbmi || features.bVbmi2)) {
    ki::Kernels plain = ki::KernelsForLevel(ki::KernelLevel_Avx2);
    ki::CpuFeatures without = features;
    without.bVbmi = false;
    without.bVbmi2 = false;
    ki::ScanKernelsAvx512Fill(&plain.scan, without);
    ki::EditKernelsAvx512Fill(&plain.edit, without);
    plain.lLevel = ki::KernelLevel_Avx512;
    levels.push_back(plain);
  }
#endif
  return levels;
}

inline std::string LevelTrace(const kmemory_internal::Kernels& kernels) {
  return std::string("level ") + kmemory_internal::KernelLevelName(kernels.lLevel);
}

}  // namespace kmemory_test

#endif  // K_MEMORY_TESTS_SUPPORT_KERNEL_LEVELS_TO_TEST_H_
