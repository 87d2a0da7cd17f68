"""Finds and counts of a byte, a set, a pattern and a list, against Python's bytes."""

import mmap
import random

import pytest

import kmemory
from models import list_last, list_matches

TEXT = b"GET /a\nGET /b\nPOST /c\nGET /abc\n"


@pytest.mark.parametrize("pattern, start, end", [
    (b"GET", 0, None),
    (b"GET", 1, None),
    (b"GET", 1, 10),            # the occurrence at 7 overruns the range
    (b"/abc\n", 0, None),       # at the very end
    (b"/abc\n", 0, len(TEXT) - 1),
    (b"xyz", 0, None),
    (b"\n", 5, 7),
    (b"G", len(TEXT), None),    # an empty range at the end
    (b"GET /a\nGET /b\nPOST /c\nGET /abc\n!", 0, None),  # longer than the buffer
])
def test_pattern_finds_and_counts_as_bytes_do(pattern, start, end):
    buf = kmemory.Buffer(TEXT)
    assert buf.find(pattern, start, end) == TEXT.find(pattern, start, end)
    assert buf.rfind(pattern, start, end) == TEXT.rfind(pattern, start, end)
    assert buf.count(pattern, start, end) == TEXT.count(pattern, start, end)


def test_overlapping_occurrences():
    buf = kmemory.Buffer(b"aaaa")
    assert buf.count(b"aa") == 2               # without overlap, as bytes.count
    assert buf.find_all(b"aa") == [0, 2]
    assert buf.rfind(b"aa") == 2               # the last start, as bytes.rfind
    assert kmemory.Buffer(b"aaa").rfind(b"aa") == 1


def test_byte_and_set():
    buf = kmemory.Buffer(TEXT)
    assert buf.find(ord("/")) == TEXT.find(ord("/"))
    assert buf.rfind(ord("/")) == TEXT.rfind(ord("/"))
    assert buf.count(ord("T")) == TEXT.count(b"T")
    vowels = set(b"aeiouO")
    assert buf.find(vowels) == min(TEXT.find(v) for v in vowels if v in TEXT)
    assert buf.rfind(vowels) == max(TEXT.rfind(v) for v in vowels)
    assert buf.count(vowels) == sum(TEXT.count(v) for v in vowels)
    assert buf.find_all(frozenset(b"/\n")) == [i for i, b in enumerate(TEXT) if b in b"/\n"]
    assert buf.find(set()) == -1 and buf.count(set()) == 0     # nothing to look for
    with pytest.raises(ValueError):
        buf.find(256)
    with pytest.raises(ValueError):
        buf.count({1, 300})


def test_list_rule_longest_then_lowest_index():
    buf = kmemory.Buffer(b"xabcd abd ab")
    patterns = [b"ab", b"abc", b"abd", b"bcd"]
    assert buf.find(patterns) == 1
    assert buf.matches(patterns) == [kmemory.Match(1, 3, 1), kmemory.Match(6, 3, 2),
                                     kmemory.Match(10, 2, 0)]
    assert buf.find_all(patterns) == [1, 6, 10]
    assert buf.count(patterns) == 3
    assert buf.rfind(patterns) == 10
    assert buf.rfind([b"bcd", b"cd"]) == 3      # begins last, not longest
    # Of equal lengths the lowest index wins; an empty pattern never matches.
    assert buf.matches([b"", b"ab", b"ab"], 0, 4) == [kmemory.Match(1, 2, 1)]
    assert buf.find([]) == -1 and buf.count([b""]) == 0


def test_matches_report_the_byte_found():
    buf = kmemory.Buffer(b"a1b2")
    assert buf.matches(set(b"12")) == [kmemory.Match(1, 1, ord("1")), kmemory.Match(3, 1, ord("2"))]
    assert buf.matches(ord("b")) == [kmemory.Match(2, 1, ord("b"))]
    assert buf.matches(b"b2") == [kmemory.Match(2, 2, 0)]


def test_empty_pattern_is_nothing_to_look_for():
    buf = kmemory.Buffer(b"abc")
    assert (buf.find(b""), buf.rfind(b""), buf.count(b""), buf.find_all(b"")) == (-1, -1, 0, [])


def test_find_all_past_one_batch():
    data = b"ab" * 10000 + b"a"
    buf = kmemory.Buffer(data)
    assert buf.find_all(b"a") == list(range(0, len(data), 2))
    assert buf.find_all(set(b"b")) == list(range(1, len(data), 2))
    assert buf.find_all([b"a", b"ab"]) == list(range(0, len(data) - 1, 2)) + [len(data) - 1]


