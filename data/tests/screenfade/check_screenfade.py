#!/usr/bin/env python3
"""Runs the screen fade test bundle headless on the full-AOT player and checks the frames written
as PNGs (every 15th frame) at the centre of the 64 x 64 screen.

  check_screenfade.py --play ./play --build-dir DIR --frames N --frames-out OUT

The scene (scripts/ScreenFadeSceneBehaviour.cs) clears to white under a GUI layer. Frame 20 makes
the black overlay and fades its alpha from 0 to 0.5 over two seconds (the player runs 30 frames a
second, so to about frame 80); frame 100 removes it. The GUI texture shader doubles the colour but
not the alpha, so an alpha of a covers at a: frame 15 reads white, frames 30 to 75 darken by 32
levels per written frame, frame 90 reads 127 (half), and frames 105 and 120 read white again. The
checked frames lie at least five frames away from each event, so the count of presented frames
may run a few frames apart from the scripts' count.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scriptdraw"))
import png_pixels  # noqa: E402

PNG_NAME = re.compile(r"frame-(\d+)\.png$")


def centre(path):
    width, height, channels, rows = png_pixels.read_png(path)
    if (width, height) != (64, 64):
        raise SystemExit("%s is %d x %d, not 64 x 64" % (path, width, height))
    return tuple(rows[32][32 * channels:32 * channels + 3])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--play", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--frames", default="120")
    parser.add_argument("--frames-out", required=True)
    args = parser.parse_args()

    shutil.rmtree(args.frames_out, ignore_errors=True)
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    env["QUARN_BUILD_DIR"] = args.build_dir
    done = subprocess.run([args.play, "--no-build", "--frames", args.frames, "--frames-out", args.frames_out,
                           "--frame-every", "15"], env=env, capture_output=True, text=True, timeout=200)
    out = done.stdout + done.stderr
    failures = []

    def fail(message):
        failures.append(message)

    if done.returncode != 0:
        fail("the player exited with %d" % done.returncode)
    if "ScreenFade created True, second refused True" not in out:
        fail("the overlay was not made once, or a second one was not refused")
    if "ScreenFade gone True" not in out:
        fail("the removed overlay still counts as present")
    readings = {}
    for name in sorted(os.listdir(args.frames_out) if os.path.isdir(args.frames_out) else []):
        match = PNG_NAME.search(name)
        if match:
            readings[int(match.group(1))] = centre(os.path.join(args.frames_out, name))[0]
    steady = {15: 255, 90: 127, 105: 255, 120: 255}
    for frame, want in steady.items():
        if frame not in readings or abs(readings[frame] - want) > 1:
            fail("frame %d: the centre reads %s, not %d" % (frame, readings.get(frame), want))
    fading = [readings.get(frame) for frame in (30, 45, 60, 75)]
    # 15 frames of the linear fade add 0.125 of alpha: 32 levels darker each written frame.
    if None in fading or not all(255 > value > 127 for value in fading) or \
            not all(abs((a - b) - 32) <= 2 for a, b in zip(fading, fading[1:])):
        fail("frames 30 to 75 do not darken in even steps of 32 between white and half: %s" % fading)
    checked = ["%d:%d" % (frame, readings[frame]) for frame in sorted(readings)]
    if failures:
        sys.exit("\n".join(failures) + "\n--- player output ---\n" + out)
    print("screen fade: %s (%s)" % (", ".join(checked), args.frames_out))


if __name__ == "__main__":
    main()
