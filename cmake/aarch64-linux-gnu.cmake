# Builds 64-bit ARM Linux programs (aarch64, little-endian) with the host's clang
# (--target=aarch64-linux-gnu) and lld, against Debian's cross headers and libraries
# (libc6-dev-arm64-cross, libstdc++-12-dev-arm64-cross), which live under /usr/aarch64-linux-gnu
# and /usr/lib/gcc-cross/aarch64-linux-gnu, where clang looks for them. No sysroot: clang finds
# the cross GCC's installation (crt files, libgcc, libstdc++) by the target's name. GoogleTest is
# compiled from its sources with the same toolchain (tests/CMakeLists.txt), and the tests run
# under qemu's user-mode emulator with the target's dynamic loader taken from the cross
# libraries (cmake/KMemoryEmulator.cmake).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET aarch64-linux-gnu)
set(CMAKE_CXX_COMPILER_TARGET aarch64-linux-gnu)
set(CMAKE_EXE_LINKER_FLAGS_INIT -fuse-ld=lld)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -fuse-ld=lld)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -fuse-ld=lld)

# Libraries, headers and packages come from the cross tree only; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Where qemu finds the target's dynamic loader and shared libraries (qemu -L).
set(KMEMORY_EMULATOR_LIBRARY_PREFIX /usr/aarch64-linux-gnu)
