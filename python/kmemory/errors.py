"""The library's result codes as exceptions: KMemoryError, and one subclass for each code."""

from ._library import C


class KMemoryError(Exception):
    """A result code other than ErrorCode_None: code is its value, name its name (for example
    "ErrorCode_OffsetLimit"), description the library's one-line text."""

    code = None

    def __init__(self, code, name, description):
        super().__init__(f"{name}: {description}")
        self.code = code
        self.name = name
        self.description = description


class ParameterError(KMemoryError, ValueError):
    """ErrorCode_Parameter: a required pointer is null, or a list of patterns is invalid."""
    code = 100


class AllocationError(KMemoryError, MemoryError):
    """ErrorCode_Allocation: the heap refused a block, or a size cannot be held."""
    code = 200


class OffsetLimitError(KMemoryError, IndexError):
    """ErrorCode_OffsetLimit: an offset or range does not lie where the operation needs it."""
    code = 201


class SpaceConflictError(KMemoryError, ValueError):
    """ErrorCode_SpaceConflict: two ranges overlap, or begin together with different lengths,
    where they must not."""
    code = 202


_CLASSES = {cls.code: cls for cls in (ParameterError, AllocationError, OffsetLimitError,
                                      SpaceConflictError)}


def error_for(code):
    """The exception for a result code: its class's instance, KMemoryError for a value that is
    none of the codes."""
    cls = _CLASSES.get(code, KMemoryError)
    return cls(code, C.KMemory_ErrorCodeNameGet(code).decode(),
               C.KMemory_ErrorCodeDescriptionGet(code).decode())


def check(code):
    """Raises the exception for a result code other than ErrorCode_None."""
    if code != 0:
        raise error_for(code)
