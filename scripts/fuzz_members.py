#!/usr/bin/env python3
"""Which of the header's public members the fuzz programs entered, at each kernel level.

Reads include/k_memory.h for the names of KMemory's public members and the header's free
functions, and, for each level, the function list of `llvm-cov report -show-functions` over
src/ and the header (one file per level, named LEVEL=FILE on the command line). Prints one row
per name with the levels at which some function of that name (any overload) was entered, and
exits 1 when a name was not entered at every level.
"""

import re
import subprocess
import sys


def header_members(path):
    """The public member names of KMemory and the header's free functions, in header order."""
    text = open(path, encoding="utf-8").read()
    text = re.sub(r"//[^\n]*", "", text)
    start = text.index("class KMEMORY_API KMemory {")
    public = text[start:text.index(" private:", start)]
    rest = text[text.index("};", text.index(" private:", start)):]
    names = []
    for body, is_class in ((public, True), (rest, False)):
        pattern = r"(operator\s*(?:\(\)|std::string_view|[^\s(\w]+)|~?\b[A-Za-z_]\w*)\s*\("
        for match in re.finditer(pattern, body):
            name = re.sub(r"\s+", " ", match.group(1))
            if name in ("static_cast", "reinterpret_cast", "if", "return", "sizeof", "defined",
                        "void", "string_view", "append", "Receive", "clear"):
                continue
            if not is_class and not name.startswith(("KMemory", "swap")):
                continue
            if name not in names:
                names.append(name)
    return names


def entered_names(report_path):
    """Names (member or free function) of the functions that ran, from one llvm-cov report."""
    mangled, counts = [], []
    for line in open(report_path, encoding="utf-8"):
        fields = line.split()
        if len(fields) < 4 or not re.fullmatch(r"\d+", fields[1] or ""):
            continue
        symbol = fields[0].split(":")[-1]
        mangled.append(symbol)
        counts.append((int(fields[1]), int(fields[2])))
    demangled = subprocess.run(["llvm-cxxfilt"], input="\n".join(mangled), capture_output=True,
                               text=True, check=True).stdout.splitlines()
    entered = set()
    for name, (regions, missed) in zip(demangled, counts):
        if regions == missed:
            continue
        name = re.sub(r" const$", "", name)
        name = re.sub(r"\((?:[^()]|\([^()]*\))*\)$", "", name)  # drop the parameters
        while re.search(r"<[^<>]*>", name):
            name = re.sub(r"<[^<>]*>", "", name)  # and template arguments
        name = name.replace("operator std::basic_string_view", "operator std::string_view")
        if name.startswith("KMemory::"):
            member = name[len("KMemory::"):]
            entered.add(member)
        elif name in ("KMemoryTraceExTextGet", "KMemoryDebugReceiverSet", "swap"):
            entered.add(name)
    return entered


def main():
    header = sys.argv[1]
    levels = [argument.split("=", 1) for argument in sys.argv[2:]]
    entered = {level: entered_names(path) for level, path in levels}
    missing = []
    width = max(len(name) for name in header_members(header))
    for name in header_members(header):
        at = [level for level, _ in levels if name in entered[level]]
        print(f"  {name:<{width}}  {' '.join(at) if at else 'NEVER ENTERED'}")
        if len(at) != len(levels):
            missing.append(name)
    if missing:
        print("members the fuzz corpora do not enter at every level: " + ", ".join(missing))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
