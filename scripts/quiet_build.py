#!/usr/bin/env python3
"""One build step of ./play, told as a person wants to read it.

  quiet_build.py WHAT BUILD_DIR TARGET...

Builds TARGET... in BUILD_DIR (cmake --build) and says on standard error how far it is: "play:
building WHAT: N steps" when there is work, then a progress line (rewritten in place on a
terminal, a line at each tenth otherwise), then the time it took. The steps are counted before
the build (ninja's dry run over the build file by its absolute path, so the run does not stop at
the build file's own check), so the total stays put while the build runs. On a terminal a timer
thread redraws the line every 0.5 s, its clock running while a long step runs, and while the class
libraries compile ahead of time the line names the one compiling longest and how many are done
("compiling the class libraries ahead of time: mscorlib, 5 of 8 done"; "mscorlib and 2 more, 3 of
8 done" while several run at once; the tree's own assemblies: "compiling Assembly-CSharp ahead of
time"). A module is named while its step runs and only then: each step marks itself with a file
beside its object
(cmake/QuarnAotCompile.cmake), since the build starts the steps that are ready when a job is free,
not in the order it planned them. With nothing to build it says nothing. The compiler's own lines are kept back: when the build fails they are printed, the failed steps' output first (at most 200
lines; the whole log stays in BUILD_DIR/play-build.log), and the status is the build's.
"""
import os
import re
import subprocess
import sys
import threading
import time

STATUS = re.compile(r"^\[(\d+)/(\d+)\] ")
# A class library's module (from the machine-wide cache, compiled on a miss), and any other
# assembly's (the tree's own, such as a game's Assembly-CSharp).
AOT = re.compile(r"^AOT module (\S+) \(cache: ")
OWN_AOT = re.compile(r"^AOT module (\S+)$")
REDRAW_SECONDS = 0.5
# Where the build's ahead-of-time modules are made (cmake/QuarnManaged.cmake), and the suffix of the
# file a running step keeps beside its object (<name>.dll.o.compiling).
AOT_FOLDER = os.path.join("managed", "aot")
RUNNING = ".dll.o.compiling"


