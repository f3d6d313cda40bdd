#!/usr/bin/env python3
"""Runs the text input test bundle headless on the full-AOT player with scripted taps, texts and
keys typed into the on-screen keyboard.

  check_uiinput.py --play ./play --build-dir DIR --input TYPING --frames-out OUT

Every frame is written as a PNG (OUT/typing). Field A (top) is tapped at 1.0 s, "Quarn" typed at
1.2 s and Return pressed at 1.4 s; A is tapped again at 2.0 s, field B (bottom) at 2.2 s, "AbC1xyz"
typed at 2.4 s and Return pressed at 2.6 s. The logged lines must be exactly: A's label showing
the caret, the typed text with the caret, A's submit, A's text; A with the caret again, A's text
when B takes the selection; B's submit of the filtered, cut text. Nothing typed for B reaches A.
Pictures: before the first tap A's row holds only the placeholder grey (no channel above 128);
from two frames after the typing (1.2 s) to the second tap (2.0 s) it holds white text (some
pixel >= 250).
"""
import argparse
import os
import re
import shutil
import sys

from quarn_checks import png
from quarn_checks.player import headless_env, run_player

EXPECTED = ["A label: |", "A label: Quarn|", "submitted A: Quarn", "A label: Quarn",
            "A label: Quarn|", "A label: Quarn", "submitted B: abc1x"]


def brightest(path, rows):
    width, height, channels, data = png.read_png(path)
    if (width, height) != (64, 64):
        raise SystemExit("%s is %d x %d, not 64 x 64" % (path, width, height))
    best = 0
    for y in rows:
        row = data[y]
        for x in range(width):
            best = max(best, max(row[x * channels:x * channels + 3]))
    return best


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--play", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--input", required=True)
    parser.add_argument("--frames-out", required=True)
    args = parser.parse_args()

    folder = os.path.join(args.frames_out, "typing")
    shutil.rmtree(folder, ignore_errors=True)
    env = headless_env(args.build_dir)
    done = run_player([args.play, "--no-build", "--frames", "190", "--input", args.input, "--frames-out", folder,
                       "--frame-every", "1"], env=env, capture_output=True, text=True, timeout=200)
    out = done.stdout + done.stderr

    def fail(message):
        sys.exit(message + "\n--- player output ---\n" + out)

    if done.returncode != 0:
        fail("the player failed: %s" % done.status)
    if "UI input ready" not in out:
        fail("the scene was not made")
    if "JIT compile" in out:
        fail("a method was compiled at run time")
    # The player's log reaches both of its streams when they are pipes: read the lines from one.
    pattern = re.compile(r"^(?:\S+\] )?((?:A|B) label: .*|submitted (?:A|B): .*)$", re.M)
    lines = pattern.findall(done.stdout) or pattern.findall(done.stderr)
    if lines != EXPECTED:
        fail("the logged lines: %s\nexpected: %s" % (lines, EXPECTED))

    names = sorted(name for name in os.listdir(folder) if name.endswith(".png"))
    if len(names) < 150:
        fail("only %d frames written" % len(names))
    paths = [os.path.join(folder, name) for name in names]
    # The labels are centred 16 px from the top (A, rows 4..27) and from the bottom (B, rows
    # 36..59). The first frame that shows A brighter than the placeholder is the tap on A (1.0 s:
    # the white caret), the first that shows B so is the tap on B (2.2 s): they give the frame rate.
    levels = [brightest(p, range(4, 28)) for p in paths]
    tap = next((i for i, v in enumerate(levels) if v > 128), None)
    tap_b = next((i for i, p in enumerate(paths) if brightest(p, range(36, 60)) > 128), None)
    if tap is None or tap < 10 or tap_b is None or tap_b <= tap:
        fail("no frames before the tap, or a field never lit: A %s B %s" % (tap, tap_b))
    rate = (tap_b - tap) / 1.2

    def frame(seconds):
        return tap + int(round((seconds - 1.0) * rate))

    before = levels[:tap]
    if min(before) < 64:
        fail("the placeholder is not drawn before the tap: %s" % before)
    typed = levels[frame(1.2) + 2:frame(2.0)]
    if not typed or min(typed) < 250:
        fail("from two frames after the typing A's text is not white in every frame: %s" % typed)
    print("typing: %s; %.1f frames a second; A before the tap at most %d, typed at least %d (%s)" % (
        " | ".join(lines), rate, max(before), min(typed), folder))


if __name__ == "__main__":
    main()
