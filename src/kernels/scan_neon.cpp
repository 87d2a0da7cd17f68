// The scan kernels of the NEON level (aarch64's Advanced SIMD): the algorithms of
// algorithms/scan_*.h over VectorNeon, 16 bytes a vector. NEON is part of every aarch64 CPU's
// baseline, so the region needs no target of its own.

#include "kernels/kernel_levels.h"

#if KMEMORY_NEON

#define KMEMORY_LEVEL_NAMESPACE neon
#include "kernels/level_begin.h"
#include "kernels/vector/vector_neon.h"
#include "kernels/algorithms/scan_byte.h"
#include "kernels/algorithms/scan_set.h"
#include "kernels/algorithms/scan_block.h"
#include "kernels/algorithms/scan_blocks_start.h"
#include "kernels/algorithms/scan_reverse.h"
#include "kernels/algorithms/scan_fill.h"
#include "kernels/level_end.h"

namespace kmemory_internal {

void ScanKernelsNeonFill(ScanKernels* pScan) { neon::FillScans<neon::VectorNeon>(pScan); }

}  // namespace kmemory_internal

#endif  // KMEMORY_NEON
