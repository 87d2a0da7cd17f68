#!/usr/bin/env python3
"""Prints the ratio table of scripts/bench.sh from Google Benchmark JSON files.

Usage: bench_table.py [--markdown FILE] TARGETS.tsv RESULT.json...
TARGETS.tsv: lines "<regex>\t<max ratio>" (# starts a comment); the first regex that matches a
benchmark's name (without the "Ratio/" prefix) gives its target. A result file is named
"<level>-<program>.json"; "<level>-isa.txt" beside it, when present, tells what the C library
ran at that level (lines "level NAME", "glibc_tunables MASK", "glibc FUNCTION VARIANT",
"glibc memchr_gbps SPEED"). The library's level and Hyperscan's build come from the results'
context. With --markdown, the table is also written to FILE as Markdown: what each side ran at
each level, one ratio column per level, and the rows above their targets per level.
Exits 1 when a ratio misses its target.
"""
import json
import os
import re
import sys

# The rows of the short table (the README's): one or two per family, with the peer named.
HEADLINES = [
    ("ByteFind absent vs memchr/65536", "glibc memchr"),
    ("ByteFind absent vs memchr/67108864", "glibc memchr"),
    ("ByteFindLast absent vs memrchr/65536", "glibc memrchr"),
    ("ByteCountGet 'e' in text vs memchr absent/65536", "glibc memchr (one pass)"),
    ("BytesFind absent 16-byte set vs memchr/65536", "glibc memchr (one byte)"),
    ("BlockFind absent 8-byte vs strstr/65536", "glibc strstr"),
    ("BlockFind absent 8-byte vs memmem/67108864", "glibc memmem"),
    ("BlockCountGet 7-byte once per 64-byte line vs memmem loop/65536", "glibc memmem loop"),
    ("BlocksFind 8 absent 8-byte blocks vs Hyperscan/65536", "Hyperscan"),
    ("BlocksCountGet 8 present blocks of 2-5 bytes vs Hyperscan/65536", "Hyperscan"),
    ("BlockSubstitute grow th->THE vs C rebuild/65536", "memmem, malloc, memcpy"),
    ("ByteFill vs memset/65536", "glibc memset"),
    ("SpaceSwapSymetric unit 1 vs memcpy/65536", "glibc memcpy"),
    ("SpaceMove quarter vs temp+memmove/67108864", "glibc memcpy, memmove"),
]

LEVEL_ORDER = {"generic": 0, "sse4.2": 1, "sse2": 1, "avx2": 2, "avx512": 3, "neon": 4,
               "default": 5}


def read_targets(path):
    targets = []
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            pattern, limit = line.split("\t")[:2]
            targets.append((re.compile(pattern), float(limit)))
    return targets


def read_isa(path):
    """What the C library ran at one level, from scripts/bench.sh's probe."""
    isa = {"tunables": "", "functions": [], "memchr_gbps": None}
    if not os.path.exists(path):
        return isa
    with open(path) as f:
        for line in f:
            words = line.split()
            if len(words) >= 2 and words[0] == "glibc_tunables":
                isa["tunables"] = words[1]
            elif len(words) == 3 and words[0] == "glibc" and words[1] == "memchr_gbps":
                isa["memchr_gbps"] = words[2]
            elif len(words) == 3 and words[0] == "glibc":
                isa["functions"].append((words[1], words[2]))
    return isa


def describe(level, info):
    """One line per side: what the library, glibc and Hyperscan ran at this level."""
    isa = info["isa"]
    lines = [f"library: {info.get('kmemory_level') or '?'} (KMEMORY_CPU="
             f"{'' if level == 'default' else level})"]
    glibc = ", ".join(f"{name} {variant}" for name, variant in isa["functions"]) or "?"
    speed = f"; memchr {isa['memchr_gbps']} GB/s over 64 KiB" if isa["memchr_gbps"] else ""
    mask = isa["tunables"] or "none"
    lines.append(f"glibc: {glibc}{speed} (GLIBC_TUNABLES={mask})")
    if info.get("hyperscan"):
        lines.append(f"Hyperscan: {info['hyperscan']}")
    return lines


def main(argv):
    args = argv[1:]
    markdown = None
    if len(args) >= 2 and args[0] == "--markdown":
        markdown = args[1]
        args = args[2:]
    targets = read_targets(args[0])
    rows = []
    context = None
    levels = {}
    for path in args[1:]:
        with open(path) as f:
            try:
                data = json.load(f)
            except json.JSONDecodeError:
                continue
        base = os.path.basename(path)
        level = base.split("-bench_")[0]
        info = levels.setdefault(level, {
            "isa": read_isa(os.path.join(os.path.dirname(path), level + "-isa.txt"))})
        ctx = data.get("context", {})
        context = context or ctx
        for key in ("kmemory_level", "hyperscan"):
            if ctx.get(key):
                info[key] = ctx[key]
        for bench in data.get("benchmarks", []):
            name = bench.get("name", "")
            if not name.startswith("Ratio/") or "ratio" not in bench:
                continue
            name = name[len("Ratio/"):].split("/manual_time")[0]
            limit = next((lim for rx, lim in targets if rx.search(name)), None)
            rows.append((level, name, bench["ratio"], limit, bench.get("bytes_per_second", 0)))
    if context:
        print(f"# {context.get('host_name', '')}: {context.get('num_cpus', '?')} CPUs, "
              f"{context.get('mhz_per_cpu', '?')} MHz, Google Benchmark built as "
              f"{context.get('library_build_type', '?')}")
    level_names = sorted((lv for lv in levels if any(r[0] == lv for r in rows)),
                         key=lambda lv: LEVEL_ORDER.get(lv, 9))
    for level in level_names:
        print(f"# {level}: " + "; ".join(describe(level, levels[level])))
    rows.sort(key=lambda r: (r[1], LEVEL_ORDER.get(r[0], 9)))
    width = max([len(r[1]) for r in rows] + [8])
    print(f"{'level':8} {'benchmark':{width}} {'ratio':>7} {'target':>7}  {'GB/s':>6}  ok")
    missed = 0
    for level, name, ratio, limit, bps in rows:
        ok = limit is None or ratio <= limit
        missed += 0 if ok else 1
        target = f"{limit:.2f}" if limit is not None else "-"
        print(f"{level:8} {name:{width}} {ratio:7.2f} {target:>7}  {bps / 1e9:6.2f}  "
              f"{'yes' if ok else 'NO'}")
    for level in level_names:
        mine = [r for r in rows if r[0] == level]
        over = sum(1 for r in mine if r[3] is not None and r[2] > r[3])
        print(f"{level}: {len(mine)} ratios, {over} above target")
    print(f"{len(rows)} ratios, {missed} above target")
    if markdown:
        write_markdown(markdown, rows, level_names, levels)
    return 1 if missed else 0


