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
#   scripts/fuzz.sh --coverage    replays the committed seeds and the working corpora in a
#                                 coverage build (build/fuzz-coverage, clang's source-based
#                                 coverage) at each kernel level this machine has, and prints the
#                                 line coverage of src/ at each level and over all of them
#
# Exits non-zero when a program reports a finding; the input that shows it is kept as
# build/fuzz/findings/<program>/crash-* (or leak-*, timeout-*, oom-*). Replay it with
#   build/fuzz/tests/fuzz/k_memory_fuzz_<program> FILE
# or with the replay program of any ordinary build: build/debug/tests/fuzz/k_memory_fuzz_<program>.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
runs=
coverage=
case "${1:-}" in
  --runs) runs=${2:?--runs needs a number of inputs} ;;
  --coverage) coverage=1 ;;
  "") ;;
  *) seconds=$1 ;;
esac

jobs=$(nproc 2>/dev/null || echo 2)

# The kernel levels this machine has, lowest first.
cpu_levels() {
  local flags levels=(generic)
  flags=$(grep -m1 '^flags' /proc/cpuinfo 2>/dev/null || true)
  [[ " $flags " == *" sse4_2 "* && " $flags " == *" ssse3 "* && " $flags " == *" popcnt "* ]] && levels+=(sse4.2)
  [[ " $flags " == *" avx2 "* ]] && levels+=(avx2)
  [[ " $flags " == *" avx512bw "* ]] && levels+=(avx512)
  echo "${levels[@]}"
}

if [ -n "$coverage" ]; then
  build=build/fuzz-coverage
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
    -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" \
    -DKMEMORY_BUILD_FUZZ=ON -DBUILD_SHARED_LIBS=OFF -DKMEMORY_BUILD_TESTS=OFF \
    -DKMEMORY_BUILD_EXAMPLES=OFF -DKMEMORY_BUILD_TOOLS=OFF -DKMEMORY_INSTALL=OFF >/dev/null
  cmake --build "$build" -j "$jobs" --target k_memory_fuzz_ops k_memory_fuzz_heap >/dev/null
  rm -rf "$build/profiles"
  mkdir -p "$build/profiles"
  sources=$(find src -name '*.cpp' -o -name '*.h' | sort)
  programs=("$build/tests/fuzz/k_memory_fuzz_ops" -object "$build/tests/fuzz/k_memory_fuzz_heap")
  # Line coverage of src/ from one merged profile: "lines covered of lines, percent".
  line_coverage() {
    llvm-cov report "${programs[@]}" -instr-profile="$1" $sources |
      awk '/^TOTAL/ {printf "%d of %d lines, %s\n", $8 - $9, $8, $10}'
  }
  levels=$(cpu_levels)
  reports=()
  for level in $levels; do
    for program in ops heap; do
      corpora=(tests/fuzz/corpus/$program)
      [ -d build/fuzz/corpus/$program ] && corpora+=(build/fuzz/corpus/$program)
      LLVM_PROFILE_FILE="$build/profiles/$level-$program.profraw" KMEMORY_CPU=$level \
        "$build/tests/fuzz/k_memory_fuzz_$program" "${corpora[@]}" >/dev/null
    done
    llvm-profdata merge -o "$build/profiles/$level.profdata" "$build"/profiles/$level-*.profraw
    echo "fuzz coverage of src/ at $level: $(line_coverage "$build/profiles/$level.profdata")"
    llvm-cov report -show-functions "${programs[@]}" \
      -instr-profile="$build/profiles/$level.profdata" $sources include/k_memory.h \
      >"$build/profiles/$level-functions.txt"
    reports+=("$level=$build/profiles/$level-functions.txt")
  done
  llvm-profdata merge -o "$build/profiles/all.profdata" "$build"/profiles/*-*.profraw
  all=$build/profiles/all.profdata
  echo "fuzz coverage of src/ at every level ($levels): $(line_coverage "$all")"
  # The same without what these programs cannot reach: the C interface (src/c_interface, which
  # they do not call) and the kernel sources of the x86 levels this machine lacks.
  absent=(-e "^src/c_interface/")
  for level in avx2 avx512; do
    [[ " $levels " == *" $level "* ]] || absent+=(-e "_$level.cpp")
  done
  sources=$(grep -v "${absent[@]}" <<<"$sources")
  echo "  without the C interface and the kernels of the levels this machine lacks:" \
    "$(line_coverage "$all")"
  echo "the header's members, and the levels at which the corpora enter them:"
  python3 scripts/fuzz_members.py include/k_memory.h "${reports[@]}"
  exit
fi

build=build/fuzz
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
