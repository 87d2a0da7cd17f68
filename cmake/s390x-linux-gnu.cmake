# Builds 64-bit IBM Z Linux programs (s390x, big-endian) with the host's clang
# (--target=s390x-linux-gnu) against Debian's cross headers and libraries
# (libc6-dev-s390x-cross, libstdc++-12-dev-s390x-cross) under /usr/s390x-linux-gnu and
# /usr/lib/gcc-cross/s390x-linux-gnu, linked by GNU ld (binutils-s390x-linux-gnu: lld has no
# s390x support). The library runs its generic kernels there; the build shows that they, and
# everything else, are endian-clean. GoogleTest is compiled from its sources with the same
# toolchain (tests/CMakeLists.txt), and the tests run under qemu-s390x-static
# (cmake/KMemoryEmulator.cmake).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET s390x-linux-gnu)
set(CMAKE_CXX_COMPILER_TARGET s390x-linux-gnu)

# Libraries, headers and packages come from the cross tree only; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/s390x-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Where qemu finds the target's dynamic loader and shared libraries (qemu -L).
set(KMEMORY_EMULATOR_LIBRARY_PREFIX /usr/s390x-linux-gnu)
