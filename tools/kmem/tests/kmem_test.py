#!/usr/bin/env python3
"""Runs the kmem tool on real temporary files and checks every command against a model built
from Python's bytes operations. Usage: kmem_test.py PATH_TO_KMEM"""

import json
import os
import random
import resource
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import unittest

KMEM = None


def run(args, data=None, env=None, limit_fsize=None):
    full_env = dict(os.environ)
    full_env.update(env or {})

    def limit():
        if limit_fsize is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit_fsize, limit_fsize))

    p = subprocess.run([KMEM] + args, input=data, capture_output=True, env=full_env,
                       preexec_fn=limit)
    return p.returncode, p.stdout, p.stderr.decode()


# ---- models ------------------------------------------------------------------------------

def greedy(data, patterns, start=0, end=None):
    """The occurrences the library finds one after another: the lowest offset where a pattern
    lies wholly in [start, end), the longest there (lowest index of equal ones), the next search
    behind it. Returns (offset, index, length) triples."""
    end = len(data) if end is None else end
    hits, p = [], start
    while p < end:
        best = None
        for i, pat in enumerate(patterns):
            if p + len(pat) <= end and data[p:p + len(pat)] == pat:
                if best is None or len(pat) > len(patterns[best]):
                    best = i
        if best is None:
            p += 1
        else:
            hits.append((p, best, len(patterns[best])))
            p += len(patterns[best])
    return hits


def last(data, patterns, start=0, end=None):
    end = len(data) if end is None else end
    for p in range(end - 1, start - 1, -1):
        best = None
        for i, pat in enumerate(patterns):
            if p + len(pat) <= end and data[p:p + len(pat)] == pat:
                if best is None or len(pat) > len(patterns[best]):
                    best = i
        if best is not None:
            return (p, best)
    return None


def replace_model(data, patterns, new, start=0, end=None):
    end = len(data) if end is None else end
    out, p = bytearray(data[:start]), start
    for off, _, length in greedy(data, patterns, start, end):
        out += data[p:off] + new
        p = off + length
    return bytes(out + data[p:])


