# Cross-compiles k_memory for 32-bit Windows on Linux (clang, lld, mingw-w64). The test
# programs run under Wine: ctest and gtest_discover_tests start them through the emulator.
set(KMEMORY_MINGW_TRIPLE i686-w64-mingw32)
set(KMEMORY_MINGW_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-clang-common.cmake)

find_program(KMEMORY_WINE NAMES wine)
if(KMEMORY_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KMEMORY_WINE})
endif()
