// The entries of the edit kernel table written once over a level's vector type V
// (vector/vector_*.h), from the algorithms of the other edit_*.h headers, which a level's file
// includes before this one. Included by the levels' files inside their region
// (level_begin.h); includes nothing.

#ifndef K_MEMORY_SRC_KERNELS_ALGORITHMS_EDIT_TABLE_H_
#define K_MEMORY_SRC_KERNELS_ALGORITHMS_EDIT_TABLE_H_

// The sets that no matcher takes (an empty one, a large one without its vector tables) go to
// the generic kernels.
template <typename V>
size_t SubstituteInSetEntry(unsigned char* pStart, size_t uSize, unsigned char ucByteNew,
                            const ByteSet& set) {
  if (set.lMembers == 0) return 0;
  if (!SetMatcherFits(set)) return SubstituteInSetGeneric(pStart, uSize, ucByteNew, set);
  return SubstituteInSetWith<V>(pStart, uSize, ucByteNew, set);
}

template <typename V>
size_t SuppressInSetEntry(unsigned char* pStart, size_t uSize, const ByteSet& set) {
  if (set.lMembers == 0) return 0;
  if (!SetMatcherFits(set)) return SuppressInSetGeneric(pStart, uSize, set);
  return SuppressInSetWith<V>(pStart, uSize, set);
}

// Sets every entry of the table to the level's kernels.
template <typename V>
void EditKernelsFillWith(EditKernels* pEdit) {
  pEdit->pSubstituteByte = SubstituteByteWith<V>;
  pEdit->pSubstituteInSet = SubstituteInSetEntry<V>;
  pEdit->pSuppressByte = SuppressByteWith<V>;
  pEdit->pSuppressInSet = SuppressInSetEntry<V>;
  pEdit->pExpandByte = ExpandByteWith<V>;
  pEdit->pFillPattern = FillPatternWith<V>;
  pEdit->pSwapMirror = SwapMirrorWith<V>;
  pEdit->pExchange = ExchangeWith<V>;
  pEdit->pSwapAdjacent = SwapAdjacentWith<V>;
  pEdit->pInsertSpaced = InsertSpacedWith<V>;
  pEdit->pSuppressSpaced = SuppressSpacedWith<V>;
}

#endif  // K_MEMORY_SRC_KERNELS_ALGORITHMS_EDIT_TABLE_H_
