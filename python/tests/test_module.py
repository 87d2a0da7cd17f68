"""Typed values, the dump text, result codes as exceptions, and how the library is found."""

import math
import os
import shutil
import struct
import subprocess
import sys

import pytest

import kmemory

PACKAGE = os.path.dirname(os.path.abspath(kmemory.__file__))

KINDS = [("u8", "B"), ("i8", "b"), ("u16", "H"), ("i16", "h"), ("u32", "I"), ("i32", "i"),
         ("u64", "Q"), ("i64", "q"), ("f32", "f"), ("f64", "d")]


@pytest.mark.parametrize("kind, code", KINDS)
@pytest.mark.parametrize("byteorder, prefix", [("little", "<"), ("big", ">")])
def test_values_in_a_byte_order_as_struct(kind, code, byteorder, prefix):
    data = bytes(range(0x81, 0x81 + 12))
    buf = kmemory.Buffer(data)
    width = struct.calcsize(prefix + code)
    for offset in (0, 1, 12 - width):        # unaligned too, up to the last whole value
        expect = struct.unpack_from(prefix + code, data, offset)[0]
        got = buf.get_value(kind, offset, byteorder)
        assert got == expect or (math.isnan(got) and math.isnan(expect))
    top = 2 ** (8 * width)
    values = {"f": (1.5, -0.0, float("inf")), "d": (1.5, -0.0, float("inf"))}.get(
        code, (1, -2, top // 2 - 1, -top // 2) if code.islower() else (1, 0xFE, top - 1))
    for value in values:
        buf = kmemory.Buffer(data)
        buf.set_value(kind, 3, value, byteorder)
        assert bytes(buf) == data[:3] + struct.pack(prefix + code, value) + data[3 + width:]
        assert buf.get_value(kind, 3, byteorder) == value
    with pytest.raises(kmemory.OffsetLimitError):
        buf.get_value(kind, 13 - width, byteorder)
    with pytest.raises(kmemory.OffsetLimitError):
        buf.set_value(kind, 12, 0, byteorder)


def test_value_bits_kept_and_bad_arguments():
    buf = kmemory.Buffer(8)
    signaling = struct.unpack("<d", bytes.fromhex("0100000000 00f07f".replace(" ", "")))[0]
    buf.write(0, struct.pack("<d", signaling))
    assert struct.pack("<d", buf.get_value("f64", 0)) == struct.pack("<d", signaling)
    with pytest.raises(ValueError):
        buf.get_value("u24", 0)
    with pytest.raises(ValueError):
        buf.get_value("u8", 0, "middle")
    with pytest.raises(OverflowError):
        buf.set_value("u8", 0, 256)
    with pytest.raises(OverflowError):
        buf.set_value("i16", 0, -32769)
    assert bytes(buf) == struct.pack("<d", signaling)


def test_dump_shows_the_bytes():
    data = bytes(range(0x1E, 0x1E + 20)) + "é".encode("latin-1")
    text = kmemory.Buffer(data).dump(name="sample")
    lines = text.splitlines()
    assert lines[0] == "### Object KMemory 'sample' Trace #"
    assert "workspace size='21' byte(s)" in text
    assert ("# Array data from offset '0x00000000' to offset '0x00000014', length=21 byte(s)."
            in lines)
    rows = [line for line in lines if line.startswith("# Offset start ")]
    assert [row.split()[3] for row in rows] == ["0x00000000", "0x00000010"]
    # The hex column: after "# Offset start 0x........ ", before the text column's "[".
    hexa = " ".join(row[len("# Offset start 0x00000000 "):].split("[")[0] for row in rows)
    assert bytes.fromhex(hexa.replace(".", "")) == data
    assert rows[0].endswith("[.. !\"#$%&'()*+,-]") and rows[1].endswith("[./01é]")
    assert lines[-2:] == ["### End #", ""]

    part = kmemory.Buffer(data).dump(4, 6)
    assert part.splitlines()[0] == "### Object KMemory Trace #"
    assert "length=2 byte(s)." in part and "# Offset start 0x00000004 22 23 .." in part
    assert "# No data to show from offset" in kmemory.Buffer(data).dump(21)
    assert "!! Error ! Offset out of limit !!" in kmemory.Buffer(data).dump(3, 30)


def test_result_codes_are_exceptions():
    classes = {cls.code: cls for cls in (kmemory.ParameterError, kmemory.AllocationError,
                                         kmemory.OffsetLimitError, kmemory.SpaceConflictError)}
    assert sorted(classes) == [100, 200, 201, 202]
    for code, cls in classes.items():
        assert issubclass(cls, kmemory.KMemoryError)
        error = kmemory.error_for(code)
        assert type(error) is cls and error.code == code
        assert error.name == "ErrorCode_" + cls.__name__[:-len("Error")]
        assert error.description and error.description in str(error)
    assert issubclass(kmemory.AllocationError, MemoryError)
    unknown = kmemory.error_for(7)
    assert type(unknown) is kmemory.KMemoryError and unknown.name == "ErrorCode_Unknown"


def test_allocation_refused():
    buf = kmemory.Buffer(b"abc")
    for grow in (lambda: buf.resize(2 ** 64 - 2), lambda: buf.resize(2 ** 62, b"ab")):
        with pytest.raises(kmemory.AllocationError):
            grow()
        assert bytes(buf) == b"abc"


def test_version_and_cpu_level():
    assert kmemory.version() == (1, 0, 0)
    assert kmemory.cpu_level() in ("generic", "sse4.2", "avx2", "avx512", "neon")


def test_debug_receiver_gets_the_diagnostic_lines():
    lines = []
    kmemory.set_debug_receiver(lines.append)
    try:
        kmemory.Buffer(b"abcdef").insert_every(2, b"-")
    finally:
        kmemory.set_debug_receiver(None)
    assert lines[0] == "ullMemMewSize = 9\n" and lines[1].startswith("ullDestDiff = ")


def run_python(code, env_library, cwd):
    env = dict(os.environ)
    env.pop("KMEMORY_LIBRARY", None)
    if env_library is not None:
        env["KMEMORY_LIBRARY"] = env_library
    return subprocess.run([sys.executable, "-c", code], cwd=cwd, env=env, capture_output=True,
                          text=True)


def test_library_found_beside_the_package_or_named(tmp_path):
    copy = tmp_path / "kmemory"
    shutil.copytree(PACKAGE, copy, ignore=shutil.ignore_patterns("__pycache__", "*.so*"))
    probe = "import kmemory; print(kmemory.Buffer(b'abc').find(b'c'), kmemory.library_path)"

    missing = run_python(probe, None, tmp_path)
    assert missing.returncode != 0
    assert "KMEMORY_LIBRARY" in missing.stderr and str(copy) in missing.stderr

    named = run_python(probe, str(tmp_path / "nowhere.so"), tmp_path)
    assert named.returncode != 0 and "nowhere.so" in named.stderr

    shutil.copy(kmemory.library_path, copy / os.path.basename(kmemory.library_path))
    beside = run_python(probe, None, tmp_path)
    assert beside.returncode == 0, beside.stderr
    assert beside.stdout.split() == ["2", str(copy / os.path.basename(kmemory.library_path))]


def test_buffer_as_a_python_value():
    data = b"0123456789"
    buf = kmemory.Buffer(bytearray(data))
    assert len(buf) == 10 and buf == data and buf == memoryview(data) and buf != b"x"
    assert (buf[0], buf[-1], buf[2:5], buf[8:], buf[::3], buf[5:2]) == (
        data[0], data[-1], data[2:5], data[8:], data[::3], data[5:2])
    with pytest.raises(IndexError):
        buf[10]
    assert buf.tobytes(3, 6) == data[3:6] and buf.tobytes(10) == b""
    with pytest.raises(kmemory.OffsetLimitError):
        buf.tobytes(11)
    with pytest.raises(kmemory.OffsetLimitError):
        buf.tobytes(4, 11)
    other = buf.copy()
    other.append(b"!")
    assert other == data + b"!" and buf == data and other != buf
    with kmemory.Buffer(b"abc") as scoped:
        assert scoped.find(b"c") == 2
    assert len(scoped) == 0 and bytes(scoped) == b""
    assert len(kmemory.Buffer()) == 0 and kmemory.Buffer(b"") == b""
