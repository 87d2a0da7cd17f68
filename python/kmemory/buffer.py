"""Buffer: a resizable byte buffer held by the k_memory library, with its edits."""

import ctypes
import operator

from ._arguments import SIZE_TO_END, Pins, byte, span, u64
from ._edits import Edits
from ._library import (C, OBJECT_FREE, OFFSET_END, OFFSET_INSIDE, VALUE_KINDS, Receiver,
                       Record)
from ._scans import Scans
from .errors import AllocationError, OffsetLimitError, check, error_for

_BYTE_ORDERS = {"little": 0, "big": 1}


class Buffer(Scans, Edits):
    """A byte buffer that the library owns (one KMemory object). Buffer(data) copies any
    bytes-like object (bytes, bytearray, memoryview, mmap, array); Buffer(n) holds n zero bytes.

    Offsets and lengths are byte counts. A range is [start, end), end None meaning the end of
    the buffer; it must lie in the buffer: a range that does not raises OffsetLimitError and
    changes nothing, as every failed call does (the library's result codes are the exceptions
    of kmemory.errors). bytes(buffer) copies the bytes out."""

    def __init__(self, data=b""):
        self._rec = None
        rec = Record()
        if isinstance(data, int):
            size = u64(data, "size")
            C.KMemory_InitSizeByte(rec, size, 0)
        else:
            with Pins() as pins:
                address, size = pins.pin(data)
                C.KMemory_InitBlock(rec, address, size)
        self._rec = rec
        # A refused block leaves the object free.
        if C.KMemory_ObjectStatusGet(rec) == OBJECT_FREE:
            raise error_for(AllocationError.code)

    # ---------------------------------------------------------------------------------------
    # The object as a Python value

    def close(self):
        """Frees the bytes now (the buffer is then empty); garbage collection does it otherwise."""
        if self._rec is not None:
            C.KMemory_Destroy(self._rec)
            C.KMemory_Init(self._rec)

    def __del__(self):
        if getattr(self, "_rec", None) is not None:
            C.KMemory_Destroy(self._rec)
            self._rec = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __len__(self):
        return C.KMemory_SizeGet(self._rec)

    def __bytes__(self):
        return self.tobytes()

    def tobytes(self, start=0, end=None):
        """A copy of the bytes of [start, end)."""
        return bytes(self._view(start, end))

    def _view(self, start=0, end=None):
        """A memoryview of the library's own bytes of [start, end), with the checks of a range
        read (OffsetLimitError for one not in the buffer). Valid only until the next call that
        resizes the buffer: the module's own short-lived reads use it, never a caller."""
        offset, size = span(start, end)
        if size == SIZE_TO_END:
            rest = ctypes.c_uint64()
            check(C.KMemory_SizeFromOffsetGet(self._rec, rest, offset))
            size = rest.value
        if size == 0:
            return memoryview(b"")
        if C.KMemory_OffsetStatusSizeGet(self._rec, offset, size) != OFFSET_INSIDE:
            raise error_for(OffsetLimitError.code)
        block = (ctypes.c_ubyte * size).from_address(C.KMemory_PointerVoidGet(self._rec, offset))
        return memoryview(block).cast("B")

    def __getitem__(self, index):
        """An int for one index (negative from the end), bytes for a slice, as bytes does."""
        if isinstance(index, slice):
            first, stop, step = index.indices(len(self))
            if step != 1:
                return self.tobytes()[index]
            return self.tobytes(first, max(first, stop))
        index = operator.index(index)
        position = index + len(self) if index < 0 else index
        if not 0 <= position < len(self):
            raise IndexError("Buffer index out of range")
        return self.get_value("u8", position)

    def __eq__(self, other):
        if isinstance(other, Buffer):
            return bool(C.KMemory_ObjectEqual(self._rec, other._rec))
        try:
            return self._view() == memoryview(other).cast("B")
        except TypeError:
            return NotImplemented

    __hash__ = None

    def __repr__(self):
        head = self.tobytes(0, min(len(self), 32))
        return f"Buffer({head!r}{'...' if len(self) > 32 else ''}, size={len(self)})"

    def copy(self):
        """A new Buffer holding the same bytes."""
        other = Buffer.__new__(Buffer)
        other._rec = Record()
        C.KMemory_InitCopy(other._rec, self._rec)
        if C.KMemory_ObjectStatusGet(other._rec) != C.KMemory_ObjectStatusGet(self._rec):
            raise error_for(AllocationError.code)     # a refused block leaves the copy free
        return other

    # ---------------------------------------------------------------------------------------
    # Size, copy in, fill

    def resize(self, size, fill=None):
        """Makes the buffer size bytes long; the bytes a growth adds are fill (an int byte, or
        a bytes-like pattern repeated from the old end), zero bytes when fill is None."""
        size = u64(size, "size")
        with Pins() as pins:
            if fill is None:
                fill = 0
            if isinstance(fill, int):
                check(C.KMemory_SizeSetByte(self._rec, size, byte(fill, "fill")))
            else:
                address, length = pins.pin(fill)
                check(C.KMemory_SizeSetBlock(self._rec, size, address, length))

    def write(self, offset, data):
        """Overwrites the bytes from offset with data (bytes-like, or an int for one byte);
        the size does not change, and data must fit."""
        offset = u64(offset, "offset")
        if isinstance(data, int):
            check(C.KMemory_ByteCopy(self._rec, byte(data), offset))
            return
        with Pins() as pins:
            address, length = pins.pin(data)
            check(C.KMemory_BlockCopy(self._rec, address, length, offset))

    def fill(self, value, start=0, end=None):
        """Sets [start, end) to value: an int byte, or a bytes-like pattern repeated from start
        and cut at end."""
        offset, size = span(start, end)
        if isinstance(value, int):
            check(C.KMemory_ByteFill(self._rec, byte(value, "value"), offset, size))
            return
        with Pins() as pins:
            address, length = pins.pin(value)
            check(C.KMemory_BlockFill(self._rec, address, length, offset, size))

    # ---------------------------------------------------------------------------------------
    # Insert, append, cut, move

    def insert(self, offset, data):
        """Inserts data (bytes-like, or an int for one byte) before the byte at offset
        (len(buffer) appends)."""
        offset = u64(offset, "offset")
        if isinstance(data, int):
            check(C.KMemory_ByteInsert(self._rec, byte(data), offset))
            return
        with Pins() as pins:
            address, length = pins.pin(data)
            check(C.KMemory_BlockInsert(self._rec, address, length, offset))

    def append(self, data):
        """Appends data (bytes-like, or an int for one byte)."""
        if isinstance(data, int):
            check(C.KMemory_ByteCat(self._rec, byte(data)))
            return
        with Pins() as pins:
            address, length = pins.pin(data)
            check(C.KMemory_BlockCat(self._rec, address, length))

    def cut(self, start, end=None):
        """Removes the bytes of [start, end); the bytes behind close up."""
        check(C.KMemory_SpaceSuppress(self._rec, *span(start, end)))

    def move(self, start, end, to):
        """Moves the bytes of [start, end) before the byte at offset to (len(buffer): to the
        end); only the bytes between shift. SpaceConflictError when to lies inside the range."""
        offset, size = span(start, end)
        check(C.KMemory_SpaceMove(self._rec, size, u64(to, "to"), offset))

    def _splice(self, start, end, data):
        """Puts the bytes data in place of [start, end): one insertion or cut for the change of
        length, then one copy."""
        size = end - start
        if len(data) > size:
            check(C.KMemory_SpaceInsert(self._rec, len(data) - size, end))
        elif len(data) < size:
            check(C.KMemory_SpaceSuppress(self._rec, start + len(data), size - len(data)))
        self.write(start, data)

    # ---------------------------------------------------------------------------------------
    # Swaps

    def swap(self, first, second, size=1):
        """Exchanges the size bytes at first with the size bytes at second; the ranges must not
        intersect (SpaceConflictError)."""
        check(C.KMemory_SpaceSwapSize(self._rec, u64(first, "first"), u64(second, "second"),
                                      u64(size, "size")))

    def swap_ranges(self, first_start, first_end, second_start, second_end):
        """Exchanges two ranges of any lengths that do not intersect: the span from the lower
        start to the upper end then holds the upper range, the bytes between, the lower one."""
        first, first_size = span(first_start, first_end)
        second, second_size = span(second_start, second_end)
        check(C.KMemory_SpaceSwapSizes(self._rec, first, first_size, second, second_size))

    def reverse(self, unit=1, start=0, end=None):
        """Mirrors [start, end) in units of unit bytes: the i-th unit from the start changes
        place with the i-th from the end; a middle unit and the bytes short of a whole unit stay
        in the middle. Fewer than two whole units is nothing to do."""
        self._units(C.KMemory_SpaceSwapSymetric, unit, start, end)

    def swap_adjacent(self, unit, start=0, end=None):
        """Exchanges units 2i and 2i + 1 of unit bytes through [start, end) (unit 1 swaps the
        bytes of each 16-bit word); an odd last unit and the bytes short of a unit stay."""
        self._units(C.KMemory_SpaceSwapAdjacent, unit, start, end)

    def _units(self, function, unit, start, end):
        unit = u64(unit, "unit")
        offset, size = span(start, end)
        # The library refuses a range of fewer than two whole units (SpaceConflict); here there
        # is then nothing to exchange, once the range is known to lie in the buffer.
        whole = len(self) - offset if size == SIZE_TO_END and offset <= len(self) else size
        if unit != 0 and whole // unit < 2:
            if C.KMemory_OffsetStatusSizeGet(self._rec, offset, whole) not in (
                    OFFSET_INSIDE, OFFSET_END) or (whole != 0 and offset == len(self)):
                raise error_for(OffsetLimitError.code)
            return
        check(function(self._rec, unit, offset, size))

    # ---------------------------------------------------------------------------------------
    # Typed values

    def get_value(self, kind, offset, byteorder="little"):
        """The value of kind ("u8", "i8", "u16", "i16", "u32", "i32", "u64", "i64", "f32",
        "f64") whose bytes begin at offset, in byteorder "little" or "big"."""
        part, ctype = self._kind(kind)
        value = ctype()
        check(getattr(C, f"KMemory_Value{part}Get")(self._rec, value, u64(offset, "offset"),
                                                     self._order(byteorder)))
        return value.value

    def set_value(self, kind, offset, value, byteorder="little"):
        """Writes value as kind (see get_value) at offset in byteorder; an int that the kind
        cannot hold raises OverflowError."""
        part, ctype = self._kind(kind)
        if kind[0] in "ui":
            value = operator.index(value)
            bits = 8 * ctypes.sizeof(ctype)
            low, high = (0, 2 ** bits - 1) if kind[0] == "u" else (-2 ** (bits - 1),
                                                                    2 ** (bits - 1) - 1)
            if not low <= value <= high:
                raise OverflowError(f"{value} does not fit in {kind}")
        else:
            value = float(value)
        check(getattr(C, f"KMemory_Value{part}Set")(self._rec, value, u64(offset, "offset"),
                                                     self._order(byteorder)))

    @staticmethod
    def _kind(kind):
        try:
            return VALUE_KINDS[kind]
        except KeyError:
            raise ValueError(f"unknown value kind {kind!r}: one of {', '.join(VALUE_KINDS)}") \
                from None

    @staticmethod
    def _order(byteorder):
        try:
            return _BYTE_ORDERS[byteorder]
        except KeyError:
            raise ValueError(f"byteorder must be 'little' or 'big', got {byteorder!r}") from None

    # ---------------------------------------------------------------------------------------
    # Dump

    def dump(self, start=0, end=None, name=None):
        """The library's text dump of the buffer and of the bytes of [start, end), 16 a line in
        hexadecimal and as characters; name labels it. A range outside the buffer gives the
        dump's error line in its place."""
        offset, size = span(start, end)
        messages = []

        def receive(message, _context):
            messages.append(message)

        C.KMemory_TraceExToA(self._rec, Receiver(receive), None,
                             None if name is None else str(name).encode(), offset, size)
        return b"".join(messages).decode("utf-8", "replace")
