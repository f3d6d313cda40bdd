#!/usr/bin/env python3
"""./play's build step (scripts/quiet_build.py) over a small CMake project of its own.

  quiet_build_cases.py ROOT

A build with work tells what it builds, its progress and its time, and none of the compiler's
lines; a build with nothing to do says nothing; a failing build ends with the build's status and
prints the failed step's error (and not the steps that worked). Exits 1 when any case goes
otherwise.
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


def main():
    root = os.path.abspath(sys.argv[1])
    tool = os.path.join(root, "scripts", "quiet_build.py")
    with tempfile.TemporaryDirectory() as work:
        source, build = os.path.join(work, "src"), os.path.join(work, "build")
        os.makedirs(source)
        with open(os.path.join(source, "CMakeLists.txt"), "w") as f:
            f.write("cmake_minimum_required(VERSION 3.25)\nproject(q C)\n"
                    "add_library(good STATIC a.c b.c c.c)\nadd_library(bad STATIC a.c broken.c)\n")
        for name, text in (("a.c", "int a(void) { return 1; }\n"), ("b.c", "int b(void) { return 2; }\n"),
                           ("c.c", "int c(void) { return 3; }\n"), ("broken.c", "int broken(void) { return ; }\nint x = ;\n")):
            with open(os.path.join(source, name), "w") as f:
                f.write(text)
        subprocess.run(["cmake", "-S", source, "-B", build, "-G", "Ninja"], check=True, capture_output=True)

        def quiet(*targets):
            return subprocess.run([sys.executable, tool, "the thing", build, *targets], capture_output=True, text=True)

        done = quiet("good")
        told = done.stderr.splitlines()
        check("a build with work ends with 0 and tells what it builds, its progress and its time",
              done.returncode == 0 and told[:1] == ["play: building the thing"]
              and any(line.startswith("play:   ") and "steps (" in line for line in told)
              and told[-1].startswith("play: built the thing in ") and done.stdout == "", done.stderr)
        check("none of the compiler's lines are shown", not any("a.c" in line or "Building" in line for line in told),
              done.stderr)
        again = quiet("good")
        check("a build with nothing to do says nothing", again.returncode == 0 and again.stderr == "", again.stderr)
        bad = quiet("bad")
        check("a failing build ends with the build's status and shows the failed step's error",
              bad.returncode != 0 and "building the thing failed" in bad.stderr and "broken.c" in bad.stderr
              and "error" in bad.stderr, bad.stderr)
        check("the log of the whole build stays in the build folder", os.path.isfile(os.path.join(build, "play-build.log")))
    if FAILURES:
        print("%d failed" % len(FAILURES))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
