#!/usr/bin/env python3
"""Prints the ratio table of scripts/bench.sh from Google Benchmark JSON files.

Usage: bench_table.py TARGETS.tsv RESULT.json...
TARGETS.tsv: lines "<regex>\t<max ratio>" (# starts a comment); the first regex that matches a
benchmark's name (without the "Ratio/" prefix) gives its target. Exits 1 when a ratio misses
its target.
"""
import json
import re
import sys


def main(argv):
    targets = []
    with open(argv[1]) as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            pattern, limit = line.split("\t")[:2]
            targets.append((re.compile(pattern), float(limit)))
    rows = []
    context = None
    for path in argv[2:]:
        with open(path) as f:
            try:
                data = json.load(f)
            except json.JSONDecodeError:
                continue
        context = context or data.get("context", {})
        for bench in data.get("benchmarks", []):
            name = bench.get("name", "")
            if not name.startswith("Ratio/") or "ratio" not in bench:
                continue
            name = name[len("Ratio/"):].split("/manual_time")[0]
            level = path.rsplit("/", 1)[-1].split("-bench_")[0]
            limit = next((lim for rx, lim in targets if rx.search(name)), None)
            rows.append((level, name, bench["ratio"], limit, bench.get("bytes_per_second", 0)))
    if context:
        print(f"# {context.get('host_name', '')}: {context.get('num_cpus', '?')} CPUs, "
              f"{context.get('mhz_per_cpu', '?')} MHz, Google Benchmark built as {context.get('library_build_type', '?')}")
    order = {"generic": 0, "sse2": 1, "avx2": 2, "avx512": 3, "default": 4}
    rows.sort(key=lambda r: (r[1], order.get(r[0], 5)))
    width = max([len(r[1]) for r in rows] + [8])
    print(f"{'level':8} {'benchmark':{width}} {'ratio':>7} {'target':>7}  {'GB/s':>6}  ok")
    missed = 0
    for level, name, ratio, limit, bps in rows:
        ok = limit is None or ratio <= limit
        missed += 0 if ok else 1
        target = f"{limit:.2f}" if limit is not None else "-"
        print(f"{level:8} {name:{width}} {ratio:7.2f} {target:>7}  {bps / 1e9:6.2f}  {'yes' if ok else 'NO'}")
    print(f"{len(rows)} ratios, {missed} above target")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
