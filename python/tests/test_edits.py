"""Replacements, removals, insertions and cuts, once and every N, against Python's bytes."""

import random
import re

import pytest

import kmemory
from models import insert_every, list_regex, remove_every

TEXT = b"the cat sat on the mat; the cat ran"


@pytest.mark.parametrize("old, new, count, start, end", [
    (b"cat", b"dog", -1, 0, None),
    (b"cat", b"", -1, 0, None),
    (b"cat", b"lion", 1, 0, None),          # the first one only
    (b"the", b"THE", 2, 0, None),
    (b"the", b"a", -1, 5, None),            # the range decides
    (b"the", b"a", -1, 0, 26),
    (b"at", b"AT", 0, 0, None),             # nothing
    (b"xyz", b"abc", -1, 0, None),          # not there
    (TEXT, b"", -1, 0, None),               # everything goes
    (ord("t"), ord("T"), -1, 0, None),
    (ord("t"), b"tt", -1, 0, None),
    (ord("a"), b"", 3, 0, None),
    (ord(" "), ord("_"), 4, 3, None),
])
def test_replace_as_bytes_replace(old, new, count, start, end):
    stop = len(TEXT) if end is None else end
    old_bytes = bytes([old]) if isinstance(old, int) else old
    new_bytes = bytes([new]) if isinstance(new, int) else new
    expect = TEXT[:start] + TEXT[start:stop].replace(old_bytes, new_bytes, count) + TEXT[stop:]
    buf = kmemory.Buffer(TEXT)
    done = buf.replace(old, new, count, start, end)
    assert bytes(buf) == expect
    found = TEXT[start:stop].count(old_bytes)
    assert done == (found if count < 0 else min(count, found))


def test_replace_set_list_and_pairs():
    buf = kmemory.Buffer(TEXT)
    assert buf.replace(set(b"aeiou"), ord("*")) == sum(TEXT.count(v) for v in b"aeiou")
    assert bytes(buf) == bytes(ord("*") if b in b"aeiou" else b for b in TEXT)

    buf = kmemory.Buffer(b"abcd abd ab")
    assert buf.replace([b"ab", b"abc", b"abd"], b"<>") == 3
    assert bytes(buf) == b"<>d <> <>"

    # Each pattern its own replacement, the list rule deciding which one applies.
    buf = kmemory.Buffer(TEXT)
    assert buf.replace({b"cat": b"dog", b"dog": b"cat", b"the": b"a", b"the cat": b"Tom"}) == 3
    assert bytes(buf) == b"Tom sat on a mat; Tom ran"
    buf = kmemory.Buffer(b"ab ab ab")
    assert buf.replace({b"a": b"1", b"b": b"22"}, count=3) == 3
    assert bytes(buf) == b"122 1b ab"
    with pytest.raises(TypeError):
        buf.replace({b"a": b"1"}, b"x")
    with pytest.raises(TypeError):
        buf.replace(b"a")


def test_remove_patterns_sets_and_lists():
    the_t = list_regex([b"the ", b"t"])
    cases = [
        (b"cat", -1, TEXT.replace(b"cat", b""), 2),
        (b"cat", 1, TEXT.replace(b"cat", b"", 1), 1),
        (ord("a"), -1, TEXT.replace(b"a", b""), 5),
        (ord("a"), 2, TEXT.replace(b"a", b"", 2), 2),
        (set(b"aeiou "), -1, bytes(b for b in TEXT if b not in b"aeiou "), 17),
        (set(b"ae"), 3, TEXT.replace(b"e", b"", 1).replace(b"a", b"", 2), 3),
        ([b"the ", b"t"], -1, the_t.sub(b"", TEXT), the_t.subn(b"", TEXT)[1]),
        ([b"the ", b"t"], 2, the_t.sub(b"", TEXT, 2), 2),
    ]
    for pattern, count, expect, expect_removed in cases:
        buf = kmemory.Buffer(TEXT)
        assert buf.remove(pattern, count) == expect_removed, (pattern, count)
        assert bytes(buf) == expect, (pattern, count)


