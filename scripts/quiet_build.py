#!/usr/bin/env python3
"""One build step of ./play, told as a person wants to read it.

  quiet_build.py WHAT BUILD_DIR TARGET...

Builds TARGET... in BUILD_DIR (cmake --build) and says on standard error how far it is: "play:
building WHAT: N steps" when there is work, then a progress line (rewritten in place on a
terminal, a line at each tenth otherwise), then the time it took. The steps are counted before
the build (ninja's dry run over the build file by its absolute path, so the run does not stop at
the build file's own check), so the total stays put while the build runs. On a terminal a timer
thread redraws the line every 0.5 s, its clock running while a long step runs, and while the class
libraries compile ahead of time the line names the one compiling ("compiling the class libraries
ahead of time: mscorlib, 2 of 8"; one of the tree's own assemblies: "compiling Assembly-CSharp
ahead of time"). With nothing to build it says nothing. The compiler's own lines are kept back: when the build fails they are printed, the failed steps' output first (at most 200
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


class Progress:
    """The progress line's state, drawn by the build's reader and by the timer thread."""

    def __init__(self, planned, started):
        self.lock = threading.Lock()
        self.planned = planned
        self.modules = [m.group(1) for m in (AOT.match(d) for d in planned) if m]
        self.finished = set()
        self.done = 0
        self.total = len(planned)
        self.started = started

    def step_done(self, done, steps, description):
        with self.lock:
            self.done = done
            self.total = max(self.total or steps, done)
            self.finished.add(description)

    def compiling(self):
        """The module compiling ahead of time: the first unfinished step when it is a module (every
        step planned before it has finished, and the steps before a module are what it waits for)."""
        for i, description in enumerate(self.planned):
            if description in self.finished:
                continue
            m = AOT.match(description)
            if not m:
                own = OWN_AOT.match(description)
                return "compiling %s ahead of time" % own.group(1) if own else None
            index = self.modules.index(m.group(1)) + 1
            return "compiling the class libraries ahead of time: %s, %d of %d" % (m.group(1), index, len(self.modules))
        return None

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
    planned = planned_steps(build, targets, env)
    progress = Progress(planned, started)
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