class Files(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        os.chmod(self.dir, 0o700)
        self.tmp.cleanup()

    def write(self, name, data, mode=None):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(data)
        if mode is not None:
            os.chmod(path, mode)
        return path

    def read(self, path):
        with open(path, "rb") as f:
            return f.read()

    def assert_only(self, names):
        """Nothing but these files in the folder: no temporary file left over."""
        self.assertEqual(sorted(os.listdir(self.dir)), sorted(names))


# ---- find and count ----------------------------------------------------------------------

class FindCount(Files):
    def check(self, data, patterns, args, chunk=None, start=0, length=None):
        path = self.write("d.bin", data)
        env = {"KMEM_CHUNK_SIZE": str(chunk)} if chunk else {}
        rng = []
        end = len(data)
        if start:
            rng += ["--offset", str(start)]
        if length is not None:
            rng += ["--length", str(length)]
            end = start + length
        pats = []
        for p in patterns:
            pats += ["-x", p.hex()]
        hits = greedy(data, patterns, start, end)
        trace = f"data={data!r} patterns={patterns!r} chunk={chunk} range={start},{length}"
        if len(patterns) > 1:
            want = "".join(f"{o} {i}\n" for o, i, _ in hits)
        else:
            want = "".join(f"{o}\n" for o, _, _ in hits)
        # A file is scanned by one thread or by several (where occurrences cannot overlap).
        for workers in ("1", "3"):
            wenv = dict(env, KMEM_WORKERS=workers)
            # count
            rc, out, err = run(["count", "-q"] + pats + rng + [path], env=wenv)
            self.assertEqual((rc, out), (0 if hits else 1, b"%d\n" % len(hits)),
                             trace + workers + err)
            # find: every occurrence; with a list, the index too
            rc, out, err = run(["find", "-q"] + pats + rng + [path], env=wenv)
            self.assertEqual((rc, out.decode()), (0 if hits else 1, want), trace + workers + err)
        # The same from standard input, a pipe, whose reads may return less than a chunk.
        if not start and length is None:
            rc, out, err = run(["count", "-q"] + pats + ["-"], data=data, env=env)
            self.assertEqual((rc, out), (0 if hits else 1, b"%d\n" % len(hits)), trace + err)
            rc, out, err = run(["find", "-q"] + pats + ["-"], data=data, env=env)
            self.assertEqual((rc, out.decode()), (0 if hits else 1, want), trace + err)
        # find --first and --last
        rc, out, _ = run(["find", "-q", "--first", "--json"] + pats + rng + [path], env=env)
        if hits:
            self.assertEqual(json.loads(out)["offset"], hits[0][0], trace)
        else:
            self.assertEqual((rc, out), (1, b""), trace)
        rc, out, _ = run(["find", "-q", "--last", "--json"] + pats + rng + [path], env=env)
        want_last = last(data, patterns, start, end)
        if want_last:
            got = json.loads(out)
            self.assertEqual(got["offset"], want_last[0], trace)
            if len(patterns) > 1:
                self.assertEqual(got["index"], want_last[1], trace)
        else:
            self.assertEqual((rc, out), (1, b""), trace)
        return len(hits)

    def test_overlapping_patterns_across_every_chunk_boundary(self):
        # "aa" in "aaaaa" counts 2 whatever the chunk size; overlaps decide at each boundary.
        for data, pats in [(b"aaaaa", [b"aa"]), (b"aaaaaaa", [b"aaa"]), (b"abababab", [b"aba"]),
                           (b"xaaaay", [b"aa", b"aaa"]), (b"abcabcab", [b"bca", b"cab", b"ab"])]:
            for chunk in range(1, len(data) + 2):
                self.check(data, pats, [], chunk=chunk)

    def test_randomized_against_model_with_small_chunks(self):
        rnd = random.Random(1606)
        for trial in range(60):
            data = bytes(rnd.choice(b"ab\0") for _ in range(rnd.randrange(0, 60)))
            pats = [bytes(rnd.choice(b"ab\0") for _ in range(rnd.randrange(1, 4)))
                    for _ in range(rnd.choice([1, 1, 2, 3]))]
            chunk = rnd.choice([1, 2, 3, 5, 8, 64])
            start = rnd.randrange(0, len(data) + 1)
            length = rnd.choice([None, rnd.randrange(0, len(data) - start + 1)])
            with self.subTest(trial=trial):
                self.check(data, pats, [], chunk=chunk, start=start, length=length)

    def test_large_file_streamed_equals_in_memory(self):
        # A file of 3 MiB read in 64 KiB chunks, occurrences placed across every boundary.
        rnd = random.Random(7)
        size, chunk = 3 << 20, 1 << 16
        data = bytearray(rnd.randbytes(size))
        for k in range(chunk, size, chunk):
            data[k - 3:k + 4] = b"NEEDLE!"
            data[k - 1000:k - 992] = b"aaaaaaaa"
        data = bytes(data)
        path = self.write("big.bin", data)
        for pats in (["-e", "NEEDLE!"], ["-e", "aa"], ["-e", "aaa", "-e", "EDL", "-e", "a"]):
            answers = []
            for env in ({"KMEM_CHUNK_SIZE": str(chunk)}, {"KMEM_CHUNK_SIZE": str(1 << 30)}):
                rc, count, _ = run(["count", "-q"] + pats + [path], env=env)
                rc2, found, _ = run(["find", "-q"] + pats + [path], env=env)
                answers.append((rc, count, rc2, found))
            self.assertEqual(answers[0], answers[1], pats)
        self.assertEqual(run(["count", "-q", "-e", "NEEDLE!", path],
                             env={"KMEM_CHUNK_SIZE": str(chunk)})[1],
                         b"%d\n" % data.count(b"NEEDLE!"))
        self.assertEqual(run(["count", "-q", "-e", "aa", path],
                             env={"KMEM_CHUNK_SIZE": "4093"})[1], b"%d\n" % data.count(b"aa"))

    def test_read_failure_part_way_reports_what_came_before(self):
        # A read that fails part way (KMEM_READ_FAIL_AT): the occurrences decided in the chunks
        # read before it are written, in order, then the one error line; the same from a pipe.
        chunk, needle = 4096, b"NEEDLE"
        data = bytearray(b"." * (16 * chunk))
        for k in range(100, len(data) - len(needle), 997):
            data[k:k + len(needle)] = needle
        for k in range(chunk, len(data), chunk):  # straddling every boundary
            data[k - 3:k + 3] = needle
        data = bytes(data)
        path = self.write("d.bin", data)
        hits = greedy(data, [needle])
        for fail_at in (0, 1, chunk - 1, chunk, 5 * chunk + 17, len(data) - 1):
            # One thread: the failing read is that of chunk fail_at // chunk; the chunks before
            # it decide the occurrences that begin before their last chunk's end less
            # len(needle) - 1. Several threads read each chunk with len(needle) - 1 bytes past
            # it: the first to fail is the first whose read passes byte fail_at, and the
            # occurrences that begin before it are decided.
            one_limit = (fail_at // chunk) * chunk - (len(needle) - 1)
            first_failing = min(k for k in range(len(data) // chunk)
                                if min((k + 1) * chunk + len(needle) - 1, len(data)) > fail_at)
            for source, data_in, workers, limit in (
                    (path, None, "1", one_limit), (path, None, "3", first_failing * chunk),
                    ("-", data, "1", one_limit)):
                env = {"KMEM_CHUNK_SIZE": str(chunk), "KMEM_READ_FAIL_AT": str(fail_at),
                       "KMEM_WORKERS": workers}
                want = "".join(f"{o}\n" for o, _, _ in hits if o < limit)
                trace = (fail_at, source, workers)
                rc, out, err = run(["find", "-q", "-e", "NEEDLE", source], data=data_in, env=env)
                self.assertEqual((rc, out.decode()), (3, want), trace)
                self.assertIn("cannot read: Input/output error", err, trace)
                self.assertEqual(err.count("\n"), 1, trace)
                rc, out, err = run(["count", "-q", "-e", "NEEDLE", source], data=data_in, env=env)
                self.assertEqual((rc, out), (3, b""), trace)
                self.assertIn("cannot read", err, trace)
        # Failing at the end of a file is never reached: every byte is read before it.
        env = {"KMEM_CHUNK_SIZE": str(chunk), "KMEM_READ_FAIL_AT": str(len(data))}
        self.assertEqual(run(["count", "-q", "-e", "NEEDLE", path], env=env)[:2],
                         (0, b"%d\n" % len(hits)))
        self.assertEqual(self.read(path), data)

    def test_many_results_and_large_offsets(self):
        # More result lines than the output buffer holds, in each form.
        data = b"ab" * 200000
        path = self.write("d.bin", data)
        offsets = range(0, len(data), 2)
        for args, line in ((["-e", "ab"], "{}\n"), (["--hex", "-e", "ab"], "0x{:X}\n"),
                           (["--json", "-e", "ab"], '{{"offset":{}}}\n'),
                           (["--json", "-e", "ab", "-e", "b"], '{{"offset":{},"index":0}}\n'),
                           (["--set", "-e", "a"], "{} 61\n")):
            rc, out, _ = run(["find", "-q"] + args + [path], env={"KMEM_CHUNK_SIZE": "65536"})
            self.assertEqual((rc, out.decode()), (0, "".join(line.format(o) for o in offsets)), args)
        # Several threads, each segment with more lines than its buffer holds (a 256 KiB segment
        # of four 64 KiB pieces, a line for every other byte): they are written in order.
        data = b"ab" * (1 << 19)
        path = self.write("d.bin", data)
        want = "".join(f"{o} 61\n" for o in range(0, len(data), 2))
        rc, out, _ = run(["find", "-q", "--set", "-e", "a", path],
                         env={"KMEM_CHUNK_SIZE": "65536", "KMEM_WORKERS": "3"})
        self.assertEqual((rc, out.decode()), (0, want))
        # Offsets of many digits, in decimal and in hexadecimal: a sparse file of 2^40 + 16 bytes,
        # read only at its end.
        big = os.path.join(self.dir, "sparse.bin")
        with open(big, "wb") as f:
            f.seek((1 << 40) + 9)
            f.write(b"\x01\x00\x00\x00\x00\x00\xff")
        start = str((1 << 40) - 16)
        rc, out, _ = run(["find", "-q", "--set", "-x", "01 FF", "--offset", start, big])
        self.assertEqual(out, b"1099511627785 01\n1099511627791 FF\n")
        rc, out, _ = run(["find", "-q", "--hex", "-x", "00 00", "--offset", start, big])
        self.assertEqual(out.splitlines()[-2:], [b"0x1000000000A", b"0x1000000000C"])
        rc, out, _ = run(["find", "-q", "--json", "--last", "-x", "00", big, "--offset", start])
        self.assertEqual(out, b'{"offset":1099511627790}\n')
        # Decimal offsets whose digits above the last eight change between two lines of one
        # batch, found by several threads (ranges of four segments): from below 10^8 to above,
        # from 1 to 2 above it, and from 9999 to 10000.
        groups = ([99999999, 100000000, 100000001], [199999998, 200000000], [10**12 - 1, 10**12])
        with open(big, "wb") as f:
            for at in sum(groups, []):
                f.seek(at)
                f.write(b"\x01")
            f.truncate(10**12 + (1 << 20))
        for want in groups:
            rc, out, _ = run(["find", "-q", "-x", "01", "--offset", str(want[0] - 8), "--length",
                              str(1 << 20), big],
                             env={"KMEM_CHUNK_SIZE": "65536", "KMEM_WORKERS": "2"})
            self.assertEqual((rc, out.decode()), (0, "".join(f"{o}\n" for o in want)))
        os.unlink(big)

    def test_progress_bar_only_on_a_terminal(self):
        import pty
        import select
        path = self.write("d.bin", b"ab" * 100000)
        for quiet in ([], ["-q"]):
            master, slave = pty.openpty()
            p = subprocess.run([KMEM, "count", "-e", "ab"] + quiet + [path], stdout=subprocess.PIPE,
                               stderr=slave)
            os.close(slave)
            shown = b""
            while select.select([master], [], [], 0.5)[0]:
                try:
                    chunk = os.read(master, 65536)
                except OSError:
                    break
                if not chunk:
                    break
                shown += chunk
            os.close(master)
            self.assertEqual(p.stdout, b"100000\n")
            self.assertEqual(b"scanning" in shown, not quiet, shown)
        # Not a terminal: nothing on standard error.
        self.assertEqual(run(["count", "-e", "ab", path])[2], "")

    def test_standard_input_and_output_forms(self):
        data = b"GET /a\r\nGET /b\nPOST /c\r\n"
        rc, out, _ = run(["count", "-q", "-e", "GET", "-"], data=data)
        self.assertEqual((rc, out), (0, b"2\n"))
        rc, out, _ = run(["find", "--hex", "-q", "-e", "\\r\\n", "-e", "\\n"], data=data,
                         env={"KMEM_CHUNK_SIZE": "3"})
        self.assertEqual(out, b"0x6 0\n0xE 1\n0x16 0\n")
        rc, out, _ = run(["find", "--set", "-e", "/\\r", "--json", "-q"], data=data)
        got = [json.loads(l) for l in out.splitlines()]
        self.assertEqual([(g["offset"], g["byte"]) for g in got],
                         [(i, b) for i, b in enumerate(data) if b in b"/\r"])
        rc, out, _ = run(["count", "--set", "-x", "0d 0A", "--json", "-q"], data=data)
        self.assertEqual(json.loads(out), {"count": 5})
        rc, out, _ = run(["count", "-q", "-f", self.write("p", b"/"), "--offset", "0x8"], data=data)
        self.assertEqual(out, b"2\n")
        rc, out, _ = run(["count", "-q", "-e", "zzz"], data=data)
        self.assertEqual((rc, out), (1, b"0\n"))


# ---- edits -------------------------------------------------------------------------------

class Edits(Files):
    DATA = bytes(range(48, 58)) * 2 + b"abcabcaab\0\xff"

    def edit(self, args, data=None):
        """Runs an edit three ways (standard output, -o, -i) and returns the common result."""
        data = self.DATA if data is None else data
        path = self.write("in.bin", data, 0o640)
        rc, out, err = run(args + ["-q", path])
        self.assertEqual(rc, 0, err)
        out_path = os.path.join(self.dir, "out.bin")
        self.assertEqual(run(args + ["-q", "-o", out_path, path])[0], 0)
        self.assertEqual(self.read(out_path), out)
        self.assertEqual(run(args + ["-q", "-i", path])[0], 0)
        self.assertEqual(self.read(path), out)
        self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o640)
        self.assert_only(["in.bin", "out.bin"])
        os.unlink(out_path)
        return out

    def test_replace(self):
        d = self.DATA
        self.assertEqual(self.edit(["replace", "-e", "ab", "--with", "XYZ"]), d.replace(b"ab", b"XYZ"))
        self.assertEqual(self.edit(["replace", "-e", "aa", "--with", ""]), d.replace(b"aa", b""))
        self.assertEqual(self.edit(["replace", "-e", "a", "-e", "abc", "-e", "ca", "--with-hex", "2D"]),
                         replace_model(d, [b"a", b"abc", b"ca"], b"-"))
        self.assertEqual(self.edit(["replace", "--set", "-e", "0a\\0", "--with", "_"]),
                         bytes(b"_"[0] if c in b"0a\0" else c for c in d))
        self.assertEqual(self.edit(["replace", "-e", "1", "--with", "one", "--offset", "5",
                                    "--length", "10"]),
                         d[:5] + d[5:15].replace(b"1", b"one") + d[15:])

    def test_remove(self):
        d = self.DATA
        self.assertEqual(self.edit(["remove", "-e", "bc"]), d.replace(b"bc", b""))
        self.assertEqual(self.edit(["remove", "-x", "ff", "-e", "\\x00"]), d[:-2])
        self.assertEqual(self.edit(["remove", "--set", "-e", "13579"]),
                         bytes(c for c in d if c not in b"13579"))
        self.assertEqual(self.edit(["remove", "--offset", "3", "--length", "4"]), d[:3] + d[7:])
        self.assertEqual(self.edit(["remove", "--offset", "0x1d"]), d[:0x1d])

    def test_insert_and_remove_every(self):
        d = self.DATA
        for every, first in [(3, False), (3, True), (5, False), (31, True), (100, False)]:
            n = len(d) // every
            chunks = [d[i * every:(i + 1) * every] for i in range(n)]
            want = (b"|-" if first else b"") + b"".join(c + b"|-" for c in chunks) + d[n * every:]
            if n == 0:
                want = d
            extra = ["--at-start"] if first else []
            grown = self.edit(["insert-every", "-e", "|-", "--every", str(every)] + extra)
            self.assertEqual(grown, want, (every, first))
            self.assertEqual(self.edit(["remove-every", "--every", str(every), "--size", "2"] + extra,
                                       data=grown), d, (every, first))
        self.assertEqual(self.edit(["insert-every", "-x", "00", "--every", "2", "--offset", "1",
                                    "--length", "5"]), d[:1] + d[1:3] + b"\0" + d[3:5] + b"\0" + d[5:])

    def test_swap_and_reverse(self):
        d = self.DATA
        for bits, fmt in [(16, "H"), (32, "I"), (64, "Q")]:
            w = bits // 8
            n = len(d) // w
            want = b"".join(struct.pack(">" + fmt, struct.unpack("<" + fmt, d[i * w:(i + 1) * w])[0])
                            for i in range(n)) + d[n * w:]
            self.assertEqual(self.edit(["swap", "--word", str(bits)]), want, bits)
        for unit in (1, 3, 4):
            units = [d[i:i + unit] for i in range(0, len(d) - len(d) % unit, unit)]
            pairs = [units[i + 1] + units[i] for i in range(0, len(units) - 1, 2)]
            want = b"".join(pairs) + d[len(pairs) * 2 * unit:]
            self.assertEqual(self.edit(["swap", "--unit", str(unit)]), want, unit)
            k = len(d) // unit // 2
            head = [d[i * unit:(i + 1) * unit] for i in range(k)]
            tail = [d[len(d) - (i + 1) * unit:len(d) - i * unit] for i in range(k)]
            want = b"".join(tail) + d[k * unit:len(d) - k * unit] + b"".join(reversed(head))
            self.assertEqual(self.edit(["reverse", "--unit", str(unit)]), want, unit)
        self.assertEqual(self.edit(["reverse", "--offset", "2", "--length", "5"]),
                         d[:2] + d[2:7][::-1] + d[7:])

    def test_move_and_fill(self):
        d = self.DATA
        self.assertEqual(self.edit(["move", "--offset", "2", "--length", "3", "--to", "8"]),
                         d[:2] + d[5:8] + d[2:5] + d[8:])
        self.assertEqual(self.edit(["move", "--offset", "10", "--length", "4", "--to", "0"]),
                         d[10:14] + d[:10] + d[14:])
        self.assertEqual(self.edit(["move", "--offset", "0", "--length", "2", "--to", str(len(d))]),
                         d[2:] + d[:2])
        self.assertEqual(self.edit(["fill", "-e", "xyz", "--offset", "4", "--length", "7"]),
                         d[:4] + b"xyzxyzx" + d[11:])
        self.assertEqual(self.edit(["fill", "-x", "00"]), bytes(len(d)))

    def test_standard_input_edit_and_summary(self):
        # Silent on success; --stats writes the summary on standard error.
        rc, out, err = run(["replace", "-e", "a", "--with", "bb"], data=b"banana")
        self.assertEqual((rc, out, err), (0, b"bbbnbbnbb", ""))
        rc, out, err = run(["replace", "-e", "a", "--with", "bb", "--stats"], data=b"banana")
        self.assertEqual((rc, out, err), (0, b"bbbnbbnbb", "kmem replace: 3 replaced\n"))
        path = self.write("f", b"banana")
        rc, out, _ = run(["remove", "-e", "an", "-i", "--json", path])
        self.assertEqual(json.loads(out)["summary"], "2 removed")
        self.assertEqual(self.read(path), b"ba")


# ---- streamed edits ----------------------------------------------------------------------

def insert_every_model(r, pat, every, first):
    n = len(r) // every
    if n == 0:
        return r
    return (pat if first else b"") + b"".join(r[i * every:(i + 1) * every] + pat
                                             for i in range(n)) + r[n * every:]


def remove_every_model(r, every, size, first):
    period = every + size
    n = len(r) // period
    if n == 0:
        return r  # none unless a whole period fits
    if first:
        kept = [r[i * period + size:(i + 1) * period] for i in range(n)]
        tail = r[n * period:]
        return b"".join(kept) + (tail[size:] if len(tail) >= size else tail)
    return b"".join(r[i * period:i * period + every] for i in range(n)) + r[n * period:]


def swap_units_model(r, unit):
    out = bytearray(r)
    for i in range(0, len(r) // (2 * unit)):
        a = 2 * i * unit
        out[a:a + unit], out[a + unit:a + 2 * unit] = r[a + unit:a + 2 * unit], r[a:a + unit]
    return bytes(out)


def reverse_model(r, unit):
    k = len(r) // unit // 2
    head = [r[i * unit:(i + 1) * unit] for i in range(k)]
    tail = [r[len(r) - (i + 1) * unit:len(r) - i * unit] for i in range(k)]
    return b"".join(tail) + r[k * unit:len(r) - k * unit] + b"".join(reversed(head))


class StreamedEdits(Files):
    """Every edit at chunk sizes that put occurrences, periods and units across every chunk
    boundary, from a file and from a pipe, against a model of the edit on the range."""

    def run_edit(self, args, data, chunk, want, pipe=False):
        env = {"KMEM_CHUNK_SIZE": str(chunk)}
        path = self.write("in.bin", data)
        rc, out, err = run(args + ["-q", "-" if pipe else path], data=data if pipe else None, env=env)
        self.assertEqual((rc, err), (0, ""), (args, chunk, pipe))
        self.assertEqual(out, want, (args, data, chunk, pipe))

    def random_case(self, rnd, data):
        """One random edit with its range arguments and the model's result."""
        n = len(data)
        start = rnd.randrange(0, n + 1)
        length = rnd.choice([None, rnd.randrange(0, n - start + 1)])
        rng = (["--offset", str(start)] if start or rnd.random() < 0.2 else []) + \
              ([] if length is None else ["--length", str(length)])
        end = n if length is None else start + length
        r = data[start:end]
        kind = rnd.choice(["replace", "remove", "set", "insert", "uninsert", "swap", "word",
                           "reverse", "fill", "cut"])
        pats = [bytes(rnd.choice(b"ab\0") for _ in range(rnd.randrange(1, 5)))
                for _ in range(rnd.choice([1, 1, 2, 3]))]
        pat_args = sum((["-x", p.hex()] for p in pats), [])
        if kind == "replace":
            new = bytes(rnd.choice(b"XY") for _ in range(rnd.randrange(0, 6)))
            return (["replace"] + pat_args + ["--with-hex", new.hex()] + rng,
                    replace_model(data, pats, new, start, end))
        if kind == "remove":
            return ["remove"] + pat_args + rng, replace_model(data, pats, b"", start, end)
        if kind == "set":
            members = set(b"".join(pats))
            if rnd.random() < 0.5:
                return (["remove", "--set"] + pat_args + rng,
                        data[:start] + bytes(c for c in r if c not in members) + data[end:])
            return (["replace", "--set", "--with", "_"] + pat_args + rng,
                    data[:start] + bytes(95 if c in members else c for c in r) + data[end:])
        every = rnd.randrange(1, 9)
        first = rnd.random() < 0.5
        extra = ["--at-start"] if first else []
        if kind == "insert":
            pat = pats[0]
            return (["insert-every", "-x", pat.hex(), "--every", str(every)] + extra + rng,
                    data[:start] + insert_every_model(r, pat, every, first) + data[end:])
        if kind == "uninsert":
            size = rnd.randrange(1, 4)
            return (["remove-every", "--every", str(every), "--size", str(size)] + extra + rng,
                    data[:start] + remove_every_model(r, every, size, first) + data[end:])
        if kind == "swap":
            unit = rnd.randrange(1, 5)
            if len(r) < 2 * unit:
                unit = 1
                if len(r) < 2:
                    return ["fill", "-x", "ee"] + rng, data[:start] + b"\xee" * len(r) + data[end:]
            return (["swap", "--unit", str(unit)] + rng,
                    data[:start] + swap_units_model(r, unit) + data[end:])
        if kind == "word":
            w = rnd.choice([2, 4, 8])
            k = len(r) // w
            swapped = b"".join(r[i * w:(i + 1) * w][::-1] for i in range(k)) + r[k * w:]
            return ["swap", "--word", str(8 * w)] + rng, data[:start] + swapped + data[end:]
        if kind == "reverse":
            unit = rnd.randrange(1, 5)
            return (["reverse", "--unit", str(unit)] + rng,
                    data[:start] + reverse_model(r, unit) + data[end:])
        if kind == "fill":
            pat = pats[0]
            filled = (pat * (len(r) // len(pat) + 1))[:len(r)]
            return ["fill", "-x", pat.hex()] + rng, data[:start] + filled + data[end:]
        if not rng:
            rng = ["--offset", "0"]
        return ["remove"] + rng, data[:start] + data[end:]

    def test_randomized_edits_against_models_with_small_chunks(self):
        rnd = random.Random(2718)
        for trial in range(150):
            data = bytes(rnd.choice(b"ab\0") for _ in range(rnd.randrange(0, 50)))
            args, want = self.random_case(rnd, data)
            chunk = rnd.choice([1, 2, 3, 4, 5, 7, 16, 1 << 20])
            with self.subTest(trial=trial, args=args, chunk=chunk):
                self.run_edit(args, data, chunk, want, pipe=rnd.random() < 0.3)

    def test_occurrences_across_every_chunk_boundary(self):
        # Overlapping candidates, lists whose longest match reaches into the next chunk, and
        # a first-N cut, at every chunk size.
        for data, pats, new in [(b"aaaaaaa", [b"aa"], b"b"), (b"abababab", [b"aba"], b"XYZW"),
                                (b"xaaaayaaa", [b"aa", b"aaa"], b""),
                                (b"abcabcab", [b"bca", b"cab", b"ab"], b"-"),
                                (b"\r\n\n\r\r\n\n", [b"\r\n", b"\n"], b";"),
                                (b"zzzzzzzzzz", [b"z"], b"yyy")]:
            pat_args = sum((["-x", p.hex()] for p in pats), [])
            for chunk in range(1, len(data) + 2):
                self.run_edit(["replace"] + pat_args + ["--with-hex", new.hex()], data, chunk,
                              replace_model(data, pats, new))
                self.run_edit(["remove"] + pat_args, data, chunk, replace_model(data, pats, b""))

    def test_periods_larger_than_a_chunk_and_three_destinations(self):
        d = bytes(range(200))
        for chunk in (3, 64):
            self.run_edit(["insert-every", "-e", "|", "--every", "50", "--at-start"], d, chunk,
                          insert_every_model(d, b"|", 50, True))
            self.run_edit(["remove-every", "--every", "40", "--size", "30"], d, chunk,
                          remove_every_model(d, 40, 30, False))
            self.run_edit(["swap", "--unit", "70"], d, chunk, swap_units_model(d, 70))
            self.run_edit(["reverse", "--unit", "45", "--offset", "7"], d, chunk,
                          d[:7] + reverse_model(d[7:], 45))
            for pipe in (False, True):
                self.run_edit(["move", "--offset", "150", "--length", "40", "--to", "3"], d, chunk,
                              d[:3] + d[150:190] + d[3:150] + d[190:], pipe=pipe)
                self.run_edit(["move", "--offset", "3", "--length", "40", "--to", "200"], d, chunk,
                              d[:3] + d[43:] + d[3:43], pipe=pipe)
                self.run_edit(["move", "--offset", "190", "--length", "0xffffffffffffffff",
                               "--to", "0"], d, chunk, d[190:] + d[:190], pipe=pipe)
        # -o and -i give what standard output gives, at a small chunk too.
        path = self.write("in.bin", d)
        out = os.path.join(self.dir, "out.bin")
        env = {"KMEM_CHUNK_SIZE": "7"}
        args = ["replace", "-x", "10 11", "--with", "..", "--offset", "5", "--length", "100"]
        want = d[:5] + d[5:105].replace(b"\x10\x11", b"..") + d[105:]
        self.assertEqual(run(args + ["-q", "-o", out, path], env=env)[0], 0)
        self.assertEqual(self.read(out), want)
        self.assertEqual(run(args + ["-q", "-i", path], env=env)[0], 0)
        self.assertEqual(self.read(path), want)

    def test_one_range_rule_for_every_command(self):
        # On 13 bytes: an offset past the end is refused whatever the length; a length of
        # 2^64 - 1 runs to the end; a range ending past the end is refused; an empty range at
        # the end is taken.
        data = b"0123456789abc"
        path = self.write("in.bin", data)
        commands = [["find", "-e", "1"], ["count", "-e", "1"], ["replace", "-e", "1", "--with", "x"],
                    ["remove"], ["remove", "-e", "1"], ["fill", "-e", "z"], ["swap", "--word", "16"],
                    ["reverse"], ["remove-every", "--every", "2", "--size", "1"],
                    ["insert-every", "-e", "-", "--every", "2"]]
        for command in commands:
            for rng, code in ((["--offset", "297", "--length", "0"], 2), (["--offset", "14"], 2),
                              (["--offset", "14", "--length", "18446744073709551615"], 2),
                              (["--offset", "1", "--length", "13"], 2),
                              (["--offset", "1", "--length", "18446744073709551615"], None),
                              (["--offset", "13", "--length", "0"], None)):
                for source, data_in in ((path, None), ("-", data)):
                    rc, _, err = run(command + rng + ["-q", source], data=data_in)
                    if code is None:
                        self.assertIn(rc, (0, 1), (command, rng, source, err))
                    else:
                        self.assertEqual(rc, code, (command, rng, source, err))
                        self.assertIn("past the end", err, (command, rng, source))
                        self.assertEqual(err.count("\n"), 1, err)
        # The same length of 2^64 - 1 means to the end in every command.
        for args, want in ((["count", "-q", "-e", "1"], b"0\n"),
                           (["replace", "-q", "-e", "c", "--with", "C"], b"0123456789abC"),
                           (["reverse", "-q"], b"0cba987654321")):
            rc, out, _ = run(args + ["--offset", "2", "--length", "18446744073709551615", path])
            self.assertEqual(out, want if args[0] != "reverse" else b"01cba98765432", args)

    def test_reverse_of_fewer_than_two_units_does_nothing(self):
        for data, rng, unit in ((b"", [], "1"), (b"x", [], "1"), (b"abcdef", ["--offset", "2",
                                "--length", "1"], "1"), (b"abcdef", ["--offset", "6"], "1"),
                                (b"abcdef", [], "4"), (b"abcdef", ["--length", "0"], "2")):
            path = self.write("in.bin", data)
            for args in ([path], ["-i", path], ["-"]):
                rc, out, err = run(["reverse", "-q", "--unit", unit] + rng + args, data=data)
                self.assertEqual((rc, err), (0, ""), (data, rng, args))
                self.assertEqual(self.read(path) if "-i" in args else out, data)

    def test_a_device_is_read_no_further_than_the_range(self):
        # /dev/zero has no end: with --length, every command stops there.
        for args, want in ((["replace", "-x", "00", "--with", "ab"], b"ab" * 10),
                           (["remove", "-x", "00 00"], b""), (["remove", "--set", "-x", "01"], bytes(10)),
                           (["insert-every", "-e", "|", "--every", "4"], b"\0\0\0\0|" * 2 + b"\0\0"),
                           (["remove-every", "--every", "4", "--size", "1"], bytes(8)),
                           (["swap", "--word", "32"], bytes(10)), (["reverse"], bytes(10)),
                           (["fill", "-e", "xy"], b"xy" * 5), (["find", "-x", "00 00"], None),
                           (["count", "-x", "00"], b"10\n"), (["move", "--to", "0", "--offset", "4"], bytes(10))):
            p = subprocess.run([KMEM] + args + ["-q", "--length", "10", "/dev/zero"],
                               capture_output=True, timeout=20)
            if args[0] == "move":
                want = bytes(14)  # the range ends at 14
            self.assertEqual(p.returncode, 0, (args, p.stderr))
            if want is not None:
                self.assertEqual(p.stdout, want, args)


class SpecialFiles(Files):
    def test_in_place_on_anything_but_a_regular_file_is_refused_at_once(self):
        fifo = os.path.join(self.dir, "fifo")
        os.mkfifo(fifo)
        for target in (fifo, "/dev/null", self.dir):
            p = subprocess.run([KMEM, "replace", "-e", "a", "--with", "b", "-i", target],
                               capture_output=True, timeout=10)
            err = p.stderr.decode()
            self.assertEqual(p.returncode, 2, (target, err))
            self.assertIn("-i edits regular files only", err)
            self.assertEqual(err.count("\n"), 1, err)
        self.assert_only(["fifo"])

    def test_output_onto_a_fifo_or_a_device_is_written_as_it_is(self):
        import threading
        data = b"abc" * 100000
        path = self.write("in.bin", data)
        fifo = os.path.join(self.dir, "fifo")
        os.mkfifo(fifo)
        got = []
        def read():
            with open(fifo, "rb") as f:
                got.append(f.read())
        reader = threading.Thread(target=read)
        reader.start()
        p = subprocess.run([KMEM, "replace", "-q", "-e", "b", "--with", "", "-o", fifo, path],
                           capture_output=True, timeout=20)
        reader.join(20)
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertEqual(got, [b"ac" * 100000])
        rc, out, err = run(["replace", "-e", "b", "--with", "", "-o", "/dev/null", "--stats", path])
        self.assertEqual((rc, out, err), (0, b"", "kmem replace: 100000 replaced\n"))
        self.assert_only(["in.bin", "fifo"])

    def test_output_onto_a_file_the_user_may_not_write_is_refused(self):
        # As the shell's '>' refuses it; run as an ordinary user when the tests run as root,
        # in a folder that user may write (where a rename would succeed).
        path = self.write("in.bin", b"abc")
        target = self.write("ro.bin", b"keep", 0o444)
        os.chmod(self.dir, 0o777)
        as_user = None
        if os.geteuid() == 0:
            def as_user():
                os.setgid(65534)
                os.setuid(65534)
            os.chmod(path, 0o644)
        p = subprocess.run([KMEM, "replace", "-e", "a", "--with", "b", "-o", target, path],
                           capture_output=True, preexec_fn=as_user)
        self.assertEqual(p.returncode, 3, p.stderr)
        self.assertIn(b"ro.bin: Permission denied", p.stderr)
        self.assertEqual(self.read(target), b"keep")
        self.assert_only(["in.bin", "ro.bin"])

    @unittest.skipIf(sys.platform == "win32", "symbolic links")
    def test_symbolic_links_are_written_through(self):
        path = self.write("in.bin", b"abc")
        os.mkdir(os.path.join(self.dir, "sub"))
        for link, target in (("dangling", "sub/new.bin"), ("live", "in2.bin")):
            if link == "live":
                self.write("in2.bin", b"old")
            os.symlink(target, os.path.join(self.dir, link))
            rc, _, err = run(["replace", "-q", "-e", "a", "--with", "b", "-o",
                              os.path.join(self.dir, link), path])
            self.assertEqual(rc, 0, err)
            self.assertTrue(os.path.islink(os.path.join(self.dir, link)))
            self.assertEqual(self.read(os.path.join(self.dir, target)), b"bbc")
        # In place through a link: the file it names changes, the link stays.
        rc, _, err = run(["remove", "-q", "-e", "b", "-i", os.path.join(self.dir, "live")])
        self.assertEqual((rc, self.read(os.path.join(self.dir, "in2.bin"))), (0, b"c"), err)
        self.assertTrue(os.path.islink(os.path.join(self.dir, "live")))


# ---- dump and info -----------------------------------------------------------------------

def dump_lines(data, base):
    lines = []
    for i in range(0, len(data), 16):
        row = data[i:i + 16]
        hexa = "".join("%02X " % b for b in row) + ".. " * (16 - len(row))
        chars = "".join("." if b < 0x20 else chr(b) for b in row)
        lines.append("# Offset start 0x%08X %s[%s]" % (base + i, hexa, chars))
    return lines


class DumpInfo(Files):
    def test_dump_of_a_range_streamed(self):
        data = bytes(range(256)) * 3
        path = self.write("d.bin", data)
        for chunk in ("16", "48", "1000000"):
            rc, out, _ = run(["dump", "-q", "--format", "trace", "--offset", "0x21", "--length",
                              "700", path],
                             env={"KMEM_CHUNK_SIZE": chunk})
            lines = out.decode("utf-8").split("\n")
            self.assertEqual(rc, 0)
            self.assertEqual(lines[0], "### Object KMemory '%s' Trace #" % path)
            self.assertEqual(lines[3], "# Array data from offset '0x00000021' to offset "
                                       "'0x000002DC', length=700 byte(s).")
            self.assertEqual(lines[4:-3], dump_lines(data[0x21:0x21 + 700], 0x21), chunk)
            self.assertEqual(lines[-3:], ["### End #", "", ""])

    def test_info(self):
        path = self.write("d.bin", b"x" * 1234)
        rc, out, _ = run(["info", "--json", path])
        info = json.loads(out)
        self.assertEqual((rc, info["size"], info["library"]), (0, 1234, "1.0.0"))
        self.assertIn("cpu", info)
        rc, out, _ = run(["--version"])
        self.assertEqual((rc, out), (0, b"kmem 1.0.0\n"))
        for command in ("find", "count", "replace", "remove", "insert-every", "remove-every",
                        "swap", "reverse", "move", "fill", "dump", "info"):
            rc, out, _ = run([command, "--help"])
            self.assertEqual(rc, 0, command)
            self.assertIn(b"Usage: kmem " + command.encode(), out)


# ---- the options grep, sed, tr and xxd users reach for -----------------------------------

def pairs_model(data, patterns, withs, max_count=None, fold=False):
    """replace with each pattern its own replacement (None: remove), the first max_count
    occurrences of the list rule; fold: ASCII letters in either case."""
    key = data.lower() if fold else data
    hits = greedy(key, [p.lower() for p in patterns] if fold else patterns)
    if max_count is not None:
        hits = hits[:max_count]
    out, p = bytearray(), 0
    for off, index, length in hits:
        out += data[p:off] + (withs[index] if withs else b"")
        p = off + length
    return bytes(out + data[p:]), len(hits)


def set_model(text, complement=False, fold=False):
    """The byte values of one --set -e argument as tr reads it: X-Y ranges, a first ^."""
    members = set()
    if len(text) > 1 and text[0:1] == b"^":
        complement, text = True, text[1:]
    i = 0
    while i < len(text):
        if i + 2 < len(text) and text[i + 1:i + 2] == b"-":
            members.update(range(text[i], text[i + 2] + 1))
            i += 3
        else:
            members.add(text[i])
            i += 1
    if fold:
        members |= {c ^ 0x20 for c in members if chr(c).isascii() and chr(c).isalpha()}
    return set(range(256)) - members if complement else members


def esc(pattern):
    """A pattern as -e text: every byte as \\xHH."""
    return "".join("\\x%02x" % b for b in pattern)


class Options(Files):
    def test_pairs_max_and_ignore_case_against_the_model(self):
        # replace and remove of random lists, pairs or one replacement, --max and -I, streamed in
        # chunks so small that occurrences cross every boundary.
        rnd = random.Random(2718)
        for trial in range(70):
            data = bytes(rnd.choice(b"abAB.") for _ in range(rnd.randrange(0, 50)))
            patterns = [bytes(rnd.choice(b"abAB") for _ in range(rnd.randrange(1, 4)))
                        for _ in range(rnd.choice([1, 2, 3]))]
            withs = [bytes(rnd.choice(b"xyz") for _ in range(rnd.randrange(0, 4)))
                     for _ in patterns]
            fold = rnd.random() < 0.4
            max_count = rnd.choice([None, 0, 1, 2, 5])
            chunk = rnd.choice([1, 2, 3, 7, 64])
            args = ["-I"] if fold else []
            if max_count is not None:
                args += ["--max", str(max_count)]
            path = self.write("d.bin", data)
            env = {"KMEM_CHUNK_SIZE": str(chunk)}
            trace = (data, patterns, withs, fold, max_count, chunk)
            if len(set(withs)) == 1 or rnd.random() < 0.5:
                # One replacement for all the patterns.
                pats = sum((["-e", esc(p)] for p in patterns), [])
                want, _ = pairs_model(data, patterns, [withs[0]] * len(patterns), max_count, fold)
                rc, out, err = run(["replace"] + pats + ["--with", esc(withs[0])] + args + [path],
                                   env=env)
            else:
                pats = sum((["-e", esc(p), "--with", esc(w)] for p, w in zip(patterns, withs)), [])
                want, _ = pairs_model(data, patterns, withs, max_count, fold)
                rc, out, err = run(["replace"] + pats + args + [path], env=env)
            self.assertEqual((rc, out), (0, want), (trace, err))
            want, n = pairs_model(data, patterns, None, max_count, fold)
            pats = sum((["-e", esc(p)] for p in patterns), [])
            rc, out, err = run(["remove", "--stats"] + pats + args + [path], env=env)
            self.assertEqual((rc, out, err), (0, want, "kmem remove: %d removed\n" % n), trace)
            # find and count see the same occurrences; find --max the first of them.
            key = data.lower() if fold else data
            hits = greedy(key, [p.lower() for p in patterns] if fold else patterns)
            rc, out, _ = run(["count"] + pats + (["-I"] if fold else []) + [path], env=env)
            self.assertEqual(out, b"%d\n" % len(hits), trace)
            shown = hits if max_count is None else hits[:max_count]
            rc, out, _ = run(["find", "--json"] + pats + args + [path], env=env)
            self.assertEqual([json.loads(l)["offset"] for l in out.splitlines()],
                             [h[0] for h in shown], trace)

    def test_count_each(self):
        data = b"GET /a POST /b GET /c get"
        path = self.write("d.bin", data)
        rc, out, _ = run(["count", "--each", "-e", "GET", "-e", "POST", "-e", "PUT", path])
        self.assertEqual((rc, out), (0, b"0 2\n1 1\n2 0\n"))
        rc, out, _ = run(["count", "--each", "--json", "-I", "-e", "get", "-e", "post", path])
        self.assertEqual([json.loads(l) for l in out.splitlines()],
                         [{"index": 0, "count": 3}, {"index": 1, "count": 1}])
        rc, out, _ = run(["count", "--each", "--set", "-e", "/G", path])
        self.assertEqual(out, b"2F 3\n47 2\n")

    def test_set_ranges_and_complement(self):
        rnd = random.Random(99)
        data = bytes(rnd.randrange(256) for _ in range(3000))
        path = self.write("d.bin", data)
        cases = [(b"a-z", []), (b"\\000-\\037", []), (b"^a-z", []), (b"a-cx-z0", []),
                 (b"-az", []), (b"az-", []), (b"A-Z", ["-I"]), (b"a-f", ["--complement"]),
                 (b"^", [])]
        for text, extra in cases:
            raw = text.decode().encode().decode("unicode_escape").encode("latin-1")
            members = set_model(raw, "--complement" in extra, "-I" in extra)
            want = sum(1 for b in data if b in members)
            rc, out, err = run(["count", "--set", "-e", text.decode()] + extra + [path])
            self.assertEqual(out, b"%d\n" % want, (text, extra, err))
            rc, out, _ = run(["remove", "--set", "-e", text.decode()] + extra + [path])
            self.assertEqual(out, bytes(b for b in data if b not in members), (text, extra))
        rc, _, err = run(["count", "--set", "-e", "z-a", path])
        self.assertEqual(rc, 2)
        self.assertIn("'z' comes after 'a'", err)

    @unittest.skipIf(shutil.which("xxd") is None, "xxd is not installed")
    def test_dump_is_xxds_layout_and_round_trips(self):
        rnd = random.Random(5)
        for size in (0, 1, 15, 16, 17, 31, 33, 1000):
            data = bytes(rnd.randrange(256) for _ in range(size))
            path = self.write("d.bin", data)
            want = subprocess.run(["xxd", path], capture_output=True).stdout
            for chunk in ("16", "48", "1000000"):
                rc, out, _ = run(["dump", path], env={"KMEM_CHUNK_SIZE": chunk})
                self.assertEqual((rc, out), (0, want), (size, chunk))
            # Back through xxd -r, and through kmem dump -r (from kmem's text and from xxd's).
            back = subprocess.run(["xxd", "-r"], input=want, capture_output=True).stdout
            self.assertEqual(back, data)
            for text in (want, run(["dump", path])[1]):
                rc, out, _ = run(["dump", "-r"], data=text, env={"KMEM_CHUNK_SIZE": "7"})
                self.assertEqual((rc, out), (0, data), size)
            # A range: xxd -s and -l, a length past the end clamped as xxd -l does.
            for start, length in ((0, 5), (min(3, size), 16), (size // 2, size), (size, 4)):
                want = subprocess.run(["xxd", "-s", str(start), "-l", str(length), path],
                                      capture_output=True).stdout
                rc, out, _ = run(["dump", "--offset", str(start), "--length", str(length), path])
                self.assertEqual((rc, out), (0, want), (size, start, length))
        # -o writes the text into a file (not with the trace text).
        text_path = os.path.join(self.dir, "d.txt")
        self.assertEqual(run(["dump", "-o", text_path, path])[:2], (0, b""))
        self.assertEqual(self.read(text_path), subprocess.run(["xxd", path],
                                                              capture_output=True).stdout)
        self.assertEqual(run(["dump", "--format", "trace", "-o", text_path, path])[0], 2)
        os.unlink(text_path)
        # dump -r: a gap between lines is zeros (as xxd -r's seek reads back), -o writes a file.
        text = b"00000000: 4142  AB\n00000010: 4344 4546                                CDEF\n"
        out_path = os.path.join(self.dir, "out.bin")
        self.assertEqual(run(["dump", "-r", "-o", out_path, "-"], data=text)[:2], (0, b""))
        self.assertEqual(self.read(out_path), b"AB" + bytes(14) + b"CDEF")
        rc, _, err = run(["dump", "-r"], data=b"00000010: 41\n00000000: 42\n")
        self.assertEqual(rc, 2)
        self.assertIn("goes back to offset 0", err)
        # JSON lines, and the library's trace text behind --format trace.
        rc, out, _ = run(["dump", "--json", "-"], data=b"GET /\"x\"\n")
        self.assertEqual(json.loads(out), {"offset": 0, "hex": "474554202f227822" + "0a",
                                           "text": "GET /\"x\"."})
        rc, out, _ = run(["dump", "--format", "trace", "-"], data=b"ab")
        self.assertIn(b"# Offset start 0x00000000 61 62 ", out)

    def test_pattern_files_and_several_inputs(self):
        data = b"one two three two\r\none"
        a = self.write("a.txt", data)
        b = self.write("b.txt", b"two")
        pats = self.write("p.txt", b"two\r\n\nthree\n")
        rc, out, _ = run(["find", "-f", pats, a])
        self.assertEqual(out, b"4 0\n8 1\n14 0\n")
        rc, out, _ = run(["find", "-f", "-", a], data=b"one\n")
        self.assertEqual(out, b"0\n19\n")
        rc, out, _ = run(["count", "--whole-file", self.write("w", b"two\r\n"), a])
        self.assertEqual(out, b"1\n")
        # Several files: grep's prefixes; -h without them, -H with one file.
        rc, out, _ = run(["count", "-e", "two", a, b])
        self.assertEqual(out.decode(), f"{a}:2\n{b}:1\n")
        rc, out, _ = run(["find", "-e", "two", "-h", a, b])
        self.assertEqual(out, b"4\n14\n0\n")
        rc, out, _ = run(["find", "-e", "two", "-H", "--json", b])
        self.assertEqual(json.loads(out), {"file": b, "offset": 0})
        # A file that cannot be read: its error line, the others still scanned, exit 3.
        missing = os.path.join(self.dir, "missing")
        rc, out, err = run(["count", "-e", "two", a, missing, b])
        self.assertEqual((rc, out.decode()), (3, f"{a}:2\n{b}:1\n"))
        self.assertEqual(err.count("\n"), 1)
        self.assertIn("missing: No such file or directory", err)
        # Errors name the pattern file.
        rc, _, err = run(["count", "-f", missing, a])
        self.assertEqual(rc, 3)
        self.assertIn(f'-f pattern file "{missing}"', err)
        rc, _, err = run(["count", "-f", "-", "-"], data=b"x")
        self.assertEqual(rc, 2)

    def test_messages_help_and_numbers(self):
        path = self.write("d.bin", b"0123456789abcdef" * 4)
        for args, code, message in [
                ([], 2, "no command given"),
                (["frob"], 2, "unknown command 'frob'"),
                (["help", "frob"], 2, "unknown command 'frob'"),
                (["find", "--frob", path], 2, "unknown option '--frob'"),
                (["find", "--with", "x", path], 2, "find takes no option --with"),
                (["find", "-e"], 2, "-e needs a value: TEXT"),
                (["count", "-e", "a\nb", "--offset", "1\n2", path], 2, '"1\\n2"'),
                (["count", "-e", "1", path + "\nx"], 3, "d.bin\\nx"),
                (["replace", "-e", "a", "-e", "b", "--with", "x", "--with", "y", "--with", "z",
                  path], 2, "3 replacements"),
                (["count", "-e", "1", "--offset", "-65", path], 2, "before the start"),
                (["count", "-e", "1", "--length", "1K", path], 2, "1024 bytes"),
                (["count", "-e", "1", "--length", "2Q", path], 2, "'Q' is not a decimal digit"),
                (["count", "-e", "1", "-j", "0", path], 2, "--threads must be at least 1")]:
            rc, out, err = run(args)
            self.assertEqual(rc, code, (args, err))
            self.assertIn(message, err, args)
            self.assertEqual(err.count("\n"), 1, err)
            for phrase in ("required", "At Most", "Subcommand", "ErrorCode", "The following"):
                self.assertNotIn(phrase, err, args)
        rc, top, _ = run(["help"])
        self.assertEqual(rc, 0)
        for command in ("find", "count", "replace", "dump", "info"):
            rc, out, _ = run(["help", command])
            self.assertEqual((rc, out), (0, run([command, "--help"])[1]), command)
            self.assertIn(command.encode(), top)
        help_text = run(["replace", "--help"])[1].decode()
        for form in ("--offset N", "--length N", "-o, --output FILE", "-x, --hex-bytes HEX",
                     "--with-hex HEX", "-f, --pattern-file FILE", "-m, --max N"):
            self.assertIn(form, help_text)
        self.assertNotIn("FILE FILE", help_text)
        # Suffixes and offsets from the end.
        rc, out, _ = run(["count", "-e", "f", "--offset", "-16", path])
        self.assertEqual(out, b"1\n")
        rc, out, _ = run(["dump", "--offset=-1", path])
        self.assertEqual(out, b"0000003f: 66                                       f\n")
        big = self.write("big.bin", b"x" * (3 << 10))
        rc, out, _ = run(["count", "-e", "x", "--offset", "1k", "--length", "2K", big])
        self.assertEqual(out, b"2048\n")
        # info on standard input; -j gives the same results with one thread or several.
        rc, out, _ = run(["info", "--json", "-"], data=b"abc")
        self.assertEqual(json.loads(out)["size"], 3)
        data = b"ab" * (1 << 19)
        big = self.write("big.bin", data)
        answers = {run(["count", "-j", j, "-e", "ab", big],
                       env={"KMEM_CHUNK_SIZE": "65536"})[1] for j in ("1", "3")}
        self.assertEqual(answers, {b"%d\n" % (1 << 19)})

    def test_man_page_is_written_from_the_option_table(self):
        # kmem.1 is kmem help --man's output: regenerate it with
        #   kmem help --man > tools/kmem/kmem.1
        rc, out, _ = run(["help", "--man"])
        with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "kmem.1"),
                  "rb") as f:
            self.assertEqual((rc, out), (0, f.read()))


# ---- errors ------------------------------------------------------------------------------

class Errors(Files):
    def test_each_error_gives_its_code_and_one_line_and_leaves_the_input(self):
        data = b"0123456789" * 10
        path = self.write("in.bin", data)
        missing = os.path.join(self.dir, "missing.bin")
        cases = [
            (["find", "-e", "1", missing], 3, "missing.bin: No such file or directory"),
            (["count", "-x", "4G", path], 2, "bad hex in -x \"4G\": 'G' is not a hexadecimal digit"),
            (["count", "-x", "ABC", path], 2, "a byte needs two digits"),
            (["find", "-e", "\\q", path], 2, "\\q is not an escape"),
            (["find", "-e", "1", "--offset", "101", path], 2, "offset 101 is past the end (100 bytes)"),
            (["count", "-e", "1", "--offset", "90", "--length", "11", path], 2, "is past the end"),
            (["find", "-e", "1", "--offset", "12z", path], 2, "'z' is not a decimal digit"),
            (["replace", "-e", "1", "--with", "x", "--offset", "101", "-i", path], 2,
             "offset 101 is past the end (100 bytes)"),
            (["swap", "--unit", "60", "-i", path], 2, "too short for the operation"),
            (["move", "--offset", "0", "--length", "5", "--to", "3", "-i", path], 2,
             "the ranges overlap"),
            (["replace", "-e", "1", "-i", path], 2, "needs the replacement"),
            (["replace", "-e", "1", "--with", "x", "-i"], 2, "-i needs a FILE"),
            (["find", path], 2, "nothing to look for"),
            (["frobnicate", path], 2, "unknown command 'frobnicate'"),
            (["replace", "-e", "1", "--with", "x", "-o", os.path.join(missing, "x"), path], 3,
             "cannot create a temporary file"),
        ]
        for args, code, message in cases:
            rc, out, err = run(args, data=b"")
            self.assertEqual(rc, code, (args, err))
            self.assertIn(message, err, args)
            self.assertTrue(err.startswith("kmem: "), err)
            self.assertEqual(err.count("\n"), 1, err)
            self.assertNotIn("ErrorCode", err)
            self.assertEqual(self.read(path), data)
            self.assert_only(["in.bin", "p"] if os.path.exists(os.path.join(self.dir, "p"))
                             else ["in.bin"])

    def test_nothing_found_exits_1(self):
        path = self.write("in.bin", b"abc")
        self.assertEqual(run(["find", "-e", "x", path])[0:2], (1, b""))
        self.assertEqual(run(["count", "-e", "x", path])[0:2], (1, b"0\n"))
        self.assertEqual(run(["find", "-e", "a", "--length", "0", path])[0], 1)

    @unittest.skipIf(os.geteuid() == 0, "root writes into any folder")
    def test_unwritable_folder(self):
        path = self.write("in.bin", b"abc")
        os.chmod(self.dir, 0o500)
        rc, _, err = run(["replace", "-e", "a", "--with", "b", "-i", path])
        self.assertEqual(rc, 3)
        self.assertIn("Permission denied", err)
        os.chmod(self.dir, 0o700)
        self.assertEqual(self.read(path), b"abc")

    def test_write_failing_half_way_leaves_the_original(self):
        # The result (3 MiB) passes the file-size limit (2.5 MiB): the write fails part way.
        data = b"ab" * (1 << 20)
        path = self.write("in.bin", data)
        rc, _, err = run(["replace", "-e", "a", "--with", "aa", "-i", path], limit_fsize=5 << 19)
        self.assertEqual(rc, 3, err)
        self.assertIn("in.bin: cannot write: File too large", err)
        self.assertEqual(self.read(path), data)
        self.assert_only(["in.bin"])
        out = os.path.join(self.dir, "out.bin")
        rc, _, err = run(["replace", "-e", "a", "--with", "aa", "-o", out, path],
                         limit_fsize=5 << 19)
        self.assertEqual(rc, 3, err)
        self.assert_only(["in.bin"])

    def test_edits_of_a_file_larger_than_the_memory_limit(self):
        # A sparse 512 MiB file of zeros and an address-space limit of 160 MiB: every edit
        # streams it in a few chunks, whatever the result's growth, and its own peak memory
        # stays far below the file.
        size = 512 << 20
        path = os.path.join(self.dir, "huge.bin")
        with open(path, "wb") as f:
            f.truncate(size)

        def limited(args):
            def limit():
                resource.setrlimit(resource.RLIMIT_AS, (160 << 20, 160 << 20))
            with tempfile.TemporaryFile() as err:
                p = subprocess.Popen([KMEM] + args, stdout=subprocess.DEVNULL, stderr=err,
                                     preexec_fn=limit)
                _, status, usage = os.wait4(p.pid, 0)
                p.returncode = 0  # reaped here
                err.seek(0)
                return os.waitstatus_to_exitcode(status), err.read().decode(), usage.ru_maxrss * 1024

        if limited(["--version"])[0] != 0:
            self.skipTest("the program cannot start under an address-space limit (sanitizers)")
        for args, summary in (
                (["replace", "-x", "00", "--with-hex", "01 02"], "%d replaced" % size),
                # Occurrences that may overlap: a list whose decisions cross every chunk's end.
                (["replace", "-x", "00 00", "-x", "00", "--with", "", "--offset",
                  str(size - (4 << 20))], "%d replaced" % (2 << 20)),
                (["remove", "--set", "-x", "00"], "%d removed" % size),
                (["insert-every", "-e", "\\n", "--every", "1"], "%d inserted" % size),
                (["remove-every", "--every", "3", "--size", "1"], "%d removed" % (size // 4)),
                (["swap", "--word", "64"], "%d words of 64 bits swapped" % (size // 8)),
                (["reverse", "--unit", "3"], "range reversed in units of 3 bytes"),
                (["move", "--offset", "1", "--length", str(size - 2), "--to", str(size)],
                 "%d bytes moved" % (size - 2)),
                (["fill", "-e", "abc", "--offset", "5"], "range filled")):
            rc, err, peak = limited(args + ["--stats", path])
            self.assertEqual((rc, err), (0, "kmem %s: %s\n" % (args[0], summary)), args)
            self.assertLess(peak, 64 << 20, args)
        self.assert_only(["huge.bin"])

    def test_interrupted_edit_leaves_no_temporary_file(self):
        # SIGTERM, SIGINT or SIGHUP as soon as the temporary file appears: the handler removes
        # it and the original stays, or (a signal that lands after the rename) the file holds
        # the whole result; never anything else, and never a temporary file. A run that ends
        # before the signal lands proves nothing and is tried again with a larger file.
        import signal
        import time
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            caught = False
            for size in (8 << 20, 32 << 20, 128 << 20):
                data = b"a" * size
                path = self.write("in.bin", data)
                p = subprocess.Popen([KMEM, "replace", "-q", "-e", "a", "--with", "bc", "-i", path],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                deadline = time.time() + 30
                while p.poll() is None and time.time() < deadline:
                    if any(".kmem-" in n for n in os.listdir(self.dir)):
                        p.send_signal(sig)
                        caught = True
                        break
                p.wait()
                if caught and p.returncode == -sig:
                    self.assertIn(self.read(path), (data, b"bc" * size), sig)
                    self.assert_only(["in.bin"])
                    break
                caught = False
            if not caught:
                self.skipTest("the store ended before a signal could reach it")

    def test_killed_edit_leaves_the_original_whole(self):
        # SIGKILL, which no handler sees, at moments spread over an in-place edit's whole run
        # (opening, streaming, the flush, the rename): the file then holds the original or the
        # whole result, never a mix; only a temporary file may be left over.
        import time
        size = 16 << 20
        data = b"ab" * (size // 2)
        want = b"xyzb" * (size // 2)
        path = self.write("in.bin", data)
        start = time.monotonic()
        subprocess.run([KMEM, "replace", "-q", "-e", "a", "--with", "xyz", "-o",
                        os.path.join(self.dir, "timing.bin"), path], check=True)
        took = time.monotonic() - start
        os.unlink(os.path.join(self.dir, "timing.bin"))
        for step in range(12):
            self.write("in.bin", data)
            p = subprocess.Popen([KMEM, "replace", "-q", "-e", "a", "--with", "xyz", "-i", path],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(took * step / 10)
            p.kill()
            p.wait()
            got = self.read(path)
            self.assertIn(got, (data, want), step)
            for name in os.listdir(self.dir):
                if name != "in.bin":
                    self.assertIn(".kmem-", name)
                    os.unlink(os.path.join(self.dir, name))

if __name__ == "__main__":
    KMEM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=1)
