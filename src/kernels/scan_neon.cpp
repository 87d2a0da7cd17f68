// The NEON scan kernels (aarch64's Advanced SIMD, 16 bytes a step): the algorithms written once
// over a level's vector type, instantiated for VectorNeon. NEON is part of every aarch64 CPU's
// baseline, so the region needs no target of its own.

#include "kernels/kernel_levels.h"

#if KMEMORY_NEON

#include <stddef.h>

#define KMEMORY_LEVEL_NAMESPACE neon
#include "kernels/level_begin.h"
#include "kernels/vector/vector_neon.h"
#include "kernels/algorithms/scan_byte.h"
#include "kernels/level_end.h"

namespace kmemory_internal {

namespace {

size_t CountByteNeon(const unsigned char* pStart, size_t uSize, unsigned char ucByte) {
  return neon::CountByteWith<neon::VectorNeon>(pStart, uSize, ucByte);
}

}  // namespace

void ScanKernelsNeonFill(ScanKernels* pScan) { pScan->pCountByte = CountByteNeon; }

}  // namespace kmemory_internal

#endif  // KMEMORY_NEON
