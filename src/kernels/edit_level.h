// The body of a level's edit kernel file: the algorithms written once over the level's vector
// type (algorithms/edit_*.h) compiled in the level's region, and the level's fill function,
// which sets every entry of the edit table to them. Implementation details of k_memory.
//
// A level's file defines KMEMORY_LEVEL_NAMESPACE and KMEMORY_LEVEL_TARGET (see level_begin.h),
// KMEMORY_EDIT_LEVEL_VECTOR (its vector type) and KMEMORY_EDIT_LEVEL_FILL (the name of its fill
// function in kernel_levels.h), includes level_begin.h and its vector header, then this header.
// A level whose vector type copies by string instructions (V::CopyForwardString) may also define
// KMEMORY_EDIT_LEVEL_STRING_FILL, the name of the function that sets its fill that uses them.

#ifndef KMEMORY_LEVEL_REGION_OPEN
#error "a level's file opens its region (level_begin.h) before it includes edit_level.h"
#endif

#include "kernels/algorithms/scan_byte.h"
#include "kernels/algorithms/scan_set.h"
#include "kernels/algorithms/edit_expand.h"
#include "kernels/algorithms/edit_fill.h"
#include "kernels/algorithms/edit_match.h"
#include "kernels/algorithms/edit_spaced.h"
#include "kernels/algorithms/edit_substitute.h"
#include "kernels/algorithms/edit_suppress.h"
#include "kernels/algorithms/edit_swap.h"
#include "kernels/algorithms/edit_table.h"

void EditKernelsFill(EditKernels* pEdit) { EditKernelsFillWith<KMEMORY_EDIT_LEVEL_VECTOR>(pEdit); }
#ifdef KMEMORY_EDIT_LEVEL_STRING_FILL
void EditKernelsStringFill(EditKernels* pEdit) {
  pEdit->pFillPattern = FillPatternWith<KMEMORY_EDIT_LEVEL_VECTOR, true>;
}
#endif

#include "kernels/level_end.h"

namespace kmemory_internal {

void KMEMORY_EDIT_LEVEL_FILL(EditKernels* pEdit) {
  KMEMORY_LEVEL_NAMESPACE::EditKernelsFill(pEdit);
}
#ifdef KMEMORY_EDIT_LEVEL_STRING_FILL
void KMEMORY_EDIT_LEVEL_STRING_FILL(EditKernels* pEdit) {
  KMEMORY_LEVEL_NAMESPACE::EditKernelsStringFill(pEdit);
}
#endif

}  // namespace kmemory_internal
