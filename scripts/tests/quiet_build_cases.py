#!/usr/bin/env python3
"""./play's build step (scripts/quiet_build.py) over a small CMake project of its own.

  quiet_build_cases.py ROOT

A build with work tells what it builds, its progress and its time, and none of the compiler's
lines, its steps counted before it starts; a build with nothing to do says nothing; a failing
build ends with the build's status and prints the failed step's error (and not the steps that
worked). On a terminal, a step that runs long (a stand-in for a class library compiled ahead of
time, which waits until the test has seen what it needs) has the line redrawn with its clock
advancing, naming the class library (or the tree's own assembly), the total unchanged. The line
names a module only while its step runs (the file the step keeps beside its object), not while a
module planned next waits for a job behind other steps.

  quiet_build_cases.py ROOT BUILD

./play itself over the built tree BUILD: a second run of the player, or of a scene, with nothing to
build says nothing of building (the class libraries' modules are not restored again, a
showcase scene's player not linked into its home again), and ./play --game
tells its build with the same progress line, none of ninja's own lines, and nothing the second
time. Exits 1 when any case goes otherwise.
"""
import os
import pty
import re
import select
import shutil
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
    return ok


# The slow step's description as the build gives it, the file it keeps while it runs (as
# cmake/QuarnAotCompile.cmake does beside the object), and what the progress line names meanwhile.
SLOW_STEPS = (
    ("AOT module mscorlib (cache: /the/cache)", "managed/aot/mscorlib.dll.o.compiling",
     "compiling the class libraries ahead of time: mscorlib, 0 of 1 done"),
    ("AOT module Assembly-CSharp", "managed/aot/boot/Assembly-CSharp.dll.o.compiling",
     "compiling Assembly-CSharp ahead of time"),
)

# What the line names for a plan, the steps done and the modules whose step runs (each "name", or
# "name@N" for a step started N seconds into the build; "old:name" a file older than the build),
# None for nothing: a module's step that has not started is not named, even when every step
# planned before it has finished (the build may start the steps planned after it first).
LIBRARIES = ["AOT module System.Core (cache: /c)", "AOT module System (cache: /c)", "AOT module mscorlib (cache: /c)"]
OWN = ["AOT module QuarnEngine", "AOT module Assembly-CSharp", "AOT module Assembly-CSharp"]
NAMING_CASES = (
    ("a module planned next, not started", ["a quick step", "AOT module QuarnEngine", "Building CXX object x.o"],
     ["a quick step"], [], None),
    ("the tree's own module, running", ["a quick step", "AOT module QuarnEngine", "Building CXX object x.o"],
     ["a quick step"], ["QuarnEngine"], "compiling QuarnEngine ahead of time"),
    ("a class library, running, one done", ["a quick step"] + LIBRARIES, ["a quick step", LIBRARIES[0]], ["System"],
     "compiling the class libraries ahead of time: System, 1 of 3 done"),
    ("several class libraries at once: the one started first", ["a quick step"] + LIBRARIES, ["a quick step"],
     ["System.Core@20", "mscorlib@10", "System@20"],
     "compiling the class libraries ahead of time: mscorlib and 2 more, 0 of 3 done"),
    ("several started together: the first planned", ["a quick step"] + LIBRARIES, ["a quick step"],
     ["mscorlib@10", "System@10"], "compiling the class libraries ahead of time: System and 1 more, 0 of 3 done"),
    ("a class library named before the tree's own", ["a quick step"] + LIBRARIES + OWN, ["a quick step"],
     ["QuarnEngine", "mscorlib"], "compiling the class libraries ahead of time: mscorlib, 0 of 3 done"),
    ("two of the tree's own, one name in two sets", ["a quick step"] + OWN, ["a quick step"],
     ["Assembly-CSharp@10", "QuarnEngine@20"], "compiling Assembly-CSharp and 1 more ahead of time"),
    ("a running step's file left by a stopped build", ["a quick step", "AOT module QuarnEngine"], ["a quick step"],
     ["old:QuarnEngine"], None),
)


def naming_cases(tool, work):
    """The line's naming over a plan (Progress.compiling), each case in a build folder of its own."""
    sys.path.insert(0, os.path.dirname(tool))
    import quiet_build
    for what, planned, finished, running, expected in NAMING_CASES:
        build = os.path.join(work, "naming-" + re.sub(r"\W", "-", what))
        aot = os.path.join(build, "managed", "aot")
        os.makedirs(aot)
        since = int(time.time()) - 100
        for name in running:
            module, _, started = name.split(":")[-1].partition("@")
            marker = os.path.join(aot, module + ".dll.o.compiling")
            open(marker, "w").close()
            made = since - 600 if name.startswith("old:") else since + int(started or 0)
            os.utime(marker, (made, made))
        progress = quiet_build.Progress(planned, time.monotonic(), build, since)
        for i, description in enumerate(finished):
            progress.step_done(i + 1, len(planned), description)
        named = progress.compiling()
        check("the line's naming: " + what, named == expected, "named %r, expected %r" % (named, expected))


