#!/usr/bin/env bash
# Builds k_memory and runs every test suite: a Debug build, then the same suites under
# AddressSanitizer and UndefinedBehaviorSanitizer. Installs what it needs on a fresh Debian
# machine (as root). Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install_deps.sh

jobs=$(nproc 2>/dev/null || echo 2)

echo "== Debug build and tests"
cmake --preset debug
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"

echo "== AddressSanitizer and UndefinedBehaviorSanitizer build and tests"
cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"

echo "== Install and consumer builds"
scripts/test_package.sh build/debug
