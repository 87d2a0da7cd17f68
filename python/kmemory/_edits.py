"""The content edits of a Buffer: replacements (one replacement, or pairs) and removals, all
or the first N, and the insertion and removal of a space every N bytes."""

import collections.abc
import ctypes
import operator

from ._arguments import Pins, byte, span, u64
from ._library import C
from ._patterns import BLOCK, BYTE, SET, Pattern
from .errors import check


def _maximum(count):
    """The First members' maximum for a count in the manner of bytes.replace: a negative count
    is every occurrence (None)."""
    count = operator.index(count)
    return None if count < 0 else u64(count, "count")


class Edits:
    """Replacements, removals and the every-N edits, over [start, end) (end None: to the end
    of the buffer), which must lie in the buffer. Each returns how many it made."""

    def replace(self, old, new=None, count=-1, start=0, end=None):
        """Replaces the occurrences of old that count() counts by new (bytes-like, or an int
        for one byte): every one, or the first count of them when count >= 0. old may also be
        a mapping {pattern: replacement} of pairs: the occurrences are those of the list of its
        patterns (longest first, then the first given), each replaced by its own replacement.
        Returns the number replaced."""
        if isinstance(old, collections.abc.Mapping):
            if new is not None:
                raise TypeError("replace() takes pairs or a replacement, not both")
            replacements = list(old.values())
            if len({bytes(r) if not isinstance(r, int) else bytes([byte(r)])
                    for r in replacements}) > 1:
                return self._replace_pairs(list(old), replacements, count, start, end)
            old, new = list(old), (replacements[0] if replacements else b"")
        elif new is None:
            raise TypeError("replace() needs a replacement")
        most = _maximum(count)
        offset, size = span(start, end)
        done = ctypes.c_uint64()
        with Pins() as pins:
            if isinstance(new, int):
                new = bytes([byte(new, "the replacement")])
            new_address, new_size = pins.pin(new)
            p = Pattern(pins, old)
            if most is None and new_size == 1 and p.kind in (BYTE, SET):
                new_byte = ctypes.string_at(new_address, 1)[0]
                if p.kind == BYTE:
                    code = C.KMemory_ByteSubstitute(self._rec, done, new_byte, p.value, offset,
                                                    size)
                else:
                    code = C.KMemory_BytesSubstitute(self._rec, done, new_byte, p.address, p.size,
                                                     offset, size)
            else:
                if p.kind != BLOCK:
                    p.as_list()
                if p.kind == BLOCK and most is None:
                    code = C.KMemory_BlockSubstitute(self._rec, done, new_address, new_size,
                                                     p.address, p.size, offset, size)
                elif p.kind == BLOCK:
                    code = C.KMemory_BlockSubstituteFirst(self._rec, done, most, new_address,
                                                          new_size, p.address, p.size, offset,
                                                          size)
                elif most is None:
                    code = C.KMemory_BlocksSubstitute(self._rec, done, new_address, new_size,
                                                      p.records, p.count, offset, size)
                else:
                    code = C.KMemory_BlocksSubstituteFirst(self._rec, done, most, new_address,
                                                           new_size, p.records, p.count, offset,
                                                           size)
        check(code)
        return done.value

    def _replace_pairs(self, patterns, replacements, count, start, end):
        """Pairs with different replacements: the library finds the occurrences and the winning
        pattern of each (the list rule), the range is rebuilt from the gaps between them and
        the replacements, and put in place of the old range by one resize of the gap and one
        copy."""
        most = _maximum(count)
        offset, size = span(start, end)
        stop = len(self) if end is None else end
        window = self._view(start, stop)
        replacements = [bytes([byte(r)]) if isinstance(r, int) else bytes(r)
                        for r in replacements]
        lengths = [memoryview(p).nbytes for p in patterns]
        pieces = []
        kept = 0
        for offsets, whiches in self._each(patterns, start, end, most):
            for found, which in zip(offsets, whiches):
                pieces.append(window[kept:found - offset])
                pieces.append(replacements[which])
                kept = found - offset + lengths[which]
        if not pieces:
            return 0
        done = len(pieces) // 2
        pieces.append(window[kept:])
        rebuilt = b"".join(pieces)   # read from the library's block before it changes
        del pieces, window
        self._splice(offset, stop, rebuilt)
        return done

    def remove(self, pattern, count=-1, start=0, end=None):
        """Removes the occurrences of pattern that count() counts: every one, or the first
        count of them when count >= 0; the bytes behind close up. Returns the number removed."""
        most = _maximum(count)
        offset, size = span(start, end)
        done = ctypes.c_uint64()
        with Pins() as pins:
            p = Pattern(pins, pattern)
            if most is not None and p.kind in (BYTE, SET):
                p.as_list()
            if p.kind == BYTE:
                code = C.KMemory_ByteSuppress(self._rec, done, p.value, offset, size)
            elif p.kind == SET:
                code = C.KMemory_BytesSuppress(self._rec, done, p.address, p.size, offset, size)
            elif p.kind == BLOCK and most is None:
                code = C.KMemory_BlockSuppress(self._rec, done, p.address, p.size, offset, size)
            elif p.kind == BLOCK:
                code = C.KMemory_BlockSuppressFirst(self._rec, done, most, p.address, p.size,
                                                    offset, size)
            elif most is None:
                code = C.KMemory_BlocksSuppress(self._rec, done, None, p.records, p.count, offset,
                                                size)
            else:
                code = C.KMemory_BlocksSuppressFirst(self._rec, done, None, most, p.records,
                                                     p.count, offset, size)
        check(code)
        return done.value

    def insert_every(self, interval, data, start=0, end=None, first=False):
        """Inserts data (bytes-like, or an int for one byte) after every whole interval bytes of
        [start, end), and once before them when first is true; nothing when the range holds no
        whole interval. Returns the number of insertions."""
        interval = u64(interval, "interval")
        offset, size = span(start, end)
        done = ctypes.c_uint64()
        with Pins() as pins:
            if isinstance(data, int):
                code = C.KMemory_ByteInsertEach(self._rec, done, byte(data), interval,
                                                1 if first else 0, offset, size)
            else:
                address, length = pins.pin(data)
                code = C.KMemory_BlockInsertEach(self._rec, done, address, length, interval,
                                                 1 if first else 0, offset, size)
        check(code)
        return done.value

    def remove_every(self, interval, size, start=0, end=None, first=False):
        """Reads [start, end) as periods of interval kept bytes then size bytes that go (the
        bytes that go first when first is true) and removes those: only whole ones, none unless
        a whole period fits. It undoes insert_every of size bytes with the same interval and
        first over the grown range. Returns the number removed."""
        interval = u64(interval, "interval")
        space = u64(size, "size")
        offset, length = span(start, end)
        done = ctypes.c_uint64()
        check(C.KMemory_SpaceSuppressEach(self._rec, done, space, interval, 1 if first else 0,
                                          offset, length))
        return done.value
