#!/usr/bin/env python3
"""Prints, for one ctest run, the names of the tests it failed and the end of each one's output,
so that the last lines of a long run say what failed and why.

  failed_tests.py LOGS [LINES]

LOGS is a build folder (its Testing/Temporary/ holds ctest's LastTest.log and LastTestsFailed.log)
or a folder holding those two files (./test keeps a copy of them for each stage that fails, as the
next stage's ctest run in the same build folder writes over them). Each failed test's last LINES
(60) lines are printed, and every sanitizer or libFuzzer report in its output whole, from its
first line ("==NNN==ERROR:", "runtime error:", "WARNING: ThreadSanitizer") to its "SUMMARY:" line
and the lines that close it, however far above the last lines it is.
"""
import os
import re
import sys

HEADER = re.compile(r"^(\d+)/(\d+) Testing: (.*)$")
REPORT_START = re.compile(r"==\d+==\s*ERROR:|runtime error:|WARNING: ThreadSanitizer|^SUMMARY:")
REPORT_SUMMARY = re.compile(r"^SUMMARY:")
REPORT_CLOSE = re.compile(r"^==\d+==\s*ABORTING|^=+$")
# The lines after a report's SUMMARY that still belong to it (the shadow bytes' map and legend).
CLOSING_LINES = 40


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace", newline="\n") as f:
            return f.read().split("\n")
    except OSError:
        return None


def outputs_of(log):
    """Each test's output in LastTest.log by name. A block starts with "N/M Testing: <name>" directly
    followed by "N/M Test: <name>"; its output runs from the dashes after its "Output:" line to the
    last "<end of output>" of the block, so output lines that look like these markers stay output."""
    starts = []
    for i, line in enumerate(log):
        m = HEADER.match(line)
        if m and i + 1 < len(log) and log[i + 1] == "%s/%s Test: %s" % (m.group(1), m.group(2), m.group(3)):
            starts.append((i, m.group(3)))
    outputs = {}
    for n, (start, name) in enumerate(starts):
        end = starts[n + 1][0] if n + 1 < len(starts) else len(log)
        block = log[start:end]
        try:
            first = block.index("Output:") + 1
        except ValueError:
            continue
        if first < len(block) and block[first] and not block[first].strip("-"):
            first += 1
        last = max((i for i in range(first, len(block)) if block[i].endswith("<end of output>")), default=None)
        if last is None:
            # The log was cut inside this test's output: what is there is its output.
            outputs[name] = block[first:]
            continue
        lines = block[first:last]
        rest = block[last][:-len("<end of output>")]
        if rest:
            lines.append(rest)
        outputs[name] = lines
    return outputs


def excerpt(lines, keep):
    """The indexes of the lines to show: the last `keep` and every report whole."""
    shown = set(range(max(0, len(lines) - keep), len(lines)))
    i = 0
    while i < len(lines):
        if not REPORT_START.search(lines[i]):
            i += 1
            continue
        end = i
        while end < len(lines) and not REPORT_SUMMARY.match(lines[end]):
            end += 1
        if end == len(lines):
            end = len(lines) - 1
        else:
            for j in range(end + 1, min(len(lines), end + 1 + CLOSING_LINES)):
                if REPORT_CLOSE.match(lines[j]):
                    end = j
                    break
        shown.update(range(i, end + 1))
        i = end + 1
    return sorted(shown)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    logs = sys.argv[1]
    keep = int(sys.argv[2]) if len(sys.argv) > 2 else 60
    temp = os.path.join(logs, "Testing", "Temporary")
    if not os.path.isfile(os.path.join(temp, "LastTestsFailed.log")):
        temp = logs
    failed_log = read(os.path.join(temp, "LastTestsFailed.log"))
    if failed_log is None:
        print("   (no list of failed tests in %s)" % logs)
        return
    failed = [line.split(":", 1)[1].strip() for line in failed_log if ":" in line]
    log = read(os.path.join(temp, "LastTest.log"))
    outputs = outputs_of(log) if log is not None else {}
    for name in failed:
        print("-- %s" % name)
        lines = outputs.get(name)
        if lines is None:
            print("   (its output is not in %s)" % os.path.join(temp, "LastTest.log"))
            continue
        previous = -1
        for i in excerpt(lines, keep):
            if i != previous + 1:
                print("   | ... (%d lines)" % (i - previous - 1))
            print("   | " + lines[i])
            previous = i


if __name__ == "__main__":
    import entry_point
    entry_point.run("failed_tests", main)
