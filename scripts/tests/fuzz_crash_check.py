#!/usr/bin/env python3
"""A failed fuzz entry, end to end: the planted target (foundation/fuzz/PlantedCrashFuzz.cpp) fails
on an input of its seed corpus when cmake/QuarnFuzzRun.sh runs it as its fuzz entry in a ctest run
of its own, leaves that input beside the run, and scripts/failed_tests.py shows the sanitizer's
report whole and the command that replays it under the entry's name, even when asked for fewer
lines than the report has.

  fuzz_crash_check.py ROOT TARGET CORPUS WORK
"""
import glob
import os
import shutil
import subprocess
import sys

FAILURES = []


def check(what, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + what + (": " + detail if detail and not ok else ""))
    if not ok:
        FAILURES.append(what)


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    root, target, corpus, work = (os.path.abspath(a) for a in sys.argv[1:])
    shutil.rmtree(work, ignore_errors=True)
    tests = os.path.join(work, "ctest")
    fuzz_work = os.path.join(work, "PlantedCrashFuzz.fuzz")
    os.makedirs(tests)
    with open(os.path.join(tests, "CTestTestfile.cmake"), "w") as f:
        f.write('add_test(fuzz.PlantedCrashFuzz "sh" "%s" "%s" "%s" "1000" "%s" "1")\n'
                % (os.path.join(root, "cmake", "QuarnFuzzRun.sh"), target, fuzz_work, corpus))
        f.write('set_tests_properties(fuzz.PlantedCrashFuzz PROPERTIES TIMEOUT 300)\n')
        f.write('add_test(fuzz.Neighbour "true")\n')
    done = subprocess.run(["ctest", "--test-dir", tests, "--output-on-failure"], capture_output=True, text=True)
    check("the run of the planted input fails its entry", done.returncode != 0 and "fuzz.PlantedCrashFuzz" in done.stdout
          and "***Failed" in done.stdout, done.stdout[-3000:])
    crashes = glob.glob(os.path.join(fuzz_work, "crash-*"))
    check("the crash's input is left in the entry's work folder", len(crashes) == 1, repr(crashes))
    with open(os.path.join(corpus, "planted"), "rb") as f:
        planted = f.read()
    if crashes:
        with open(crashes[0], "rb") as f:
            check("the input left is the planted one", f.read() == planted)

    summary = subprocess.run([sys.executable, os.path.join(root, "scripts", "failed_tests.py"), tests, "3"],
                             capture_output=True, text=True).stdout
    print(summary)
    lines = summary.splitlines()
    under = lines[lines.index("-- fuzz.PlantedCrashFuzz") + 1:] if "-- fuzz.PlantedCrashFuzz" in lines else []
    check("the summary has the entry's section and no other", lines[:1] == ["-- fuzz.PlantedCrashFuzz"]
          and not any(l.startswith("-- ") for l in under), summary)
    first = next((i for i, l in enumerate(under) if "runtime error:" in l or "ERROR: AddressSanitizer" in l), None)
    last = next((i for i, l in enumerate(under) if l.startswith("   | SUMMARY: ")), None)
    check("the sanitizer's report is under it whole, from its first line to its SUMMARY",
          first is not None and last is not None and first < last
          and all(not l.startswith("   | ... (") for l in under[first:last + 1]), summary)
    check("the command that replays the crash is under it",
          bool(crashes) and ("   | == replay: %s %s" % (target, crashes[0])) in under, summary)
    if FAILURES:
        print("%d failed" % len(FAILURES))
        return 1
    print("the planted crash fails its entry and is reported")
    return 0


if __name__ == "__main__":
    sys.exit(main())
