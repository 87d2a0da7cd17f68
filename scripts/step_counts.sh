#!/usr/bin/env bash
# Instructions per 16 bytes of each kernel family over 64 KiB, at every level, beside the C
# library's routine: the x86 levels under callgrind, the aarch64 build's neon and generic
# levels under qemu-aarch64 counting every instruction executed (each one its own translation
# block). Counts, not times: they show what a step costs on a machine this one cannot time.
#
# Usage: scripts/step_counts.sh [--size BYTES] [--markdown FILE]
# Builds build/release's step_counts, and an aarch64 Release library and step_counts in
# build/aarch64-steps (clang --target=aarch64-linux-gnu, as the linux-aarch64 preset). Needs
# qemu-user-static (scripts/install_deps.sh installs it) and valgrind (apt-get install valgrind).
set -euo pipefail
cd "$(dirname "$0")/.."

size=65536 markdown=
while [ $# -gt 0 ]; do
  case $1 in
    --size) size=$2; shift 2 ;;
    --markdown) markdown=$2; shift 2 ;;
    *) echo "usage: scripts/step_counts.sh [--size BYTES] [--markdown FILE]" >&2; exit 2 ;;
  esac
done
jobs=${BENCH_JOBS:-3}

cmake --preset release -DKMEMORY_BUILD_BENCHMARKS=ON >/dev/null
cmake --build build/release --target step_counts -j "$jobs" >/dev/null
a64=build/aarch64-steps
cmake -S . -B "$a64" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DKMEMORY_BUILD_TESTS=OFF -DKMEMORY_BUILD_EXAMPLES=OFF \
  -DKMEMORY_BUILD_TOOLS=OFF -DKMEMORY_INSTALL=OFF >/dev/null
cmake --build "$a64" --target k_memory -j "$jobs" >/dev/null
clang++ --target=aarch64-linux-gnu -fuse-ld=lld -O2 -std=c++17 -Iinclude \
  bench/step_counts.cpp -L"$a64" -lk_memory -o "$a64/step_counts"

# The instructions of N calls of MEMBER on PLATFORM (x86:LEVEL, neon, aarch64-generic).
total() {
  local platform=$1 member=$2 calls=$3
  case $platform in
    x86:*)
      local level=${platform#x86:} tunables=
      # The C library capped to the level too (what glibc.cpu.hwcaps can take away above it).
      [ "$level" = sse4.2 ] &&
        tunables=glibc.cpu.hwcaps=-AVX512F,-AVX512BW,-AVX512VL,-AVX2,-AVX,-AVX_Fast_Unaligned_Load
      GLIBC_TUNABLES=$tunables KMEMORY_CPU=$level valgrind --tool=callgrind --callgrind-out-file=/dev/null \
        build/release/bench/step_counts "$member" "$size" "$calls" 2>&1 >/dev/null |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p' ;;
    *)
      local log level=neon
      [ "$platform" = aarch64-generic ] && level=generic
      log=$(mktemp)
      KMEMORY_CPU=$level QEMU_LD_PREFIX=/usr/aarch64-linux-gnu LD_LIBRARY_PATH="$a64" \
        qemu-aarch64-static -singlestep -d exec,nochain -D "$log" \
        "$a64/step_counts" "$member" "$size" "$calls" >/dev/null
      grep -c '^Trace' "$log"
      rm -f "$log" ;;
  esac
}
# Instructions of one call (edits: less the restore), per 16 bytes.
per16() {
  local platform=$1 member=$2 one three restore=0
  one=$(total "$platform" "$member" 1)
  three=$(total "$platform" "$member" 3)
  case $member in
    Substitute*|Suppress*|Fill*|Mirror*|Adjacent*|Exchange)
      restore=$(( ($(total "$platform" Restore 3) - $(total "$platform" Restore 1)) / 2 )) ;;
  esac
  awk -v d=$(( (three - one) / 2 - restore )) -v s="$size" 'BEGIN { printf "%.2f", d * 16 / s }'
}

levels=()
for level in sse4.2 avx2; do
  grep -qw "${level/sse4.2/sse4_2}" /proc/cpuinfo && levels+=("$level")
done
{
  echo "Instructions per 16 bytes over $size bytes (one call's count / ($size / 16)), and the C"
  echo "library's routine beside them: glibc's aarch64 variant, and on x86 the variant glibc"
  echo "picks when capped to the level as the library is (callgrind counts each iteration of a"
  echo "rep movsb or rep stosb, which glibc's memcpy and memset take at this size, as one"
  echo "instruction: those two columns say nothing)."
  echo
  header="| member | C routine | neon | aarch64 generic | glibc aarch64 |"
  rule="| --- | --- | ---: | ---: | ---: |"
  for level in "${levels[@]}"; do header+=" $level | glibc $level |"; rule+=" ---: | ---: |"; done
  echo "$header"; echo "$rule"
  while read -r member peer; do
    row="| $member | $peer | $(per16 neon "$member") | $(per16 aarch64-generic "$member")"
    row+=" | $(per16 neon "libc-$peer")"
    for level in "${levels[@]}"; do
      row+=" | $(per16 "x86:$level" "$member") | $(per16 "x86:$level" "libc-$peer")"
    done
    echo "$row |"
  done <<'LIST'
FindByte memchr
FindByteLast memrchr
CountByte memchr
FindSet3 memchr
FindSet16 memchr
FindSet16Last memrchr
CountSet5 memchr
FindBlock memchr
FindBlockLast memrchr
FindBlocks8 memchr
Substitute memcpy
SubstituteSet memcpy
Suppress memcpy
SuppressB memcpy
SuppressSet memcpy
Fill7 memset
Mirror1 memcpy
Mirror4 memcpy
Adjacent1 memcpy
Adjacent2 memcpy
Exchange memcpy
LIST
} | tee ${markdown:+"$markdown"}
