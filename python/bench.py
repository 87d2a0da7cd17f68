#!/usr/bin/env python3
"""Times the Python module against Python's own tools on 64 MiB of text, in one process: each
job runs the module and its peers in turns (interleaved rounds), and the table gives the median
time of each and the module's time over the peer's. Every answer is checked against the peer's
once before timing.

    python3 python/bench.py [--size MiB] [--rounds N]

Uses the library named by KMEMORY_LIBRARY, else build/release/libk_memory.so (a Release build:
cmake --preset release && cmake --build --preset release --target k_memory).
"""

import argparse
import os
import random
import re
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
os.environ.setdefault("KMEMORY_LIBRARY",
                      os.path.join(os.path.dirname(HERE), "build", "release", "libk_memory.so"))
sys.path.insert(0, HERE)

import kmemory  # noqa: E402

PATTERNS = [b"error", b"warning", b"timeout", b"refused"]
PAIRS = {b"error": b"E", b"warning": b"W", b"timeout": b"T", b"refused": b"R"}
WORDS = (b"the request from host was served in time and the client closed the connection after "
         b"reading every byte of the answer while the server kept its cache warm").split()


def make_text(size):
    """Log-like lines of common words, about one word in 40 one of the patterns."""
    rng = random.Random(64)
    words = WORDS * 10 + PATTERNS
    line = []
    out = bytearray()
    while len(out) < size:
        line.append(rng.choice(words))
        if len(line) == 12:
            out += b" ".join(line) + b"\n"
            line = []
    return bytes(out[:size])


def chained_replace(text, pairs):
    for old, new in pairs.items():
        text = text.replace(old, new)
    return text


def timed(run, setup=None):
    argument = setup() if setup else None
    start = time.perf_counter()
    result = run(argument)
    return time.perf_counter() - start, result


def compare(name, ours, peers, rounds, setup=None):
    """ours and each peer: a function of the setup's value (a fresh Buffer for the edits, made
    and copied out untimed); the first round's answers must agree."""
    times = {label: [] for label in ["kmemory"] + list(peers)}
    for round_index in range(rounds):
        elapsed, mine = timed(ours, setup)
        times["kmemory"].append(elapsed)
        if isinstance(mine, kmemory.Buffer):
            mine = bytes(mine) if round_index == 0 else None
        for label, peer in peers.items():
            elapsed, theirs = timed(peer)
            times[label].append(elapsed)
            if round_index == 0 and theirs != mine:
                raise SystemExit(f"{name}: kmemory and {label} disagree")
    ours_median = statistics.median(times["kmemory"])
    rows = []
    for label in peers:
        peer_median = statistics.median(times[label])
        rows.append(f"| {name} | {ours_median * 1000:.1f} ms | {label} | "
                    f"{peer_median * 1000:.1f} ms | {ours_median / peer_median:.2f} |")
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size", type=int, default=64, help="MiB of text (default 64)")
    parser.add_argument("--rounds", type=int, default=5, help="interleaved rounds (default 5)")
    args = parser.parse_args()
    text = make_text(args.size << 20)
    alternation = re.compile(b"|".join(re.escape(p) for p in
                                       sorted(PATTERNS, key=len, reverse=True)))
    one = dict.fromkeys(PATTERNS, b"#")
    searched = kmemory.Buffer(text)

    def fresh():
        return kmemory.Buffer(text)

    rows = []
    rows += compare(
        "replace, 4-pattern list, one replacement",
        lambda buf: (buf.replace(PATTERNS, b"#"), buf)[1],
        {"re.sub(alternation)": lambda _: alternation.sub(b"#", text),
         "chained bytes.replace": lambda _: chained_replace(text, one)},
        args.rounds, setup=fresh)
    rows += compare(
        "replace, 4 pairs",
        lambda buf: (buf.replace(PAIRS), buf)[1],
        {"re.sub(alternation, dict)": lambda _: alternation.sub(lambda m: PAIRS[m.group()], text),
         "chained bytes.replace": lambda _: chained_replace(text, PAIRS)},
        args.rounds, setup=fresh)
    rows += compare(
        "count of one pattern",
        lambda _: searched.count(b"timeout"),
        {"bytes.count": lambda _: text.count(b"timeout")}, args.rounds)
    rows += compare(
        "count of a byte",
        lambda _: searched.count(ord("\n")),
        {"bytes.count": lambda _: text.count(b"\n")}, args.rounds)
    rows += compare(
        "count of the 4-pattern list",
        lambda _: searched.count(PATTERNS),
        {"sum of bytes.count": lambda _: sum(text.count(p) for p in PATTERNS),
         "len(re.findall(alternation))": lambda _: len(alternation.findall(text))}, args.rounds)

    level = kmemory.cpu_level()
    build = "Debug" if kmemory.build()["debug"] else "Release"
    print(f"{args.size} MiB of text, {searched.count(PATTERNS)} occurrences of the list, "
          f"median of {args.rounds} interleaved rounds; library: {build}, level {level}; "
          f"Python {sys.version.split()[0]}")
    print("| job | kmemory | peer | peer's time | kmemory / peer |")
    print("|---|---|---|---|---|")
    for row in rows:
        print(row)


if __name__ == "__main__":
    main()
