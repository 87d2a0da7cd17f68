// The edit kernels of the 128-bit x86 level (SSSE3, SSE4.1, SSE4.2, POPCNT): the algorithms
// written once over the level's vector type, 16 bytes a vector.

#include "kernels/kernel_levels.h"

#if KMEMORY_X86

#define KMEMORY_LEVEL_NAMESPACE sse42
#define KMEMORY_LEVEL_TARGET "ssse3,sse4.1,sse4.2,popcnt"
#include "kernels/level_begin.h"
#include "kernels/vector/vector_sse42.h"
#include "kernels/algorithms/edit_match.h"
#include "kernels/algorithms/edit_substitute.h"
#include "kernels/algorithms/edit_suppress.h"
#include "kernels/algorithms/edit_expand.h"
#include "kernels/algorithms/edit_fill.h"
#include "kernels/algorithms/edit_swap.h"
#include "kernels/algorithms/edit_spaced.h"
#include "kernels/algorithms/edit_table.h"

void EditKernelsFill(EditKernels* pEdit) { EditKernelsFillWith<VectorSse42>(pEdit); }

#include "kernels/level_end.h"

namespace kmemory_internal {

void EditKernelsSse42Fill(EditKernels* pEdit) { sse42::EditKernelsFill(pEdit); }

}  // namespace kmemory_internal

#endif  // KMEMORY_X86
