#!/usr/bin/env bash
# Builds k_memory and runs every test suite: a Debug build, the same suites under
# AddressSanitizer and UndefinedBehaviorSanitizer, install and consumer builds, a Release
# static ASCII build (the other answer of every version query), then the Windows DLLs cross-built with clang, lld and
# mingw-w64, checked, and tested under Wine. Installs what it needs on a fresh Debian machine
# (as root). Exits non-zero on any failure.
#
# The 32-bit Windows suites need a machine that can execute 32-bit x86 code (Wine's 32-bit
# loader is a 32-bit Linux program). Where it cannot, they are built and the DLL is checked, but
# they are not run; set KMEMORY_REQUIRE_WINE32=1 to make that an error. The 64-bit Windows
# build runs the same suites under Wine on any x86-64 machine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install_deps.sh

jobs=$(nproc 2>/dev/null || echo 2)

# The kernel levels below the highest that this machine has: the suites run once more at each,
# capped through KMEMORY_CPU (the plain run is at the highest).
lower_cpu_levels() {
  local flags levels=(generic)
  flags=$(grep -m1 '^flags' /proc/cpuinfo 2>/dev/null || true)
  [[ " $flags " == *" sse2 "* ]] && levels+=(sse2)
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
    if ! KMEMORY_CPU=$level ctest --preset "$preset" -j "$jobs" --output-on-failure >"$log"; then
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

echo "== AddressSanitizer and UndefinedBehaviorSanitizer build and tests"
cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"
ctest_lower_levels sanitize

echo "== Install and consumer builds"
scripts/test_package.sh build/debug

echo "== Release, static, ASCII build: the public suites"
cmake --preset variant-asr
cmake --build --preset variant-asr -j "$jobs" --target k_memory_tests
build/variant-asr/tests/k_memory_tests --gtest_brief=1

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
  grep -q "VERSIONINFO (ID 16)" <<<"$resources" || fail "$name carries no version block"
  grep -q "Language: (ID 1036)" <<<"$resources" || fail "the version block of $name is not French"
  grep -q "Has Debug Info: true" <<<"$pdb" || fail "${name%.dll}.pdb holds no debugging symbols"
  [ -f "$(dirname "$dll")/../$name.a" ] || fail "no import library $name.a"
  if grep "DLL Name:" <<<"$objdump" | grep -qiv -e kernel32 -e msvcrt -e advapi32; then
    fail "$name imports more than system DLLs: $(grep "DLL Name:" <<<"$objdump" | tr -s ' \n' ' ')"
  fi
  echo "check_dll: $name is a $format DLL with its version block, PDB and import library"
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
  ctest --preset "$preset" -j "$jobs"
  wineserver -k
  trap - EXIT
}

echo "== Windows 32-bit Unicode Debug DLL (k_memory_udd32.dll)"
cmake --preset windows-udd32
cmake --build --preset windows-udd32 -j "$jobs"
check_dll build/windows-udd32/bin/k_memory_udd32.dll COFF-i386
if wine --version >/dev/null 2>&1; then
  wine_tests windows-udd32 wine
elif [ "${KMEMORY_REQUIRE_WINE32:-0}" = 1 ]; then
  echo "Wine cannot start 32-bit programs on this machine" >&2
  exit 1
else
  echo "NOTE: 32-bit Windows suites built but not run: this machine cannot execute 32-bit x86"
  echo "      code, so Wine's 32-bit loader cannot start. The 64-bit build below runs them."
fi

echo "== Windows 64-bit Unicode Debug DLL (k_memory_udd64.dll)"
cmake --preset windows-udd64
cmake --build --preset windows-udd64 -j "$jobs"
check_dll build/windows-udd64/bin/k_memory_udd64.dll COFF-x86-64
wine_tests windows-udd64 "$(command -v wine64 || echo /usr/lib/wine/wine64)"
