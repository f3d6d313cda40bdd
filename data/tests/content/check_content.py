#!/usr/bin/env python3
"""Runs the content test bundle headless on the full-AOT player and checks its picture.

  check_content.py --play ./play --build-dir DIR --frames-out OUT

Frames 1 to 3 are written as PNGs (OUT); the last is read at named points: the clear colour, the
two atlas tiles (fill, frame, their FreeType digits in the text colour), the drawn badge (its
gradient, the transparent outside of its rounded corner). The scene's log names the atlas's
sprites and the generated clips' shapes (a click and the kinds of sound the game uses).
"""
import argparse
import os
import shutil
import sys

from quarn_checks import png
from quarn_checks.player import headless_env, run_player


def fail(message, out):
    sys.exit(message + "\n--- player output ---\n" + out)


# (x, y) from the top-left corner: the expected colour and its tolerance.
POINTS = {
    "background": ((2, 2), (51, 51, 51), 2),
    "tile2 fill": ((14, 22), (238, 228, 218), 2),
    "tile2 frame": ((32, 17), (187, 173, 160), 2),
    "tile2048 fill": ((78, 22), (237, 194, 46), 2),
    "badge gradient, middle row": ((40, 96), (31, 63, 189), 4),
    "badge gradient, near the top": ((64, 81), (46, 93, 249), 4),
    "outside the badge's rounded corner": ((33, 111), (51, 51, 51), 2),
}
# Boxes (left, top, right, bottom) and the colour of the text drawn in them, with the least count
# of pixels in that colour.
TEXT = {
    "the digit on tile2": ((8, 16, 56, 64), (119, 110, 101), 60),
    "the number on tile2048": ((72, 16, 120, 64), (249, 246, 242), 40),
    "the badge's text": ((32, 80, 96, 112), (255, 255, 255), 40),
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--play", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--frames-out", required=True)
    args = parser.parse_args()

    shutil.rmtree(args.frames_out, ignore_errors=True)
    env = headless_env(args.build_dir)
    done = run_player([args.play, "--no-build", "--frames", "3", "--frames-out", args.frames_out, "--frame-every", "1"],
                      env=env, capture_output=True, text=True, timeout=200)
    out = done.stdout + done.stderr
    if done.returncode != 0:
        fail("the player failed: %s" % done.status, out)
    lines = [line.strip() for line in done.stdout.splitlines() if line.startswith("ContentScene")]
    clips = [("click", 1, 2205), ("music", 1, 44100), ("slide", 1, 2646), ("merge", 1, 7938), ("appear", 1, 1764),
             ("newBest", 1, 13230), ("win", 2, 30870)]
    expected = ["ContentScene tiles 2 tile2 tile2048"] + [
        "ContentScene clip %s %d ch 22050 Hz %d samples" % clip for clip in clips]
    for wanted in expected:
        if wanted not in lines:
            fail("the scene did not log \"%s\" (logged: %s)" % (wanted, lines), out)

    names = sorted(name for name in os.listdir(args.frames_out) if name.endswith(".png"))
    if not names:
        fail("no frames in %s" % args.frames_out, out)
    last = os.path.join(args.frames_out, names[-1])
    width, height, rows = png.read_rgb(last)
    if (width, height) != (128, 128):
        fail("%s is %d x %d, not 128 x 128" % (last, width, height), out)
    problems = []
    for name, ((x, y), want, tolerance) in POINTS.items():
        if not png.near(rows[y][x], want, tolerance):
            problems.append("%s at (%d, %d): %s, expected %s" % (name, x, y, rows[y][x], want))
    for name, ((left, top, right, bottom), want, least) in TEXT.items():
        count = sum(1 for y in range(top, bottom) for x in range(left, right) if png.near(rows[y][x], want, 12))
        if count < least:
            problems.append("%s: %d pixels of %s, expected at least %d" % (name, count, want, least))
    if problems:
        fail("%s:\n  %s" % (last, "\n  ".join(problems)), out)
    print("picture: %d points and %d texts as expected (%s)" % (len(POINTS), len(TEXT), last))


if __name__ == "__main__":
    main()
