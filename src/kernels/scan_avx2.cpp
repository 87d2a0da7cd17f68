// The scan kernels of the AVX2 level: the algorithms of algorithms/scan_*.h over VectorAvx2,
// 32 bytes a vector.

#include "kernels/kernel_levels.h"

#if KMEMORY_X86

// The region's includes in their order (not sorted).
// clang-format off
#define KMEMORY_LEVEL_NAMESPACE avx2
#define KMEMORY_LEVEL_TARGET "avx2,bmi,bmi2,popcnt"
#include "kernels/level_begin.h"
#include "kernels/vector/vector_avx2.h"
#include "kernels/algorithms/scan_byte.h"
#include "kernels/algorithms/scan_set.h"
#include "kernels/algorithms/scan_block.h"
#include "kernels/algorithms/scan_blocks_start.h"
#include "kernels/algorithms/scan_reverse.h"
#include "kernels/algorithms/scan_fill.h"
#include "kernels/level_end.h"
// clang-format on

void kmemory_internal::ScanKernelsAvx2Fill(ScanKernels* p) { avx2::FillScans<avx2::VectorAvx2>(p); }

#endif  // KMEMORY_X86
