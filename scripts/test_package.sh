#!/usr/bin/env bash
# Installs k_memory into a temporary prefix and builds and runs a small consumer program three
# ways: through the CMake package, through pkg-config, and with add_subdirectory; where the
# prefix holds the static library beside the shared one, a fourth consumer links it.
# With --system it tests the k_memory installed in the system's folders instead (the Debian
# packages): kmem from PATH, find_package and pkg-config with their own search paths, the
# loader's default folders, the static library; nothing is installed and add_subdirectory is
# left out.
# Usage: scripts/test_package.sh BUILD_DIR | --system
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/test_package.sh BUILD_DIR | --system}
jobs=$(nproc 2>/dev/null || echo 2)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs a consumer and checks that it says which library variant it linked.
run_consumer() {
  local variant=$1 out
  shift
  out=$("$@")
  echo "$out"
  [[ "$out" == *", $variant library" ]] || { echo "expected the $variant library" >&2; exit 1; }
}

if [ "$build" = --system ]; then
  prefix=/usr
  kmem=$(command -v kmem) || { echo "kmem is not on PATH" >&2; exit 1; }
  man_dir=/usr/share/man/man1
  cmake_prefix=()
  pc_dir=
else
  prefix="$work/prefix"
  cmake --install "$build" --prefix "$prefix" >/dev/null
  kmem="$prefix/bin/kmem"
  man_dir="$prefix/share/man/man1"
  cmake_prefix=(-DCMAKE_PREFIX_PATH="$prefix")
  pc_dir=$(dirname "$(find "$prefix" -name k_memory.pc | head -n 1)")
fi
pkgconfig() { PKG_CONFIG_PATH="$pc_dir" pkg-config "$@" k_memory; }
libdir=$(pkgconfig --variable=libdir)
# The loader is told where the library is, except for the system's own folders.
if [ "$build" = --system ]; then ld_path=; else ld_path=$libdir; fi
# What the CMake package and pkg-config link: the shared library where there is one.
if [ -f "$libdir/libk_memory.so" ]; then variant=shared; else variant=static; fi

if [ -x "$kmem" ]; then
  echo "-- installed kmem tool"
  "$kmem" --version
  [ -f "$man_dir/kmem.1.gz" ] || [ -f "$man_dir/kmem.1" ] || {
    echo "kmem.1 was not installed" >&2; exit 1; }
fi

echo "-- consumer through find_package(k_memory CONFIG)"
cmake -S tests/package -B "$work/cmake" "${cmake_prefix[@]}" >/dev/null
cmake --build "$work/cmake" -j "$jobs" >/dev/null
run_consumer "$variant" "$work/cmake/consumer"

echo "-- consumer through pkg-config"
# shellcheck disable=SC2046
g++ -std=c++17 tests/package/consumer.cpp $(pkgconfig --cflags --libs) -o "$work/pkgconfig-consumer"
run_consumer "$variant" env ${ld_path:+"LD_LIBRARY_PATH=$ld_path"} "$work/pkgconfig-consumer"

if [ "$variant" = shared ]; then
  echo "-- C program through pkg-config (the C interface's example, as C99)"
  # shellcheck disable=SC2046
  gcc -std=c99 -Wall -Wextra -Wpedantic -Werror examples/c_tour.c $(pkgconfig --cflags --libs) \
    -o "$work/pkgconfig-c-consumer"
  env ${ld_path:+"LD_LIBRARY_PATH=$ld_path"} "$work/pkgconfig-c-consumer"
fi

if [ -f "$libdir/libk_memory.so" ] && [ -f "$libdir/libk_memory.a" ]; then
  echo "-- consumer linked with the static library beside the shared one"
  # shellcheck disable=SC2046
  g++ -std=c++17 -DKMEMORY_STATIC tests/package/consumer.cpp $(pkgconfig --cflags) \
    "$libdir/libk_memory.a" -o "$work/static-consumer"
  if readelf -d "$work/static-consumer" | grep -q 'NEEDED.*libk_memory'; then
    echo "the static consumer loads the shared library" >&2
    exit 1
  fi
  run_consumer static "$work/static-consumer"
fi

if [ "$build" != --system ]; then
  echo "-- consumer through add_subdirectory"
  cmake -S tests/package -B "$work/subdirectory" -DKMEMORY_SOURCE_DIR="$PWD" >/dev/null
  cmake --build "$work/subdirectory" -j "$jobs" >/dev/null
  run_consumer shared "$work/subdirectory/consumer"
fi
