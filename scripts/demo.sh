#!/usr/bin/env bash
# Builds k_memory and runs the tour program that shows it at work.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install_deps.sh --linux-only >&2

cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc 2>/dev/null || echo 2)" --target k_memory_tour >/dev/null
exec build/debug/examples/k_memory_tour
