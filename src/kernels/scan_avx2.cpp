// The AVX2 scan kernels: 32 bytes a step.

#include "kernels/kernel_levels.h"

#if KMEMORY_X86

#include <immintrin.h>
#include <stddef.h>

#include "kernels/x86_target.h"

namespace kmemory_internal {

namespace {

// Equal bytes are counted in 8-bit lanes for at most 255 steps, then summed with vpsadbw.
KMEMORY_TARGET_AVX2
size_t CountByteAvx2(const unsigned char* pStart, size_t uSize, unsigned char ucByte) {
  const __m256i yNeedle = _mm256_set1_epi8(static_cast<char>(ucByte));
  size_t uCount = 0;
  size_t i = 0;
  while (uSize - i >= 32) {
    const size_t uSteps = (uSize - i) / 32 < 255 ? (uSize - i) / 32 : 255;
    __m256i yLanes = _mm256_setzero_si256();
    for (size_t s = 0; s < uSteps; ++s, i += 32) {
      const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pStart + i));
      yLanes = _mm256_sub_epi8(yLanes, _mm256_cmpeq_epi8(y, yNeedle));
    }
    const __m256i ySums = _mm256_sad_epu8(yLanes, _mm256_setzero_si256());
    const __m128i xSums =
        _mm_add_epi64(_mm256_castsi256_si128(ySums), _mm256_extracti128_si256(ySums, 1));
    uCount += static_cast<size_t>(_mm_cvtsi128_si32(xSums)) +
              static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(xSums, 8)));
  }
  for (; i < uSize; ++i) uCount += pStart[i] == ucByte;
  return uCount;
}

}  // namespace

void ScanKernelsAvx2Fill(ScanKernels* pScan) { pScan->pCountByte = CountByteAvx2; }

}  // namespace kmemory_internal

#endif  // KMEMORY_X86
