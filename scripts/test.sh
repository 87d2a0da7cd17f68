#!/usr/bin/env bash
# Builds k_memory and runs every test suite: a Debug build, the receiver suite under
# ThreadSanitizer, the suites under AddressSanitizer and UndefinedBehaviorSanitizer (both replaying the fuzz corpus), a bounded run
# of the libFuzzer programs at each kernel level, install and consumer builds, a Release static
# ASCII build (the other answer of every version query, and a workspace past 4 GiB), the suites
# as 32-bit x86 Linux programs (natively or under qemu-i386-static), as 64-bit ARM Linux
# programs under qemu-aarch64-static (at the neon and generic levels) and as big-endian s390x
# programs under qemu-s390x-static, then the Windows DLLs
# cross-built with clang, lld and mingw-w64, checked, and tested under Wine. Installs what it
# needs on a fresh Debian machine (as root). Exits non-zero on any failure.
#
# The 32-bit Windows suites need a machine that can execute 32-bit x86 code (Wine's 32-bit
# loader is a 32-bit Linux program). Where it cannot, they are built and the DLL is checked,
# but they are not run (the script says why); set KMEMORY_REQUIRE_WINE32=1 to make that an
# error. The 64-bit Windows build runs the same suites under Wine on any x86-64 machine, and the
# 32-bit Linux build runs them as 32-bit code.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install_deps.sh

jobs=$(nproc 2>/dev/null || echo 2)

# The kernel levels below the highest that this machine has: the suites run once more at each,
# capped through KMEMORY_CPU (the plain run is at the highest).
lower_cpu_levels() {
  local flags levels=(generic)
  flags=$(grep -m1 '^flags' /proc/cpuinfo 2>/dev/null || true)
  [[ " $flags " == *" sse4_2 "* && " $flags " == *" ssse3 "* && " $flags " == *" popcnt "* ]] && levels+=(sse4.2)
  [[ " $flags " == *" avx2 "* ]] && levels+=(avx2)
  [[ " $flags " == *" avx512bw "* ]] && levels+=(avx512)
  echo "${levels[@]:0:${#levels[@]}-1}"
}

# Runs a preset's suites at each lower kernel level.
ctest_lower_levels() {
  local preset=$1 level
  for level in $(lower_cpu_levels); do
    echo "-- $preset suites at kernel level $level"
    local log="build/$preset/ctest-$level.log"
    # The kmem tool's tests run once, at the machine's level: the tool adds no kernel of its own.
    if ! KMEMORY_CPU=$level ctest --preset "$preset" -j "$jobs" -E '^Kmem' --output-on-failure \
      >"$log"; then
      cat "$log"
      return 1
    fi
    grep -E "tests passed" "$log"
  done
}

echo "== Debug build and tests"
cmake --preset debug
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"
ctest_lower_levels debug

# The Python module (python/kmemory) over the Debug build's shared library, with Debian's
# python3 and pytest.
echo "== Python module: its pytest suites over the Debug library"
KMEMORY_LIBRARY="$PWD/build/debug/libk_memory.so" PYTHONDONTWRITEBYTECODE=1 \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider python/tests

echo "== ThreadSanitizer: the debug receiver changed while threads trace; kmem's threaded find and count"
cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan --timeout 300

echo "== AddressSanitizer and UndefinedBehaviorSanitizer build and tests"
cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"
ctest_lower_levels sanitize

# The Python module's suites over the sanitized library: Python is not built with the
# sanitizers, so their runtimes are preloaded (Python's own allocations are not leak-checked,
# and the suites' refused huge allocations must come back as null). A sanitizer's report goes
# to standard error, which pytest holds while a test runs: on a failure the suites run again
# without capture, up to the first failure, to show it.
echo "== Python module: its pytest suites over the AddressSanitizer and UBSan library"
sanitized_python=(env LD_PRELOAD="$(ldd build/sanitize/libk_memory.so |
                                    awk '/lib(asan|ubsan)\.so/ {print $3}' | xargs)"
  ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 PYTHONDONTWRITEBYTECODE=1
  KMEMORY_LIBRARY="$PWD/build/sanitize/libk_memory.so" /usr/bin/python3 -m pytest -q
  -p no:cacheprovider python/tests)
