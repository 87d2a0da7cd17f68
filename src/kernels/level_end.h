// Closes the region that level_begin.h opened.

#ifndef KMEMORY_LEVEL_REGION_OPEN
#error "level_end.h closes the region of level_begin.h"
#endif

}  // namespace KMEMORY_LEVEL_NAMESPACE
}  // namespace kmemory_internal

#ifdef KMEMORY_LEVEL_TARGET
#if defined(__clang__)
#pragma clang attribute pop
#elif defined(__GNUC__)
#pragma GCC pop_options
#endif
#endif

#undef KMEMORY_LEVEL_REGION_OPEN
