#!/usr/bin/env bash
# Speed of the kmem tool against the usual tools, on files in a temporary folder (removed
# afterwards): count and find on a 1 GiB file of text lines that each hold the pattern once,
# against reading the file (cat), grep -c -F -a and a Python bytes.count script; replace on a
# 256 MiB file against a Python bytes.replace script and sed; dump and dump -r on that file
# against xxd and xxd -r. The commands of a section run in turns, with the file in the page
# cache; each row is the median of the rounds, in wall time and in CPU time. Builds kmem in
# Release first (build/bench-kmem).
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

# Times a section's commands in turns: each round runs every command once, in order, and a
# row is the median of the rounds, in wall time and in CPU time (user + system), with both as
# ratios to the section's first command. Taking turns puts the base and the others under the
# same load: on a shared machine the speed of a plain read drifts by half from minute to
# minute. A command's output goes to the file named with it, emptied before the clock starts,
# or to /dev/null where that name is "-". grep writes to a file: it stops at the first match
# when its output is /dev/null. kmem find is timed both ways: to /dev/null, like the plain read
# the targets are stated against, and to a file, where the kernel's cost of putting its lines
# (10 bytes for each 64 read) into the page cache is added.
# Usage: section ROUNDS NAME OUT COMMAND... [--- NAME OUT COMMAND...]...
section() {
  python3 - "$@" <<'PY'
import os, resource, statistics, subprocess, sys, time
rounds = int(sys.argv[1])
rows, row = [], None
for arg in sys.argv[2:]:
    if arg == "---" or row is None:
        row = []
        rows.append(row)
        if arg == "---":
            continue
    row.append(arg)
times = [([], []) for _ in rows]
for _ in range(rounds):
    for (name, out, *argv), (walls, cpus) in zip(rows, times):
        with open(os.devnull if out == "-" else out, "wb") as sink:
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            start = time.monotonic()
            subprocess.run(argv, stdout=sink, check=True)
            walls.append(time.monotonic() - start)
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpus.append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
base_wall, base_cpu = (statistics.median(x) for x in times[0])
for (name, *_), (walls, cpus) in zip(rows, times):
    wall, cpu = statistics.median(walls), statistics.median(cpus)
    print(f"{name:<24} {wall:7.3f} s wall {wall / base_wall:6.2f}x   "
          f"{cpu:7.3f} s cpu {cpu / max(base_cpu, 0.001):6.2f}x", flush=True)
PY
}

out="$work/timed.out"
cat "$work/big.bin" >/dev/null  # into the page cache
echo "== count and find, $mib MiB, $("$kmem" count -q -e ERROR42 "$work/big.bin") occurrences (ratios: to cat; median of 7 rounds)"
section 7 "cat FILE >/dev/null" - cat "$work/big.bin" \
  --- "kmem count" "$out" "$kmem" count -q -e ERROR42 "$work/big.bin" \
  --- "kmem find" - "$kmem" find -q -e ERROR42 "$work/big.bin" \
  --- "kmem find >FILE" "$out" "$kmem" find -q -e ERROR42 "$work/big.bin" \
  --- "grep -c -F -a" "$out" grep -c -F -a ERROR42 "$work/big.bin" \
  --- "python3 bytes.count" "$out" python3 -c \
  'import sys; print(open(sys.argv[1], "rb").read().count(b"ERROR42"))' "$work/big.bin"

echo "== replace, $((mib / 4)) MiB (ratios: to Python; median of 5 rounds)"
py_replace=(python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); sys.stdout.buffer.write(d.replace(b"ERROR42", b"WARN"))' "$work/mid.bin")
section 5 "python3 bytes.replace" "$out" "${py_replace[@]}" \
  --- "kmem replace" "$out" "$kmem" replace -q -e ERROR42 --with WARN "$work/mid.bin" \
  --- "sed s///g" "$out" sed 's/ERROR42/WARN/g' "$work/mid.bin"
"$kmem" replace -q -e ERROR42 --with WARN -o "$work/out1" "$work/mid.bin"
"${py_replace[@]}" >"$work/out2"
sed 's/ERROR42/WARN/g' "$work/mid.bin" >"$work/out3"
cmp -s "$work/out1" "$work/out2" || { echo "kmem and Python disagree" >&2; exit 1; }
cmp -s "$work/out1" "$work/out3" || { echo "kmem and sed disagree" >&2; exit 1; }

# kmem dump against xxd, both ways: the same text (and bytes back), in turns.
if command -v xxd >/dev/null; then
  echo "== dump, $((mib / 4)) MiB (ratios: to xxd; median of 3 rounds)"
  xxd "$work/mid.bin" >"$work/mid.txt"
  "$kmem" dump "$work/mid.bin" | cmp -s - "$work/mid.txt" || { echo "kmem dump and xxd disagree" >&2; exit 1; }
  section 3 "xxd" - xxd "$work/mid.bin" \
    --- "kmem dump" - "$kmem" dump "$work/mid.bin" \
    --- "xxd -r" - xxd -r "$work/mid.txt" \
    --- "kmem dump -r" - "$kmem" dump -r "$work/mid.txt"
fi
