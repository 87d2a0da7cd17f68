// The scan kernels of the 128-bit x86 level (SSSE3, SSE4.1, SSE4.2, POPCNT): the algorithms of
// algorithms/scan_*.h over VectorSse42, 16 bytes a vector.

#include "kernels/kernel_levels.h"

#if KMEMORY_X86

// The region's includes in their order (not sorted).
// clang-format off
#define KMEMORY_LEVEL_NAMESPACE sse42
#define KMEMORY_LEVEL_TARGET "ssse3,sse4.1,sse4.2,popcnt"
#include "kernels/level_begin.h"
#include "kernels/vector/vector_sse42.h"
#include "kernels/algorithms/scan_byte.h"
#include "kernels/algorithms/scan_set.h"
#include "kernels/algorithms/scan_block.h"
#include "kernels/algorithms/scan_blocks_start.h"
#include "kernels/algorithms/scan_reverse.h"
#include "kernels/algorithms/scan_fill.h"
#include "kernels/level_end.h"
// clang-format on

void kmemory_internal::ScanKernelsSse42Fill(ScanKernels* p) {
  sse42::FillScans<sse42::VectorSse42>(p);
}

#endif  // KMEMORY_X86
