// The SSE2 scan kernels: 16 bytes a step.

#include "kernels/kernel_levels.h"

#if KMEMORY_X86

#include <emmintrin.h>
#include <stddef.h>

#include "kernels/x86_target.h"

namespace kmemory_internal {

namespace {

// Equal bytes are counted in 8-bit lanes for at most 255 steps, then summed with psadbw.
KMEMORY_TARGET_SSE2
size_t CountByteSse2(const unsigned char* pStart, size_t uSize, unsigned char ucByte) {
  const __m128i xNeedle = _mm_set1_epi8(static_cast<char>(ucByte));
  size_t uCount = 0;
  size_t i = 0;
  while (uSize - i >= 16) {
    const size_t uSteps = (uSize - i) / 16 < 255 ? (uSize - i) / 16 : 255;
    __m128i xLanes = _mm_setzero_si128();
    for (size_t s = 0; s < uSteps; ++s, i += 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pStart + i));
      xLanes = _mm_sub_epi8(xLanes, _mm_cmpeq_epi8(x, xNeedle));
    }
    const __m128i xSums = _mm_sad_epu8(xLanes, _mm_setzero_si128());
    uCount += static_cast<size_t>(_mm_cvtsi128_si32(xSums)) +
              static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(xSums, 8)));
  }
  for (; i < uSize; ++i) uCount += pStart[i] == ucByte;
  return uCount;
}

}  // namespace

void ScanKernelsSse2Fill(ScanKernels* pScan) { pScan->pCountByte = CountByteSse2; }

}  // namespace kmemory_internal

#endif  // KMEMORY_X86
