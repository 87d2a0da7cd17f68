# Cross-compiles k_memory for 32-bit Windows on Linux (clang, lld, mingw-w64). The test
# programs run under Wine: ctest and gtest_discover_tests start them through the emulator.
set(KMEMORY_MINGW_TRIPLE i686-w64-mingw32)
set(KMEMORY_MINGW_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-clang-common.cmake)

find_program(KMEMORY_WINE NAMES wine)
if(KMEMORY_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KMEMORY_WINE})
endif()

# Exceptions on i686 unwind through DWARF tables, which GCC's crtbegin.o registers as the
# program starts; mingw-w64's own crtbegin.o, which clang takes by default, registers nothing,
# so every throw would end the program. -B makes clang take GCC's pair.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -B${KMEMORY_MINGW_GCC_DIR}")
string(APPEND CMAKE_SHARED_LINKER_FLAGS_INIT " -B${KMEMORY_MINGW_GCC_DIR}")
string(APPEND CMAKE_MODULE_LINKER_FLAGS_INIT " -B${KMEMORY_MINGW_GCC_DIR}")
