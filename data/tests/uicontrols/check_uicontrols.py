#!/usr/bin/env python3
"""Runs one scene of the UI controls test bundle headless on the full-AOT player and checks it.

  check_uicontrols.py SCENE --play ./play --build-dir DIR --home HOME --input FILE --frames-out OUT

list  (128 x 128) the popup list: "OnListSelection B" at the start; the tap on the control at
      1.0 s opens the list below it (grey background over columns 40-87, rows 32-107, the
      highlight over 44-83 x 60-79 behind "B", white glyphs of the test font); the tap on "AB" at
      2.0 s announces "AB" once and the list is gone from 2.25 s, the control's label reading "AB".
bar   (64 x 64) the progress bar: raw 0.25 of five steps fills columns 8-19 of rows 28-35 in the
      tint's orange over the grey background; the tap 29 px from the bar's left end steps it to 0.5
      (one "value 0.5", no click) and fills columns 8-31 in yellow.
Every frame is written as a PNG and compared whole with the picture expected at its time (each
channel within 1).
"""
import argparse
import os
import re
import shutil
import sys

from quarn_checks import png
from quarn_checks.player import headless_env, run_player

CLEAR, WHITE, BLUE = (0, 0, 0), (255, 255, 255), (0, 0, 255)
GREY25, GREY50 = (64, 64, 64), (128, 128, 128)
HIGHLIGHT = (152, 255, 51)
ORANGE, YELLOW = (255, 118, 2), (255, 235, 4)
FRAMES = {"list": 180, "bar": 90}
SIZE = {"list": 128, "bar": 64}
PNG_NAME = re.compile(r"frame-(\d+)\.png$")


def run(args, folder):
    shutil.rmtree(folder, ignore_errors=True)
    env = headless_env(args.build_dir)
    command = [args.play, "--no-build", "--home", args.home, "--frames", str(FRAMES[args.scene]),
               "--input", args.input, "--frames-out", folder, "--frame-every", "1"]
    done = run_player(command, env=env, capture_output=True, text=True, timeout=200)
    return done, done.stdout + done.stderr


