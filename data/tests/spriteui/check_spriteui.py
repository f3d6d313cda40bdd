#!/usr/bin/env python3
"""Runs the sprite UI test bundle headless on the full-AOT player with a scripted drag of the
scroll area one unit past its start, held and released.

  check_spriteui.py --play ./play --build-dir DIR --input PULL --frames-out OUT

Every frame is written as a PNG (OUT/pull). While held the content shows 0.875 units (14 pixels)
past the start: the top 14 pixel rows are the green background. After the release it springs
back to exactly 0: the last frame shows the first (red) stripe at the top and the blue one below.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scriptdraw"))
import png_pixels  # noqa: E402

GREEN, RED, BLUE = (0, 255, 0), (255, 0, 0), (0, 0, 255)


def pixel(path, x, y):
    width, height, channels, rows = png_pixels.read_png(path)
    if (width, height) != (64, 64):
        raise SystemExit("%s is %d x %d, not 64 x 64" % (path, width, height))
    return tuple(rows[y][x * channels:x * channels + 3])


def near(got, want):
    return all(abs(a - b) <= 1 for a, b in zip(got, want))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--play", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--input", required=True)
    parser.add_argument("--frames-out", required=True)
    args = parser.parse_args()

    folder = os.path.join(args.frames_out, "pull")
    shutil.rmtree(folder, ignore_errors=True)
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    env["QUARN_BUILD_DIR"] = args.build_dir
    done = subprocess.run([args.play, "--no-build", "--frames", "100", "--input", args.input, "--frames-out", folder,
                           "--frame-every", "1"], env=env, capture_output=True, text=True, timeout=200)
    out = done.stdout + done.stderr

    def fail(message):
        sys.exit(message + "\n--- player output ---\n" + out)

    if done.returncode != 0:
        fail("the player ended with %d" % done.returncode)
    if "SpriteUI ready, content 10.000" not in out:
        fail("the scroll area was not made with content 10")
    ys = [float(v) for v in re.findall(r"SpriteUI frame \d+ content y (-?[0-9.]+)", out)]
    if not ys:
        fail("no content positions logged")
    if -0.875 not in ys:
        fail("the held pull never showed 0.875 past the start: %s" % ys)
    pulled = ys.index(-0.875)
    if ys[-1] != 0.0 or ys[:pulled].count(0.0) != pulled:
        fail("expected 0 before the drag and exactly 0 after the spring-back: %s" % ys)
    back = pulled + ys[pulled:].index(0.0)
    if back - pulled < 3 or any(not -0.875 <= y <= 0.0 for y in ys[pulled:back]):
        fail("the spring-back should take several frames between -0.875 and 0: %s" % ys[pulled:back + 1])

    names = sorted(name for name in os.listdir(folder) if name.endswith(".png"))
    if not names:
        fail("no frames written")
    paths = [os.path.join(folder, name) for name in names]
    held = [p for p in paths if near(pixel(p, 32, 6), GREEN) and near(pixel(p, 32, 20), RED)]
    if not held:
        fail("no frame shows the content pulled 14 pixels down")
    last = paths[-1]
    if not (near(pixel(last, 32, 6), RED) and near(pixel(last, 32, 20), BLUE)):
        fail("the last frame does not show the red stripe on top of the blue one: %s %s" % (pixel(last, 32, 6), pixel(last, 32, 20)))
    print("pull-and-spring: held at -0.875 (%d frames pulled in the PNGs), back at 0 after %d frames (%s)" % (
        len(held), back - pulled, folder))


if __name__ == "__main__":
    main()
