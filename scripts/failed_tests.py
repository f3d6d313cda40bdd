#!/usr/bin/env python3
"""Prints, for one ctest build folder, the names of the tests its last run failed and the end of
each one's output, so that the last lines of a long run say what failed and why.

  failed_tests.py BUILD_DIR [LINES]
"""
import os
import re
import sys


def main():
    build = sys.argv[1]
    keep = int(sys.argv[2]) if len(sys.argv) > 2 else 25
    temp = os.path.join(build, "Testing", "Temporary")
    try:
        with open(os.path.join(temp, "LastTestsFailed.log"), encoding="utf-8", errors="replace") as f:
            failed = [line.split(":", 1)[1].strip() for line in f if ":" in line]
    except OSError:
        print("   (no list of failed tests in %s)" % build)
        return
    outputs = {}
    try:
        with open(os.path.join(temp, "LastTest.log"), encoding="utf-8", errors="replace") as f:
            name, lines, inside = None, [], False
            for line in f:
                line = line.rstrip("\n")
                m = re.match(r"^\d+/\d+ Testing: (.*)$", line)
                if m:
                    name, lines, inside = m.group(1), [], False
                elif name is not None and line == "Output:":
                    inside = True
                elif name is not None and line == "<end of output>":
                    inside = False
                    outputs[name] = lines
                elif inside:
                    lines.append(line)
    except OSError:
        pass
    for name in failed:
        print("-- %s" % name)
        tail = outputs.get(name)
        if tail is None:
            print("   (its output is not in the run's log)")
            continue
        body = [l for l in tail if l.strip("-")] if tail else []
        for l in body[-keep:]:
            print("   | " + l)


if __name__ == "__main__":
    main()
