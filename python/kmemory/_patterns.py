"""What a pattern argument stands for, and its form for the C functions.

    int                          one byte value (the Byte members)
    set or frozenset of ints     a set of byte values (the Bytes members)
    a bytes-like object          one pattern of bytes, a block (the Block members)
    list or tuple of bytes-like  a list of patterns (the Blocks members): at each offset the
                                 longest pattern that matches wins, of equal lengths the first
"""

import collections.abc

from ._arguments import byte
from ._library import BlockRecord

BYTE, SET, BLOCK, LIST = "byte", "set", "block", "list"


class Pattern:
    """A pattern ready for the C functions, its bytes pinned by the Pins given:
    kind: BYTE, SET, BLOCK or LIST;
    value: the byte (BYTE);
    address, size: the set's members (SET) or the block (BLOCK);
    records, count, lengths: the list's records and each pattern's length (LIST, and SET
    through records_of_set)."""

    def __init__(self, pins, pattern):
        self._pins = pins
        if isinstance(pattern, (set, frozenset)):
            self.kind = SET
            self.members = bytes(sorted(byte(member, "a set member") for member in pattern))
            self.address, self.size = pins.pin(self.members)
        elif isinstance(pattern, (list, tuple)):
            self.kind = LIST
            pinned = [pins.pin(item) for item in pattern]
            self.lengths = [size for _, size in pinned]
            self.count = len(pinned)
            self.records = (BlockRecord * max(self.count, 1))()
            for index, (address, size) in enumerate(pinned):
                self.records[index].pBlock, self.records[index].ullBlockSize = address, size
        elif isinstance(pattern, int):
            self.kind = BYTE
            self.value = byte(pattern)
        elif isinstance(pattern, (str, collections.abc.Mapping)) or pattern is None:
            raise TypeError(f"not a pattern: {type(pattern).__name__} (bytes-like, an int, a set "
                            "of ints or a list of bytes-like)")
        else:
            self.kind = BLOCK
            self.address, self.size = pins.pin(pattern)

    def as_set(self):
        """A byte as the set of that one value (for the finds that report each byte found)."""
        if self.kind == BYTE:
            self.kind, self.members = SET, bytes([self.value])
            self.address, self.size = self._pins.pin(self.members)
        return self

    def as_list(self):
        """A set or a byte as a list of one-byte patterns (for the members that only lists
        and blocks have: the first-N replacements and removals)."""
        self.as_set()
        if self.kind == SET:
            self.kind, self.count, self.lengths = LIST, self.size, [1] * self.size
            self.records = (BlockRecord * max(self.count, 1))()
            for index in range(self.count):
                self.records[index].pBlock = self.address + index
                self.records[index].ullBlockSize = 1
        return self

    def length_of(self, which):
        """The length of the occurrence a find reported with which (the byte found, or the
        list's index)."""
        if self.kind == LIST:
            return self.lengths[which]
        return self.size if self.kind == BLOCK else 1
