#!/usr/bin/env python3
"""A remembered window too small to play in reopens at a usable size, in a real window.

  remembered_window_test.py --bundle DIR --runs DIR --shots DIR

The home remembers a 1 x 1 window (Library/Preferences/quarn.window.defaults, written as the
store's first version, which the store still reads): the game's window opens at its minimum,
the 640 x 960 picture scaled to 160 pixels on its shorter side (160 x 240), at the remembered
place. Then the window is shrunk to 40 x 30 (the screen has no window manager to hold it at its
minimum) and closed, and the next launch opens it at 160 x 240 again. A screenshot of each
window lands in --shots.
"""
import os
import subprocess

import xwindow
from quarn_checks.player import describe_status
from window_test import fail, start_test

MINIMUM = (160, 240)
KEYS = ("HostWindowX", "HostWindowY", "HostWindowWidth", "HostWindowHeight")


def remember(home, frame):
    text = "QuarnDefaults 1\n"
    for key, value in zip(KEYS, frame):
        body = str(value)
        text += "ni %d %d\n%s%s\n" % (len(key), len(body), key, body)
    with open(os.path.join(home, "Library", "Preferences", "quarn.window.defaults"), "w") as f:
        f.write(text)


def launch(screen, home, out_path):
    env = screen.env(dict(os.environ, MONO_CRASH_NOFILE="1"))
    with open(out_path, "w") as out:
        return subprocess.Popen([os.path.join(home, "Quarn.app", "Quarn"), "--home", home], env=env, stdout=out,
                                stderr=subprocess.STDOUT)


def end(proc, win, out_path):
    win.close()
    try:
        status = proc.wait(timeout=60)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        fail("the player did not end after its window was closed", out_path)
    if status != 0:
        fail("the player ended after its window was closed: %s" % describe_status(status), out_path)


def main():
    args, home = start_test()
    remember(home, (300, 200, 1, 1))
    with xwindow.VirtualScreen(1920, 1080) as screen:
        out_path = os.path.join(args.runs, "out-1.txt")
        proc = launch(screen, home, out_path)
        try:
            win = screen.find_window(proc.pid)
            win.wait_for_geometry(lambda g: g == (300, 200) + MINIMUM,
                                  "a remembered 1 x 1 window at its remembered place (300, 200) and %d x %d" % MINIMUM,
                                  fail=lambda m: fail(m, out_path))
            win.screenshot(os.path.join(args.shots, "1-from-1x1.png"))
            win.resize(40, 30)
            # The player takes the resize before the close that follows it.
            win.wait_for_geometry(lambda g: g[2:] == (40, 30), "the window shrunk to 40 x 30",
                                  fail=lambda m: fail(m, out_path))
            end(proc, win, out_path)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()

        out_path = os.path.join(args.runs, "out-2.txt")
        proc = launch(screen, home, out_path)
        try:
            win = screen.find_window(proc.pid)
            win.wait_for_geometry(lambda g: g[2:] == MINIMUM, "after a run shrunk to 40 x 30, the window at %d x %d"
                                  % MINIMUM, fail=lambda m: fail(m, out_path))
            win.screenshot(os.path.join(args.shots, "2-after-40x30.png"))
            end(proc, win, out_path)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
    print("PASS: a 1 x 1 and a 40 x 30 remembered window reopen at %d x %d" % MINIMUM)


if __name__ == "__main__":
    main()
