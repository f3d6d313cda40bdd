#!/usr/bin/env python3
"""Runs the cloth test bundle with ./play --no-build (headless, full-AOT) for 300 frames (one fixed
step each) with --cloth-digest 10 (the cloth lines every tenth frame), writing the last frame as a
PNG, and checks:
- the curtain's lines (the skinned cloth has its own test): the cloth starts flat and level with its
  attachments (y 1), so after 10 frames it has barely left y 1; only the simulation brings it down,
  and at frames 200, 250 and 300 every drawn vertex lies below the attachments and inside the
  renderer's world bounds, and the cloth hangs (its lowest vertex below y -1.3, the grid being 2.4
  long);
- the frame (64 x 64, rows from the top): red where the cloth hangs below the attachments, the
  blue clear colour above them and beside the cloth.

Usage: CheckClothScene.py PLAY BUILD_DIR OUT_DIR"""
import os
import re
import shutil
import sys

from quarn_checks import png
from quarn_checks.player import run_player

LINE = re.compile(r"^cloth (\S+) vertices (\d+) positions ([0-9a-f]{16}) top (-?[\d.]+) bottom (-?[\d.]+) inBounds (\d)$",
                  re.M)


def main():
    play, build_dir, out = sys.argv[1:4]
    shutil.rmtree(out, ignore_errors=True)
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["QUARN_BUILD_DIR"] = build_dir
    done = run_player([play, "--no-build", "--frames", "300", "--cloth-digest", "10", "--frames-out", out,
                       "--frame-every", "300"], env=env, capture_output=True, text=True, timeout=200)
    if done.returncode != 0:
        sys.exit("./play failed: %s:\n%s\n%s" % (done.status, done.stdout, done.stderr))
    failures = []

    def check(ok, what):
        print(("ok   " if ok else "BAD  ") + what)
        if not ok:
            failures.append(what)

    lines = [line for line in LINE.findall(done.stdout) if line[0] == "Curtain"]
    check(len(lines) == 30, "a cloth line for Curtain every tenth frame: %d" % len(lines))
    if len(lines) == 30:
        for frame in (10, 200, 250, 300):
            _, vertices, _, top, bottom, in_bounds = lines[frame // 10 - 1]
            check(vertices == "121", "frame %d: 121 drawn vertices (%s)" % (frame, vertices))
            check(float(top) <= 1.0001, "frame %d: no vertex above the attachments (top %s)" % (frame, top))
            check(in_bounds == "1", "frame %d: every vertex inside the renderer's world bounds" % frame)
            if frame == 10:
                check(float(bottom) > 0.5, "frame 10: the cloth has barely left its flat start (bottom %s)" % bottom)
            else:
                check(float(bottom) < -1.3, "frame %d: the cloth hangs (bottom %s)" % (frame, bottom))

    frame = os.path.join(out, "frame-000300.png")
    width, height, channels, rows = png.read_png(frame)
    check((width, height) == (64, 64), "the frame is 64 x 64")
    pixel = lambda x, y: tuple(rows[y][x * channels:x * channels + 3])
    red = lambda c: c[0] >= 250 and c[1] <= 5 and c[2] <= 5
    blue = lambda c: c[0] <= 5 and c[1] <= 5 and c[2] >= 250
    # The attachments project to row 32 - 1 / (5 tan 30°) x 32 = 21.
    for x, y in ((32, 36), (32, 44), (24, 40), (40, 40)):
        check(red(pixel(x, y)), "red below the attachments at (%d, %d): %s" % (x, y, pixel(x, y)))
    for x, y in ((32, 4), (32, 14), (10, 10), (54, 10), (2, 40), (61, 40)):
        check(blue(pixel(x, y)), "the clear colour at (%d, %d): %s" % (x, y, pixel(x, y)))
    if failures:
        sys.exit("cloth scene checks failed:\n  " + "\n  ".join(failures) + "\n" + done.stdout[-3000:])
    print("cloth scene: all checks passed")


if __name__ == "__main__":
    main()
