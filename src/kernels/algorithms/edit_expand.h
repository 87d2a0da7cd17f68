// The build of a one-byte block's replacement written once over a level's vector type V
// (vector/vector_*.h). Included by the levels' files inside their region (level_begin.h);
// includes nothing.

#ifndef K_MEMORY_SRC_KERNELS_ALGORITHMS_EDIT_EXPAND_H_
#define K_MEMORY_SRC_KERNELS_ALGORITHMS_EDIT_EXPAND_H_

// Each step copies a vector's bytes, gap by gap between the occurrences, with whole-register
// stores that reach past what they mean (the next store writes over the excess), while the
// source has two vectors left and the destination room for the largest step; the generic
// kernel finishes. A replacement longer than a vector goes to the generic kernel.
template <typename V>
size_t ExpandByteWith(unsigned char* pWrite, size_t uRoom, const unsigned char* pRead, size_t uSize,
                      unsigned char ucByte, const unsigned char* pNew, size_t uNewSize) {
  constexpr size_t kW = V::kBytes;
  if (uNewSize > kW) return ExpandByteGeneric(pWrite, uRoom, pRead, uSize, ucByte, pNew, uNewSize);
  unsigned char* const pWriteStart = pWrite;
  unsigned char* const pWriteEnd = pWrite + uRoom;
  const unsigned char* const pReadEnd = pRead + uSize;
  const typename V::Reg needle = V::Splat(ucByte);
  unsigned char aucNew[kW] = {};
  if (uNewSize != 0) memcpy(aucNew, pNew, uNewSize);
  const typename V::Reg fresh = V::Load(aucNew);
  const size_t uStepRoom = kW * (uNewSize > 1 ? uNewSize : 1) + kW;
  while (static_cast<size_t>(pReadEnd - pRead) >= 2 * kW &&
         static_cast<size_t>(pWriteEnd - pWrite) >= uStepRoom) {
    typename V::Mask hits = V::MaskOf(V::Eq(V::Load(pRead), needle));
    size_t uPos = 0;
    while (hits.Any()) {
      const size_t uHit = hits.First();
      V::Store(pWrite, V::Load(pRead + uPos));
      pWrite += uHit - uPos;
      V::Store(pWrite, fresh);
      pWrite += uNewSize;
      uPos = uHit + 1;
      hits.ClearFirst();
    }
    V::Store(pWrite, V::Load(pRead + uPos));
    pWrite += kW - uPos;
    pRead += kW;
  }
  pWrite += ExpandByteGeneric(pWrite, static_cast<size_t>(pWriteEnd - pWrite), pRead,
                              static_cast<size_t>(pReadEnd - pRead), ucByte, pNew, uNewSize);
  return static_cast<size_t>(pWrite - pWriteStart);
}

#endif  // K_MEMORY_SRC_KERNELS_ALGORITHMS_EDIT_EXPAND_H_
