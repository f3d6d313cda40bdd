#!/usr/bin/env python3
"""Runs the UI motion test bundle headless on the full-AOT player with a scripted press of the
button (finger down at 0.5 s, up at 1.0 s) and reads the frames back.

  check_uimotion.py --play ./play --build-dir DIR --input PRESS --frames-out OUT

Every frame is written as a PNG (OUT/press). The scene logs each frame's number and real time;
the frame counted N is the PNG numbered N - 1 (one frame is presented before the first counted
one). Checked: from 0.75 s until the release the button's centre is 127-128 grey and its middle
row spans 50 or 51 px (tint 0.5, scale 1.05); from 0.25 s after the release it is white and 48 px
wide (a touch leaves no hover behind); "OnPlay" reaches the logger once, in the release frame,
as does the click sound (the effect source appears on the main camera then); the red sprite is
black (alpha 0) before the release and full red from 1.55 s.
"""
import argparse
import os
import re
import shutil
import sys

from quarn_checks import png
from quarn_checks.player import headless_env, run_player

BLACK, RED, WHITE = (0, 0, 0), (255, 0, 0), (255, 255, 255)
BUTTON_ROW, RED_ROW, CENTRE = 20, 52, 32


def read(path):
    return png.open_frame(path, 64)[2]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--play", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--input", required=True)
    parser.add_argument("--frames-out", required=True)
    args = parser.parse_args()

    folder = os.path.join(args.frames_out, "press")
    shutil.rmtree(folder, ignore_errors=True)
    env = headless_env(args.build_dir)
    done = run_player([args.play, "--no-build", "--frames", "90", "--input", args.input, "--frames-out", folder,
                       "--frame-every", "1"], env=env, capture_output=True, text=True, timeout=200)
    out = done.stdout + done.stderr

    def fail(message):
        sys.exit(message + "\n--- player output ---\n" + out)

    if done.returncode != 0:
        fail("the player failed: %s" % done.status)
    if "UI motion ready, root height 64, click click" not in out:
        fail("the scene was not made")
    if "JIT compile" in out:
        fail("a method was compiled at run time")

    # The log reaches both output streams: each line is counted once.
    logged = "\n".join(dict.fromkeys(line for line in out.splitlines() if line.startswith("UI motion "))) + "\n"
    times = {int(n): float(t) for n, t in re.findall(r"UI motion frame (\d+) time ([0-9.]+)\n", logged)}
    presses = re.findall(r"UI motion frame (\d+) play pressed (True|False)\n", logged)
    if [p for _, p in presses] != ["True", "False"]:
        fail("expected one press and one release: %s" % presses)
    release = int(presses[1][0])
    plays = [int(n) for n in re.findall(r"UI motion frame (\d+) logger OnPlay from play\n", logged)]
    if plays != [release]:
        fail("expected OnPlay once, in the release frame %d: %s" % (release, plays))
    sounds = [int(n) for n in re.findall(r"UI motion frame (\d+) effect source on the main camera, listener True\n", logged)]
    if sounds != [release]:
        fail("expected the click sound's source on the main camera in the release frame %d: %s" % (release, sounds))

    def frame(n):
        path = os.path.join(folder, "frame-%06d.png" % (n - 1))
        if not os.path.exists(path):
            fail("missing %s" % path)
        return read(path)

    def looks(n):
        px = frame(n)
        span = sum(1 for x in range(64) if px(x, BUTTON_ROW) != BLACK)
        return px(CENTRE, BUTTON_ROW), span, px(CENTRE, RED_ROW)

    # The last counted frame may end the run before it is presented.
    times = {n: t for n, t in times.items() if os.path.exists(os.path.join(folder, "frame-%06d.png" % (n - 1)))}
    released_at = times[release]
    held = [n for n in sorted(times) if times[n] >= 0.75 and n < release]
    after = [n for n in sorted(times) if times[n] >= released_at + 0.25]
    red = [n for n in sorted(times) if times[n] >= 1.55]
    if len(held) < 5 or len(after) < 5 or len(red) < 5:
        fail("too few frames: held %s, after %s, red %s" % (held, after, red))
    for n in held:
        centre, span, below = looks(n)
        if not all(127 <= c <= 128 for c in centre) or span not in (50, 51):
            fail("pressed, frame %d (%.3f s): centre %s, span %d" % (n, times[n], centre, span))
        if below != BLACK:
            fail("the red sprite shows before the click, frame %d: %s" % (n, below))
    for n in after:
        centre, span, _ = looks(n)
        if centre != WHITE or span != 48:
            fail("released, frame %d (%.3f s): centre %s, span %d" % (n, times[n], centre, span))
    for n in red:
        if looks(n)[2] != RED:
            fail("the faded-in sprite, frame %d (%.3f s): %s" % (n, times[n], looks(n)[2]))
    print("press: held grey at 50-51 px in %d frames, released at frame %d, white at 48 px in %d frames, "
          "red in %d frames (%s)" % (len(held), release, len(after), len(red), folder))


if __name__ == "__main__":
    main()