class Picture:
    """An expected picture: the clear colour with rectangles painted over it in order."""

    def __init__(self, size):
        self.size = size
        self.rows = [[CLEAR] * size for _ in range(size)]

    def fill(self, x0, x1, y0, y1, colour):
        """Columns x0..x1 and rows y0..y1 (from the top), both ends included."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.rows[y][x] = colour

    def differences(self, path):
        width, height, channels, rows = png.read_png(path)
        if (width, height) != (self.size, self.size):
            return ["%s is %d x %d" % (path, width, height)]
        found = []
        for y in range(self.size):
            for x in range(self.size):
                got = tuple(rows[y][x * channels:x * channels + 3])
                want = self.rows[y][x]
                if any(abs(g - w) > 1 for g, w in zip(got, want)):
                    found.append("(%d, %d) %s, expected %s" % (x, y, got, want))
        return found


# The test font's glyphs in pixels from a label's top-left corner: 'A' 8 x 12 at (1, 4) with an
# advance of 10, 'B' 10 x 12 at (1, 4).
GLYPHS = {"A": (8, 10), "B": (10, 12)}


def text(picture, left, top, string):
    x = left
    for c in string:
        width, advance = GLYPHS[c]
        picture.fill(x + 1, x + width, top + 4, top + 15, WHITE)
        x += advance


def list_picture(open_list, label):
    p = Picture(128)
    # The control: a blue 48 x 24 face from (40, 8), its label's top-left 4 px in and 2 px down.
    p.fill(40, 87, 8, 31, BLUE)
    text(p, 44, 10, label)
    if open_list:
        # The list from the control's bottom-left corner (40, 32): 48 wide, 3 x (20 + 4) + 4 high,
        # the highlight 40 x 20 behind the second choice, the choices 4 px in and 4 + 24 k down.
        p.fill(40, 87, 32, 107, GREY25)
        p.fill(44, 83, 60, 79, HIGHLIGHT)
        for k, choice in enumerate(("A", "B", "AB")):
            text(p, 44, 36 + 24 * k, choice)
    return p


def bar_picture(filled):
    p = Picture(64)
    p.fill(8, 55, 28, 35, GREY50)
    p.fill(8, 8 + filled - 1, 28, 35, ORANGE if filled == 12 else YELLOW)
    return p


def frame_times(out):
    times = {}
    for frame, time in re.findall(r"UIControls frame (\d+) time ([0-9.]+)", out):
        times.setdefault(int(frame), float(time))
    return times


def compare(folder, times, expect, fail):
    """Each written frame against expect(time), which gives a picture or None (not checked)."""
    checked = 0
    for name in sorted(os.listdir(folder)):
        match = PNG_NAME.search(name)
        if not match or int(match.group(1)) not in times:
            continue
        picture = expect(times[int(match.group(1))])
        if picture is None:
            continue
        differences = picture.differences(os.path.join(folder, name))
        if differences:
            fail("%s (time %.3f): %d pixels differ: %s" % (name, times[int(match.group(1))], len(differences),
                                                           "; ".join(differences[:12])))
        checked += 1
    return checked


def check_list(out, folder, fail):
    if "UIControls screen 128x128 level 1" not in out:
        fail("the list scene was not picked")
    heard = re.findall(r"^OnListSelection (\S+)$", out, re.M)
    if heard != ["B", "AB"]:
        fail("the announced choices: %s, expected B at the start and AB once" % heard)
    states = re.findall(r"UIControls frame (\d+) time ([0-9.]+) open (\S+) label (\S*)", out)
    if not states or states[-1][2:] != ("False", "AB"):
        fail("at the end the list should be closed and the label read AB: %s" % (states[-1:],))
    opened = [float(t) for _, t, o, _ in states if o == "True"]
    if not opened or not 1.0 <= min(opened) < 1.1 or not 2.0 <= max(opened) < 2.1:
        fail("the list should open just after 1.0 s and close just after 2.0 s: %s" % opened[:1] + opened[-1:])

    def expect(time):
        # The first frames are left out: the frames written count presented frames, which may
        # run a frame or two apart from the scripts' count (the picker's frame among them).
        if 0.1 <= time < 0.95:
            return list_picture(False, "B")
        if 1.25 <= time < 1.95:
            return list_picture(True, "B")
        if time >= 2.25:
            return list_picture(False, "AB")
        return None
    return expect


def check_bar(out, folder, fail):
    if "UIControls screen 64x64 level 2" not in out:
        fail("the bar scene was not picked")
    heard = re.findall(r"^value (\S+)$", out, re.M)
    if heard != ["0.25", "0.5"]:
        fail("the slider's messages: %s, expected value 0.25 at the start and 0.5 once" % heard)
    if "OnClicked" in out:
        fail("the tap on the slider clicked")

    def expect(time):
        if 0.1 <= time < 0.45:
            return bar_picture(12)
        if time >= 0.6:
            return bar_picture(24)
        return None
    return expect


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scene", choices=sorted(FRAMES))
    parser.add_argument("--play", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--home", required=True)
    parser.add_argument("--input", required=True)
    parser.add_argument("--frames-out", required=True)
    args = parser.parse_args()

    folder = os.path.join(args.frames_out, args.scene)
    done, out = run(args, folder)
    failures = []
    fail = failures.append
    if done.returncode != 0:
        fail("the player failed: %s" % done.status)
    if "JIT compile" in out:
        fail("a method was compiled at run time")
    expect = (check_list if args.scene == "list" else check_bar)(out, folder, fail)
    times = frame_times(out)
    checked = compare(folder, times, expect, fail) if os.path.isdir(folder) else 0
    if checked < FRAMES[args.scene] // 2:
        fail("only %d frames were compared" % checked)
    if failures:
        sys.exit("\n".join(failures) + "\n--- player output ---\n" + out)
    print("%s: %d frames match (%s)" % (args.scene, checked, folder))


if __name__ == "__main__":
    main()
