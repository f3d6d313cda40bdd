#!/usr/bin/env python3
"""A fuzz entry run twice gives the same answer: the same tree, the same inputs. Runs one target's
entry (cmake/QuarnFuzzRun.sh with its arguments) twice, each from an empty scratch folder, and fails
unless both runs pass and print the same count of executed units, the same closing coverage
(libFuzzer's "DONE cov: ft: corp:") and the same count of new units. Each run's output is kept
beside its folder (WORK/a.log, WORK/b.log); when the runs differ, the check names the first
progress line (libFuzzer's "#<unit> NEW ..." and the like) where they part, so the input that
went another way can be found in the logs.

The first run has a working symbolizer and the second one that never answers (a script that
exits), given to the sanitizer at paths of one length: a run must not depend on what the
symbolizer says, or whether it answers at all (on a loaded machine it may not). Without
llvm-symbolizer on the caller's PATH both runs use the sanitizer's own choice.

  fuzz_repeat_check.py WORK sh QuarnFuzzRun.sh TARGET RUNS CORPUS SEED
"""
import os
import re
import shutil
import subprocess
import sys

PROGRESS = r"^#\d+\s+(?:INITED|NEW|REDUCE|RELOAD|DONE)\s.*?(?=\s+exec/s:|$)"
FIGURES = (("executed units", r"^stat::number_of_executed_units:\s*(\d+)$"),
           ("closing coverage", r"^#\d+\s+DONE\s+(cov: \d+ ft: \d+ corp: \S+)"),
           ("new units", r"^stat::new_units_added:\s*(\d+)$"))


def symbolizer_options(work):
    """The sanitizer options of runs a and b: the caller's, and a working symbolizer for a, one that
    never answers for b, at paths of one length. The caller's for both without llvm-symbolizer."""
    caller = os.environ.get("ASAN_OPTIONS", "")
    real = shutil.which("llvm-symbolizer")
    if real is None:
        return {"a": caller, "b": caller}
    options = {}
    for name in ("a", "b"):
        folder = os.path.join(work, "symbolizer-" + name)
        os.makedirs(folder)
        path = os.path.join(folder, "llvm-symbolizer")
        if name == "a":
            os.symlink(os.path.realpath(real), path)
        else:
            with open(path, "w") as f:
                f.write("#!/bin/sh\nexit 1\n")
            os.chmod(path, 0o755)
        options[name] = (caller + ":" if caller else "") + "external_symbolizer_path=" + path
    return options


def main():
    if len(sys.argv) != 8:
        sys.exit(__doc__)
    work, command = sys.argv[1], sys.argv[2:]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    options = symbolizer_options(work)
    runs = []
    progress = []
    # Two work folders of one name length, so the two runs' arguments take the same room.
    for name in ("a", "b"):
        line = command[:3] + [os.path.join(work, name)] + command[3:]
        # A target may print the bytes of its inputs: what is not UTF-8 is read as a stand-in mark.
        done = subprocess.run(line, capture_output=True, text=True, errors="replace",
                              env=dict(os.environ, ASAN_OPTIONS=options[name]))
        output = done.stdout + done.stderr
        with open(os.path.join(work, name + ".log"), "w") as log:
            log.write(output)
        # A unit's line without its rates and memory, which move with the machine. libFuzzer's
        # "pulse" lines are left out: it prints them by the clock (a slower run prints more).
        progress.append(re.findall(PROGRESS, output, re.M))
        figures = {what: (re.findall(pattern, output, re.M) or [None])[-1] for what, pattern in FIGURES}
        print("run %s: status %d, %s" % (name, done.returncode, ", ".join("%s %s" % kv for kv in figures.items())))
        if done.returncode != 0:
            print(output[-4000:])
            print("the run failed: the check needs two runs that pass")
            return 1
        runs.append(figures)
    missing = [what for what, value in runs[0].items() if value is None]
    differ = [what for what, _ in FIGURES if runs[0][what] != runs[1][what]]
    if missing:
        print("the run printed no %s" % ", ".join(missing))
        return 1
    if differ:
        print("the two runs differ in their %s" % ", ".join(differ))
        for i, (a, b) in enumerate(zip(progress[0], progress[1])):
            if a != b:
                print("they part at progress line %d (%s):\n  a: %s\n  b: %s" % (i + 1, work, a, b))
                break
        else:
            print("their progress lines agree as far as the shorter goes (%d and %d lines; %s)" % (
                len(progress[0]), len(progress[1]), work))
        return 1
    print("both runs ran the same inputs")
    return 0


if __name__ == "__main__":
    sys.exit(main())