def write_markdown(path, rows, level_names, levels):
    by_name = {}
    for level, name, ratio, limit, bps in rows:
        by_name.setdefault(name, {"limit": limit, "ratios": {}})["ratios"][level] = ratio
    out = ["### What each side ran", "", "| level | library | glibc | Hyperscan |",
           "| --- | --- | --- | --- |"]
    for level in level_names:
        sides = describe(level, levels[level])
        hyperscan = sides[2][len("Hyperscan: "):] if len(sides) > 2 else "-"
        out.append(f"| {level} | {sides[0][len('library: '):]} | "
                   f"{sides[1][len('glibc: '):]} | {hyperscan} |")
    out.append("")
    out.append("### Headline rows")
    out.append("")
    out.append("Library time over the peer's; below 1 the library is faster; bold: above the target.")
    out.append("")
    out.append("| row | size | peer | target | " + " | ".join(level_names) + " |")
    out.append("| --- | ---: | --- | ---: | " + " | ".join("---:" for _ in level_names) + " |")
    for name, peer in HEADLINES:
        entry = by_name.get(name)
        if entry is None:
            continue
        row, _, size = name.rpartition("/")
        out.append(f"| {row} | {size_name(size)} | {peer} | {target_cell(entry['limit'])} | "
                   + " | ".join(ratio_cell(entry, lv) for lv in level_names) + " |")
    out.append("")
    out.append("### Rows above their targets, by family")
    out.append("")
    out.append("The family is the first word of the row; \"rows\" counts the rows of every size.")
    out.append("")
    out.append("| family | rows | " + " | ".join(level_names) + " |")
    out.append("| --- | ---: | " + " | ".join("---:" for _ in level_names) + " |")
    families = {}
    for name, entry in by_name.items():
        families.setdefault(name.split(" ")[0].split("/")[0], []).append(entry)
    for family in sorted(families):
        entries = families[family]
        over = [sum(1 for e in entries if e["limit"] is not None and lv in e["ratios"]
                    and e["ratios"][lv] > e["limit"]) for lv in level_names]
        out.append(f"| {family} | {len(entries)} | " + " | ".join(str(n) for n in over) + " |")
    totals = [sum(1 for r in rows if r[0] == lv and r[3] is not None and r[2] > r[3])
              for lv in level_names]
    out.append(f"| all | {len(by_name)} | " + " | ".join(str(n) for n in totals) + " |")
    out.append("")
    out.append("### The whole table")
    out.append("")
    out.append("| benchmark | size | target | " + " | ".join(level_names) + " |")
    out.append("| --- | ---: | ---: | " + " | ".join("---:" for _ in level_names) + " |")

    def key(name):
        row, _, size = name.rpartition("/")
        return (row, int(size) if size.isdigit() else 0)

    for name in sorted(by_name, key=key):
        entry = by_name[name]
        row, _, size = name.rpartition("/")
        out.append(f"| {row.replace('|', '/')} | {size_name(size)} | {target_cell(entry['limit'])} | "
                   + " | ".join(ratio_cell(entry, lv) for lv in level_names) + " |")
    out.append("")
    out.append("### Rows above their targets, per level")
    out.append("")
    for level in level_names:
        mine = [r for r in rows if r[0] == level]
        over = sorted((r for r in mine if r[3] is not None and r[2] > r[3]), key=lambda r: key(r[1]))
        out.append(f"**{level}**: {len(mine)} rows, {len(mine) - len(over)} at or under their "
                   f"target, {len(over)} above"
                   + (":" if over else "."))
        out.append("")
        for level_, name, ratio, limit, _ in over:
            row, _, size = name.rpartition("/")
            out.append(f"- {row} / {size_name(size)}: {ratio:.2f} (target {limit:.2f})")
        if over:
            out.append("")
    with open(path, "w") as f:
        f.write("\n".join(out).rstrip("\n") + "\n")


def target_cell(limit):
    return f"{limit:.2f}" if limit is not None else "-"


def ratio_cell(entry, level):
    """A ratio, in bold when it is above the row's target."""
    ratio = entry["ratios"].get(level)
    if ratio is None:
        return ""
    limit = entry["limit"]
    return f"**{ratio:.2f}**" if limit is not None and ratio > limit else f"{ratio:.2f}"


def size_name(size):
    if not size.isdigit():
        return size
    n = int(size)
    for unit, scale in (("MiB", 1 << 20), ("KiB", 1 << 10)):
        if n >= scale and n % scale == 0:
            return f"{n // scale} {unit}"
    return f"{n} B"


if __name__ == "__main__":
    sys.exit(main(sys.argv))
