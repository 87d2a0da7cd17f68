# Builds 32-bit x86 Linux programs with the host's GCC (g++ -m32, Debian's g++-multilib).
# GoogleTest is compiled from its sources with the same flags (the system's is 64-bit only).
# Where the machine cannot start 32-bit programs, the tests run under qemu's user-mode
# emulator (see cmake/KMemoryEmulator.cmake).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -m32)

# The host's headers and libraries serve both widths (multiarch); find 32-bit libraries there.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
