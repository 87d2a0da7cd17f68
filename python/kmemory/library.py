"""What the loaded library says about itself, and its debug-output channel."""

import ctypes

from ._library import LIBRARY_PATH, C, Receiver

library_path = LIBRARY_PATH


def version():
    """The library's (major, minor, revision)."""
    return (C.KMemory_VersionMajorGet(), C.KMemory_VersionMinorGet(),
            C.KMemory_VersionRevisionGet())


def build():
    """How the library was built: {"debug": bool, "dynamic": bool, "unicode": bool, "bits": 32
    or 64}."""
    return {"debug": bool(C.KMemory_VersionDebugGet()),
            "dynamic": bool(C.KMemory_VersionDynamicGet()),
            "unicode": bool(C.KMemory_VersionUnicodeGet()),
            "bits": 64 if C.KMemory_Version64Get() else 32}


def cpu_level():
    """The name of the kernel level this process runs at: "generic", "sse4.2", "avx2",
    "avx512" or "neon" (KMEMORY_CPU, read before the first scan, caps it)."""
    return C.KMemory_CpuLevelNameGet().decode()


# The receiver installed by set_debug_receiver, kept alive while the library may call it.
_installed = None


def set_debug_receiver(receiver):
    """Sends the library's diagnostic text (the fixed lines of insert_every, remove_every and of
    a swap of intersecting ranges) to receiver(message: str) instead of standard error; None
    puts standard error back. The channel is the whole process's. Not on Windows, where the
    text goes to OutputDebugString."""
    global _installed
    if not hasattr(C, "KMemory_DebugReceiverSet") or C.KMemory_DebugReceiverSet.argtypes is None:
        raise OSError("kmemory: this library sends its diagnostic text to OutputDebugString")
    if receiver is None:
        C.KMemory_DebugReceiverSet(ctypes.cast(None, Receiver), None)
        _installed = None
        return

    def forward(message, _context):
        receiver(message.decode("utf-8", "replace"))

    callback = Receiver(forward)
    # Once the call returns the library no longer calls the receiver it replaced.
    C.KMemory_DebugReceiverSet(callback, None)
    _installed = callback
