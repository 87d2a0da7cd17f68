// The AVX-512 scan kernels: 64 bytes a step, compares into mask registers.

#include "kernels/kernel_levels.h"

#if KMEMORY_X86

#include <immintrin.h>
#include <stddef.h>

#include "kernels/x86_target.h"

namespace kmemory_internal {

namespace {

// The tail is loaded with a mask, which reads (and faults on) no byte outside the range.
KMEMORY_TARGET_AVX512
size_t CountByteAvx512(const unsigned char* pStart, size_t uSize, unsigned char ucByte) {
  const __m512i zNeedle = _mm512_set1_epi8(static_cast<char>(ucByte));
  size_t uCount = 0;
  size_t i = 0;
  for (; uSize - i >= 64; i += 64) {
    const __m512i z = _mm512_loadu_si512(pStart + i);
    uCount += static_cast<size_t>(__builtin_popcountll(_mm512_cmpeq_epi8_mask(z, zNeedle)));
  }
  if (i < uSize) {
    const __mmask64 kTail = (1ull << (uSize - i)) - 1;  // uSize - i is below 64
    const __m512i z = _mm512_maskz_loadu_epi8(kTail, pStart + i);
    uCount +=
        static_cast<size_t>(__builtin_popcountll(_mm512_mask_cmpeq_epi8_mask(kTail, z, zNeedle)));
  }
  return uCount;
}

}  // namespace

void ScanKernelsAvx512Fill(ScanKernels* pScan, const CpuFeatures& features) {
  (void)features;
  pScan->pCountByte = CountByteAvx512;
}

}  // namespace kmemory_internal

#endif  // KMEMORY_X86