def slow_step(tool, work, description, marker, naming):
    """A build whose second step, described as an ahead-of-time module and keeping the file
    `marker` while it runs, runs until the test has seen its line redrawn twice with the clock
    moving on: the line is the timer's."""
    work = os.path.join(work, re.sub(r"\W", "-", description))
    source, build = os.path.join(work, "slow-src"), os.path.join(work, "slow-build")
    release = os.path.join(work, "release")
    os.makedirs(source)
    with open(os.path.join(source, "CMakeLists.txt"), "w") as f:
        f.write("cmake_minimum_required(VERSION 3.25)\nproject(s NONE)\n"
                "add_custom_command(OUTPUT first.txt COMMAND ${CMAKE_COMMAND} -E touch first.txt COMMENT \"a quick step\")\n"
                "add_custom_command(OUTPUT slow.txt DEPENDS first.txt COMMAND sh ${CMAKE_SOURCE_DIR}/wait.sh %s %s\n"
                "                   COMMAND ${CMAKE_COMMAND} -E touch slow.txt COMMENT \"%s\")\n"
                "add_custom_target(slow ALL DEPENDS slow.txt)\n" % (release, marker, description))
    with open(os.path.join(source, "wait.sh"), "w") as f:
        f.write('mkdir -p "$(dirname "$2")" && touch "$2"\nwhile [ ! -f "$1" ]; do sleep 0.05; done\nrm -f "$2"\n')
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
        clocks = re.findall(r"\rplay:   1/2 steps \(50 %\), (\d+):(\d\d), " + re.escape(naming) + r" *(?:\r|$)", text)
        seconds = sorted({int(m) * 60 + int(s) for m, s in clocks})
        if len(seconds) >= 3 and not os.path.exists(release):
            open(release, "w").close()
    if not os.path.exists(release):
        open(release, "w").close()
    status = proc.wait()
    os.close(master)
    seconds = sorted({int(m) * 60 + int(s) for m, s in clocks})
    check("the build's steps are counted before it runs", "play: building the slow thing: 2 steps" in text, text[-500:])
    check("while '%s' runs its line is redrawn with the clock advancing and '%s'" % (description, naming),
          len(seconds) >= 3 and status == 0, "clocks %s, status %d, %r" % (seconds, status, text[-500:]))
    check("the total stays as counted", not re.search(r"\d+/(?!2 )\d+ steps", text), text[-500:])


BUILD_LINE = re.compile(r"^play: (building|built) |^play:   \d+/\d+ steps")
NINJA_LINE = re.compile(r"^\[\d+/\d+\] |^ninja: ")


def building(lines):
    """The lines of a run that tell of a build: ./play's own, or the build tool's."""
    return [line for line in lines if BUILD_LINE.match(line) or NINJA_LINE.match(line)]


def tree_cases(root, build):
    """./play over the built tree: what a second run says of building, and --game's build."""
    sys.path.insert(0, os.path.join(root, "scripts"))
    from quarn_checks.player import headless_env, run_player
    env = headless_env(build)
    env.setdefault("MONO_CRASH_NOFILE", "1")
    play = os.path.join(root, "play")

    def run(*args):
        done = run_player([play, *args], cwd=root, env=env, capture_output=True, text=True, errors="replace",
                          timeout=HANG_GUARD_SECONDS * 10)
        return done, [line.rstrip() for line in (done.stdout + done.stderr).splitlines()]

    for attempt in ("first", "second"):
        done, lines = run("--headless", "--frames", "1")
        if not check("the player's %s run ends with 0" % attempt, done.returncode == 0, done.status + "\n" +
                     "\n".join(lines[-30:])):
            return
    told = building(lines)
    check("a second run with nothing to build says nothing of building", not told, "\n".join(told[:10]))
    # A showcase scene: its player hard-linked into its home.
    for scene in ("cloth",):
        for attempt in ("first", "second"):
            with tempfile.TemporaryDirectory() as frames:
                done, lines = run("--scene", scene, "--headless", "--frames", "1", "--frames-out", frames)
            if not check("./play --scene %s's %s run ends with 0" % (scene, attempt), done.returncode == 0,
                         done.status + "\n" + "\n".join(lines[-30:])):
                return
        told = building(lines)
        check("./play --scene %s with nothing to build says nothing of building" % scene, not told, "\n".join(told[:10]))

    name = "quiet-build-game"
    with tempfile.TemporaryDirectory() as work:
        folder = os.path.join(work, name)
        shutil.copytree(os.path.join(root, "data", "examples", "first-game"), folder)
        try:
            # A game the build's one game slot did not hold last: its scripts are compiled and linked.
            runs = []
            for _ in range(2):
                done, lines = run("--game", folder, "--headless", "--frames", "1")
                runs.append(lines)
                if not check("./play --game ends with 0", done.returncode == 0,
                             done.status + "\n" + "\n".join(lines[-30:])):
                    return
            first, second = runs
            check("./play --game tells its build with the progress line",
                  any(re.match(r"play: building the game %s: \d+ steps$" % name, line) for line in first)
                  and any(line.startswith("play:   ") for line in first)
                  and any(line.startswith("play: built the game %s in " % name) for line in first), "\n".join(first[:10]))
            raw = [line for line in first if NINJA_LINE.match(line) or "Linking" in line]
            check("./play --game shows none of the build's own lines", not raw, "\n".join(raw[:10]))
            told = building(second)
            check("./play --game with nothing to build says nothing of building", not told, "\n".join(told[:10]))
        finally:
            shutil.rmtree(os.path.join(build, "games", name), ignore_errors=True)


def main():
    root = os.path.abspath(sys.argv[1])
    if len(sys.argv) > 2:
        tree_cases(root, os.path.abspath(sys.argv[2]))
        if FAILURES:
            print("%d failed" % len(FAILURES))
            return 1
        return 0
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
        for description, marker, naming in SLOW_STEPS:
            slow_step(tool, work, description, marker, naming)
        naming_cases(tool, work)
    if FAILURES:
        print("%d failed" % len(FAILURES))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
