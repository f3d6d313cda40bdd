#!/usr/bin/env python3
"""CheckWatch.py SOURCE BUILD FRAMES: ./play --game DIR --watch in a window on a virtual X screen
(Xvfb, xdotool: xwindow from PYTHONPATH; CTest data.Examples.WatchInAWindow).

A copy of data/examples/first-game outside the tree runs with --watch. Then:
  - the camera's clear colour in Meadow.yaml is changed: the watch builds the data again and the
    same player (same process, same window) shows the new colour within a few seconds, the walker
    still in the middle;
  - Walker.cs is broken: the C# compiler's error is printed with the file and line, the watch says
    the build failed, and the same player goes on showing the level as it was;
  - Walker.cs is mended with a new line to log: the scripts run compiled ahead of time inside the
    player, so the watch starts a new player (a new window) with them;
  - SIGTERM to ./play ends the player through its shutdown (143), and ./play with it.
The screenshots go to FRAMES.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

import xwindow
from quarn_checks.player import describe_status, kill_group

NAME = "watch-window-test"
GRASS = (92, 158, 84)       # [0.36, 0.62, 0.33]
RED = (204, 26, 26)         # [0.8, 0.1, 0.1]
BODY = (255, 177, 59)
OLD_COLOUR = "m_BackGroundColor: [0.36, 0.62, 0.33, 1]"
NEW_COLOUR = "m_BackGroundColor: [0.8, 0.1, 0.1, 1]"
# Named points of the 640 x 480 picture: the meadow's corner and the walker's body in the middle.
CORNER = (40, 440)
WALKER = (320, 252)


def near(a, b, tolerance=8):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


class Output:
    """./play's lines as they come."""

    def __init__(self, stream):
        self.lines = []
        self._lock = threading.Lock()
        self._thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self._thread.start()

    def _read(self, stream):
        for line in stream:
            with self._lock:
                self.lines.append(line.rstrip("\n"))

    def wait_for(self, predicate, timeout):
        deadline = time.time() + timeout
        while time.time() < deadline:
            with self._lock:
                found = [l for l in self.lines if predicate(l)]
            if found:
                return found
            time.sleep(0.2)
        return []

    def text(self):
        with self._lock:
            return "\n".join(self.lines)


def edit(path, old, new):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if old not in text:
        return False
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace(old, new, 1))
    return True


