#!/usr/bin/env python3
"""The closing report's excerpt of each failed test (scripts/failed_tests.py) over the logs of a
real ctest run of a few stand-in tests.

  failed_tests_cases.py ROOT

A failed test's output is found however its lines look (lines like ctest's own markers included);
its last lines are shown, and a sanitizer report above them is shown whole, from its first line to
its SUMMARY and the lines that close it; a passing neighbour is not shown. Exits 1 when any case
goes otherwise.
"""
import os
import subprocess
import sys
import tempfile

FAILURES = []


def check(what, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + what + (": " + detail if detail and not ok else ""))
    if not ok:
        FAILURES.append(what)


# name: (output lines, status)
ASAN = ["==4242==ERROR: AddressSanitizer: heap-buffer-overflow on address 0x602000000011",
        "READ of size 1 at 0x602000000011 thread T0",
        "    #0 0x55d0c0 in Reader::Next() foundation/Reader.cpp:17:26",
        "SUMMARY: AddressSanitizer: heap-buffer-overflow foundation/Reader.cpp:17:26 in Reader::Next()",
        "Shadow bytes around the buggy address:",
        "  0x0c047fff8000: fa fa 01 fa fa fa fa fa fa fa fa fa fa fa fa fa",
        "==4242==ABORTING"]
TSAN = ["==================",
        "WARNING: ThreadSanitizer: data race (pid=99)",
        "  Write of size 4 at 0x7b0400000000 by thread T1:",
        "SUMMARY: ThreadSanitizer: data race foundation/Jobs.cpp:40 in Run",
        "=================="]
TESTS = {
    "t.LooksLikeMarkers": (["before", "3/9 Testing: t.Other", "Output:", "<end of output>", "after the markers"], 1),
    "t.ReportAboveTheEnd": (["start"] + ASAN + ["line %d after the report" % i for i in range(100)], 1),
    "t.RaceAboveTheEnd": (TSAN + ["line %d after the race" % i for i in range(100)], 1),
    "t.UndefinedCut": (["x.cpp:3:9: runtime error: shift exponent 40 is too large", "    #0 0x1 in f() x.cpp:3"] +
                       ["line %d" % i for i in range(100)], 1),
    "t.Passes": (["all well"], 0),
}


def main():
    root = os.path.abspath(sys.argv[1])
    tool = os.path.join(root, "scripts", "failed_tests.py")
    with tempfile.TemporaryDirectory(prefix="failed-tests-cases-") as work:
        with open(os.path.join(work, "CTestTestfile.cmake"), "w") as f:
            for name, (lines, status) in TESTS.items():
                path = os.path.join(work, name + ".txt")
                with open(path, "w") as out:
                    out.write("\n".join(lines) + "\n")
                f.write('add_test(%s "sh" "-c" "cat %s; exit %d")\n' % (name, path, status))
        subprocess.run(["ctest", "--test-dir", work, "-j", "4"], capture_output=True)

        def report(folder, keep):
            done = subprocess.run([sys.executable, tool, folder, str(keep)], capture_output=True, text=True)
            sections, name = {}, None
            for line in done.stdout.splitlines():
                if line.startswith("-- "):
                    name = line[3:]
                    sections[name] = []
                elif name is not None:
                    sections[name].append(line[len("   | "):] if line.startswith("   | ") else line)
            return sections

        sections = report(work, 5)
        check("each failed test has its section, a passing one none",
              sorted(sections) == sorted(n for n, (_, s) in TESTS.items() if s), repr(sorted(sections)))
        check("output lines that look like ctest's markers stay the test's output",
              sections.get("t.LooksLikeMarkers") == TESTS["t.LooksLikeMarkers"][0], repr(sections.get("t.LooksLikeMarkers")))
        shown = sections.get("t.ReportAboveTheEnd", [])
        check("a sanitizer report above the last lines is shown whole, through its closing line",
              all(line in shown for line in ASAN) and shown[-5:] == TESTS["t.ReportAboveTheEnd"][0][-5:]
              and "start" not in shown, repr(shown))
        check("the lines left out between report and end are said", any(line.startswith("... (95 lines)") for line in shown),
              repr(shown))
        shown = sections.get("t.RaceAboveTheEnd", [])
        check("a thread sanitizer report is shown whole", all(line in shown for line in TSAN[1:]), repr(shown))
        shown = sections.get("t.UndefinedCut", [])
        check("a report without its SUMMARY runs to the end of the output",
              shown == TESTS["t.UndefinedCut"][0], repr(shown[:5]))

        # A stage's kept copy of the two logs reads as the build folder does.
        copy = os.path.join(work, "kept")
        os.makedirs(copy)
        for log in ("LastTest.log", "LastTestsFailed.log"):
            with open(os.path.join(work, "Testing", "Temporary", log)) as f, open(os.path.join(copy, log), "w") as out:
                out.write(f.read())
        check("a folder holding the two logs reads as the build folder", report(copy, 5) == sections)
    if FAILURES:
        print("%d failed" % len(FAILURES))
        return 1
    print("all failed-test report cases passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
