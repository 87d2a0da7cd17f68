// The edit kernels of the 128-bit x86 level (SSSE3, SSE4.1, SSE4.2, POPCNT): the algorithms
// written once over the level's vector type, 16 bytes a vector (see edit_level.h).

#include "kernels/kernel_levels.h"

#if KMEMORY_X86
#define KMEMORY_LEVEL_NAMESPACE sse42
#define KMEMORY_LEVEL_TARGET "ssse3,sse4.1,sse4.2,popcnt"
#define KMEMORY_EDIT_LEVEL_VECTOR VectorSse42
#define KMEMORY_EDIT_LEVEL_FILL EditKernelsSse42Fill
#define KMEMORY_EDIT_LEVEL_STRING_FILL EditKernelsSse42StringFill
#include "kernels/level_begin.h"
#include "kernels/vector/vector_sse42.h"
#include "kernels/edit_level.h"
#endif  // KMEMORY_X86
