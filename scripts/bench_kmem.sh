#!/usr/bin/env bash
# Speed of the kmem tool against the usual tools, on files in a temporary folder (removed
# afterwards): count and find on a 1 GiB file of text lines that each hold the pattern once,
# against reading the file (cat), grep -c -F -a and a Python bytes.count script; replace on a
# 256 MiB file against a Python bytes.replace script and sed; dump and dump -r on that file
# against xxd and xxd -r; every streamed edit on the 1 GiB text file and on a 1 GiB binary
# file beside its peers (sed, perl, tr, dd conv=swab, fold, cp) and beside cat, and the edits'
# peak memory on a 4 GiB sparse file. The commands of a section run in turns, with the file in
# the page cache; each row is the median of the rounds, in wall time and in CPU time, with the
# largest peak memory (resident set) of its runs. Builds kmem in Release first
# (build/bench-kmem).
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
# and an occurrence count agree. And a binary file of the same size: blocks of random bytes,
# runs of zeros (a quarter of the bytes) and names beginning with "lib", as in a library, but
# no line break, so that fold -b breaks it where insert-every does.
python3 - "$work/big.bin" "$mib" "$work/mid.bin" "$work/bin.bin" <<'PY'
import random, sys
rnd = random.Random(5)
parts, size = [], 0
while size < 1 << 20:
    kind = rnd.random()
    part = (bytes(rnd.randrange(1, 64)) if kind < 0.3 else
            b"lib" + bytes(rnd.choice(b"abcdefghijklmnopqrstuvwxyz_") for _ in range(8)) + b".so"
            if kind < 0.35 else rnd.randbytes(rnd.randrange(1, 96)).replace(b"\n", b" "))
    parts.append(part)
    size += len(part)
binary = b"".join(parts)[:1 << 20]
with open(sys.argv[4], "wb") as f:
    for _ in range(int(sys.argv[2])):
        f.write(binary)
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
import os, resource, statistics, subprocess, sys, tempfile, time
rounds = int(sys.argv[1])
rows, row = [], None
for arg in sys.argv[2:]:
    if arg == "---" or row is None:
        row = []
        rows.append(row)
        if arg == "---":
            continue
    row.append(arg)
# Peak memory through GNU time where it is installed: a process started from this script
# inherits the script's own peak in its count, one started by time does not.
timer = "/usr/bin/time" if os.access("/usr/bin/time", os.X_OK) else None
peak_file = tempfile.NamedTemporaryFile(prefix="kmem-bench-peak.")
times = [([], [], []) for _ in rows]
for _ in range(rounds):
    for (name, out, *argv), (walls, cpus, peaks) in zip(rows, times):
        if timer:
            argv = [timer, "-f", "%M", "-o", peak_file.name] + argv
        with open(os.devnull if out == "-" else out, "wb") as sink:
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            start = time.monotonic()
            subprocess.run(argv, stdout=sink, check=True)
            walls.append(time.monotonic() - start)
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpus.append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
        if timer:
            with open(peak_file.name) as f:
                peaks.append(int(f.read().split()[-1]) / 1024)
base_wall, base_cpu = (statistics.median(x) for x in times[0][:2])
for (name, *_), (walls, cpus, peaks) in zip(rows, times):
    wall, cpu = statistics.median(walls), statistics.median(cpus)
    peak = f"{max(peaks):7.1f} MiB peak" if peaks else ""
    print(f"{name:<30} {wall:7.3f} s wall {wall / base_wall:6.2f}x   "
          f"{cpu:7.3f} s cpu {cpu / max(base_cpu, 0.001):6.2f}x   {peak}", flush=True)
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
  rm -f "$work/mid.txt"
fi