if ! "${sanitized_python[@]}"; then
  "${sanitized_python[@]}" -x -s >build/sanitize/python-tests.log 2>&1 || true
  grep -m1 -A24 -E 'runtime error|ERROR: AddressSanitizer' build/sanitize/python-tests.log ||
    tail -n 40 build/sanitize/python-tests.log
  exit 1
fi

# The same seeded inputs at the highest kernel level, then at each lower one.
echo "== Fuzz programs: a bounded, seeded run of each, at every kernel level"
scripts/fuzz.sh --runs "${KMEMORY_FUZZ_RUNS:-2000}"
for level in $(lower_cpu_levels); do
  KMEMORY_CPU=$level scripts/fuzz.sh --runs "${KMEMORY_FUZZ_RUNS:-2000}"
done

# The committed seeds replayed in a coverage build at every kernel level: the line coverage of
# src/ per level and together, and every public member of the header entered at each level.
echo "== Fuzz seeds: coverage of src/ per kernel level, and every member of the header entered"
scripts/fuzz.sh --coverage

echo "== Install and consumer builds"
scripts/test_package.sh build/debug

# The Debian packages: built by CPack from a Release build, linted, installed (as root),
# used by consumers and kmem, and removed again, also when a step fails.
echo "== Debian packages: cpack, lintian, install, consumers, removal"
scripts/test_deb.sh

echo "== Release, static, ASCII build: the public suites, a workspace past 4 GiB, refused allocations"
cmake --preset variant-asr
cmake --build --preset variant-asr -j "$jobs" --target k_memory_tests k_memory_alloc_tests
build/variant-asr/tests/k_memory_tests --gtest_brief=1
build/variant-asr/tests/k_memory_alloc_tests --gtest_brief=1

# The library and its suites as 32-bit x86 Linux programs (g++ -m32): natively where the
# machine runs them, else under qemu-i386-static (the configure step says which).
echo "== Linux 32-bit x86 Debug build and tests"
cmake --preset linux-i686
cmake --build --preset linux-i686 -j "$jobs"
ctest --preset linux-i686 -j "$jobs" --timeout 600

# The library and its suites as 64-bit ARM Linux programs (clang --target=aarch64-linux-gnu,
# lld), under qemu-aarch64-static: once at the neon level (the default there, which the suites
# are told to expect) and once capped at generic. The CTest run of each replays the fuzz corpus
# too (FuzzCorpusReplay.*), with the fuzz programs' replay main.
echo "== Linux aarch64 (clang cross build, qemu)"
cmake --preset linux-aarch64
cmake --build --preset linux-aarch64 -j "$jobs"
aarch64_levels=()
for level in neon generic; do
  log="build/linux-aarch64/ctest-$level.log"
  if [ "$level" = neon ]; then cap=(env -u KMEMORY_CPU); else cap=(env KMEMORY_CPU=$level); fi
  echo "-- linux-aarch64 suites and fuzz corpus replay at kernel level $level"
  if ! "${cap[@]}" KMEMORY_TEST_EXPECT_LEVEL=$level \
      ctest --preset linux-aarch64 -j "$jobs" --timeout 600 >"$log"; then
    cat "$log"
    exit 1
  fi
  grep -E "tests passed" "$log"
  aarch64_levels+=("$level")
done
echo "linux-aarch64: the suites and the fuzz corpus ran under qemu at kernel levels ${aarch64_levels[*]}"

