"""Finds the k_memory shared library, loads it and declares the C functions the module calls.

The library is the file named by the environment variable KMEMORY_LIBRARY, else one that sits
beside this package's files. Every C function is declared once here with its exact argument
types, so that ctypes converts and checks each argument the same way on every call.
"""

import ctypes
import glob
import os
from ctypes import POINTER, c_char_p, c_int32, c_ubyte, c_uint64, c_void_p

PACKAGE_DIR = os.path.dirname(os.path.abspath(__file__))

# The file names the build gives the shared library, on Linux, macOS and Windows.
_LIBRARY_NAMES = ("libk_memory.so", "libk_memory.so.1", "libk_memory.dylib")


def _library_path():
    named = os.environ.get("KMEMORY_LIBRARY")
    if named:
        if not os.path.isfile(named):
            raise ImportError(f"kmemory: KMEMORY_LIBRARY is {named!r}, which is not a file")
        return named
    for name in _LIBRARY_NAMES:
        candidate = os.path.join(PACKAGE_DIR, name)
        if os.path.isfile(candidate):
            return candidate
    dlls = sorted(glob.glob(os.path.join(PACKAGE_DIR, "k_memory_*.dll")))
    if dlls:
        return dlls[0]
    raise ImportError(
        "kmemory: the k_memory shared library was not found: set KMEMORY_LIBRARY to its path "
        f"(for example build/release/libk_memory.so), or put libk_memory.so in {PACKAGE_DIR}")


class Record(ctypes.Structure):
    """One object, laid out as the library's KMemoryRecord: the block's address and the size.
    Its fields belong to the library."""
    _fields_ = [("m_pBuffer", c_void_p), ("m_ullSize", c_uint64)]


class BlockRecord(ctypes.Structure):
    """One record of a list of patterns (KMemory_SC_BLOCK): the pattern and its length, then
    the work fields that every list search overwrites."""
    _fields_ = [("pBlock", c_void_p), ("ullBlockSize", c_uint64), ("ullBlockMatched", c_uint64),
                ("pucBlockStart", c_void_p), ("lBlockStatus", c_int32)]


# The statuses the module tests: ObjectStatus_Free, OffsetStatus_Inside and OffsetStatus_End.
OBJECT_FREE, OFFSET_INSIDE, OFFSET_END = 1, 1, 2

# A dump's messages, and the debug channel's, reach Python through this type of callback.
Receiver = ctypes.CFUNCTYPE(None, c_char_p, c_void_p)

_R, _U, _PU, _I, _V, _B = POINTER(Record), c_uint64, POINTER(c_uint64), c_int32, c_void_p, c_ubyte
_L = POINTER(BlockRecord)

