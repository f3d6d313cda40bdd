#!/usr/bin/env python3
"""Runs the tile-map test bundle headless on the full-AOT player and checks its picture.

  check_tilemap.py --play ./play --build-dir DIR --frames-out OUT

The frames are written as PNGs (OUT); every frame shows the stored tiles (red, blue, nothing,
a greyed red) at named points; (44, 44) is black before frame 30 and red from frame 30 on, when
the scene script sets tile (5, 5) and rebuilds the map. Frames are the scene's Update counts
(Time.frameCount); the PNGs are numbered by the player's loop, which starts counting after the
launch's first Updates, so the last Update is mapped onto the last PNG.
"""
import argparse
import os
import re
import shutil
import sys

from quarn_checks import png
from quarn_checks.player import headless_env, run_player

STORED = {(4, 4): (255, 0, 0), (12, 4): (0, 0, 255), (20, 4): (0, 0, 0), (28, 4): (127, 0, 0)}
SET_TILE = (44, 44)


def pixel(rows, channels, point):
    x, y = point
    row = rows[63 - y]  # the PNG's top row first; the points count up from the bottom
    return tuple(row[x * channels:x * channels + 3])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--play", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--frames-out", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.frames_out, ignore_errors=True)
    env = headless_env(args.build_dir)
    done = run_player([args.play, "--no-build", "--frames", "40", "--frames-out", args.frames_out, "--frame-every", "1"],
                      env=env, capture_output=True, text=True, timeout=200)
    out = done.stdout + done.stderr
    if done.returncode != 0:
        sys.exit("the player failed: %s:\n%s" % (done.status, out))
    lines = [line.strip() for line in done.stdout.splitlines() if line.startswith("TileMapScene")]
    if not any(line.startswith("TileMapScene built") for line in lines) or not any("set in frame 30" in line for line in lines):
        sys.exit("the scene did not log its steps:\n" + out)
    names = sorted(name for name in os.listdir(args.frames_out) if name.endswith(".png"))
    updates = [int(f) for f in re.findall(r"TileMapScene frame (\d+)", done.stdout)]
    if not updates or len(names) < 20:
        sys.exit("expected the Updates logged and at least 20 frames, got %d\n%s" % (len(names), out))
    offset = max(updates) - len(names)
    if max(updates) < 31 or offset < 0:
        sys.exit("the frames do not reach past frame 30: last Update %d, %d PNGs" % (max(updates), len(names)))
    for number, name in enumerate(names, 1):
        index = number + offset
        width, height, channels, rows = png.read_png(os.path.join(args.frames_out, name))
        if (width, height) != (64, 64):
            sys.exit("%s is %d x %d, not 64 x 64" % (name, width, height))
        for point, want in STORED.items():
            got = pixel(rows, channels, point)
            if not png.near(got, want, 1):
                sys.exit("%s: %s is %s, not %s\n%s" % (name, point, got, want, out))
        got = pixel(rows, channels, SET_TILE)
        want = (255, 0, 0) if index >= 30 else (0, 0, 0)
        if not png.near(got, want, 1):
            sys.exit("%s (frame %d): %s is %s, not %s\n%s" % (name, index, SET_TILE, got, want, out))
    print("tile map picture: %d frames as expected (%s)" % (len(names), args.frames_out))


if __name__ == "__main__":
    main()
