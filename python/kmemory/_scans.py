"""The finds and counts of a Buffer: first, last, every occurrence, and how many."""

import collections
import ctypes

from ._arguments import SIZE_TO_END, Pins, span, u64
from ._library import C
from ._patterns import BLOCK, BYTE, LIST, SET, Pattern
from .errors import check

Match = collections.namedtuple("Match", "offset length which")
Match.__doc__ = """One occurrence: its offset in the buffer, its length, and which pattern it
is: the byte found for a byte or a set, the index of the winning pattern for a list, 0 for a
single pattern."""

# Occurrences fetched per call of the library's FindEach members.
_BATCH = 4096


class Scans:
    """Finds and counts. Every range is [start, end) with end None for the end of the buffer,
    and must lie in the buffer (OffsetLimitError otherwise); offsets found are from the start of
    the buffer. An empty pattern, set or list is nothing to look for: it is never found."""

    def find(self, pattern, start=0, end=None):
        """The offset of the first occurrence in [start, end), or -1."""
        return self._find_one(pattern, start, end, "")

    def rfind(self, pattern, start=0, end=None):
        """The offset of the occurrence that begins last in [start, end) (occurrences of a
        pattern may overlap: b"aa" in b"aaa" is at 1), or -1."""
        return self._find_one(pattern, start, end, "Last")

    def _find_one(self, pattern, start, end, last):
        offset, size = span(start, end)
        found = ctypes.c_uint64()
        with Pins() as pins:
            p = Pattern(pins, pattern)
            if p.kind == BYTE:
                code = getattr(C, f"KMemory_ByteFind{last}")(self._rec, found, p.value, offset,
                                                             size)
            elif p.kind == SET:
                code = getattr(C, f"KMemory_BytesFind{last}")(self._rec, found, None, p.address,
                                                              p.size, offset, size)
            elif p.kind == BLOCK:
                code = getattr(C, f"KMemory_BlockFind{last}")(self._rec, found, p.address,
                                                              p.size, offset, size)
            else:
                code = getattr(C, f"KMemory_BlocksFind{last}")(self._rec, found, None, p.records,
                                                               p.count, offset, size)
        check(code)
        return -1 if found.value == SIZE_TO_END else found.value

    def count(self, pattern, start=0, end=None):
        """How many occurrences [start, end) holds, each search resuming behind the one before
        (b"aa" in b"aaaa": 2); for a set, the bytes that belong to it."""
        offset, size = span(start, end)
        count = ctypes.c_uint64()
        with Pins() as pins:
            p = Pattern(pins, pattern)
            if p.kind == BYTE:
                code = C.KMemory_ByteCountGet(self._rec, count, p.value, offset, size)
            elif p.kind == SET:
                code = C.KMemory_BytesCountGet(self._rec, count, p.address, p.size, offset, size)
            elif p.kind == BLOCK:
                code = C.KMemory_BlockCountGet(self._rec, count, p.address, p.size, offset, size)
            else:
                code = C.KMemory_BlocksCountGet(self._rec, count, None, p.records, p.count,
                                                offset, size)
        check(code)
        return count.value

    def find_all(self, pattern, start=0, end=None, limit=None):
        """The offsets of the occurrences that count() counts, in order (the first limit of
        them when limit is given)."""
        return [offset for offsets, _ in self._each(pattern, start, end, limit)
                for offset in offsets]

    def matches(self, pattern, start=0, end=None, limit=None):
        """The occurrences that count() counts, in order, as Match(offset, length, which)."""
        found = []
        for offsets, whiches, p in self._each(pattern, start, end, limit, with_pattern=True):
            found.extend(Match(offset, p.length_of(which), which)
                         for offset, which in zip(offsets, whiches))
        return found

    def _each(self, pattern, start, end, limit, with_pattern=False):
        """Yields (offsets, whiches) per call of a FindEach member, resuming behind the last
        occurrence while a batch comes back full."""
        offset, size = span(start, end)
        left = None if limit is None else u64(limit, "limit")
        with Pins() as pins:
            p = Pattern(pins, pattern).as_set()
            batch = _BATCH if left is None else max(min(left, _BATCH), 1)
            offsets = (ctypes.c_uint64 * batch)()
            whiches = (ctypes.c_uint64 * batch)() if p.kind == LIST else None
            bytes_found = (ctypes.c_ubyte * batch)() if p.kind == SET else None
            found = ctypes.c_uint64()
            while left is None or left > 0:
                wanted = batch if left is None else min(batch, left)
                if p.kind == SET:
                    code = C.KMemory_BytesFindEach(self._rec, found, offsets, bytes_found, wanted,
                                                   p.address, p.size, offset, size)
                elif p.kind == BLOCK:
                    code = C.KMemory_BlockFindEach(self._rec, found, offsets, wanted, p.address,
                                                   p.size, offset, size)
                else:
                    code = C.KMemory_BlocksFindEach(self._rec, found, offsets, whiches, wanted,
                                                    p.records, p.count, offset, size)
                check(code)
                n = found.value
                got = offsets[:n]
                which = (whiches[:n] if p.kind == LIST else
                         bytes_found[:n] if p.kind == SET else [0] * n)
                yield (got, which, p) if with_pattern else (got, which)
                if n < wanted:
                    return
                if left is not None:
                    left -= n
                # Resume behind the last occurrence; the range keeps its end.
                resume = got[-1] + p.length_of(which[-1])
                if size != SIZE_TO_END:
                    size -= resume - offset
                offset = resume
