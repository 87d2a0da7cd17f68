// The byte scans written once over a level's vector type V (vector/vector_*.h): counting one
// byte. Included by the levels' files inside their region (level_begin.h); includes nothing.

#ifndef K_MEMORY_SRC_KERNELS_ALGORITHMS_SCAN_BYTE_H_
#define K_MEMORY_SRC_KERNELS_ALGORITHMS_SCAN_BYTE_H_

// Equal bytes are counted in 8-bit lanes for at most 255 vectors, then the lanes are summed;
// the last bytes, fewer than a vector, one by one.
template <typename V>
size_t CountByteWith(const unsigned char* pStart, size_t uSize, unsigned char ucByte) {
  const typename V::Reg needle = V::Splat(ucByte);
  size_t uCount = 0;
  size_t i = 0;
  while (uSize - i >= V::kBytes) {
    const size_t uVectors = (uSize - i) / V::kBytes;
    const size_t uSteps = uVectors < 255 ? uVectors : 255;
    typename V::Reg lanes = V::Zero();
    for (size_t s = 0; s < uSteps; ++s, i += V::kBytes) {
      lanes = V::CountAdd(lanes, V::Eq(V::Load(pStart + i), needle));
    }
    uCount += V::CountSum(lanes);
  }
  for (; i < uSize; ++i) uCount += pStart[i] == ucByte;
  return uCount;
}

#endif  // K_MEMORY_SRC_KERNELS_ALGORITHMS_SCAN_BYTE_H_
