// The edit kernels of the NEON level (aarch64's Advanced SIMD): the algorithms written once over
// the level's vector type, 16 bytes a vector. NEON is part of every aarch64 CPU's baseline, so
// the region needs no target of its own.

#include "kernels/kernel_levels.h"

#if KMEMORY_NEON

#define KMEMORY_LEVEL_NAMESPACE neon
#include "kernels/level_begin.h"
#include "kernels/vector/vector_neon.h"
#include "kernels/algorithms/edit_match.h"
#include "kernels/algorithms/edit_substitute.h"
#include "kernels/algorithms/edit_suppress.h"
#include "kernels/algorithms/edit_expand.h"
#include "kernels/algorithms/edit_fill.h"
#include "kernels/algorithms/edit_swap.h"
#include "kernels/algorithms/edit_spaced.h"
#include "kernels/algorithms/edit_table.h"

void EditKernelsFill(EditKernels* pEdit) { EditKernelsFillWith<VectorNeon>(pEdit); }

#include "kernels/level_end.h"

namespace kmemory_internal {

void EditKernelsNeonFill(EditKernels* pEdit) { neon::EditKernelsFill(pEdit); }

}  // namespace kmemory_internal

#endif  // KMEMORY_NEON
