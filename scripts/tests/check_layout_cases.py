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

# The shared test support lives in mid/ (its library in mid/support/): low's tests may use it.
TEST_SUPPORT = "test-support-link quarn_support\ntest-support-include mid/tests\n"
TEST_EXECUTABLES = ("high_tests high quarn_high=high quarn_mid=mid quarn_support=mid/support\n"
                    "low_tests low quarn_low=low quarn_support=mid/support\n"
                    "app_tests platform/app quarn_support=mid/support\nshell_tests shell quarn_high=high\n")

# low/nested is a unit of its own inside low/; mid names it, high does not.
FIXTURE = {
    ".gitignore": "build/\n",
    "layers.txt": "# lowest first\nplatform/app\nlow\nlow/nested\nmid\nhigh\ntools\nshell\n" + TEST_SUPPORT,
    "platform/app/README.md": "# the window system\n\nMay call: SDL2.\n",
    "shell/README.md": "# the app shell\n\nMay call: `high/`, `platform/app/`.\n",
    "low/README.md": "# low\n\nMay call: nothing but the C++ library. Called by: `low/nested/`, `mid/`\n"
                     "(its headers) and `high/`.\n",
    "low/Low.h": "#pragma once\n#include <vector>\n",
    "low/Private.h": "#pragma once\n",
    "low/detail/Inner.h": "#pragma once\n",
    "low/Low.cpp": '#include "low/Low.h"\n#include "low/detail/Inner.h"\n',
    "low/nested/README.md": "# low/nested\n\nMay call: `low/`. Called by: `mid/`.\n",
    "low/nested/Nested.h": '#pragma once\n#include "low/Low.h"\n',
    "mid/README.md": "# mid\n\nMay call: `low/`, `low/nested/`. Not `low/Private.h`, which is low's own.\n"
                     "Not `high/`, which builds on this folder.\n\nCalled by: `high/`.\n",
    "mid/Mid.h": '#pragma once\n#include "low/Low.h"\n#include "low/nested/Nested.h"\n',
    "high/README.md": "# high\n\nMay call: `mid/`, `low/`.\n",
    "tools/README.md": "# tools\n",
    "high/High.cpp": '#include "mid/Mid.h"\n#include "low/Low.h"\n#include "low/Private.h"\n',
    "high/tests/HighTests.cpp": '#include "high/High.cpp"\n',
    "mid/tests/Support.h": "#pragma once\n",
    "low/tests/LowTests.cpp": '#include "low/Low.h"\n#include "mid/tests/Support.h"\n',
    "low/fuzz/LowFuzz.cpp": '#include "low/Low.h"\n',
    "low/fuzz/corpus/LowFuzz/empty": "",
    "low/fuzz/corpus/LowFuzz/seed.low": "low",
    "scripts/check.py": "print('checked')\n",
    "order.txt": "low\nlow/nested\nmid\nmid/support\nhigh\nhigh/tests\n",
    "links.txt": "quarn_low low : : low/Low.cpp\nquarn_mid mid : quarn_low=low quarn_nested=low/nested :\n"
                 "quarn_high high : quarn_mid=mid quarn_low=low : high/High.cpp build/high/Generated.cpp\n"
                 # A tool links the libraries whole, with no include behind the links.
                 "quarn_tool tools : quarn_high=high quarn_nested=low/nested :\n",
    "deps.txt": "high_tests high : quarn_high=high quarn_low=low\nlow_tests low : quarn_support=mid/support\n",
    # A build folder: the test executables and their link lines.
    "build/CMakeCache.txt": "",
    "build/layout/test-executables.txt": TEST_EXECUTABLES,
    "build/build.ninja": "build bin/high_tests: CXX_EXECUTABLE_LINKER__high_tests_Release a.o\n"
                         "  LINK_LIBRARIES = high/libquarn_high.a  mid/libquarn_mid.a\n"
                         "build bin/low_tests: CXX_EXECUTABLE_LINKER__low_tests_Release d.o\n"
                         "  LINK_LIBRARIES = low/libquarn_low.a\n"
                         "build bin/app_tests: CXX_EXECUTABLE_LINKER__app_tests_Release b.o\n"
                         "  LINK_LIBRARIES = /usr/lib/x86_64-linux-gnu/libSDL2.so\n"
                         "build bin/shell_tests: CXX_EXECUTABLE_LINKER__shell_tests_Release c.o\n"
                         "  LINK_LIBRARIES = high/libquarn_high.a  /usr/lib/x86_64-linux-gnu/libSDL2.so\n",
}

