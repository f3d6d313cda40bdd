#!/usr/bin/env python3
"""Runs the cloth test bundle with ./play --no-build (headless, full-AOT) for 300 frames (one fixed
step each) with --cloth-digest 300, writing the last frame as a PNG, and checks:
- the curtain's line (the skinned cloth has its own test): every drawn vertex lies below the attachments (y 1) and inside the renderer's
  world bounds, and the cloth hangs (its lowest vertex well below its start at y -1.4 is not
  required, but below y -1.3);
- the frame (64 x 64, rows from the top): red where the cloth hangs below the attachments, the
  blue clear colour above them and beside the cloth.

Usage: CheckClothScene.py PLAY BUILD_DIR OUT_DIR"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scriptdraw"))
import png_pixels  # noqa: E402

LINE = re.compile(r"^cloth (\S+) vertices (\d+) positions ([0-9a-f]{16}) top (-?[\d.]+) bottom (-?[\d.]+) inBounds (\d)$",
                  re.M)


def main():
    play, build_dir, out = sys.argv[1:4]
    shutil.rmtree(out, ignore_errors=True)
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["QUARN_BUILD_DIR"] = build_dir
    done = subprocess.run([play, "--no-build", "--frames", "300", "--cloth-digest", "300", "--frames-out", out,
                           "--frame-every", "300"], env=env, capture_output=True, text=True, timeout=200)
    if done.returncode != 0:
        sys.exit("./play ended with %d:\n%s\n%s" % (done.returncode, done.stdout, done.stderr))
    failures = []

    def check(ok, what):
        print(("ok   " if ok else "BAD  ") + what)
        if not ok:
            failures.append(what)

    lines = [line for line in LINE.findall(done.stdout) if line[0] == "Curtain"]
    check(len(lines) == 1, "one cloth line for Curtain: %s" % (lines,))
    if lines:
        _, vertices, _, top, bottom, in_bounds = lines[0]
        check(vertices == "121", "121 drawn vertices (%s)" % vertices)
        check(float(top) <= 1.0001, "no vertex above the attachments (top %s)" % top)
        check(float(bottom) < -1.3, "the cloth hangs (bottom %s)" % bottom)
        check(in_bounds == "1", "every vertex inside the renderer's world bounds")

    frame = os.path.join(out, "frame-000300.png")
    width, height, channels, rows = png_pixels.read_png(frame)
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
