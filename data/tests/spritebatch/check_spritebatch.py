#!/usr/bin/env python3
"""Runs the static-batch test bundle headless on the full-AOT player and checks its picture.

  check_spritebatch.py --play ./play --build-dir DIR --frames-out OUT

Frames 1 to 5 are written as PNGs (OUT/picture) of the 64 x 64 screen, one unit one pixel, pixels
counted from the bottom left. The batch draws the red sprite at (-16, 16) and its child at
(16, 16), and the white label "AB" with its lower left at (-16, -8), as one mesh of two sub-meshes;
a ray from the camera through (48, 48) hits the batch's mesh collider, one through (48, 16) nothing.
"""
import argparse
import os
import shutil
import sys

from quarn_checks import png
from quarn_checks.player import headless_env, run_player

WHITE, BLACK, RED = (255, 255, 255), (0, 0, 0), (255, 0, 0)
POINTS = {(16, 48): RED, (48, 48): RED, (18, 28): WHITE, (26, 28): WHITE, (48, 16): BLACK, (22, 28): BLACK, (32, 48): BLACK}
LINES = [
    "SpriteBatchScene mesh of 16 vertices in 2 sub-meshes, 2 materials; collider of 16 vertices",
    "SpriteBatchScene ray through (48, 48) hits the batch",
    "SpriteBatchScene ray through (48, 16) hits nothing",
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--play", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--frames-out", required=True)
    args = parser.parse_args()
    folder = os.path.join(args.frames_out, "picture")
    shutil.rmtree(folder, ignore_errors=True)
    env = headless_env(args.build_dir)
    done = run_player([args.play, "--no-build", "--frames", "5", "--frames-out", folder, "--frame-every", "1"],
                      env=env, capture_output=True, text=True, timeout=200)
    out = done.stdout + done.stderr
    if done.returncode != 0:
        sys.exit("the player failed: %s:\n%s" % (done.status, out))
    if "Attempting to JIT compile method" in out:
        sys.exit("the full-AOT player tried to compile a method:\n" + out)
    logged = [line.strip() for line in out.splitlines() if line.startswith("SpriteBatchScene")]
    problems = ["missing line %r" % line for line in LINES if line not in logged]
    names = sorted(name for name in os.listdir(folder) if name.endswith(".png"))
    if not names:
        problems.append("no frames written")
    for name in names:
        width, height, rows = png.read_rgb(os.path.join(folder, name))
        if (width, height) != (64, 64):
            problems.append("%s is %d x %d, not 64 x 64" % (name, width, height))
            continue
        for (x, y), want in sorted(POINTS.items()):
            got = rows[height - 1 - y][x]
            if any(abs(a - b) > 1 for a, b in zip(got, want)):
                problems.append("%s (%d, %d): %s, expected %s" % (name, x, y, got, want))
    if problems:
        sys.exit("\n".join(problems) + "\n--- player output ---\n" + out)
    print("picture: %d frames (%s); %s" % (len(names), folder, "; ".join(LINES)))


if __name__ == "__main__":
    main()
