#!/usr/bin/env python3
"""check_frames.py FRAMES_DIR: the GUI scene's frames at named points (GUI coordinates, y down).

Frame 10 (a third of a second at the 30 frames per second of the data set) is before the tap,
frame 20 while the finger is down on the button. Frame 10 also shows the scroll view's clip and
vertical bar and the slider's thumb. Colours are the
default skin's (builtin/guiskin.yaml) and the camera's clear colour (0, 0, 64)."""
import os
import sys

from quarn_checks import png

CLEAR = (0, 0, 64)
FRAME = (140, 140, 153)
FILL = (64, 64, 77)
ACTIVE = (115, 115, 140)
TEXT = (230, 230, 230)
BAR = (77, 77, 87)
SCROLL_BOX = (43, 43, 62)


def main(folder):
    failures = []

    def pixel(rows, channels, x, y):
        return tuple(rows[y][x * channels:x * channels + 3])

    def expect(name, rows, channels, x, y, colour):
        got = pixel(rows, channels, x, y)
        print("%s (%d, %d): %s" % (name, x, y, got))
        if not png.near(got, colour, 3):
            failures.append("%s at (%d, %d): expected %s, read %s" % (name, x, y, colour, got))

    _, _, channels, rows = png.read_png(os.path.join(folder, "frame-000010.png"))
    expect("button frame", rows, channels, 11, 70, FRAME)
    expect("button fill", rows, channels, 14, 70, FILL)
    for x, y in ((5, 5), (300, 120), (5, 70), (200, 70), (300, 200), (60, 140)):
        expect("clear", rows, channels, x, y, CLEAR)
    # The scroll view at (230, 10, 80, 60) over a box 60 x 200: the box clipped at the view's bottom
    # edge, the vertical bar (15 wide, 1 from the content) with its thumb on top (a third of the
    # bar less the thumb's padding: 26 pixels).
    expect("box inside the view", rows, channels, 260, 69, SCROLL_BOX)
    expect("below the view", rows, channels, 260, 70, CLEAR)
    expect("box's right edge", rows, channels, 289, 40, FRAME)
    expect("between content and bar", rows, channels, 292, 40, CLEAR)
    expect("bar's trough", rows, channels, 302, 50, BAR)
    expect("bar's right edge", rows, channels, 309, 50, FRAME)
    expect("thumb's bottom edge", rows, channels, 302, 35, FRAME)
    # The slider at (230, 90, 80, 12) at 2.5 of 0..10: its thumb's left edge at 246.
    expect("slider thumb's edge", rows, channels, 246, 95, FRAME)
    expect("slider trough", rows, channels, 240, 95, BAR)
    text = [(x, y) for y in range(10, 34) for x in range(10, 210) if png.near(pixel(rows, channels, x, y), TEXT, 8)]
    print("label text pixels: %d" % len(text))
    if not text:
        failures.append("no pixel of the label's text colour inside its rectangle")
    outside = [(x, y) for y in range(0, 240) for x in range(0, 320)
               if not (10 <= x < 210 and 10 <= y < 34) and not (10 <= x < 130 and 50 <= y < 90)
               and not (10 <= x < 210 and 100 <= y < 124) and not (10 <= x < 90 and 200 <= y < 230)
               and not (200 <= x < 280 and 130 <= y < 200) and not (230 <= x < 311 and 10 <= y < 70)
               and not (229 <= x < 311 and 90 <= y < 102)
               and not png.near(pixel(rows, channels, x, y), CLEAR, 3)]
    print("pixels outside label, buttons, text field and window that are not the clear colour: %d" % len(outside))
    if outside:
        failures.append("not the clear colour outside label, buttons, text field and window, e.g. %s" % (outside[:3],))

    _, _, channels, rows = png.read_png(os.path.join(folder, "frame-000020.png"))
    expect("active fill", rows, channels, 14, 70, ACTIVE)
    expect("active frame", rows, channels, 11, 70, FRAME)

    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
