#!/usr/bin/env python3
"""./play's build step (scripts/quiet_build.py) over a small CMake project of its own.

  quiet_build_cases.py ROOT

A build with work tells what it builds, its progress and its time, and none of the compiler's
lines, its steps counted before it starts; a build with nothing to do says nothing; a failing
build ends with the build's status and prints the failed step's error (and not the steps that
worked). On a terminal, a step that runs long (a stand-in for a class library compiled ahead of
time, which waits until the test has seen what it needs) has the line redrawn with its clock
advancing, naming the class library, the total unchanged. Exits 1 when any case goes otherwise.
"""
import os
import pty
import re
import select
import subprocess
import sys
import tempfile
import time

# A hang guard only: the slow step ends as soon as the test has read the line it waits for.
HANG_GUARD_SECONDS = 120

FAILURES = []


def check(what, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + what + (": " + detail if detail and not ok else ""))
    if not ok:
        FAILURES.append(what)


def slow_step(tool, work):
    """A build whose second step, described as a class library's ahead-of-time module, runs until
    the test has seen its line redrawn twice with the clock moving on: the line is the timer's."""
    source, build = os.path.join(work, "slow-src"), os.path.join(work, "slow-build")
    release = os.path.join(work, "release")
    os.makedirs(source)
    with open(os.path.join(source, "CMakeLists.txt"), "w") as f:
        f.write("cmake_minimum_required(VERSION 3.25)\nproject(s NONE)\n"
                "add_custom_command(OUTPUT first.txt COMMAND ${CMAKE_COMMAND} -E touch first.txt COMMENT \"a quick step\")\n"
                "add_custom_command(OUTPUT slow.txt DEPENDS first.txt COMMAND sh ${CMAKE_SOURCE_DIR}/wait.sh %s\n"
                "                   COMMAND ${CMAKE_COMMAND} -E touch slow.txt COMMENT \"AOT module mscorlib\")\n"
                "add_custom_target(slow ALL DEPENDS slow.txt)\n" % release)
    with open(os.path.join(source, "wait.sh"), "w") as f:
        f.write('while [ ! -f "$1" ]; do sleep 0.05; done\n')
    subprocess.run(["cmake", "-S", source, "-B", build, "-G", "Ninja"], check=True, capture_output=True)
    master, slave = pty.openpty()
    proc = subprocess.Popen([sys.executable, tool, "the slow thing", build, "slow"], stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=slave)
    os.close(slave)
    text, clocks, deadline = "", [], time.monotonic() + HANG_GUARD_SECONDS
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 1.0)
        if ready:
            try:
                chunk = os.read(master, 4096)
            except OSError:
                break
            if not chunk:
                break
            text += chunk.decode("utf-8", "replace")
        # Each redraw of the line while the slow step runs: its clock, and what it names.
        clocks = re.findall(r"\rplay:   1/2 steps \(50 %\), (\d+):(\d\d), compiling the class libraries ahead of time: "
                            r"mscorlib, 1 of 1", text)
        seconds = sorted({int(m) * 60 + int(s) for m, s in clocks})
        if len(seconds) >= 3 and not os.path.exists(release):
            open(release, "w").close()
    if not os.path.exists(release):
        open(release, "w").close()
    status = proc.wait()
    os.close(master)
    seconds = sorted({int(m) * 60 + int(s) for m, s in clocks})
    check("the build's steps are counted before it runs", "play: building the slow thing: 2 steps" in text, text[-500:])
    check("while a long step runs its line is redrawn with the clock advancing and the class library named",
          len(seconds) >= 3 and status == 0, "clocks %s, status %d, %r" % (seconds, status, text[-500:]))
    check("the total stays as counted", not re.search(r"\d+/(?!2 )\d+ steps", text), text[-500:])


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
              done.returncode == 0 and told[:1] == ["play: building the thing: 4 steps"]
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
        slow_step(tool, work)
    if FAILURES:
        print("%d failed" % len(FAILURES))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