@pytest.mark.parametrize("make", [
    bytes, bytearray, lambda d: memoryview(d), lambda d: memoryview(bytearray(d))[2:],
    lambda d: memoryview(d).cast("B", (len(d),)),
])
def test_bytes_like_data_and_patterns(make):
    data = make(TEXT)
    expect = bytes(data)
    buf = kmemory.Buffer(data)
    assert bytes(buf) == expect
    one, two = make(b"/abc"), make(b"POST")
    assert buf.find(one) == expect.find(bytes(one))
    assert buf.count([one, two]) == expect.count(bytes(one)) + expect.count(bytes(two))


def test_mmap_data_and_pattern(tmp_path):
    path = tmp_path / "data.bin"
    path.write_bytes(TEXT)
    with open(path, "rb") as f, mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ) as m:
        buf = kmemory.Buffer(m)
        assert bytes(buf) == TEXT
        assert kmemory.Buffer(b"xxGET /a\n").find(m[:6]) == 2
        assert buf.count(m[0:3]) == TEXT.count(b"GET")
    pattern = mmap.mmap(-1, 4)
    pattern.write(b"GET ")
    assert kmemory.Buffer(TEXT).count(pattern) == 3


def test_not_a_pattern():
    buf = kmemory.Buffer(b"abc")
    for bad in ("abc", 1.5, None, [b"a", "b"]):
        with pytest.raises(TypeError):
            buf.find(bad)


@pytest.mark.parametrize("start, end, error", [
    (4, None, kmemory.OffsetLimitError),   # beyond the end
    (1, 5, kmemory.OffsetLimitError),      # overruns it
    (-1, None, ValueError),
    (2, 1, ValueError),
    (0, 2 ** 64 - 1, kmemory.OffsetLimitError),
    (2 ** 64, None, OverflowError),
])
def test_ranges_the_buffer_does_not_hold(start, end, error):
    buf = kmemory.Buffer(b"abc")
    with pytest.raises(error):
        buf.find(b"a", start, end)
    with pytest.raises(error):
        buf.count([b"a"], start, end)


def test_range_errors_carry_the_result_code():
    with pytest.raises(kmemory.KMemoryError) as caught:
        kmemory.Buffer(b"abc").count(b"a", 1, 9)
    assert caught.value.code == 201 and caught.value.name == "ErrorCode_OffsetLimit"
    assert isinstance(caught.value, IndexError)


def test_random_finds_and_counts_match_the_models():
    rng = random.Random(20261231)
    for _ in range(400):
        data = bytes(rng.choice(b"abc") for _ in range(rng.randrange(0, 48)))
        start = rng.randrange(0, len(data) + 1)
        end = rng.choice([None, rng.randrange(start, len(data) + 1)])
        stop = len(data) if end is None else end
        pattern = bytes(rng.choice(b"abc") for _ in range(rng.randrange(1, 4)))
        members = set(rng.sample(b"abcd", rng.randrange(1, 3)))
        patterns = [bytes(rng.choice(b"abc") for _ in range(rng.randrange(0, 4)))
                    for _ in range(rng.randrange(1, 5))]
        case = (data, start, end, pattern, members, patterns)
        buf = kmemory.Buffer(data)
        window = data[start:stop]

        assert buf.find(pattern, start, end) == data.find(pattern, start, stop), case
        assert buf.rfind(pattern, start, end) == data.rfind(pattern, start, stop), case
        assert buf.count(pattern, start, end) == data.count(pattern, start, stop), case
        hits = [start + i for i in range(len(window)) if window.startswith(pattern, i)]
        non_overlapping = []
        for hit in hits:
            if not non_overlapping or hit >= non_overlapping[-1] + len(pattern):
                non_overlapping.append(hit)
        assert buf.find_all(pattern, start, end) == non_overlapping, case
        limit = rng.randrange(0, 4)
        assert buf.find_all(pattern, start, end, limit) == non_overlapping[:limit], case

        in_set = [start + i for i, b in enumerate(window) if b in members]
        assert buf.find_all(members, start, end) == in_set, case
        assert buf.find(members, start, end) == (in_set[0] if in_set else -1), case
        assert buf.rfind(members, start, end) == (in_set[-1] if in_set else -1), case
        assert buf.count(members, start, end) == len(in_set), case

        found = list_matches(data, patterns, start, stop)
        assert buf.matches(patterns, start, end) == [
            kmemory.Match(o, len(patterns[i]), i) for o, i in found], case
        assert buf.count(patterns, start, end) == len(found), case
        assert buf.find(patterns, start, end) == (found[0][0] if found else -1), case
        assert buf.rfind(patterns, start, end) == list_last(data, patterns, start, stop)[0], case
        assert bytes(buf) == data, case      # nothing scanned changed
