#!/usr/bin/env python3
"""Runs the UI text bundle headless on the full-AOT player and checks the written frame.

  check_uitext.py --play ./play --build-dir DIR --frames-out OUT

The data-built label "A[FF0000]B[-]" of the test font (native size, top-left at (-24, 16), black
shadow): A white over columns 9-16, rows 20-31, B red over 20-29, the shadow black at (17, 26) and
(30, 26); (18, 26), (31, 26) and row 19 the green clear colour. The engine-font label "H" lights
the box its logged glyph metrics give, with a stem pixel of 250 or more in each row below its
antialiased top edge, and nothing
outside it (below row 32, the bitmap label's lowest shadow row, where it is drawn alone).
"""
import argparse
import math
import os
import re
import shutil
import sys

from quarn_checks import png
from quarn_checks.player import headless_env, run_player

GREEN, RED, WHITE, BLACK = (0, 255, 0), (255, 0, 0), (255, 255, 255), (0, 0, 0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--play", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--frames-out", required=True)
    args = parser.parse_args()

    folder = os.path.join(args.frames_out, "labels")
    shutil.rmtree(folder, ignore_errors=True)
    env = headless_env(args.build_dir)
    done = run_player([args.play, "--no-build", "--frames", "6", "--frames-out", folder, "--frame-every", "1"],
                      env=env, capture_output=True, text=True, timeout=200)
    out = done.stdout + done.stderr

    def fail(message):
        sys.exit(message + "\n--- player output ---\n" + out)

    if done.returncode != 0:
        fail("the player failed: %s" % done.status)
    if "JIT compile" in out:
        fail("a method was compiled at run time")
    if "UIText bitmap font usable True glyphs 4 kerning -2" not in out:
        fail("the data-built font did not load whole")
    m = re.search(r"UIText engine H vert (\S+) (\S+) (\S+) (\S+) baseline (\S+) at (\S+) (\S+)", out)
    if not m:
        fail("no engine-font metrics logged")
    vx, vy, vw, vh, base, lx, ly = (float(v) for v in m.groups())

    frames = sorted(f for f in os.listdir(folder) if f.endswith(".png"))
    if len(frames) < 4:
        fail("expected frames in %s: %s" % (folder, frames))
    path = os.path.join(folder, frames[-1])
    width, height, channels, rows = png.read_png(path)
    if (width, height) != (64, 64):
        fail("%s is %d x %d, not 64 x 64" % (path, width, height))

    def px(x, y):
        return tuple(rows[y][x * channels:x * channels + 3])

    problems = []

    def expect(what, x, y, colour):
        if px(x, y) != colour:
            problems.append("%s at (%d, %d): %s, expected %s" % (what, x, y, px(x, y), colour))

    for x in range(9, 17):
        for y in (20, 25, 31):
            expect("A", x, y, WHITE)
    for x in range(20, 30):
        for y in (20, 25, 31):
            expect("B", x, y, RED)
    expect("A's shadow", 17, 26, BLACK)
    expect("B's shadow", 30, 26, BLACK)
    for x, y in ((18, 26), (31, 26), (19, 26)):
        expect("clear", x, y, GREEN)
    for x in range(0, 64):
        expect("row 19", x, 19, GREEN)

    # The engine glyph's quad in label pixels: x from vx, y from (vy + vh) - baseline to that
    # minus vh (the engine's heights run downward, so vh < 0). The label's top-left is (lx, ly) of
    # the root, whose origin is mid-screen with y up; rows count from the top.
    left = 32 + lx + vx
    right = left + vw
    row_a = 32 - (ly + vy + vh - base)
    row_b = row_a + vh
    x0, x1 = int(math.floor(left)), int(math.ceil(right))
    y0, y1 = int(math.floor(min(row_a, row_b))), int(math.ceil(max(row_a, row_b)))
    if not (33 <= y0 < y1 <= 64 and 0 <= x0 < x1 <= 64):
        fail("the H box %s is not below the bitmap label" % ((x0, x1, y0, y1),))
    # Every row of the box is lit; below the top one (the cap height's antialiased edge: DejaVu
    # Sans' 'H' is 11.7 px high at 16 px) each row holds a stem pixel of full brightness.
    for y in range(y0, y1):
        brightest = max(px(x, y)[0] for x in range(x0, x1))
        if brightest < (250 if y > y0 else 100):
            problems.append("H row %d: brightest red %d" % (y, brightest))
    for y in range(33, 64):
        for x in range(64):
            if (x0 <= x < x1 and y0 <= y < y1):
                continue
            if px(x, y) != GREEN:
                problems.append("outside the H box at (%d, %d): %s" % (x, y, px(x, y)))
    if problems:
        fail("%s, H box %s:\n%s" % (path, (x0, x1, y0, y1), "\n".join(problems[:20])))
    print("labels: %s; H box columns %d-%d rows %d-%d" % (path, x0, x1 - 1, y0, y1 - 1))


if __name__ == "__main__":
    main()
