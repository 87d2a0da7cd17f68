#!/usr/bin/env bash
# Speed of the kmem tool against the usual tools, on files in a temporary folder (removed
# afterwards): count and find on a 1 GiB file of text lines that each hold the pattern once,
# against reading the file (cat), grep -c -F -a and a Python bytes.count script; replace on a
# 256 MiB file against a Python bytes.replace script and sed. Each row is the median of three
# runs with the file in the page cache. Builds kmem in Release first (build/bench-kmem).
# Usage: scripts/bench_kmem.sh [SIZE_MIB]   (default 1024; the replace file is a quarter of it)
set -euo pipefail
cd "$(dirname "$0")/.."

mib=${1:-1024}
build=build/bench-kmem
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKMEMORY_BUILD_TESTS=OFF \
  -DKMEMORY_BUILD_EXAMPLES=OFF -DKMEMORY_INSTALL=OFF >/dev/null
cmake --build "$build" -j 2 --target kmem >/dev/null
kmem="$PWD/$build/tools/kmem/kmem"

work=$(mktemp -d "${TMPDIR:-/tmp}/kmem-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Lines of 64 bytes: lower-case words and one "ERROR42" each, so that a line count (grep -c)
# and an occurrence count agree.
python3 - "$work/big.bin" "$mib" "$work/mid.bin" <<'PY'
import random, sys
rnd = random.Random(5)
lines = []
for _ in range(1 << 14):
    words = "".join(rnd.choice("abcdefghij klmnopqrstuvwxyz") for _ in range(56))
    at = rnd.randrange(0, 56)
    lines.append((words[:at] + "ERROR42" + words[at:])[:63] + "\n")
block = "".join(lines).encode()  # 1 MiB
for path, count in ((sys.argv[1], int(sys.argv[2])), (sys.argv[3], int(sys.argv[2]) // 4)):
    with open(path, "wb") as f:
        for _ in range(count):
            f.write(block)
PY

# Median wall time in seconds of three runs of a command.
median() {
  local times=() t
  for _ in 1 2 3; do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    times+=("$(awk -v a="$end" -v b="$start" 'BEGIN { print a - b }')")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 2p
}
row() {
  local name=$1 base=$2 t
  shift 2
  t=$(median "$@")
  awk -v n="$name" -v t="$t" -v b="$base" 'BEGIN { printf "%-30s %8.3f s  %6.2fx\n", n, t, t / b }'
}
# The commands timed, as functions so that redirections belong to them.
cat_big() { cat "$work/big.bin" >/dev/null; }
kmem_count() { "$kmem" count -q -e ERROR42 "$work/big.bin"; }
kmem_find() { "$kmem" find -q -e ERROR42 "$work/big.bin" >/dev/null; }
grep_count() { grep -c -F -a ERROR42 "$work/big.bin"; }
python_count() {
  python3 -c 'import sys; print(open(sys.argv[1], "rb").read().count(b"ERROR42"))' "$work/big.bin"
}
kmem_replace() { "$kmem" replace -q -e ERROR42 --with WARN -o "$work/out1" "$work/mid.bin"; }
python_replace() {
  python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); open(sys.argv[2], "wb").write(d.replace(b"ERROR42", b"WARN"))' \
    "$work/mid.bin" "$work/out2"
}
sed_replace() { sed 's/ERROR42/WARN/g' "$work/mid.bin" >"$work/out3"; }

cat_big  # into the page cache
echo "== count and find, $mib MiB, $(kmem_count) occurrences (ratio: to cat)"
base=$(median cat_big)
row "cat FILE > /dev/null" "$base" cat_big
row "kmem count" "$base" kmem_count
row "kmem find > /dev/null" "$base" kmem_find
row "grep -c -F -a" "$base" grep_count
row "python3 bytes.count" "$base" python_count

echo "== replace, $((mib / 4)) MiB (ratio: to Python)"
python_replace
base=$(median python_replace)
row "python3 bytes.replace" "$base" python_replace
row "kmem replace -o" "$base" kmem_replace
row "sed s///g" "$base" sed_replace
cmp -s "$work/out1" "$work/out2" || { echo "kmem and Python disagree" >&2; exit 1; }
cmp -s "$work/out1" "$work/out3" || { echo "kmem and sed disagree" >&2; exit 1; }
