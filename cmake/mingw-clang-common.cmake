# Shared part of the toolchain files that cross-compile k_memory for Windows on Linux: clang
# targeting a MinGW triple, the lld linker (which writes real PDBs), the mingw-w64 headers and
# runtime, and libstdc++ and libgcc from the posix-threads MinGW GCC (GoogleTest needs
# std::mutex, which the win32-threads libstdc++ lacks). Everything the runtime brings is linked
# statically into the library, so the DLL imports only system DLLs; the same holds for the
# 64-bit programs. The 32-bit programs load the C++ runtime as DLLs (see below).
#
# The including file sets KMEMORY_MINGW_TRIPLE and KMEMORY_MINGW_PROCESSOR.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${KMEMORY_MINGW_PROCESSOR})

find_program(KMEMORY_CLANG NAMES clang clang-14 REQUIRED)
find_program(KMEMORY_CLANGXX NAMES clang++ clang++-14 REQUIRED)
find_program(KMEMORY_WINDRES NAMES llvm-windres llvm-windres-14 REQUIRED)
set(CMAKE_C_COMPILER ${KMEMORY_CLANG})
set(CMAKE_CXX_COMPILER ${KMEMORY_CLANGXX})
set(CMAKE_RC_COMPILER ${KMEMORY_WINDRES})
set(CMAKE_C_COMPILER_TARGET ${KMEMORY_MINGW_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${KMEMORY_MINGW_TRIPLE})
# llvm-windres preprocesses with clang and needs to know the target.
set(CMAKE_RC_FLAGS_INIT "--target=${KMEMORY_MINGW_TRIPLE}")

# The mingw-w64 headers and import libraries.
set(CMAKE_SYSROOT /usr/${KMEMORY_MINGW_TRIPLE})
if(NOT EXISTS ${CMAKE_SYSROOT}/include/windows.h)
  message(FATAL_ERROR "mingw-w64 headers for ${KMEMORY_MINGW_TRIPLE} not found in ${CMAKE_SYSROOT}")
endif()

# clang does not recognise Debian's "12-posix" GCC directory as a GCC version, so the C++
# library's headers and the GCC runtime are named here.
file(GLOB KMEMORY_MINGW_GCC_DIRS LIST_DIRECTORIES true /usr/lib/gcc/${KMEMORY_MINGW_TRIPLE}/*-posix)
list(SORT KMEMORY_MINGW_GCC_DIRS COMPARE NATURAL ORDER DESCENDING)
list(GET KMEMORY_MINGW_GCC_DIRS 0 KMEMORY_MINGW_GCC_DIR)
if(NOT KMEMORY_MINGW_GCC_DIR OR NOT EXISTS ${KMEMORY_MINGW_GCC_DIR}/include/c++)
  message(FATAL_ERROR "the posix-threads MinGW GCC for ${KMEMORY_MINGW_TRIPLE} is missing "
                      "(install g++-mingw-w64-*-posix)")
endif()
set(KMEMORY_MINGW_CXX_INCLUDES
  "-isystem ${KMEMORY_MINGW_GCC_DIR}/include/c++"
  "-isystem ${KMEMORY_MINGW_GCC_DIR}/include/c++/${KMEMORY_MINGW_TRIPLE}"
  "-isystem ${KMEMORY_MINGW_GCC_DIR}/include/c++/backward"
)
list(JOIN KMEMORY_MINGW_CXX_INCLUDES " " KMEMORY_MINGW_CXX_INCLUDES)

set(CMAKE_CXX_FLAGS_INIT "${KMEMORY_MINGW_CXX_INCLUDES}")
set(KMEMORY_MINGW_LINK_FLAGS "-fuse-ld=lld -pthread -L${KMEMORY_MINGW_GCC_DIR}")
# 32-bit x86 MinGW code unwinds with DWARF tables, which GCC's crtbegin.o registers with the
# unwinder at start-up. clang would link the mingw-w64 runtime's own crtbegin.o, which does
# not, and then every exception thrown (GoogleTest throws and catches some) ends the program.
if(KMEMORY_MINGW_PROCESSOR STREQUAL "x86")
  string(APPEND KMEMORY_MINGW_LINK_FLAGS " -B${KMEMORY_MINGW_GCC_DIR}")
endif()
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${KMEMORY_MINGW_LINK_FLAGS} -static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${KMEMORY_MINGW_LINK_FLAGS} -static")
# On 32-bit x86, clang and GCC pass an argument of an empty class by value differently: GCC
# gives it a 4-byte stack slot, this clang passes nothing, and member functions there are
# thiscall, so the callee pops its arguments. Template code that both compilers instantiate,
# such as basic_string::_M_construct(first, last, forward_iterator_tag), is then emitted twice
# with two stack layouts. In a static link the linker keeps one copy, clang's, and the C++
# library's own compiled code (basic_string::substr, for one) calls it with GCC's layout: the
# stack pointer comes back 4 bytes off and the program faults, in GoogleTest's start-up or
# CLI11's parsing. Executables therefore load libstdc++ and libgcc as DLLs, each compiler's
# copies staying in its own module; the DLLs listed here are copied beside the programs. The
# library DLL still links the runtime statically: its code instantiates none of these.
if(KMEMORY_MINGW_PROCESSOR STREQUAL "x86")
  set(CMAKE_EXE_LINKER_FLAGS_INIT "${KMEMORY_MINGW_LINK_FLAGS}")
  set(KMEMORY_MINGW_RUNTIME_DLLS
    ${KMEMORY_MINGW_GCC_DIR}/libstdc++-6.dll
    ${KMEMORY_MINGW_GCC_DIR}/libgcc_s_dw2-1.dll
    ${CMAKE_SYSROOT}/lib/libwinpthread-1.dll
  )
else()
  set(CMAKE_EXE_LINKER_FLAGS_INIT "${KMEMORY_MINGW_LINK_FLAGS} -static")
endif()

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
