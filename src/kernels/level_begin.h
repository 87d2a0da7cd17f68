// Opens a level's region in a level's source file: everything from here to level_end.h is
// compiled for that level's instructions and lies in a namespace of its own, so that the
// algorithms written once over a vector type (and any inline helper they define) are compiled
// once per level, each copy with its own name. The library's other code, and the headers it
// shares with every level, stay at the target's baseline: they are included here, before the
// region opens, and must not be included inside it.
//
// Before including this header a level's file defines
//   KMEMORY_LEVEL_NAMESPACE  the level's namespace inside kmemory_internal (sse42, avx2, ...)
//   KMEMORY_LEVEL_TARGET     the instructions as a target string ("avx2,bmi,bmi2,popcnt"), or
//                            leaves it undefined where the baseline has the level's
//                            instructions (NEON on aarch64)
// and then includes its vector type and the algorithms' headers, which include nothing
// themselves. Implementation details of k_memory.

#ifndef KMEMORY_LEVEL_NAMESPACE
#error "a level's file defines KMEMORY_LEVEL_NAMESPACE before it includes level_begin.h"
#endif
#ifdef KMEMORY_LEVEL_REGION_OPEN
#error "level_begin.h is included once per file, and closed by level_end.h"
#endif
#define KMEMORY_LEVEL_REGION_OPEN 1

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "kernels/cpu_level.h"
#include "kernels/kernel_levels.h"
#include "kernels/probe_offsets.h"
#include "kernels/vector/position_mask.h"

#if KMEMORY_X86
#include <immintrin.h>
#elif KMEMORY_NEON
#include <arm_neon.h>
#endif

#define KMEMORY_LEVEL_STRINGIFY_(x) #x
#define KMEMORY_LEVEL_STRINGIFY(x) KMEMORY_LEVEL_STRINGIFY_(x)

#ifdef KMEMORY_LEVEL_TARGET
#if defined(__clang__)
_Pragma(KMEMORY_LEVEL_STRINGIFY(
    clang attribute push(__attribute__((target(KMEMORY_LEVEL_TARGET))), apply_to = function)))
#elif defined(__GNUC__)
#pragma GCC push_options
_Pragma(KMEMORY_LEVEL_STRINGIFY(GCC target(KMEMORY_LEVEL_TARGET)))
#else
#error "the x86 levels need GCC or Clang"
#endif
#endif

namespace kmemory_internal {
namespace KMEMORY_LEVEL_NAMESPACE {
