"""Plain models of the library's rules, written with Python's own bytes operations."""

import re


def list_regex(patterns):
    """An alternation that picks what the library's list rule picks: at the leftmost offset
    the longest pattern, of equal lengths the lowest index (the regex takes the first
    alternative that matches, so the patterns go longest first, in a stable sort)."""
    ordered = sorted((bytes(p) for p in patterns if len(p)), key=len, reverse=True)
    return re.compile(b"|".join(re.escape(p) for p in ordered))


def list_matches(data, patterns, start=0, end=None):
    """(offset, index) of each occurrence the list rule picks in data[start:end], each search
    resuming behind the occurrence before it, brute force."""
    end = len(data) if end is None else end
    found = []
    offset = start
    while offset < end:
        best = None
        for index, pattern in enumerate(patterns):
            size = len(pattern)
            if size and offset + size <= end and data[offset:offset + size] == pattern:
                if best is None or size > len(patterns[best]):
                    best = index
        if best is None:
            offset += 1
        else:
            found.append((offset, best))
            offset += len(patterns[best])
    return found


def list_last(data, patterns, start=0, end=None):
    """(offset, index) of the occurrence that begins last, the list rule deciding there."""
    end = len(data) if end is None else end
    for offset in range(end - 1, start - 1, -1):
        best = None
        for index, pattern in enumerate(patterns):
            size = len(pattern)
            if size and offset + size <= end and data[offset:offset + size] == pattern:
                if best is None or size > len(patterns[best]):
                    best = index
        if best is not None:
            return offset, best
    return -1, None


def insert_every(data, interval, space, start, end, first):
    """data with space after every whole interval bytes of data[start:end] (and one before
    them with first); nothing when the range holds no whole interval."""
    whole = (end - start) // interval
    if whole == 0:
        return data, 0
    pieces = [data[:start]]
    if first:
        pieces.append(space)
    for k in range(whole):
        pieces.append(data[start + k * interval:start + (k + 1) * interval])
        pieces.append(space)
    pieces.append(data[start + whole * interval:])
    return b"".join(pieces), whole + (1 if first else 0)


def remove_every(data, interval, space, start, end, first):
    """data without the spaces of periods of interval kept bytes and space bytes (the space
    first with first) over data[start:end]: only whole spaces go, none unless a period fits."""
    period = interval + space
    size = end - start
    if period > size:
        return data, 0
    whole, rest = divmod(size, period)
    count = whole + (1 if first and rest >= space else 0)
    skip = 0 if first else interval
    gone = set()
    for k in range(count):
        gone.update(range(start + k * period + skip, start + k * period + skip + space))
    return bytes(b for i, b in enumerate(data) if i not in gone), count
