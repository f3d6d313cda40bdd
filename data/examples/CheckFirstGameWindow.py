#!/usr/bin/env python3
"""CheckFirstGameWindow.py SOURCE BUILD FRAMES: the first game (data/examples/first-game) in a window
on a virtual X screen (Xvfb, xdotool: xwindow from PYTHONPATH), as docs/making-a-game.md tells a
reader to play it. A copy of the example outside the tree is run with ./play --game; the window is
titled with the folder's name, real key presses (Right, D, Up) step the walker, each step logged
with its sound, and the window's picture shows the walker two units right and one up of the middle
(the screenshot goes to FRAMES/first-game-window.png). SIGTERM ends it through its shutdown (143).
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading

import xwindow
from quarn_checks.player import describe_status, kill_group

NAME = "first-game-window-test"
# 640 x 480 at 32 pixels a unit: the walker's middle from (320, 240) to (384, 208).
SIZE = (640, 480)
POINTS = [
    ("walker's body", (384, 220), (255, 177, 59)),
    ("walker's left eye", (373, 201), (43, 43, 43)),
    ("grass where the walker started", (320, 250), (92, 158, 84)),
    ("grass right of the walker", (420, 208), (92, 158, 84)),
]
STEPS = [
    "Walker stepped right to (1, 0) and played Step",
    "Walker stepped right to (2, 0) and played Step",
    "Walker stepped up to (2, 1) and played Step",
]


def near(a, b, tolerance=8):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def read_lines(stream, lines):
    for line in stream:
        lines.append(line.rstrip("\n"))


def picture_problem(image):
    """None once the walker shows where the three steps take it, else what the picture shows."""
    if (image.width, image.height) != SIZE:
        return "the window is %d x %d" % (image.width, image.height)
    wrong = ["%s at (%d, %d) is %s" % (name, x, y, image.pixel(x, y)) for name, (x, y), colour in POINTS
             if not near(image.pixel(x, y), colour)]
    return "; ".join(wrong) or None


def main(source, build, frames):
    missing = xwindow.missing_tools()
    if missing:
        print("missing %s (scripts/setup installs xvfb, xdotool and x11-apps)" % ", ".join(missing))
        return 1
    temp = tempfile.mkdtemp(prefix="first-game-window-")
    folder = os.path.join(temp, NAME)
    shutil.copytree(os.path.join(source, "data", "examples", "first-game"), folder)
    failures = []
    try:
        with xwindow.VirtualScreen(1280, 800) as screen:
            env = screen.env()
            env.update(QUARN_BUILD_DIR=build, MONO_CRASH_NOFILE="1")
            proc = subprocess.Popen([os.path.join(source, "play"), "--game", folder], env=env,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace",
                                    start_new_session=True)
            try:
                lines = []
                reader = threading.Thread(target=read_lines, args=(proc.stdout, lines), daemon=True)
                reader.start()
                window = screen.find_window(proc.pid, timeout=300)
                title = screen.xdotool("getwindowname", str(window.wid)).strip()

                def logged(prefix):
                    return lambda: sum(1 for l in list(lines) if l.startswith(prefix))

                # The keys once the walker has started, each once the step before it is logged
                # (a step a frame: two presses in one frame would make one step).
                xwindow.wait_until(logged("Walker ready at "), bool, "the walker's start line", timeout=300, fail=print)
                for n, key in enumerate(("Right", "d", "Up"), 1):
                    window.key(key)
                    xwindow.wait_until(logged("Walker stepped"), lambda count: count >= n,
                                       "step %d logged after the %s key" % (n, key), fail=print)
                os.makedirs(frames, exist_ok=True)
                image = window.wait_for_picture(picture_problem, "the walker two right and one up of the middle",
                                                os.path.join(frames, "first-game-window.png"), fail=print)
                # The reader thread has the player's output: stop it here, not through stop_player,
                # which reads the output itself.
                proc.send_signal(signal.SIGTERM)
                try:
                    proc.wait(timeout=60)
                    told = describe_status(proc.returncode)
                except subprocess.TimeoutExpired:
                    kill_group(proc)
                    proc.wait()
                    told = "did not end within 60 s of SIGTERM; killed"
                reader.join(60)
                out = "\n".join(lines) + "\n"
            finally:
                if proc.poll() is None:
                    kill_group(proc)
                    proc.wait()
    finally:
        shutil.rmtree(temp, ignore_errors=True)
        shutil.rmtree(os.path.join(build, "games", NAME), ignore_errors=True)
    print("window title %r, %s, picture %d x %d" % (title, told, image.width, image.height))
    if title != "Quarn - " + NAME:
        failures.append("the title is %r, not 'Quarn - %s'" % (title, NAME))
    if proc.returncode != 143:
        failures.append("%s, not exit status 143 (SIGTERM through the shutdown)" % told)
    steps = [l.strip() for l in out.splitlines() if l.startswith("Walker stepped")]
    print("steps logged: %s" % steps)
    if steps != STEPS:
        failures.append("the steps logged are not %s" % STEPS)
    if (image.width, image.height) != SIZE:
        failures.append("the window is %d x %d, not %d x %d" % (image.width, image.height, SIZE[0], SIZE[1]))
    else:
        for name, (x, y), colour in POINTS:
            got = image.pixel(x, y)
            print("%s at (%d, %d): %s (want %s)" % (name, x, y, got, colour))
            if not near(got, colour):
                failures.append("%s at (%d, %d) is %s, not %s" % (name, x, y, got, colour))
    for f in failures:
        print("wrong: " + f)
    if failures:
        print(out[-4000:])
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*(os.path.abspath(a) for a in sys.argv[1:])))
