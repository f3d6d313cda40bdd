#!/usr/bin/env python3
"""CheckGalleryWindow.py PLAY BUILD: ./play --no-build --scene tests/tilemap in a window on a virtual
X screen (Xvfb, xdotool: xwindow from PYTHONPATH) is titled "Quarn - tests/tilemap", and ends
with status 143 through its shutdown on SIGTERM."""
import os
import subprocess
import sys

import xwindow
from quarn_checks.player import kill_group, stop_player

SCENE = "tests/tilemap"


def main(play, build):
    missing = xwindow.missing_tools()
    if missing:
        print("missing %s (scripts/setup installs xvfb, xdotool and x11-apps)" % ", ".join(missing))
        return 1
    with xwindow.VirtualScreen(1280, 800) as screen:
        env = screen.env()
        env.update(QUARN_BUILD_DIR=build, MONO_CRASH_NOFILE="1")
        proc = subprocess.Popen([play, "--no-build", "--scene", SCENE], env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, errors="replace", start_new_session=True)
        try:
            window = screen.find_window(proc.pid, timeout=120)
            title = screen.xdotool("getwindowname", str(window.wid)).strip()
            out, told = stop_player(proc, 60)
        finally:
            if proc.poll() is None:
                kill_group(proc)
                proc.wait()
    print("window title %r, %s" % (title, told))
    if title != "Quarn - " + SCENE or proc.returncode != 143:
        print(out[-3000:])
        print("wrong: want the title 'Quarn - %s' and status 143" % SCENE)
        return 1
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