# The streamed edits beside their peers, output to /dev/null as cat's, and into a new file
# beside cp (a new -o file is renamed into place without a flush to disk, as cp leaves it).
cat "$work/big.bin" "$work/bin.bin" >/dev/null
echo "== edits, $mib MiB text and binary (ratios: to cat; median of 5 rounds)"
section 5 "cat FILE >/dev/null" - cat "$work/big.bin" \
  --- "kmem replace abc XYZ" - "$kmem" replace -q -e abc --with XYZ "$work/big.bin" \
  --- "sed s/abc/XYZ/g" - sed 's/abc/XYZ/g' "$work/big.bin" \
  --- "perl -pe s/abc/XYZ/g" - perl -pe 's/abc/XYZ/g' "$work/big.bin" \
  --- "kmem replace lib LIB, bin" - "$kmem" replace -q -e lib --with LIB "$work/bin.bin" \
  --- "perl -pe s/lib/LIB/g, bin" - perl -pe 's/lib/LIB/g' "$work/bin.bin" \
  --- "kmem remove -x 00, bin" - "$kmem" remove -q -x 00 "$work/bin.bin" \
  --- "tr -d '\\0', bin" - sh -c 'exec tr -d "\\000" <"$0"' "$work/bin.bin" \
  --- "kmem swap --word 16, bin" - "$kmem" swap -q --word 16 "$work/bin.bin" \
  --- "dd conv=swab, bin" - dd if="$work/bin.bin" bs=1M conv=swab status=none \
  --- "kmem insert-every 64 \\n, bin" - "$kmem" insert-every -q -e '\n' --every 64 "$work/bin.bin" \
  --- "fold -b -w 64, bin" - fold -b -w 64 "$work/bin.bin" \
  --- "kmem remove-every 63 1" - "$kmem" remove-every -q --every 63 --size 1 "$work/big.bin" \
  --- "kmem reverse, bin" - "$kmem" reverse -q "$work/bin.bin" \
  --- "kmem fill 1 KiB" - "$kmem" fill -q -e x --offset 4096 --length 1024 "$work/big.bin"
"$kmem" insert-every -q -e '\n' --every 64 -o "$work/out1" "$work/bin.bin"
# fold ends the last line without a line break, where insert-every puts one after it.
{ fold -b -w 64 "$work/bin.bin"; echo; } >"$work/out2"
cmp -s "$work/out1" "$work/out2" || { echo "kmem insert-every and fold disagree" >&2; exit 1; }
"$kmem" swap -q --word 16 -o "$work/out1" "$work/bin.bin"
dd if="$work/bin.bin" bs=1M conv=swab status=none >"$work/out2"
cmp -s "$work/out1" "$work/out2" || { echo "kmem swap and dd conv=swab disagree" >&2; exit 1; }
rm -f "$work/out1" "$work/out2"
echo "== edits into a new file, $mib MiB (ratios: to cp; median of 5 rounds)"
section 5 "cp" - sh -c 'rm -f "$1" && exec cp "$0" "$1"' "$work/big.bin" "$work/out1" \
  --- "kmem replace -o" - sh -c 'rm -f "$2" && exec "$0" replace -q -e abc --with XYZ -o "$2" "$1"' "$kmem" "$work/big.bin" "$work/out1" \
  --- "kmem fill 1 KiB -o" - sh -c 'rm -f "$2" && exec "$0" fill -q -e x --offset 4096 --length 1024 -o "$2" "$1"' "$kmem" "$work/big.bin" "$work/out1"
rm -f "$work/out1" "$work/big.bin" "$work/mid.bin" "$work/bin.bin"

# Peak memory does not follow the file's size: a 4 GiB sparse file, its zeros the worst case
# (every byte an occurrence).
truncate -s 4G "$work/sparse.bin"
echo "== edits of a 4 GiB sparse file (peak memory; one round)"
section 1 "cat FILE >/dev/null" - cat "$work/sparse.bin" \
  --- "kmem replace 00 -> 01 02" - "$kmem" replace -q -x 00 --with-hex "01 02" "$work/sparse.bin" \
  --- "kmem remove -x 00" - "$kmem" remove -q -x 00 "$work/sparse.bin" \
  --- "kmem swap --word 64" - "$kmem" swap -q --word 64 "$work/sparse.bin" \
  --- "kmem insert-every 64" - "$kmem" insert-every -q -e '\n' --every 64 "$work/sparse.bin" \
  --- "kmem reverse" - "$kmem" reverse -q "$work/sparse.bin" \
  --- "tr -d '\\0'" - sh -c 'exec tr -d "\\000" <"$0"' "$work/sparse.bin"