def FIXTURE_LAYERS_WITHOUT(keyword):
    return "".join(line for line in FIXTURE["layers.txt"].splitlines(True) if not line.startswith(keyword))


# (what the case shows, rule, files changed or added, text the report must hold)
CASES = [
    ("an include of a higher unit", "layers",
     {"low/Low.cpp": '#include "mid/Mid.h"\n'}, "mid ranks above low"),
    ("an include of a nested unit that ranks higher than its parent", "layers",
     {"low/Low.cpp": '#include "low/nested/Nested.h"\n'}, "low/nested ranks above low"),
    # Every rule reads an include as the compiler does: beside the file, then from the top, ".."
    # taken out, in either kind of brackets.
    ("an include of a higher unit written with ../", "layers",
     {"low/Low.cpp": '#include "../mid/Mid.h"\n'}, "low/Low.cpp:1: #include \"../mid/Mid.h\"  (mid ranks above low"),
    ("an include written with ../ of a higher unit's file not there yet", "layers",
     {"low/Low.cpp": '#include "../mid/Later.h"\n'}, "(mid ranks above low"),
    ("an include of a higher unit in angle brackets", "layers",
     {"low/Low.cpp": "#include <mid/Mid.h>\n"}, "low/Low.cpp:1: #include <mid/Mid.h>  (mid ranks above low"),
    ("an include written beside the file into a higher nested unit", "layers",
     {"low/Low.cpp": '#include "nested/Nested.h"\n'}, "low/Low.cpp:1: #include \"nested/Nested.h\"  (low/nested ranks above low"),
    ("a test's include of the shared test support, without its line in layers.txt", "layers",
     {"layers.txt": FIXTURE_LAYERS_WITHOUT("test-support-include")}, "low/tests/LowTests.cpp:2"),
    # A file of any suffix with an include is read; an include through a macro counts as the path
    # the file defines, and one through another macro is refused.
    ("an include of a higher unit in a file of another suffix", "layers",
     {"low/Low.ipp": '#include "mid/Mid.h"\n'}, "low/Low.ipp:1: #include \"mid/Mid.h\"  (mid ranks above low"),
    ("an include of a higher unit through a macro the file defines", "layers",
     {"low/Low.cpp": '#define MID_H "mid/Mid.h"\n#include MID_H\n'}, "low/Low.cpp:2: #include MID_H  (mid ranks above low"),
    ("an include through a macro the file does not define", "layers",
     {"low/Low.cpp": '#include "low/Low.h"\n#include SOME_HEADER\n'}, "low/Low.cpp:2: #include SOME_HEADER  (an include through a macro"),
    ("a source file in no unit", "layers",
     {"stray/Stray.cpp": "int x;\n"}, "stray/Stray.cpp: in no unit"),
    ("a unit without its README", "layers",
     {"layers.txt": FIXTURE["layers.txt"] + "top\n", "top/Top.cpp": "int y;\n"}, "no top/README.md"),
    ("a caller the README does not name", "called-by",
     {"mid/README.md": "# mid\n\nMay call: `low/`, `low/nested/`.\n\nCalled by: nothing yet.\n"},
     "mid/README.md: \"Called by\" does not name high/, which includes mid/"),
    ("a named caller that does not include the unit", "called-by",
     {"low/nested/README.md": "# low/nested\n\nMay call: `low/`. Called by: `mid/` and `high/`.\n"},
     "low/nested/README.md: \"Called by\" names high/, which does not include low/nested/"),
    ("a README without its \"Called by\"", "called-by",
     {"low/nested/README.md": "# low/nested\n\nMay call: `low/`.\n"}, "no \"Called by:\" paragraph; called by mid/"),
    ("an include the README does not name", "may-call",
     {"low/Low.cpp": '#include "mid/Mid.h"\n'}, "low/README.md may call: nothing of the engine"),
    ("a \"Not\" sentence is a prohibition, not a permission", "may-call",
     {"mid/Mid.cpp": '#include "high/High.h"\n', "high/High.h": "#pragma once\n"}, "mid/README.md: not high/"),
    ("a prohibition inside an allowed folder", "may-call",
     {"mid/Mid.cpp": '#include "low/Private.h"\n'}, "mid/README.md: not low/Private.h"),
    ("an allowed folder does not reach into a nested unit", "may-call",
     {"high/High.cpp": '#include "low/nested/Nested.h"\n'}, "high/README.md may call: mid/, low/"),
    ("an include in angle brackets is not looked up beside the file", "layers",
     {"low/Low.cpp": "#include <nested/Nested.h>\n", "layers.txt": FIXTURE["layers.txt"] + "nested\n",
      "nested/README.md": "# nested\n", "nested/Nested.h": "#pragma once\n"}, "(nested ranks above low"),
    ("an include in angle brackets the README does not name", "may-call",
     {"low/Low.cpp": "#include <mid/Mid.h>\n"}, "low/README.md may call: nothing of the engine"),
    ("an include beside the file into a nested unit the README does not name", "may-call",
     {"low/Low.cpp": '#include "nested/Nested.h"\n'}, "low/README.md may call"),
    ("a folder's own prefix does not reach into a nested unit either", "may-call",
     {"low/Low.cpp": '#include "low/nested/Nested.h"\n'}, "low/README.md may call"),
    ("a \"May call\" entry that nothing the README governs includes", "may-call",
     {"high/README.md": "# high\n\nMay call: `mid/`, `low/`, `low/nested/`.\n"},
     "high/README.md: \"May call\" names low/nested/, which nothing it governs includes"),
    ("a folder included only through its nested unit, named on its own, is a stale entry", "may-call",
     {"mid/Mid.h": '#pragma once\n#include "low/nested/Nested.h"\n'},
     "mid/README.md: \"May call\" names low/, which nothing it governs includes"),
    ("CMake adds a folder after one of a higher unit", "cmake-order",
     {"order.txt": "low\nmid\nlow/nested\nhigh\n"}, "low/nested: CMake adds it after mid"),
    ("CMake adds a folder in no unit", "cmake-order",
     {"order.txt": "low\nstray\nmid\n"}, "stray: CMake adds a folder in no unit"),
    ("a link with no include behind it", "links",
     {"links.txt": "quarn_high high : quarn_mid=mid quarn_nested=low/nested :\n"}, "no file of high/ includes low/nested/"),
    ("a link of a higher unit", "links",
     {"links.txt": "quarn_low low : quarn_mid=mid :\n"}, "quarn_low links quarn_mid: mid ranks above low"),
    ("a library compiling a higher unit's source", "links",
     {"links.txt": "quarn_low low : : low/Low.cpp mid/Mid.cpp\n"}, "quarn_low compiles mid/Mid.cpp: mid ranks above low"),
    ("a library compiling a source of a higher unit nested in its folder", "links",
     {"links.txt": "quarn_low low : : low/Low.cpp low/nested/Nested.cpp\n"},
     "quarn_low compiles low/nested/Nested.cpp: low/nested ranks above low"),
    ("a tool's library linking a higher unit", "links",
     {"links.txt": "quarn_tool tools : quarn_shell=shell :\n"}, "quarn_tool links quarn_shell: shell ranks above tools"),
    # A build that writes no list (the fuzz build wrote none) checks nothing.
    ("an empty list of libraries", "links", {"links.txt": ""}, "no libraries listed"),
    ("a build-order edge to a higher unit", "dependencies",
     {"deps.txt": "low_tests low : quarn_mid=mid\n"}, "low_tests waits for quarn_mid (add_dependencies): mid ranks above low"),
    ("a build-order edge to a target in no unit", "dependencies",
     {"deps.txt": "low_tests low : stray_data=stray\n"}, "low_tests waits for stray_data (stray), in no unit"),
    ("a test executable linking a higher library", "test-links",
     {"build/layout/test-executables.txt": TEST_EXECUTABLES.replace("low_tests low", "low_tests low quarn_mid=mid")},
     "low_tests links quarn_mid: mid ranks above low"),
    ("a test executable linking the shared test support, without its line in layers.txt", "test-links",
     {"layers.txt": FIXTURE_LAYERS_WITHOUT("test-support-link")}, "low_tests links quarn_support: mid ranks above low"),
    ("a test executable linking a library in no unit", "test-links",
     {"build/layout/test-executables.txt": TEST_EXECUTABLES.replace("low_tests low", "low_tests low quarn_stray=stray")},
     "low_tests links quarn_stray (stray), in no unit"),
    ("a seed corpus of 65 files", "corpus",
     {f"low/fuzz/corpus/LowFuzz/{index:040x}": str(index) for index in range(63)},
     "low/fuzz/corpus/LowFuzz: 65 files in a seed corpus (at most 64"),
    ("tracked Python bytecode", "generated",
     {"scripts/__pycache__/check.cpython-311.pyc": "\x00"},
     "scripts/__pycache__/check.cpython-311.pyc: tracked, but it is Python bytecode"),
    ("a tracked build folder's file", "generated",
     {".gitignore": "", "build/layout/test-executables.txt": TEST_EXECUTABLES}, "build/CMakeCache.txt: tracked, but it is build output"),
    ("a fuzz run's crash input left in a corpus", "generated",
     {"low/fuzz/corpus/LowFuzz/crash-" + "ab" * 20: "x"}, "crash-abab"),
    ("a subsystem's test executable below the shell links SDL2", "window-links",
     {"build/build.ninja": "build bin/high_tests: CXX_EXECUTABLE_LINKER__high_tests_Release a.o\n"
                           "  LINK_LIBRARIES = high/libquarn_high.a  /usr/lib/x86_64-linux-gnu/libSDL2.so\n"},
     "high_tests (high, below shell) links SDL2"),
    ("a subsystem's test executable below the shell links the app library that opens SDL2", "window-links",
     {"build/build.ninja": "build bin/high_tests: CXX_EXECUTABLE_LINKER__high_tests_Release a.o\n"
                           "  LINK_LIBRARIES = high/libquarn_high.a  platform/app/libquarn_host_app.a\n"},
     "high_tests (high, below shell) links libquarn_host_app.a, which opens SDL2"),
    ("a test executable without a link line", "window-links",
     {"build/layout/test-executables.txt": "mid_tests mid\n"}, "mid_tests: no link line"),
    ("the runtime's headers outside scripting/", "mono",
     {"low/Low.cpp": "#include <mono/jit/jit.h>\n"}, "only scripting/ includes the runtime's headers"),
    ("an include of another folder's detail/", "detail",
     {"mid/Mid.cpp": '#include "low/detail/Inner.h"\n'}, "detail/ of low/ is for low/"),
    ("an include of another folder's detail/ written with ../", "detail",
     {"mid/Mid.cpp": '#include "../low/detail/Inner.h"\n'}, "detail/ of low/ is for low/"),
    ("a class ID outside the class list", "class-ids",
     {"mid/Mid.cpp": "constexpr int kThingClassID = 7;\n"}, "class IDs come from core/ClassIDs.h"),
    ("two headers that include each other", "header-cycles",
     {"low/Low.h": '#pragma once\n#include "low/Umbrella.h"\n', "low/Umbrella.h": '#pragma once\n#include "low/Low.h"\n'},
     "low/Low.h:2: #include \"low/Umbrella.h\"  (header cycle: low/Low.h -> low/Umbrella.h -> low/Low.h)"),
    ("a cycle through an include in angle brackets", "header-cycles",
     {"low/Low.h": '#pragma once\n#include <low/Umbrella.h>\n', "low/Umbrella.h": '#pragma once\n#include "../low/Low.h"\n'},
     "header cycle: low/Low.h -> low/Umbrella.h -> low/Low.h"),
    ("a longer cycle, through an include beside its header", "header-cycles",
     {"mid/Mid.h": '#pragma once\n#include "MidParts.h"\n', "mid/MidParts.h": '#pragma once\n#include "mid/MidMore.h"\n',
      "mid/MidMore.h": '#pragma once\n#include "mid/Mid.h"\n'},
     "header cycle: mid/Mid.h -> mid/MidParts.h -> mid/MidMore.h -> mid/Mid.h"),
]

RULES = ["layers", "called-by", "may-call", "mono", "detail", "class-ids", "header-cycles", "corpus", "generated",
         "cmake-order", "links", "window-links", "test-links", "dependencies"]
FILE_OF_RULE = {"cmake-order": "order.txt", "links": "links.txt", "window-links": "build", "dependencies": "deps.txt",
                "test-links": "build/layout/test-executables.txt"}


def write_tree(root, files):
    for relative, text in files.items():
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def run(root, rule):
    if rule == "generated":
        # What is tracked: every file of the tree but those .gitignore leaves out.
        for git in (["init", "-q"], ["add", "-A"]):
            subprocess.run(["git", "-C", root] + git, check=True, capture_output=True)
    command = [sys.executable, CHECK, root, rule]
    if rule in FILE_OF_RULE:
        command.append(os.path.join(root, FILE_OF_RULE[rule]))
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
