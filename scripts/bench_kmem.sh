#!/usr/bin/env bash
# Speed of the kmem tool against the usual tools, on files in a temporary folder (removed
# afterwards): count and find on a 1 GiB file of text lines that each hold the pattern once,
# against reading the file (cat), grep -c -F -a and a Python bytes.count script; replace on a
# 256 MiB file against a Python bytes.replace script and sed. Each row is the median of three
# runs with the file in the page cache, in wall time and in CPU time. Builds kmem in Release
# first (build/bench-kmem).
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

# Runs a command three times with its output into the file OUT (grep stops at the first match
# when its output is /dev/null, so the tools write to a file; the cat row writes to /dev/null,
# the plain read the targets are stated against) and prints the median wall time and the median
# CPU time (user + system) in seconds. On a loaded machine the CPU time is the steadier figure.
# Usage: measure OUT COMMAND...
measure() {
  python3 - "$@" <<'PY'
import os, resource, subprocess, sys, time
walls, cpus = [], []
for _ in range(3):
    # The output file is emptied before the clock starts: dropping the pages of the run
    # before's output is no part of this run's work.
    with open(sys.argv[1], "wb") as out:
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.monotonic()
        subprocess.run(sys.argv[2:], stdout=out, check=True)
        walls.append(time.monotonic() - start)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpus.append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
print(sorted(walls)[1], sorted(cpus)[1])
PY
}
# Prints a row: name, wall and CPU seconds, and both as ratios to the base row's. A base of
# "-" makes this row the base: it is measured, printed as 1.00x, and its times are kept. The
# command's output goes to $row_out.
row_out="$work/timed.out"
row() {
  local name=$1 base_wall=$2 base_cpu=$3 wall cpu
  shift 3
  read -r wall cpu < <(measure "$row_out" "$@")
  if [ "$base_wall" = - ]; then
    base_wall=$wall base_cpu=$cpu
    row_base_wall=$wall row_base_cpu=$cpu
  fi
  awk -v n="$name" -v w="$wall" -v c="$cpu" -v bw="$base_wall" -v bc="$base_cpu" \
    'BEGIN { printf "%-24s %7.3f s wall %6.2fx   %7.3f s cpu %6.2fx\n", n, w, w / bw, c, c / (bc > 0.001 ? bc : 0.001) }'
}

cat "$work/big.bin" >/dev/null  # into the page cache
echo "== count and find, $mib MiB, $("$kmem" count -q -e ERROR42 "$work/big.bin") occurrences (ratios: to cat)"
row_out=/dev/null
row "cat FILE >/dev/null" - - cat "$work/big.bin"
row_out="$work/timed.out"
base_wall=$row_base_wall base_cpu=$row_base_cpu
row "kmem count" "$base_wall" "$base_cpu" "$kmem" count -q -e ERROR42 "$work/big.bin"
row "kmem find" "$base_wall" "$base_cpu" "$kmem" find -q -e ERROR42 "$work/big.bin"
row "grep -c -F -a" "$base_wall" "$base_cpu" grep -c -F -a ERROR42 "$work/big.bin"
row "python3 bytes.count" "$base_wall" "$base_cpu" python3 -c \
  'import sys; print(open(sys.argv[1], "rb").read().count(b"ERROR42"))' "$work/big.bin"

echo "== replace, $((mib / 4)) MiB (ratios: to Python)"
py_replace=(python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); sys.stdout.buffer.write(d.replace(b"ERROR42", b"WARN"))' "$work/mid.bin")
row "python3 bytes.replace" - - "${py_replace[@]}"
base_wall=$row_base_wall base_cpu=$row_base_cpu
row "kmem replace" "$base_wall" "$base_cpu" "$kmem" replace -q -e ERROR42 --with WARN "$work/mid.bin"
row "sed s///g" "$base_wall" "$base_cpu" sed 's/ERROR42/WARN/g' "$work/mid.bin"
"$kmem" replace -q -e ERROR42 --with WARN -o "$work/out1" "$work/mid.bin"
"${py_replace[@]}" >"$work/out2"
sed 's/ERROR42/WARN/g' "$work/mid.bin" >"$work/out3"
cmp -s "$work/out1" "$work/out2" || { echo "kmem and Python disagree" >&2; exit 1; }
cmp -s "$work/out1" "$work/out3" || { echo "kmem and sed disagree" >&2; exit 1; }
