// The edit kernels of the NEON level (aarch64's Advanced SIMD): the algorithms written once over
// the level's vector type, 16 bytes a vector (see edit_level.h). NEON is part of every aarch64
// CPU's baseline, so the region needs no target of its own.

#include "kernels/kernel_levels.h"

#if KMEMORY_NEON
#define KMEMORY_LEVEL_NAMESPACE neon
#define KMEMORY_EDIT_LEVEL_VECTOR VectorNeon
#define KMEMORY_EDIT_LEVEL_FILL EditKernelsNeonFill
#include "kernels/level_begin.h"
#include "kernels/vector/vector_neon.h"
#include "kernels/edit_level.h"
#endif  // KMEMORY_NEON
