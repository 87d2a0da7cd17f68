#!/usr/bin/env bash
# Builds the Release benchmarks and prints the ratio table: for every benchmark named
# "Ratio/<row>/<size>", the library's time over its peer's (median of interleaved rounds in one
# process), beside the target that bench/targets.tsv gives for that row.
#
# Usage: scripts/bench.sh [--levels] [--filter REGEX] [--min-time SECONDS]
#   --levels    run the table once per kernel level this machine has (KMEMORY_CPU), highest last
#   --filter    only the benchmarks whose name matches REGEX (after "Ratio/")
#   --min-time  Google Benchmark's minimum time per benchmark (default 0.2)
set -euo pipefail
cd "$(dirname "$0")/.."

levels=("")
filter=""
min_time=0.2
while [ $# -gt 0 ]; do
  case $1 in
    --levels) levels=(generic sse2 avx2 avx512) ;;
    --filter) filter=$2; shift ;;
    --min-time) min_time=$2; shift ;;
    *) echo "usage: scripts/bench.sh [--levels] [--filter REGEX] [--min-time SECONDS]" >&2; exit 2 ;;
  esac
  shift
done

scripts/install_deps.sh --linux-only
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" >/dev/null

out=build/release/bench-results
rm -rf "$out"
mkdir -p "$out"
for level in "${levels[@]}"; do
  for program in build/release/bench/bench_*; do
    [ -x "$program" ] || continue
    name=$(basename "$program")
    KMEMORY_CPU=$level "$program" --benchmark_filter="^Ratio/${filter:+.*$filter}" \
      --benchmark_min_time="$min_time" --benchmark_format=json \
      >"$out/${level:-default}-$name.json" 2>/dev/null
  done
done
python3 scripts/bench_table.py bench/targets.tsv "$out"/*.json