# The same as big-endian 64-bit IBM Z programs (clang --target=s390x-linux-gnu, GNU ld) under
# qemu-s390x-static, at the one level there (generic), which keeps to the byte order.
echo "== Linux s390x, big-endian (clang cross build, qemu)"
cmake --preset linux-s390x
cmake --build --preset linux-s390x -j "$jobs"
KMEMORY_TEST_EXPECT_LEVEL=generic ctest --preset linux-s390x -j "$jobs" --timeout 600 \
  >build/linux-s390x/ctest.log || { cat build/linux-s390x/ctest.log; exit 1; }
grep -E "tests passed" build/linux-s390x/ctest.log
echo "linux-s390x: the suites and the fuzz corpus ran under qemu at kernel level generic"

# Checks a Windows DLL with the LLVM tools: the file's machine, its export table's name, the
# class's exports, the version block, the PDB, the import library, and that it imports only
# system DLLs (the C++ runtime is linked in).
check_dll() {
  local dll=$1 format=$2 name headers objdump resources pdb
  name=$(basename "$dll")
  headers=$(llvm-readobj --file-headers "$dll")
  objdump=$(llvm-objdump -p "$dll")
  resources=$(llvm-readobj --coff-resources "$dll")
  pdb=$(llvm-pdbutil dump --summary "${dll%.dll}.pdb")
  fail() { echo "check_dll: $*" >&2; return 1; }
  grep -q "Format: $format" <<<"$headers" || fail "$name is not $format"
  grep -q "DLL name: $name" <<<"$objdump" || fail "the export table of $name does not record its name"
  grep -q "_ZNK7KMemory15VersionMajorGetEv" <<<"$objdump" || fail "$name does not export KMemory"
  local member
  for member in ErrorCodeNameGet BlocksFindLast BlockSubstituteFirst BlocksSuppressFirst \
                ValueDoubleSet BlockAdopt ObjectCompare TraceExToW; do
    grep -q "7KMemory[0-9]*${member}E" <<<"$objdump" || fail "$name does not export KMemory::$member"
  done
  # The C interface, under the undecorated names that an MSVC program's import library uses.
  local c_name
  for c_name in KMemory_Init KMemory_BlocksFindLast KMemory_ValueDoubleSet KMemory_TraceExToA; do
    grep -q " ${c_name}\$" <<<"$objdump" || fail "$name does not export the C function $c_name"
  done
  grep -q "VERSIONINFO (ID 16)" <<<"$resources" || fail "$name carries no version block"
  grep -q "Language: (ID 1036)" <<<"$resources" || fail "the version block of $name is not French"
  grep -q "Has Debug Info: true" <<<"$pdb" || fail "${name%.dll}.pdb holds no debugging symbols"
  [ -f "$(dirname "$dll")/../$name.a" ] || fail "no import library $name.a"
  if grep "DLL Name:" <<<"$objdump" | grep -qiv -e kernel32 -e msvcrt -e advapi32; then
    fail "$name imports more than system DLLs: $(grep "DLL Name:" <<<"$objdump" | tr -s ' \n' ' ')"
  fi
  echo "check_dll: $name is a $format DLL with its version block, PDB and import library"
}

