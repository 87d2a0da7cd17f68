# Cross-compiles k_memory for 64-bit Windows on Linux (clang, lld, mingw-w64). The test
# programs run under Wine's 64-bit loader, which Debian keeps beside the "wine" launcher; the
# launcher itself prefers the 32-bit loader whenever that is installed.
set(KMEMORY_MINGW_TRIPLE x86_64-w64-mingw32)
set(KMEMORY_MINGW_PROCESSOR AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-clang-common.cmake)

find_program(KMEMORY_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_CMAKE_FIND_ROOT_PATH)
if(KMEMORY_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KMEMORY_WINE64})
endif()
