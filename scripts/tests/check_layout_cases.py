#!/usr/bin/env python3
"""The layout check's own cases, over a small fixture tree written to a temporary folder.

  check_layout_cases.py

The fixture tree passes every rule. Each case changes or adds files in a fresh copy of it and
names the rule that must then fail and a text its report must hold. Exits 1 when any case goes
otherwise (the fixture refused, a case passed, the report without its text).
"""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "check_layout.py")

# low/nested is a unit of its own inside low/; mid names it, high does not.
FIXTURE = {
    "layers.txt": "# lowest first\nlow\nlow/nested\nmid\nhigh\n",
    "low/README.md": "# low\n\nMay call: nothing but the C++ library. Called by: `mid/`, `high/`.\n",
    "low/Low.h": "#pragma once\n#include <vector>\n",
    "low/Private.h": "#pragma once\n",
    "low/detail/Inner.h": "#pragma once\n",
    "low/Low.cpp": '#include "low/Low.h"\n#include "low/detail/Inner.h"\n',
    "low/nested/README.md": "# low/nested\n\nMay call: `low/`.\n",
    "low/nested/Nested.h": '#pragma once\n#include "low/Low.h"\n',
    "mid/README.md": "# mid\n\nMay call: `low/`, `low/nested/`. Not `low/Private.h`, which is low's own.\n"
                     "Not `high/`, which builds on this folder.\n",
    "mid/Mid.h": '#pragma once\n#include "low/Low.h"\n#include "low/nested/Nested.h"\n',
    "high/README.md": "# high\n\nMay call: `mid/`, `low/`.\n",
    "high/High.cpp": '#include "mid/Mid.h"\n#include "low/Low.h"\n#include "low/Private.h"\n',
    "high/tests/HighTests.cpp": '#include "high/High.cpp"\n',
    "order.txt": "low\nlow/nested\nmid\nhigh\nhigh/tests\n",
}

# (what the case shows, rule, files changed or added, text the report must hold)
CASES = [
    ("an include of a higher unit", "layers",
     {"low/Low.cpp": '#include "mid/Mid.h"\n'}, "mid ranks above low"),
    ("an include of a nested unit that ranks higher than its parent", "layers",
     {"low/Low.cpp": '#include "low/nested/Nested.h"\n'}, "low/nested ranks above low"),
    ("a source file in no unit", "layers",
     {"stray/Stray.cpp": "int x;\n"}, "stray/Stray.cpp: in no unit"),
    ("a unit without its README", "layers",
     {"layers.txt": FIXTURE["layers.txt"] + "top\n", "top/Top.cpp": "int y;\n"}, "no top/README.md"),
    ("an include the README does not name", "may-call",
     {"low/Low.cpp": '#include "mid/Mid.h"\n'}, "low/README.md may call: nothing of the engine"),
    ("a \"Not\" sentence is a prohibition, not a permission", "may-call",
     {"mid/Mid.cpp": '#include "high/High.h"\n', "high/High.h": "#pragma once\n"}, "mid/README.md: not high/"),
    ("a prohibition inside an allowed folder", "may-call",
     {"mid/Mid.cpp": '#include "low/Private.h"\n'}, "mid/README.md: not low/Private.h"),
    ("an allowed folder does not reach into a nested unit", "may-call",
     {"high/High.cpp": '#include "low/nested/Nested.h"\n'}, "high/README.md may call: mid/, low/"),
    ("a folder's own prefix does not reach into a nested unit either", "may-call",
     {"low/Low.cpp": '#include "low/nested/Nested.h"\n'}, "low/README.md may call"),
    ("CMake adds a folder after one of a higher unit", "cmake-order",
     {"order.txt": "low\nmid\nlow/nested\nhigh\n"}, "low/nested: CMake adds it after mid"),
    ("CMake adds a folder in no unit", "cmake-order",
     {"order.txt": "low\nstray\nmid\n"}, "stray: CMake adds a folder in no unit"),
    ("the runtime's headers outside scripting/", "mono",
     {"low/Low.cpp": "#include <mono/jit/jit.h>\n"}, "only scripting/ includes the runtime's headers"),
    ("an include of another folder's detail/", "detail",
     {"mid/Mid.cpp": '#include "low/detail/Inner.h"\n'}, "detail/ of low/ is for low/"),
    ("a class ID outside the class list", "class-ids",
     {"mid/Mid.cpp": "constexpr int kThingClassID = 7;\n"}, "class IDs come from core/ClassIDs.h"),
]

RULES = ["layers", "may-call", "mono", "detail", "class-ids", "cmake-order"]


def write_tree(root, files):
    for relative, text in files.items():
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def run(root, rule):
    command = [sys.executable, CHECK, root, rule]
    if rule == "cmake-order":
        command.append(os.path.join(root, "order.txt"))
    result = subprocess.run(command, capture_output=True, text=True)
    return result.returncode, result.stdout + result.stderr


def main():
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        base = os.path.join(scratch, "fixture")
        write_tree(base, FIXTURE)
        for rule in RULES:
            status, output = run(base, rule)
            if status != 0:
                failures.append(f"the fixture tree fails {rule} (status {status}):\n{output}")
        for index, (what, rule, changes, expected) in enumerate(CASES):
            root = os.path.join(scratch, f"case{index}")
            write_tree(root, {**FIXTURE, **changes})
            status, output = run(root, rule)
            if status != 1 or expected not in output:
                failures.append(f"{what} ({rule}): status {status}, expected 1 and \"{expected}\" in:\n{output}")
            else:
                print(f"refused as it should be: {what} ({rule})")
    for failure in failures:
        print("FAILED: " + failure)
    print(f"layout cases: {len(CASES)} cases, {len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