def main(source, build, frames):
    missing = xwindow.missing_tools()
    if missing:
        print("missing %s (scripts/setup installs xvfb, xdotool and x11-apps)" % ", ".join(missing))
        return 1
    failures = []

    def expect(ok, what):
        print("%s: %s" % ("ok" if ok else "FAIL", what))
        if not ok:
            failures.append(what)
        return ok

    temp = tempfile.mkdtemp(prefix="watch-window-")
    folder = os.path.join(temp, NAME)
    shutil.copytree(os.path.join(source, "data", "examples", "first-game"), folder)
    os.makedirs(frames, exist_ok=True)
    out = None
    try:
        with xwindow.VirtualScreen(1280, 800) as screen:
            env = screen.env()
            env.update(QUARN_BUILD_DIR=build, MONO_CRASH_NOFILE="1")
            proc = subprocess.Popen([os.path.join(source, "play"), "--game", folder, "--watch"], cwd=source, env=env,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace",
                                    start_new_session=True)
            out = Output(proc.stdout)
            try:
                window = screen.find_window(proc.pid, timeout=300, name="Quarn - " + NAME)
                player = int(screen.xdotool("getwindowpid", str(window.wid)).strip())
                expect(player != proc.pid, "the player (%d) runs under the watch (%d)" % (player, proc.pid))
                # The meadow as built.
                image = window.wait_for_picture(
                    lambda i: None if near(i.pixel(*CORNER), GRASS) else "%s at %s" % (i.pixel(*CORNER), CORNER),
                    "the meadow's grass", os.path.join(frames, "watch-1-meadow.png"), fail=print)
                expect(near(image.pixel(*CORNER), GRASS), "the meadow's corner is grass: %s" % (image.pixel(*CORNER),))

                # A scene value changed: the same player shows it.
                expect(edit(os.path.join(folder, "Meadow.yaml"), OLD_COLOUR, NEW_COLOUR), "Meadow.yaml changed")
                reloaded = out.wait_for(lambda l: "the running level loads again" in l, 120)
                expect(bool(reloaded), "the watch built the data again and reloads the level")
                # The level loaded again: the new colour, the walker back in the middle.
                image = window.wait_for_picture(
                    lambda i: None if near(i.pixel(*CORNER), RED) and near(i.pixel(*WALKER), BODY) else
                    "%s at %s, %s at %s" % (i.pixel(*CORNER), CORNER, i.pixel(*WALKER), WALKER),
                    "the red meadow with the walker", os.path.join(frames, "watch-2-red-meadow.png"), fail=print)
                expect(near(image.pixel(*CORNER), RED), "the new clear colour shows: %s (want %s)" %
                       (image.pixel(*CORNER), RED))
                expect(near(image.pixel(*WALKER), BODY), "the walker is still in the middle: %s" %
                       (image.pixel(*WALKER),))
                now = int(screen.xdotool("getwindowpid", str(window.wid)).strip())
                expect(now == player and proc.poll() is None, "the same player shows it (pid %d, then %d)" % (player, now))
                expect(any(l.startswith("Reloading the level 'Meadow' (0)") for l in out.lines),
                       "the player says it reloads the level")

                # A script that does not compile: the error, and the running game goes on.
                script = os.path.join(folder, "scripts", "Walker.cs")
                with open(script, encoding="utf-8") as f:
                    lines = f.read().count("\n")
                with open(script, "a", encoding="utf-8") as f:
                    f.write("this is not C#\n")
                failed = out.wait_for(lambda l: "the build failed; the game goes on as it was" in l, 300)
                expect(bool(failed), "the watch says the build failed")
                errors = [l for l in out.lines if "Walker.cs(%d," % (lines + 1) in l and "error CS" in l]
                expect(bool(errors), "the compiler's error names Walker.cs, line %d: %s" % (lines + 1, errors[:1]))
                # What must not happen has no line to wait for: a second for the player to change.
                time.sleep(1)
                image = window.screenshot()
                image.write_png(os.path.join(frames, "watch-3-after-broken-script.png"))
                now = int(screen.xdotool("getwindowpid", str(window.wid)).strip())
                expect(now == player and proc.poll() is None, "the same player goes on (pid %d, then %d)" % (player, now))
                expect(near(image.pixel(*CORNER), RED) and near(image.pixel(*WALKER), BODY),
                       "the level stays as it was: %s, %s" % (image.pixel(*CORNER), image.pixel(*WALKER)))

                # The script mended with a new line to log: the player, which runs the scripts
                # compiled ahead of time, starts again with them.
                with open(script, encoding="utf-8") as f:
                    text = f.read().replace("this is not C#\n", "")
                with open(script, "w", encoding="utf-8") as f:
                    f.write(text.replace('"Walker ready at "', '"Walker here at "'))
                restarted = out.wait_for(lambda l: "the scripts changed; the game starts again with them" in l, 300)
                expect(bool(restarted), "the watch starts the player again with the new scripts")
                here = out.wait_for(lambda l: l.startswith("Walker here at (0, 0)"), 120)
                expect(bool(here), "the new scripts run: %s" % here[:1])
                window = screen.find_window(proc.pid, timeout=120, name="Quarn - " + NAME)
                now = int(screen.xdotool("getwindowpid", str(window.wid)).strip())
                expect(now != player, "a new player runs them (pid %d, then %d)" % (player, now))

                proc.send_signal(signal.SIGTERM)
                try:
                    told = describe_status(proc.wait(timeout=60))
                except subprocess.TimeoutExpired:
                    told = "did not end within 60 s of SIGTERM; killed"
                expect(proc.returncode == 143, "SIGTERM ended the player and ./play through the shutdown (%s)" % told)
            finally:
                if proc.poll() is None:
                    kill_group(proc)
                    proc.wait()
    finally:
        shutil.rmtree(temp, ignore_errors=True)
        shutil.rmtree(os.path.join(build, "games", NAME), ignore_errors=True)
    if failures and out is not None:
        print(out.text()[-5000:])
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*(os.path.abspath(a) for a in sys.argv[1:])))
