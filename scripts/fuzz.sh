#!/usr/bin/env bash
# Builds the fuzz programs with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# (in build/fuzz) and fuzzes each of them:
#
#   scripts/fuzz.sh [SECONDS]     each program for SECONDS (default 60) on its working corpus,
#                                 build/fuzz/corpus/<program>, which starts as a copy of the
#                                 committed seeds (tests/fuzz/corpus/<program>) and keeps what
#                                 the runs add
#   scripts/fuzz.sh --runs N      each program for N inputs from seed 1, on a fresh copy of the
#                                 seeds: a bounded, repeatable run (scripts/test.sh uses it)
#
# Exits non-zero when a program reports a finding; the input that shows it is kept as
# build/fuzz/findings/<program>/crash-* (or leak-*, timeout-*, oom-*). Replay it with
#   build/fuzz/tests/fuzz/k_memory_fuzz_<program> FILE
# or with the replay program of any ordinary build: build/debug/tests/fuzz/k_memory_fuzz_<program>.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
runs=
case "${1:-}" in
  --runs) runs=${2:?--runs needs a number of inputs} ;;
  "") ;;
  *) seconds=$1 ;;
esac

build=build/fuzz
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-O1 -fsanitize=fuzzer-no-link" \
  -DKMEMORY_SANITIZE=ON -DKMEMORY_BUILD_FUZZ=ON -DKMEMORY_FUZZ_LIBFUZZER=ON \
  -DBUILD_SHARED_LIBS=OFF -DKMEMORY_BUILD_TESTS=OFF -DKMEMORY_BUILD_EXAMPLES=OFF \
  -DKMEMORY_INSTALL=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target k_memory_fuzz_ops k_memory_fuzz_heap

export ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for program in ops heap; do
  findings=$build/findings/$program
  mkdir -p "$findings"
  if [ -n "$runs" ]; then
    corpus=$build/runs-corpus/$program
    rm -rf "$corpus"
    limits=(-seed=1 -runs="$runs")
  else
    corpus=$build/corpus/$program
    limits=(-max_total_time="$seconds")
  fi
  mkdir -p "$corpus"
  cp -n tests/fuzz/corpus/$program/* "$corpus"/
  if [ -n "$runs" ]; then bound="$runs inputs from seed 1"; else bound="$seconds s"; fi
  echo "== fuzz $program (${KMEMORY_CPU:+KMEMORY_CPU=$KMEMORY_CPU, }$bound)"
  if ! "$build/tests/fuzz/k_memory_fuzz_$program" "${limits[@]}" -max_len=4096 -timeout=60 \
      -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" 2>"$build/$program.log"; then
    tail -n 60 "$build/$program.log" >&2
    echo "fuzz.sh: k_memory_fuzz_$program found a fault; the input is kept in $findings/" >&2
    status=1
  else
    grep -E "^#[0-9]+.*DONE|stat::number_of_executed_units|stat::average_exec_per_sec" \
      "$build/$program.log" || true
  fi
done
exit $status