def test_random_reverse_and_swap_adjacent_match_slices():
    rng = random.Random(77)
    for _ in range(200):
        data = bytes(rng.randrange(256) for _ in range(rng.randrange(0, 30)))
        start = rng.randrange(0, len(data) + 1)
        stop = rng.randrange(start, len(data) + 1)
        unit = rng.randrange(1, 5)
        units = (stop - start) // unit
        buf = kmemory.Buffer(data)
        if units < 2:                       # fewer than two units: nothing to exchange
            buf.reverse(unit, start, stop)
            buf.swap_adjacent(unit, start, stop)
            assert bytes(buf) == data
            continue
        mirror, pairs = bytearray(data), bytearray(data)
        for i in range(units // 2):
            low, high = start + i * unit, stop - (i + 1) * unit
            mirror[low:low + unit] = data[high:high + unit]
            mirror[high:high + unit] = data[low:low + unit]
            low, high = start + 2 * i * unit, start + (2 * i + 1) * unit
            pairs[low:high], pairs[high:high + unit] = data[high:high + unit], data[low:high]
        buf.reverse(unit, start, stop)
        assert bytes(buf) == mirror, (data, unit, start, stop)
        buf = kmemory.Buffer(data)
        buf.swap_adjacent(unit, start, stop)
        assert bytes(buf) == pairs, (data, unit, start, stop)


def test_insert_append_cut_and_write():
    buf = kmemory.Buffer(b"abcdef")
    buf.insert(2, b"XY")
    buf.insert(0, ord("<"))
    buf.append(b">")
    assert bytes(buf) == b"<abXYcdef>"
    buf.cut(3, 5)
    assert bytes(buf) == b"<abcdef>"
    buf.write(1, b"AB")
    assert bytes(buf) == b"<ABcdef>"
    buf.cut(6)
    assert bytes(buf) == b"<ABcde" and len(buf) == 6
    with pytest.raises(kmemory.OffsetLimitError):
        buf.insert(7, b"z")
    with pytest.raises(kmemory.OffsetLimitError):
        buf.write(5, b"zz")
    assert bytes(buf) == b"<ABcde"        # a refused edit changes nothing


def test_fill_and_resize():
    buf = kmemory.Buffer(4)
    assert bytes(buf) == bytes(4)
    buf.resize(10, b"xy")
    assert bytes(buf) == bytes(4) + b"xyxyxy"
    buf.fill(ord("-"), 1, 3)
    buf.fill(b"123", 5)
    assert bytes(buf) == b"\0--\0x12312"
    buf.resize(2)
    assert bytes(buf) == b"\0-"


def test_every_n():
    buf = kmemory.Buffer(b"abcdefg")
    assert buf.insert_every(3, b"\n") == 2
    assert bytes(buf) == b"abc\ndef\ng"
    assert buf.remove_every(3, 1) == 2
    assert bytes(buf) == b"abcdefg"
    assert buf.insert_every(2, ord("|"), first=True) == 4
    assert bytes(buf) == b"|ab|cd|ef|g"
    assert buf.remove_every(2, 1, first=True) == 4
    assert bytes(buf) == b"abcdefg"
    assert buf.insert_every(8, b"!") == 0   # no whole interval


def test_swaps_reverse_and_move():
    buf = kmemory.Buffer(b"abcdefgh")
    buf.swap(0, 7)
    assert bytes(buf) == b"hbcdefga"
    buf.swap(1, 4, 2)
    assert bytes(buf) == b"hefdbcga"
    buf.swap_ranges(0, 1, 5, 8)
    assert bytes(buf) == b"cgaefdbh"
    buf.reverse()
    assert bytes(buf) == b"hbdfeagc"
    buf.reverse(2, 0, 7)                    # units of 2 from both ends, the middle stays
    assert bytes(buf) == b"agdfehbc"
    buf.swap_adjacent(1)
    assert bytes(buf) == b"gafdhecb"
    buf.move(0, 2, 8)                       # the first two bytes to the end
    assert bytes(buf) == b"fdhecbga"
    with pytest.raises(kmemory.SpaceConflictError):
        buf.swap_ranges(0, 3, 2, 4)
    with pytest.raises(kmemory.SpaceConflictError):
        buf.move(0, 4, 2)
    assert bytes(buf) == b"fdhecbga"


def test_byte_swap_of_words_as_array_byteswap():
    import array
    words = array.array("I", range(1000, 1100))
    buf = kmemory.Buffer(words)
    buf.reverse(4)                          # the words' order
    buf.swap_adjacent(2)
    buf.swap_adjacent(1)                    # each word's bytes
    words.byteswap()
    words.reverse()
    assert bytes(buf) == words.tobytes()


def test_random_edits_match_bytes_and_re():
    rng = random.Random(4102)
    for _ in range(300):
        data = bytes(rng.choice(b"abc") for _ in range(rng.randrange(0, 40)))
        start = rng.randrange(0, len(data) + 1)
        stop = rng.randrange(start, len(data) + 1)
        count = rng.choice([-1, -1, 0, 1, 2, 5])
        old = bytes(rng.choice(b"abc") for _ in range(rng.randrange(1, 4)))
        new = bytes(rng.choice(b"xyz") for _ in range(rng.randrange(0, 4)))
        patterns = [bytes(rng.choice(b"abc") for _ in range(rng.randrange(1, 4)))
                    for _ in range(rng.randrange(1, 5))]
        pairs = {p: bytes(rng.choice(b"xyz") for _ in range(rng.randrange(0, 3)))
                 for p in patterns}
        case = (data, start, stop, count, old, new, patterns, pairs)
        head, window, tail = data[:start], data[start:stop], data[stop:]

        buf = kmemory.Buffer(data)
        buf.replace(old, new, count, start, stop)
        assert bytes(buf) == head + window.replace(old, new, count) + tail, case
        buf = kmemory.Buffer(data)
        buf.remove(old, count, start, stop)
        assert bytes(buf) == head + window.replace(old, b"", count) + tail, case

        regex = list_regex(patterns)
        limit = count if count > 0 else 0      # re's 0 is every occurrence
        if count != 0:
            buf = kmemory.Buffer(data)
            n = buf.replace(patterns, new, count, start, stop)
            expect, expect_n = regex.subn(new, window, limit)
            assert (bytes(buf), n) == (head + expect + tail, expect_n), case
            buf = kmemory.Buffer(data)
            n = buf.replace(pairs, count=count, start=start, end=stop)
            expect, expect_n = regex.subn(lambda m: pairs[m.group()], window, limit)
            assert (bytes(buf), n) == (head + expect + tail, expect_n), case
            buf = kmemory.Buffer(data)
            buf.remove(patterns, count, start, stop)
            assert bytes(buf) == head + regex.sub(b"", window, limit) + tail, case

        members = set(rng.sample(b"abc", rng.randrange(1, 3)))
        in_set = re.compile(b"[" + bytes(sorted(members)) + b"]")
        for replacement in (b"", new):
            expect, expect_n = in_set.subn(replacement, window, limit) if count else (window, 0)
            buf = kmemory.Buffer(data)
            n = (buf.replace(members, replacement, count, start, stop) if replacement
                 else buf.remove(members, count, start, stop))
            assert (bytes(buf), n) == (head + expect + tail, expect_n), case

        interval = rng.randrange(1, 6)
        space = bytes(rng.choice(b"-+") for _ in range(rng.randrange(1, 3)))
        first = rng.random() < 0.5
        buf = kmemory.Buffer(data)
        n = buf.insert_every(interval, space, start, stop, first)
        expect, expect_n = insert_every(data, interval, space, start, stop, first)
        assert (bytes(buf), n) == (expect, expect_n), case
        grown_end = stop + len(expect) - len(data)
        assert buf.remove_every(interval, len(space), start, grown_end, first) == n, case
        assert bytes(buf) == data, case         # the round trip
        buf = kmemory.Buffer(data)
        n = buf.remove_every(interval, len(space), start, stop, first)
        assert (bytes(buf), n) == remove_every(data, interval, len(space), start, stop,
                                               first), case
