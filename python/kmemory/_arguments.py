"""Python arguments turned into what the C functions take: 64-bit counts and ranges, bytes,
and the address and length of any bytes-like object (bytes, bytearray, memoryview, mmap,
array), read in place without a copy."""

import ctypes
import operator

from .errors import OffsetLimitError, error_for

SIZE_TO_END = 0xFFFFFFFFFFFFFFFF


def u64(value, what):
    """value as a 64-bit unsigned count: ctypes would wrap a negative or larger int silently."""
    value = operator.index(value)
    if value < 0:
        raise ValueError(f"{what} must not be negative, got {value}")
    if value > SIZE_TO_END:
        raise OverflowError(f"{what} does not fit in 64 bits: {value}")
    return value


def byte(value, what="byte"):
    value = operator.index(value)
    if not 0 <= value <= 255:
        raise ValueError(f"{what} must be in range(0, 256), got {value}")
    return value


def span(start, end):
    """(offset, length) of [start, end) for the library; end None is SizeToEnd, the rest of
    the buffer from start. The library itself checks that the range lies in the buffer."""
    offset = u64(start, "start")
    if end is None:
        return offset, SIZE_TO_END
    stop = u64(end, "end")
    if stop < offset:
        raise ValueError(f"end ({stop}) is before start ({offset})")
    if stop - offset == SIZE_TO_END:    # would read as SizeToEnd; no buffer holds that range
        raise error_for(OffsetLimitError.code)
    return offset, stop - offset


class _PyBuffer(ctypes.Structure):
    """Python's Py_buffer, as PyObject_GetBuffer fills it."""
    _fields_ = [("buf", ctypes.c_void_p), ("obj", ctypes.c_void_p), ("len", ctypes.c_ssize_t),
                ("itemsize", ctypes.c_ssize_t), ("readonly", ctypes.c_int),
                ("ndim", ctypes.c_int), ("format", ctypes.c_char_p),
                ("shape", ctypes.c_void_p), ("strides", ctypes.c_void_p),
                ("suboffsets", ctypes.c_void_p), ("internal", ctypes.c_void_p)]


_get_buffer = ctypes.pythonapi.PyObject_GetBuffer
_get_buffer.argtypes = [ctypes.py_object, ctypes.POINTER(_PyBuffer), ctypes.c_int]
_get_buffer.restype = ctypes.c_int
_release_buffer = ctypes.pythonapi.PyBuffer_Release
_release_buffer.argtypes = [ctypes.POINTER(_PyBuffer)]
_release_buffer.restype = None
_PyBUF_SIMPLE = 0


class Pins:
    """Holds the bytes-like objects handed to the C functions: pin(obj) returns (address,
    length) of its bytes, valid until the Pins is closed (a with block). bytes are read where
    they are (immutable, and held by the caller); other objects are held through the buffer
    protocol, which also keeps a bytearray or mmap from being resized meanwhile."""

    def __init__(self):
        self._views = []

    def pin(self, obj):
        if isinstance(obj, bytes):
            return ctypes.cast(ctypes.c_char_p(obj), ctypes.c_void_p).value, len(obj)
        if isinstance(obj, str):
            raise TypeError("a bytes-like object is required, not 'str' (encode it first)")
        view = _PyBuffer()
        _get_buffer(obj, ctypes.byref(view), _PyBUF_SIMPLE)   # TypeError when not bytes-like
        self._views.append(view)
        return view.buf, view.len

    def close(self):
        while self._views:
            _release_buffer(ctypes.byref(self._views.pop()))

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
