#!/usr/bin/env bash
# Installs k_memory into a temporary prefix and builds and runs a small consumer program three
# ways: through the CMake package, through pkg-config, and with add_subdirectory.
# Usage: scripts/test_package.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/test_package.sh BUILD_DIR}
jobs=$(nproc 2>/dev/null || echo 2)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

cmake --install "$build" --prefix "$prefix" >/dev/null

if [ -x "$prefix/bin/kmem" ]; then
  echo "-- installed kmem tool"
  "$prefix/bin/kmem" --version
  [ -f "$prefix/share/man/man1/kmem.1" ] || { echo "kmem.1 was not installed" >&2; exit 1; }
fi

echo "-- consumer through find_package(k_memory CONFIG)"
cmake -S tests/package -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake" -j "$jobs" >/dev/null
"$work/cmake/consumer"

echo "-- consumer through pkg-config"
pc_dir=$(dirname "$(find "$prefix" -name k_memory.pc | head -n 1)")
flags=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs k_memory)
# shellcheck disable=SC2086
g++ -std=c++17 tests/package/consumer.cpp $flags -o "$work/pkgconfig-consumer"
LD_LIBRARY_PATH="$(PKG_CONFIG_PATH="$pc_dir" pkg-config --variable=libdir k_memory)" \
  "$work/pkgconfig-consumer"

echo "-- C program through pkg-config (the C interface's example, as C99)"
# shellcheck disable=SC2086
gcc -std=c99 -Wall -Wextra -Wpedantic -Werror examples/c_tour.c $flags -o "$work/pkgconfig-c-consumer"
LD_LIBRARY_PATH="$(PKG_CONFIG_PATH="$pc_dir" pkg-config --variable=libdir k_memory)" \
  "$work/pkgconfig-c-consumer"

echo "-- consumer through add_subdirectory"
cmake -S tests/package -B "$work/subdirectory" -DKMEMORY_SOURCE_DIR="$PWD" >/dev/null
cmake --build "$work/subdirectory" -j "$jobs" >/dev/null
"$work/subdirectory/consumer"
