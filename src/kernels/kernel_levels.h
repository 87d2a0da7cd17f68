// The fill functions of each level's source file: each sets the entries of the table that its
// level does better than the levels below, and leaves the others as they are. Implementation
// details of k_memory.

#ifndef K_MEMORY_SRC_KERNELS_KERNEL_LEVELS_H_
#define K_MEMORY_SRC_KERNELS_KERNEL_LEVELS_H_

#include "kernels/cpu_level.h"
#include "kernels/kernels.h"

namespace kmemory_internal {

void ScanKernelsGenericFill(ScanKernels* pScan);
void EditKernelsGenericFill(EditKernels* pEdit);

#if KMEMORY_X86
void ScanKernelsSse2Fill(ScanKernels* pScan);
void ScanKernelsAvx2Fill(ScanKernels* pScan);
void ScanKernelsAvx512Fill(ScanKernels* pScan, const CpuFeatures& features);
#endif

}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_KERNELS_KERNEL_LEVELS_H_
