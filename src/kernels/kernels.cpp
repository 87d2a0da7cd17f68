// The kernel table: the generic kernels first, then each x86 level up to the one chosen, or the
// NEON level on aarch64.

#include "kernels/kernels.h"

#include "kernels/cpu_level.h"
#include "kernels/kernel_levels.h"

namespace kmemory_internal {

Kernels KernelsForLevel(int lLevel) {
  const CpuFeatures& features = CpuFeaturesGet();
  lLevel = KernelLevelAtMost(lLevel < features.lLevel ? lLevel : features.lLevel);
  Kernels kernels = {};
  kernels.lLevel = lLevel;
  ScanKernelsGenericFill(&kernels.scan);
  ScanKernelsReverseGenericFill(&kernels.scan);
  EditKernelsGenericFill(&kernels.edit);
#if KMEMORY_X86
  if (lLevel >= KernelLevel_Sse42) ScanKernelsSse42Fill(&kernels.scan);
  if (lLevel >= KernelLevel_Avx2) ScanKernelsAvx2Fill(&kernels.scan);
  if (lLevel >= KernelLevel_Avx512) ScanKernelsAvx512Fill(&kernels.scan, features);
  if (lLevel >= KernelLevel_Sse42) EditKernelsSse42Fill(&kernels.edit);
  if (lLevel >= KernelLevel_Sse42 && features.bErms) EditKernelsSse42StringFill(&kernels.edit);
  if (lLevel >= KernelLevel_Avx2) EditKernelsAvx2Fill(&kernels.edit);
  if (lLevel >= KernelLevel_Avx512) EditKernelsAvx512Fill(&kernels.edit, features);
#endif
#if KMEMORY_NEON
  if (lLevel == KernelLevel_Neon) {
    ScanKernelsNeonFill(&kernels.scan);
    EditKernelsNeonFill(&kernels.edit);
  }
#endif
  return kernels;
}

std::atomic<const Kernels*> g_pKernelsActive{nullptr};

// Every thread that comes here before the address is published gets the same table (the
// static's own guard); the address is stored after the table is complete.
const Kernels& KernelsResolve() {
  static const Kernels kernels = KernelsForLevel(KernelLevelActive());
  g_pKernelsActive.store(&kernels, std::memory_order_release);
  return kernels;
}

}  // namespace kmemory_internal
