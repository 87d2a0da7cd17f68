#!/usr/bin/env bash
# Builds the Release benchmarks and prints the ratio table: for every benchmark named
# "Ratio/<row>/<size>", the library's time over its peer's (median of interleaved rounds in one
# process), beside the target that bench/targets.tsv gives for that row.
#
# Usage: scripts/bench.sh [--levels | --level NAME] [--filter REGEX] [--min-time SECONDS]
#                         [--core N] [--markdown FILE]
#   --levels    run the table once per kernel level this machine has, highest last
#   --level     run it at one level: generic, sse4.2 (or its older name sse2), avx2, avx512, neon
#   --filter    only the benchmarks whose name matches REGEX (after "Ratio/")
#   --min-time  Google Benchmark's minimum time per benchmark (default 0.2)
#   --core      the core the benchmarks run on (taskset); by default the last one this process
#               may use
#   --markdown  also write the table as Markdown to FILE (one ratio column per level)
# At a level, each side runs what a CPU of that level runs: the library's kernels are capped
# with KMEMORY_CPU, the C library's string functions with GLIBC_TUNABLES (glibc.cpu.hwcaps masks
# the instruction sets above the level; the table shows which variant of memchr, memcpy and the
# others glibc then picked, and memchr's speed), and Hyperscan's scan is the build of that level
# (bench/peers.h). Without --level or --levels nothing is capped.
# The build uses BENCH_JOBS jobs (default 3).
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: scripts/bench.sh [--levels | --level NAME] [--filter REGEX] [--min-time SECONDS]" \
    "[--core N] [--markdown FILE]" >&2
  exit 2
}

# The kernel levels this CPU has, lowest first, from the flags the kernel reports.
cpu_levels() {
  local flags
  flags=" $(grep -m1 -E '^(flags|Features)' /proc/cpuinfo | cut -d: -f2) "
  has() { for f in "$@"; do [[ $flags == *" $f "* ]] || return 1; done; }
  echo generic
  case $(uname -m) in
    x86_64 | i?86)
      has ssse3 sse4_1 sse4_2 popcnt || return 0
      echo sse4.2
      has avx2 bmi1 bmi2 || return 0
      echo avx2
      has avx512f avx512bw avx512vl && echo avx512
      ;;
    aarch64) has asimd && echo neon ;;
  esac
  return 0
}

# The glibc.cpu.hwcaps mask that leaves glibc the instruction sets of a level (x86-64 only):
# what lies above it is turned off, and with AVX the preference for AVX loads that memcpy and
# memmove follow even once AVX2 is off. SSE3 and CMPXCHG16B cannot be masked (no string
# function uses them). Baseline x86-64 (generic) is SSE2.
glibc_mask() {
  local avx512="-AVX512F,-AVX512CD,-AVX512BW,-AVX512DQ,-AVX512VL,-AVX512ER,-AVX512PF"
  local avx="-AVX2,-AVX,-FMA,-BMI1,-BMI2,-LZCNT,-MOVBE,-AVX_Fast_Unaligned_Load"
  local sse4="-SSSE3,-SSE4_1,-SSE4_2,-POPCNT"
  case $1 in
    generic) echo "glibc.cpu.hwcaps=$avx512,$avx,$sse4" ;;
    sse4.2) echo "glibc.cpu.hwcaps=$avx512,$avx" ;;
    avx2) echo "glibc.cpu.hwcaps=$avx512" ;;
    *) echo "" ;;
  esac
}

levels=("")
filter=""
min_time=0.2
core=""
markdown=""
while [ $# -gt 0 ]; do
  case $1 in
    --levels) mapfile -t levels < <(cpu_levels) ;;
    --level)
      [ $# -ge 2 ] || usage
      level=$2
      [ "$level" = sse2 ] && level=sse4.2
      grep -qx -- "$level" < <(cpu_levels) || {
        echo "scripts/bench.sh: this CPU has no level '$2' (it has: $(cpu_levels | tr '\n' ' '))" >&2
        exit 2
      }
      levels=("$level")
      shift
      ;;
    --filter) [ $# -ge 2 ] || usage; filter=$2; shift ;;
    --min-time) [ $# -ge 2 ] || usage; min_time=$2; shift ;;
    --core) [ $# -ge 2 ] || usage; core=$2; shift ;;
    --markdown) [ $# -ge 2 ] || usage; markdown=$2; shift ;;
    *) usage ;;
  esac
  shift
done
if [ -z "$core" ]; then
  core=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status | tr ',' '\n' | tail -1 |
    sed 's/.*-//')
fi
pin=()
command -v taskset >/dev/null && pin=(taskset -c "$core")

scripts/install_deps.sh --linux-only
cmake --preset release >/dev/null
cmake --build --preset release -j "${BENCH_JOBS:-3}" >/dev/null

out=build/release/bench-results
rm -rf "$out"
mkdir -p "$out"

# What glibc picked under a mask: the variant of each string function, named by the widest
# vector registers (or the SSE4.2 string and SSSE3 shuffle instructions) in its first 400
# bytes ("scalar": none, glibc's C code), and memchr's speed in the cache.
probe=build/release/glibc_variant
probe_glibc() {
  [ -x "$probe" ] && command -v objdump >/dev/null || return 0
  local name file offset code variant
  GLIBC_TUNABLES=$1 "${pin[@]}" "$probe" | while read -r name file offset; do
    if [ "$name" = memchr_gbps ]; then
      echo "glibc memchr_gbps $file"
      continue
    fi
    code=$(objdump -d --no-show-raw-insn --start-address="$offset" \
      --stop-address=$((offset + 400)) "$file" | sed -n '/>:$/,$p')
    if grep -q zmm <<<"$code"; then variant=avx512
    elif grep -qE 'ymm(1[6-9]|2[0-9]|3[01])' <<<"$code"; then variant=evex
    elif grep -q ymm <<<"$code"; then variant=avx2
    elif grep -qE 'pcmp[ei]str' <<<"$code"; then variant=sse4.2
    elif grep -qE 'pshufb|palignr' <<<"$code"; then variant=ssse3
    elif grep -q xmm <<<"$code"; then variant=sse2
    else variant=scalar
    fi
    echo "glibc $name $variant"
  done
}
if [ "$(uname -m)" = x86_64 ] && command -v cc >/dev/null; then
  cc -O2 -o "$probe" scripts/glibc_variant.c -ldl 2>/dev/null || rm -f "$probe"
fi

for level in "${levels[@]}"; do
  tag=${level:-default}
  tunables=$(glibc_mask "$level")
  {
    echo "level ${level:-default}"
    echo "glibc_tunables $tunables"
    probe_glibc "$tunables"
  } >"$out/$tag-isa.txt"
  for program in build/release/bench/bench_*; do
    [ -x "$program" ] || continue
    name=$(basename "$program")
    env ${level:+KMEMORY_CPU=$level} ${tunables:+GLIBC_TUNABLES=$tunables} \
      "${pin[@]}" "$program" --benchmark_filter="^Ratio/${filter:+.*$filter}" \
      --benchmark_min_time="$min_time" --benchmark_format=json \
      >"$out/$tag-$name.json" 2>/dev/null
  done
done
python3 scripts/bench_table.py ${markdown:+--markdown "$markdown"} bench/targets.tsv "$out"/*.json