# name: (result type, argument types). The object comes first wherever there is one.
_PROTOTYPES = {
    "KMemory_Init": (None, [_R]),
    "KMemory_InitSizeByte": (None, [_R, _U, _B]),
    "KMemory_InitBlock": (None, [_R, _V, _U]),
    "KMemory_InitCopy": (None, [_R, _R]),
    "KMemory_Destroy": (None, [_R]),
    "KMemory_SizeSet": (_I, [_R, _U]),
    "KMemory_SizeSetByte": (_I, [_R, _U, _B]),
    "KMemory_SizeSetBlock": (_I, [_R, _U, _V, _U]),
    "KMemory_ErrorCodeNameGet": (c_char_p, [_I]),
    "KMemory_ErrorCodeDescriptionGet": (c_char_p, [_I]),
    "KMemory_ObjectStatusGet": (_I, [_R]),
    "KMemory_OffsetStatusSizeGet": (_I, [_R, _U, _U]),
    "KMemory_SizeGet": (_U, [_R]),
    "KMemory_SizeFromOffsetGet": (_I, [_R, _PU, _U]),
    "KMemory_PointerVoidGet": (_V, [_R, _U]),
    "KMemory_ObjectEqual": (_I, [_R, _R]),
    "KMemory_ByteCopy": (_I, [_R, _B, _U]),
    "KMemory_BlockCopy": (_I, [_R, _V, _U, _U]),
    "KMemory_BlockCopyTo": (_I, [_R, _V, _U, _U]),
    "KMemory_ByteFill": (_I, [_R, _B, _U, _U]),
    "KMemory_BlockFill": (_I, [_R, _V, _U, _U, _U]),
    "KMemory_ByteFind": (_I, [_R, _PU, _B, _U, _U]),
    "KMemory_BytesFind": (_I, [_R, _PU, _V, _V, _U, _U, _U]),
    "KMemory_BlockFind": (_I, [_R, _PU, _V, _U, _U, _U]),
    "KMemory_BlocksFind": (_I, [_R, _PU, _PU, _L, _U, _U, _U]),
    "KMemory_ByteFindLast": (_I, [_R, _PU, _B, _U, _U]),
    "KMemory_BytesFindLast": (_I, [_R, _PU, _V, _V, _U, _U, _U]),
    "KMemory_BlockFindLast": (_I, [_R, _PU, _V, _U, _U, _U]),
    "KMemory_BlocksFindLast": (_I, [_R, _PU, _PU, _L, _U, _U, _U]),
    "KMemory_BytesFindEach": (_I, [_R, _PU, _PU, _V, _U, _V, _U, _U, _U]),
    "KMemory_BlockFindEach": (_I, [_R, _PU, _PU, _U, _V, _U, _U, _U]),
    "KMemory_BlocksFindEach": (_I, [_R, _PU, _PU, _PU, _U, _L, _U, _U, _U]),
    "KMemory_ByteCountGet": (_I, [_R, _PU, _B, _U, _U]),
    "KMemory_BytesCountGet": (_I, [_R, _PU, _V, _U, _U, _U]),
    "KMemory_BlockCountGet": (_I, [_R, _PU, _V, _U, _U, _U]),
    "KMemory_BlocksCountGet": (_I, [_R, _PU, _PU, _L, _U, _U, _U]),
    "KMemory_ByteSubstitute": (_I, [_R, _PU, _B, _B, _U, _U]),
    "KMemory_BytesSubstitute": (_I, [_R, _PU, _B, _V, _U, _U, _U]),
    "KMemory_BlockSubstitute": (_I, [_R, _PU, _V, _U, _V, _U, _U, _U]),
    "KMemory_BlocksSubstitute": (_I, [_R, _PU, _V, _U, _L, _U, _U, _U]),
    "KMemory_BlockSubstituteFirst": (_I, [_R, _PU, _U, _V, _U, _V, _U, _U, _U]),
    "KMemory_BlocksSubstituteFirst": (_I, [_R, _PU, _U, _V, _U, _L, _U, _U, _U]),
    "KMemory_ByteSuppress": (_I, [_R, _PU, _B, _U, _U]),
    "KMemory_BytesSuppress": (_I, [_R, _PU, _V, _U, _U, _U]),
    "KMemory_BlockSuppress": (_I, [_R, _PU, _V, _U, _U, _U]),
    "KMemory_BlocksSuppress": (_I, [_R, _PU, _PU, _L, _U, _U, _U]),
    "KMemory_BlockSuppressFirst": (_I, [_R, _PU, _U, _V, _U, _U, _U]),
    "KMemory_BlocksSuppressFirst": (_I, [_R, _PU, _PU, _U, _L, _U, _U, _U]),
    "KMemory_SpaceInsert": (_I, [_R, _U, _U]),
    "KMemory_ByteInsert": (_I, [_R, _B, _U]),
    "KMemory_BlockInsert": (_I, [_R, _V, _U, _U]),
    "KMemory_ByteCat": (_I, [_R, _B]),
    "KMemory_BlockCat": (_I, [_R, _V, _U]),
    "KMemory_ByteInsertEach": (_I, [_R, _PU, _B, _U, _I, _U, _U]),
    "KMemory_BlockInsertEach": (_I, [_R, _PU, _V, _U, _U, _I, _U, _U]),
    "KMemory_SpaceSuppress": (_I, [_R, _U, _U]),
    "KMemory_SpaceSuppressEach": (_I, [_R, _PU, _U, _U, _I, _U, _U]),
    "KMemory_SpaceMove": (_I, [_R, _U, _U, _U]),
    "KMemory_SpaceSwapSize": (_I, [_R, _U, _U, _U]),
    "KMemory_SpaceSwapSizes": (_I, [_R, _U, _U, _U, _U]),
    "KMemory_SpaceSwapSymetric": (_I, [_R, _U, _U, _U]),
    "KMemory_SpaceSwapAdjacent": (_I, [_R, _U, _U, _U]),
    "KMemory_TraceExToA": (None, [_R, Receiver, _V, c_char_p, _U, _U]),
    "KMemory_VersionMajorGet": (_I, []),
    "KMemory_VersionMinorGet": (_I, []),
    "KMemory_VersionRevisionGet": (_I, []),
    "KMemory_VersionDebugGet": (_I, []),
    "KMemory_VersionDynamicGet": (_I, []),
    "KMemory_VersionUnicodeGet": (_I, []),
    "KMemory_Version64Get": (_I, []),
    "KMemory_CpuLevelNameGet": (c_char_p, []),
}

# The typed values: kind: (C name part, ctypes type).
VALUE_KINDS = {
    "u8": ("UInt8", ctypes.c_uint8), "i8": ("Int8", ctypes.c_int8),
    "u16": ("UInt16", ctypes.c_uint16), "i16": ("Int16", ctypes.c_int16),
    "u32": ("UInt32", ctypes.c_uint32), "i32": ("Int32", ctypes.c_int32),
    "u64": ("UInt64", ctypes.c_uint64), "i64": ("Int64", ctypes.c_int64),
    "f32": ("Float", ctypes.c_float), "f64": ("Double", ctypes.c_double),
}
for _part, _type in VALUE_KINDS.values():
    _PROTOTYPES[f"KMemory_Value{_part}Get"] = (_I, [_R, POINTER(_type), _U, _I])
    _PROTOTYPES[f"KMemory_Value{_part}Set"] = (_I, [_R, _type, _U, _I])

# Off Windows the debug channel's receiver can be set.
_OPTIONAL = {"KMemory_DebugReceiverSet": (None, [Receiver, _V])}


def _load():
    path = _library_path()
    try:
        library = ctypes.CDLL(path)
    except OSError as error:
        raise ImportError(f"kmemory: cannot load the k_memory library {path!r}: {error}") from None
    for name, (restype, argtypes) in list(_PROTOTYPES.items()) + list(_OPTIONAL.items()):
        try:
            function = getattr(library, name)
        except AttributeError:
            if name in _OPTIONAL:
                continue
            raise ImportError(f"kmemory: {path!r} has no C interface function {name}") from None
        function.restype = restype
        function.argtypes = argtypes
    return path, library


LIBRARY_PATH, C = _load()