def clock(seconds):
    return "%d:%02d" % (seconds // 60, seconds % 60)


def planned_steps(build, targets, env):
    """The descriptions of the steps the build would run, in ninja's order, or [] when unknown."""
    manifest = os.path.abspath(os.path.join(build, "build.ninja"))
    if not os.path.isfile(manifest):
        return []
    try:
        dry = subprocess.run(["ninja", "-C", build, "-f", manifest, "-n", *targets], capture_output=True,
                             text=True, errors="replace", env=env)
    except OSError:
        return []
    if dry.returncode != 0:
        return []
    return [line[STATUS.match(line).end():].rstrip("\n") for line in dry.stdout.splitlines() if STATUS.match(line)]


def running_modules(build, since):
    """The assemblies whose ahead-of-time step is running, each with the time its step started:
    those with a file marking it, made at or after `since` (seconds of time.time()); an older one is
    what a stopped build left."""
    started = {}
    for folder, _, files in os.walk(os.path.join(build, AOT_FOLDER)):
        for name in files:
            if not name.endswith(RUNNING):
                continue
            try:
                made = os.stat(os.path.join(folder, name)).st_mtime
            except OSError:
                continue    # the step has just finished
            if made >= since:
                module = name[:-len(RUNNING)]
                started[module] = min(made, started.get(module, made))
    return started


class Progress:
    """The progress line's state, drawn by the build's reader and by the timer thread."""

    def __init__(self, planned, started, build=None, since=0.0):
        self.lock = threading.Lock()
        self.planned = planned
        self.modules = [m.group(1) for m in (AOT.match(d) for d in planned) if m]
        self.own = list(dict.fromkeys(m.group(1) for m in (OWN_AOT.match(d) for d in planned) if m))
        self.finished = set()
        self.done = 0
        self.total = len(planned)
        self.started = started
        self.build = build
        # The build's start in whole seconds: some file systems keep no finer times.
        self.since = int(since)

    def step_done(self, done, steps, description):
        with self.lock:
            self.done = done
            self.total = max(self.total or steps, done)
            self.finished.add(description)

    def compiling(self):
        """What the running ahead-of-time steps compile: the class libraries among them (the one
        started first named, the others counted, with how many are done), else the tree's own
        assemblies; None when none runs. The line stays short while all eight run at once."""
        if self.build is None or not (self.modules or self.own):
            return None
        running = running_modules(self.build, self.since)

        def named(modules):
            # The one compiling longest (the plan's order among those started together).
            first = min(modules, key=lambda m: (running[m], modules.index(m)))
            return first + (" and %d more" % (len(modules) - 1) if len(modules) > 1 else "")

        libraries = [m for m in self.modules if m in running]
        if libraries:
            done = sum(1 for d in self.planned if AOT.match(d) and d in self.finished)
            return "compiling the class libraries ahead of time: %s, %d of %d done" % (
                named(libraries), done, len(self.modules))
        own = [m for m in self.own if m in running]
        return "compiling %s ahead of time" % named(own) if own else None

    def line(self, now):
        with self.lock:
            text = "play:   %d/%d steps (%d %%), %s" % (self.done, self.total, 100 * self.done // max(self.total, 1),
                                                      clock(now - self.started))
            naming = self.compiling()
        return text + (", " + naming if naming else "")


def main():
    if len(sys.argv) < 4:
        print("usage: quiet_build.py WHAT BUILD_DIR TARGET...", file=sys.stderr)
        return 2
    what, build, targets = sys.argv[1], sys.argv[2], sys.argv[3:]
    log_path = os.path.join(build, "play-build.log")
    terminal = sys.stderr.isatty()
    env = dict(os.environ, NINJA_STATUS="[%f/%t] ")
    started = time.monotonic()
    since = time.time()
    planned = planned_steps(build, targets, env)
    progress = Progress(planned, started, build, since)
    proc = subprocess.Popen(["cmake", "--build", build, "--target", *targets], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, errors="replace", env=env)
    failed, capturing, total, tenth = [], False, 0, -1
    drawn = threading.Event()   # set once the line is on the terminal: the timer redraws it from then on
    finished = threading.Event()
    shown = [0]                 # the width of the line last drawn, to blank what a shorter one leaves

    def draw():
        text = progress.line(time.monotonic())
        with progress.lock:
            sys.stderr.write("\r" + text + " " * max(shown[0] - len(text), 0))
            sys.stderr.flush()
            shown[0] = len(text)

    def redraw():
        while not finished.wait(REDRAW_SECONDS):
            if drawn.is_set():
                draw()

    timer = threading.Thread(target=redraw, daemon=True) if terminal else None
    if timer:
        timer.start()
    with open(log_path, "w", encoding="utf-8") as log:
        for line in proc.stdout:
            log.write(line)
            m = STATUS.match(line)
            if m:
                capturing = False
                done, steps = int(m.group(1)), int(m.group(2))
                if done == 0:
                    continue
                if total == 0:
                    count = progress.total or steps
                    print("play: building %s: %s%d steps" % (what, "" if planned else "about ", count), file=sys.stderr,
                          flush=True)
                progress.step_done(done, steps, line[m.end():].rstrip("\n"))
                total = progress.total
                if terminal:
                    draw()
                    drawn.set()
                elif 10 * done // total > tenth:
                    tenth = 10 * done // total
                    print(progress.line(time.monotonic()), file=sys.stderr, flush=True)
                continue
            if line.startswith("FAILED: "):
                capturing = True
            if capturing:
                failed.append(line)
    status = proc.wait()
    finished.set()
    if timer:
        timer.join()
    if terminal and total:
        sys.stderr.write("\n")
    if status != 0:
        print("play: building %s failed (status %d); what the failed steps said:" % (what, status), file=sys.stderr)
        if not failed:
            with open(log_path, encoding="utf-8", errors="replace") as log:
                failed = log.readlines()[-60:]
        sys.stderr.write("".join(failed[:200]))
        if len(failed) > 200:
            print("play: ... %d more lines in %s" % (len(failed) - 200, log_path), file=sys.stderr)
        return status
    if total:
        print("play: built %s in %s" % (what, clock(time.monotonic() - started)), file=sys.stderr)
    return 0


if __name__ == "__main__":
    import entry_point
    entry_point.run("play", main)
