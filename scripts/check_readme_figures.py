#!/usr/bin/env python3
"""The figures the README and the build guide state, against the tree.

  check_readme_figures.py tests ROOT BUILD   README.md at most 200 lines, the game's picture
                                             before its first section, and every "N test entries"
                                             of README.md and docs/building.md equal to the number
                                             of test entries BUILD lists
  check_readme_figures.py fuzz ROOT BUILD    every "N fuzz targets" of README.md and
                                             docs/building.md equal to the fuzz targets the fuzz
                                             build BUILD runs (its fuzz.<Target> entries)

The entries are listed with `ctest -N` over a copy of BUILD's CTestTestfile.cmake files in a
scratch folder: ctest writes its log files even for a listing, and one written into BUILD while
its own ctest run goes on would replace that run's log. Exits 1 when a figure is off.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

DOCS = ("README.md", os.path.join("docs", "building.md"))
MAX_README_LINES = 200
GAME_PICTURE = "docs/game.png"

FAILURES = []


def check(what, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + what + (": " + detail if detail and not ok else ""))
    if not ok:
        FAILURES.append(what)


def listed_tests(build):
    """The names of the test entries BUILD lists, from a copy of its test files."""
    with tempfile.TemporaryDirectory() as scratch:
        for folder, _, files in os.walk(build):
            if "CTestTestfile.cmake" in files:
                copy = os.path.join(scratch, os.path.relpath(folder, build))
                os.makedirs(copy, exist_ok=True)
                shutil.copy(os.path.join(folder, "CTestTestfile.cmake"), copy)
        done = subprocess.run(["ctest", "--test-dir", scratch, "-N"], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("ctest -N over the copy of %s failed:\n%s%s" % (build, done.stdout[-2000:], done.stderr[-2000:]))
    return re.findall(r"^\s*Test\s+#\d+: (\S+)", done.stdout, re.M)


def stated(root, noun):
    """(file, line number, figure) of every "N <noun>" the documents state."""
    found = []
    for doc in DOCS:
        with open(os.path.join(root, doc), encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                for figure in re.findall(r"\b(\d{1,3}(?:,\d{3})*|\d+) " + noun, line):
                    found.append((doc, number, int(figure.replace(",", ""))))
    return found


def check_figures(root, noun, count):
    figures = stated(root, noun)
    check("the documents state a figure of %s" % noun, bool(figures))
    for doc, number, figure in figures:
        check("%s:%d: %d %s" % (doc, number, figure, noun), figure == count,
              "the tree has %d; write %s" % (count, "{:,}".format(count)))


def main():
    mode, root, build = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    if mode == "tests":
        with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
            readme = f.read().splitlines()
        check("README.md has at most %d lines" % MAX_README_LINES, len(readme) <= MAX_README_LINES,
              "%d lines" % len(readme))
        first_section = next((i for i, line in enumerate(readme) if line.startswith("## ")), len(readme))
        check("README.md shows the game's picture (%s) before its first section" % GAME_PICTURE,
              any(re.search(r"!\[[^\]]*\]\(" + re.escape(GAME_PICTURE) + r"\)", line) for line in readme[:first_section]))
        check_figures(root, "test entries", len(listed_tests(build)))
    elif mode == "fuzz":
        targets = [name for name in listed_tests(build) if re.match(r"^fuzz\.\w+$", name)]
        check("the fuzz build lists its targets", bool(targets))
        check_figures(root, "fuzz targets", len(targets))
    else:
        sys.exit("check_readme_figures.py: the mode is tests or fuzz, not '%s'" % mode)
    if FAILURES:
        print("%d failed" % len(FAILURES))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
