#!/usr/bin/env python3
"""The guide's UI-kit example (CTest data.Examples.UIKit).

  CheckUIKit.py SOURCE BUILD FRAMES

Copies data/examples/ui-kit/ to a temporary folder outside the tree and runs it headless with
./play --game for 60 frames with its input.txt: a tap on the button at 0.5 s, then a press on the
volume bar at its 0.2 point at 1.0 s dragged to its 0.8 point and lifted at 1.5 s. The frames
(160 x 120, one pixel a UI unit, the middle at (80, 60), y up) are read at named points: on frame
12 (before the tap) the lamp is red and the bar's fill ends at a fifth of it; on frame 24 the lamp
is green and the bar unchanged; on frame 60 the fill reaches four fifths. The log shows the click
and the volume's steps to 0.80, and no exception. The frames are copied to FRAMES.

First, the guide's section on the example (docs/making-a-game.md, "A menu with the UI kit"): each
of its blocks marked "<!-- ui-kit: FILE -->" must be lines of the example's FILE as they are, so
that the guide shows the example's own code.
"""
import os
import re
import shutil
import sys
import tempfile

from quarn_checks import png
from quarn_checks.player import game_folder_player

EXAMPLE = os.path.join("data", "examples", "ui-kit")
GUIDE = os.path.join("docs", "making-a-game.md")
SECTION = re.compile(r"^## \d+\. A menu with the UI kit\n(.*?)(?=^## )", re.S | re.M)
BLOCK = re.compile(r"^<!-- ui-kit: (\S+) -->\n```[a-z]*\n(.*?)^```", re.S | re.M)
NAME = "ui-kit-check"
SIZE = (160, 120)
CLEAR = (24, 32, 48)
FACE = (114, 178, 255)
RED = (229, 38, 38)
GREEN = (51, 216, 76)
GREY = (89, 89, 102)
FILL = (255, 191, 51)
TOLERANCE = 6

# Pixel (x, y) of UI point (u, v) is (80 + u, 60 - v). The button's face covers pixels 16..63 x
# 23..46 (its text in the middle), the lamp's circle is centred on (120, 35), the bar covers
# 30..129 x 85..94: its fill ends at column 50 at 0.2 and at column 110 at 0.8.
BEFORE = [
    ("the button's face", (40, 25), FACE),
    ("the lamp, red", (120, 35), RED),
    ("the fill at the bar's start", (32, 90), FILL),
    ("the fill's last column at 0.2", (49, 90), FILL),
    ("the bar, grey past 0.2", (51, 90), GREY),
    ("the bar, grey at 0.75", (105, 90), GREY),
    ("the bar's end, grey", (128, 90), GREY),
    ("clear under the bar", (80, 97), CLEAR),
    ("clear in the corner", (4, 4), CLEAR),
]
CLICKED = [
    ("the button's face", (40, 25), FACE),
    ("the lamp, green", (120, 35), GREEN),
    ("the fill's last column at 0.2", (49, 90), FILL),
    ("the bar, grey past 0.2", (51, 90), GREY),
]
DRAGGED = [
    ("the lamp, still green", (120, 35), GREEN),
    ("the fill at the bar's start", (32, 90), FILL),
    ("the fill past 0.2", (51, 90), FILL),
    ("the fill at 0.75", (105, 90), FILL),
    ("the fill's last column at 0.8", (109, 90), FILL),
    ("the bar, grey past 0.8", (111, 90), GREY),
    ("the bar's end, grey", (128, 90), GREY),
]
POINTS = [(12, BEFORE), (24, CLICKED), (60, DRAGGED)]
LOG = ["Menu ready: the lamp is red", "Menu button clicked: the lamp is green", "Menu volume 0.80"]


def check_guide(source, expect):
    """Each marked block of the guide's section is a run of whole lines of the example's file."""
    with open(os.path.join(source, GUIDE), encoding="utf-8") as f:
        section = SECTION.search(f.read())
    if not expect(section is not None, "the guide has the section \"A menu with the UI kit\""):
        return
    blocks = BLOCK.findall(section.group(1))
    expect(bool(blocks), "the section shows the example's files in marked blocks")
    for name, block in blocks:
        path = os.path.join(source, EXAMPLE, name)
        text = ""
        if os.path.isfile(path):
            with open(path, encoding="utf-8") as f:
                text = f.read()
        first = block.split("\n", 1)[0]
        expect(("\n" + block) in ("\n" + text),
               "the guide's block of %s starting \"%s\" is the file's own lines" % (name, first.strip()))


def main(argv):
    source, build, frames_out = (os.path.abspath(a) for a in argv[1:4])
    failures = 0

    def expect(ok, what):
        nonlocal failures
        print("%s: %s" % ("ok" if ok else "FAIL", what))
        failures += 0 if ok else 1
        return ok

    check_guide(source, expect)
    temp = tempfile.mkdtemp(prefix="ui-kit-")
    play = game_folder_player(source, build)
    try:
        folder = os.path.join(temp, NAME)
        shutil.copytree(os.path.join(source, EXAMPLE), folder)
        frames = os.path.join(temp, "frames")
        run, lines = play(folder, "--input", os.path.join(folder, "input.txt"), "--frames", "60",
                          "--frames-out", frames, "--frame-every", "12")
        if not expect(run.returncode == 0, "the folder builds and runs (%s)" % run.status):
            print("\n".join(lines[-60:]))
            return 1
        for want in LOG:
            expect(want in lines, "the log has \"%s\"" % want)
        volumes = [l for l in lines if l.startswith("Menu volume ")]
        expect(volumes and volumes[-1] == "Menu volume 0.80" and "Menu volume 0.40" in volumes,
               "the drag moves the volume on its way to 0.80: %s" % volumes)
        clicks = [l for l in lines if l.startswith("Menu button clicked")]
        expect(len(clicks) == 1, "one click, the tap's (the drag on the bar clicks nothing): %d" % len(clicks))
        bad = [l for l in lines if "Exception" in l]
        expect(not bad, "no exception in the log: %s" % bad[:4])
        for number, points in POINTS:
            frame = os.path.join(frames, "frame-%06d.png" % number)
            if not expect(os.path.isfile(frame), "frame %d written" % number):
                continue
            read = png.open_frame(frame, SIZE)[2]
            os.makedirs(frames_out, exist_ok=True)
            shutil.copyfile(frame, os.path.join(frames_out, "ui-kit-%d.png" % number))
            for what, (x, y), colour in points:
                got = read(x, y)
                expect(png.near(got, colour, TOLERANCE),
                       "frame %d: %s at (%d, %d) is %s (want %s)" % (number, what, x, y, got, colour))
    finally:
        shutil.rmtree(temp, ignore_errors=True)
        shutil.rmtree(os.path.join(build, "games", NAME), ignore_errors=True)
    print("%d failure(s)" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
