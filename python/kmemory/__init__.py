"""kmemory: Python access to the k_memory library through its C interface (ctypes, so nothing
is compiled at install time).

    import kmemory
    buf = kmemory.Buffer(b"GET /a\\nGET /b\\n")
    buf.count(b"GET")                          # 2
    buf.replace({b"GET": b"PUT", b"/a": b"/x"})  # 3: each pattern its own replacement
    bytes(buf)                                 # b'PUT /x\\nPUT /b\\n'

The shared library is the file named by KMEMORY_LIBRARY, else libk_memory.so (or the
platform's name for it) beside this package.
"""

from ._scans import Match
from .buffer import Buffer
from .errors import (AllocationError, KMemoryError, OffsetLimitError, ParameterError,
                     SpaceConflictError, error_for)
from .library import build, cpu_level, library_path, set_debug_receiver, version

__all__ = ["Buffer", "Match", "KMemoryError", "ParameterError", "AllocationError",
           "OffsetLimitError", "SpaceConflictError", "error_for", "version", "build",
           "cpu_level", "set_debug_receiver", "library_path"]
