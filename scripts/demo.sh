#!/usr/bin/env bash
# Builds k_memory and runs the tour program that shows it at work, then a few commands of the
# kmem tool on a sample file.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install_deps.sh --linux-only >&2

cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc 2>/dev/null || echo 2)" --target k_memory_tour kmem >/dev/null
build/debug/examples/k_memory_tour

kmem=$PWD/build/debug/tools/kmem/kmem
sample=$(mktemp -d)
trap 'rm -rf "$sample"' EXIT
cd "$sample"
printf 'GET /a\r\nGET /b\nPOST /c\r\n\xDE\xAD\xBE\xEF' > sample.bin
show() {
  printf '$ kmem'
  printf ' %q' "$@"
  echo
  "$kmem" "$@" || true
}
echo
echo "== kmem on a sample file"
show count -e GET sample.bin
show find -e '\r\n' -e '\n' --hex sample.bin
show find -x "DE AD BE EF" sample.bin
show replace -e '\r\n' --with '\n' -i sample.bin
show swap --word 32 --offset 0x16 -i -q sample.bin
show dump sample.bin
show info sample.bin
