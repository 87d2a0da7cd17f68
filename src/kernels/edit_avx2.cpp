// The edit kernels of the AVX2 level: the algorithms written once over the level's vector
// type, 32 bytes a vector (byte shuffles within 16-byte lanes).

#include "kernels/kernel_levels.h"

#if KMEMORY_X86

#define KMEMORY_LEVEL_NAMESPACE avx2
#define KMEMORY_LEVEL_TARGET "avx2,bmi,bmi2,popcnt"
#include "kernels/level_begin.h"
#include "kernels/vector/vector_avx2.h"
#include "kernels/algorithms/edit_match.h"
#include "kernels/algorithms/edit_substitute.h"
#include "kernels/algorithms/edit_suppress.h"
#include "kernels/algorithms/edit_expand.h"
#include "kernels/algorithms/edit_fill.h"
#include "kernels/algorithms/edit_swap.h"
#include "kernels/algorithms/edit_spaced.h"
#include "kernels/algorithms/edit_table.h"

void EditKernelsFill(EditKernels* pEdit) { EditKernelsFillWith<VectorAvx2>(pEdit); }

#include "kernels/level_end.h"

namespace kmemory_internal {

void EditKernelsAvx2Fill(EditKernels* pEdit) { avx2::EditKernelsFill(pEdit); }

}  // namespace kmemory_internal

#endif  // KMEMORY_X86
