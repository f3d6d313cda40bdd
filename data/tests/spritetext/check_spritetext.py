#!/usr/bin/env python3
"""Runs the sprite-text test bundle headless on the full-AOT player and checks its picture.

  check_spritetext.py --play ./play --build-dir DIR --frames-out OUT

Frames 1 to 50 are written as PNGs (OUT/picture) of the 64 x 64 screen, one unit one pixel, pixels
counted from the bottom left. The label "A^c0F0FB" (white A, green B) at (-16, -8) changes to "B"
in frame 30; the cropped sprite at (16, 16) shows the red left half only; the animated sprite at
(-16, 16) is red 0.25 s after its clip started and blue 0.75 s after (the frames whose logged
times are nearest).
"""
import argparse
import os
import re
import shutil
import sys

from quarn_checks import png
from quarn_checks.player import headless_env, run_player

WHITE, GREEN, BLACK, RED, BLUE = (255, 255, 255), (0, 255, 0), (0, 0, 0), (255, 0, 0), (0, 0, 255)

# Frame number: {(x, y from the bottom): colour}.
# Frame counts of the scene's Updates (Time.frameCount; the PNGs are numbered by the player's loop,
# which starts counting after the launch's first Updates: the checker maps one onto the other).
LABEL = {
    5: {(18, 28): WHITE, (26, 28): GREEN, (22, 28): BLACK, (18, 34): BLACK, (44, 48): RED, (52, 48): BLACK},
    29: {(18, 28): WHITE, (26, 28): GREEN},
    30: {(18, 28): WHITE, (26, 28): BLACK, (44, 48): RED, (52, 48): BLACK},
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--play", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--frames-out", required=True)
    args = parser.parse_args()
    folder = os.path.join(args.frames_out, "picture")
    shutil.rmtree(folder, ignore_errors=True)
    env = headless_env(args.build_dir)
    done = run_player([args.play, "--no-build", "--frames", "50", "--frames-out", folder, "--frame-every", "1"],
                      env=env, capture_output=True, text=True, timeout=200)
    out = done.stdout + done.stderr
    if done.returncode != 0:
        sys.exit("the player failed: %s:\n%s" % (done.status, out))
    if "Attempting to JIT compile method" in out:
        sys.exit("the full-AOT player tried to compile a method:\n" + out)
    start = re.search(r"SpriteTextScene ready: label \"A\^c0F0FB\", clip started in frame \d+ at ([0-9.]+)", out)
    times = {int(f): float(t) for f, t in re.findall(r"SpriteTextScene frame (\d+) at ([0-9.]+)", out)}
    if not start or not times:
        sys.exit("the scene did not log its start and frames:\n" + out)
    begun = float(start.group(1))

    def nearest(seconds):
        return min(times, key=lambda f: abs(times[f] - begun - seconds))

    expected = dict((frame, dict(points)) for frame, points in LABEL.items())
    for seconds, colour in ((0.25, RED), (0.75, BLUE)):
        expected.setdefault(nearest(seconds), {})[(16, 48)] = colour
    names = sorted(name for name in os.listdir(folder) if name.endswith(".png"))
    # The last Update belongs to the last PNG.
    offset = max(times) - len(names)
    problems = []
    for frame, points in sorted(expected.items()):
        number = frame - offset
        if number < 1 or number > len(names):
            problems.append("frame %d was not written (%d frames)" % (number, len(names)))
            continue
        width, height, rows = png.read_rgb(os.path.join(folder, names[number - 1]))
        if (width, height) != (64, 64):
            problems.append("%s is %d x %d" % (names[number - 1], width, height))
            continue
        for (x, y), want in points.items():
            got = rows[height - 1 - y][x]
            if any(abs(a - b) > 2 for a, b in zip(got, want)):
                problems.append("frame %d (%s) at (%d, %d): %s, expected %s" % (frame, names[number - 1], x, y, got, want))
    if problems:
        sys.exit("\n".join(problems) + "\n--- player output ---\n" + out)
    print("picture: frames %s checked (%s)" % (", ".join("%d (%s)" % (n, names[n - offset - 1]) for n in sorted(expected)), folder))


if __name__ == "__main__":
    main()
