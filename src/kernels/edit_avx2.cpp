// The edit kernels of the AVX2 level: the algorithms written once over the level's vector
// type, 32 bytes a vector, byte shuffles within 16-byte lanes (see edit_level.h).

#include "kernels/kernel_levels.h"

#if KMEMORY_X86
#define KMEMORY_LEVEL_NAMESPACE avx2
#define KMEMORY_LEVEL_TARGET "avx2,bmi,bmi2,popcnt"
#define KMEMORY_EDIT_LEVEL_VECTOR VectorAvx2
#define KMEMORY_EDIT_LEVEL_FILL EditKernelsAvx2Fill
#include "kernels/level_begin.h"
#include "kernels/vector/vector_sse42.h"
#include "kernels/vector/vector_avx2.h"
#include "kernels/edit_level.h"
#endif  // KMEMORY_X86
