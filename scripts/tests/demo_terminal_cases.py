#!/usr/bin/env python3
"""The headless demo's terminal, as a person running ./play sees it.

  demo_terminal_cases.py ROOT BUILD

Runs ./play --no-build's headless demo (the seeded game of game/data/demo.txt) in a pseudo-terminal
against the players of the build folder BUILD, from a scratch folder that stands for a checkout
(./play, scripts/ and game/ linked from ROOT, a build/ whose home is fresh and whose players are
BUILD's), so nothing is written into the tree or BUILD's home. Before its result line the player
prints at most 60 lines, none of them the board's test lines (LOG, TIME, PANEL, FINAL), the sound
library's (ALSA), the GL context's details or a settings manager made from code (the game's data
holds every one); those details are in the home's log, and
out/demo.log keeps the whole output with the board's lines, from which the result is counted.
Exits 1 when any case goes otherwise.
"""
import os
import pty
import re
import select
import signal
import subprocess
import sys
import tempfile
import time

MAX_LINES = 60
# A hang guard only: the demo plays its 9000 frames as fast as the machine runs them.
HANG_GUARD_SECONDS = 2400
RESULT = re.compile(r"^play: demo game over after (\d+) moves, final score (\d+);")
GL_DETAILS = re.compile(r"^(Renderer|Vendor|Version): |\bGL_(OES|EXT|ARB|KHR|MESA)_\w+")

FAILURES = []


def check(what, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + what + (": " + detail if detail and not ok else ""))
    if not ok:
        FAILURES.append(what)


def checkout(root, build, scratch):
    """A folder that ./play takes for a checkout whose build folder holds BUILD's players."""
    for name in ("play", "scripts", "game"):
        os.symlink(os.path.join(root, name), os.path.join(scratch, name))
    home = os.path.join(scratch, "build", "home")
    os.makedirs(home)
    os.symlink(os.path.join(build, "home", "Quarn.app"), os.path.join(home, "Quarn.app"))
    os.symlink(os.path.join(build, "tooling"), os.path.join(scratch, "build", "tooling"))
    return home


def run_in_terminal(argv, cwd):
    """Runs argv with a pseudo-terminal as its output; answers (status, the lines it printed)."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QUARN_BUILD_DIR")}
    env["TERM"] = "xterm"
    master, slave = pty.openpty()
    proc = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=slave, stderr=slave,
                            start_new_session=True)
    os.close(slave)
    data = bytearray()
    deadline = time.monotonic() + HANG_GUARD_SECONDS
    while True:
        if time.monotonic() > deadline:
            # ./play hands the signal on to the player, which ends through its shutdown.
            proc.send_signal(signal.SIGTERM)
            data += b"\n[hang guard: no end within %d s]\n" % HANG_GUARD_SECONDS
            break
        ready, _, _ = select.select([master], [], [], 5.0)
        if not ready:
            continue
        try:
            chunk = os.read(master, 65536)
        except OSError:  # EIO: every writer of the terminal has closed it
            break
        if not chunk:
            break
        data += chunk
    status = proc.wait()
    os.close(master)
    return status, data.decode("utf-8", "replace").replace("\r\n", "\n").split("\n")


def main():
    root = os.path.abspath(sys.argv[1])
    build = os.path.abspath(sys.argv[2])
    if not os.access(os.path.join(build, "tooling", "Quarn.app", "Quarn"), os.X_OK):
        print("FAIL the tooling player is not built in %s (ninja play)" % build)
        return 1
    with tempfile.TemporaryDirectory() as scratch:
        home = checkout(root, build, scratch)
        status, lines = run_in_terminal([os.path.join(scratch, "play"), "--no-build"], scratch)
        shown = "\n".join(lines[-80:])
        check("the demo ends with status 0", status == 0, "status %d\n%s" % (status, shown))
        results = [i for i, line in enumerate(lines) if RESULT.match(line)]
        check("the demo ends with one result line", len(results) == 1, shown)
        if not results:
            return 1
        # The player's lines before the result (./play's own "play: ..." lines aside).
        before = [line for line in lines[:results[0]] if line.strip() and not line.startswith("play: ")]
        check("at most %d lines before the result" % MAX_LINES, len(before) <= MAX_LINES,
              "%d lines:\n%s" % (len(before), "\n".join(before)))
        for what, bad in (("the board's test lines", re.compile(r"^(LOG|TIME|PANEL|FINAL) ")),
                          ("the sound library's lines", re.compile(r"ALSA")),
                          ("the GL context's details", GL_DETAILS),
                          ("a message over several lines", re.compile(r"^\(Filename: ")),
                          ("a settings manager made from code", re.compile(r"^Loading manager failed"))):
            found = [line[:160] for line in before if bad.search(line)]
            check("no line of %s on the terminal" % what, not found, "\n".join(found[:10]))

        with open(os.path.join(scratch, "out", "demo.log"), encoding="utf-8", errors="replace") as f:
            log = f.read().splitlines()
        moves = int(RESULT.match(lines[results[0]]).group(1))
        moved = [line for line in log if line.startswith("LOG ") and "result=moved" in line]
        check("out/demo.log keeps the board's lines the result counts",
              moves > 0 and len(moved) == moves and sum(line.startswith("FINAL ") for line in log) == 1,
              "%d moves in the result, %d LOG lines" % (moves, len(moved)))
        with open(os.path.join(home, "Library", "Logs", "Quarn.log"), encoding="utf-8", errors="replace") as f:
            system_log = f.read()
        check("the home's log has the GL context's details",
              re.search(r"\] Renderer: \S", system_log) is not None and re.search(r"\bGL_\w+_", system_log) is not None)

    if FAILURES:
        print("%d failed" % len(FAILURES))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
