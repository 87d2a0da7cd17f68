// A level's entries of the scan table: the scans of algorithms/scan_*.h over its vector type V.
// Included by the levels' files inside their region, after those headers; includes nothing.

#ifndef K_MEMORY_SRC_KERNELS_ALGORITHMS_SCAN_FILL_H_
#define K_MEMORY_SRC_KERNELS_ALGORITHMS_SCAN_FILL_H_

template <typename V>
void FillScans(ScanKernels* pScan) {
  pScan->pCountByte = CountByteWith<V>;
  pScan->pFindInSet = FindInSetWith<V>;
  pScan->pCountInSet = CountInSetWith<V>;
  pScan->pFindBlock = FindBlockWith<V>;
  pScan->pFindBlockEach = FindBlockEachWith<V>;
  pScan->pFindBlocksStart = FindBlocksStartWith<V>;
#if !defined(__GLIBC__)
  // With glibc the entry stays the generic level's, the C library's memrchr, which
  // FindByteLastWith would only call in turn.
  pScan->pFindByteLast = FindByteLastWith<V>;
#endif
  pScan->pFindInSetLast = FindInSetLastWith<V>;
  pScan->pFindBlockLast = FindBlockLastWith<V>;
}

#endif  // K_MEMORY_SRC_KERNELS_ALGORITHMS_SCAN_FILL_H_