# Checks the static link of a 32-bit Windows DLL: no function that the library's own objects
# (compiled by clang) define is also defined by the MinGW libstdc++.a (compiled by GCC). On
# i686 the two compilers pass an empty class by value differently (GCC gives it a 4-byte stack
# slot, clang none), and member functions there pop their own arguments, so a template both
# instantiate, such as basic_string::_M_construct<const char*>(..., forward_iterator_tag), ends
# with ret $8 in one copy and ret $12 in the other. The link keeps one copy, and every caller
# compiled for the other returns with its stack pointer 4 bytes off. The DLL is safe only while
# its code instantiates no such template; this check fails as soon as one appears.
check_dll_link() {
  local build=$1 triple=$2 gcc_dir libstdcxx objects shared
  gcc_dir=$(ls -d /usr/lib/gcc/"$triple"/*-posix | sort -V | tail -n 1)
  libstdcxx=$gcc_dir/libstdc++.a
  mapfile -t objects < <(find "$build"/CMakeFiles/k_memory*.dir -name '*.obj' | sort)
  [ -f "$libstdcxx" ] && [ ${#objects[@]} -gt 0 ] ||
    { echo "check_dll_link: no libstdc++.a or no library objects for $build" >&2; return 1; }
  # External functions ("T", "W") that each side defines, and those both define.
  defined_functions() {
    llvm-nm --defined-only "$@" 2>/dev/null | awk 'NF == 3 && $2 ~ /^[TW]$/ {print $3}' | sort -u
  }
  shared=$(comm -12 <(defined_functions "${objects[@]}") <(defined_functions "$libstdcxx"))
  if [ -n "$shared" ]; then
    echo "check_dll_link: the library's objects in $build define functions that libstdc++.a" \
      "defines too (one copy is dropped at the link, and on i686 the two copies pop different" \
      "argument sizes):" >&2
    llvm-cxxfilt -_ <<<"$shared" | sed 's/^/  /' >&2
    return 1
  fi
  echo "check_dll_link: the ${#objects[@]} objects of $build share no function with $libstdcxx"
}

# Runs a Windows build's suites under Wine, in a Wine prefix of the build's own, set up first
# without any dialog. One Wine server, with the prefix's background processes (services.exe and
# the like), stays up for the whole run: a test program that started while the server of the
# previous one was shutting down would lose its connection. The background processes are
# started here, apart from ctest, so that none holds the output of a test program open.
wine_tests() {
  local preset=$1 loader=$2
  export WINEPREFIX="$PWD/build/$preset/wineprefix" WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
  "$loader" wineboot -i </dev/null >/dev/null 2>&1
  wineserver -w
  wineserver -p
  trap 'wineserver -k 2>/dev/null || true' EXIT
  "$loader" wineboot </dev/null >/dev/null 2>&1
  # A 32-bit program under Wine was once seen to fault while exiting, after every one of its
  # tests had passed (once in about 800 runs); a test that fails is run once more, so that only
  # a failure that repeats fails the run.
  ctest --preset "$preset" -j "$jobs" --repeat until-pass:2
  wineserver -k
  trap - EXIT
}

echo "== Windows 32-bit Unicode Debug DLL (k_memory_udd32.dll)"
cmake --preset windows-udd32
cmake --build --preset windows-udd32 -j "$jobs"
check_dll build/windows-udd32/bin/k_memory_udd32.dll COFF-i386
check_dll_link build/windows-udd32 i686-w64-mingw32
# Wine's loader for 32-bit programs is itself a 32-bit Linux program.
if ! wine --version >/dev/null 2>&1; then
  wine32_problem="this machine cannot execute 32-bit x86 code, so Wine's 32-bit loader cannot start"
else
  wine32_problem=
fi
if [ -z "$wine32_problem" ]; then
  wine_tests windows-udd32 wine
elif [ "${KMEMORY_REQUIRE_WINE32:-0}" = 1 ]; then
  echo "32-bit Windows suites cannot run: $wine32_problem" >&2
  exit 1
else
  echo "NOTE: 32-bit Windows suites built but not run: $wine32_problem."
  echo "      The 32-bit Linux build above and the 64-bit Windows build below run the suites."
fi

echo "== Windows 64-bit Unicode Debug DLL (k_memory_udd64.dll)"
cmake --preset windows-udd64
cmake --build --preset windows-udd64 -j "$jobs"
check_dll build/windows-udd64/bin/k_memory_udd64.dll COFF-x86-64
wine_tests windows-udd64 "$(command -v wine64 || echo /usr/lib/wine/wine64)"

# The C interface from MSVC-ABI programs: a freestanding C program built by clang for
# i686-pc-windows-msvc and x86_64-pc-windows-msvc, linked by lld-link against each DLL's import
# library and kernel32 alone, is a CTest test of each Windows build
# (CInterface.MsvcAbiConsumer, tests/c_interface/msvc_consumer.cmake), run by wine_tests above
# in the same Wine prefix as the suites.
