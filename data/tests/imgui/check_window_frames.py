#!/usr/bin/env python3
"""check_window_frames.py FRAMES_DIR: the window scene's frames (GUI coordinates, y down, 30 frames
per second, every tenth written). Frame 20 (0.67 s) is before the drag, frame 50 (1.67 s) after
it: the pixels of the window's frame colour in its 80 x 70 block at (200, 130) must stand at the
same places in the block at (240, 150) (the fill may change: the dragged window has the focus),
and where it was the clear colour shows. In both frames the window has its look at named points:
a title bar of the frame colour 18 rows high with the title "W" centred in it, the frame around
the body and the body in the fill colour everywhere off the inner button (8, 22, 64, 20)."""
import os
import sys

from quarn_checks import png

CLEAR = (0, 0, 64)
FRAME = (140, 140, 153)
# The window textures' fills (builtin/guiskin.yaml) at alpha 0.95 over the clear colour.
BODY = (44, 44, 51)
BODY_FOCUSED = (53, 53, 66)
TEXT = (230, 230, 230)
X, Y, W, H = 200, 130, 80, 70
DX, DY = 40, 20


def main(folder):
    failures = []
    frames = {}
    for number in (20, 50):
        _, _, channels, rows = png.read_png(os.path.join(folder, "frame-%06d.png" % number))
        frames[number] = lambda x, y, rows=rows, channels=channels: tuple(rows[y][x * channels:x * channels + 3])
    before, after = frames[20], frames[50]

    def expect(name, pixel, x, y, colour):
        got = pixel(x, y)
        print("%s (%d, %d): %s" % (name, x, y, got))
        if not png.near(got, colour, 3):
            failures.append("%s at (%d, %d): expected %s, read %s" % (name, x, y, colour, got))

    expect("frame edge before", before, X + 1, Y + 30, FRAME)
    expect("frame edge after", after, X + DX + 1, Y + DY + 30, FRAME)
    expect("old place after", after, X + 5, Y + 30, CLEAR)
    expect("outside before", before, X + W + 2, Y + 30, CLEAR)
    for name, pixel, x0, y0, body in (("before", before, X, Y, BODY), ("after", after, X + DX, Y + DY, BODY_FOCUSED)):
        expect("title bar's left end " + name, pixel, x0 + 5, y0 + 8, FRAME)
        expect("title bar's right end " + name, pixel, x0 + W - 6, y0 + 8, FRAME)
        expect("title bar's last row " + name, pixel, x0 + 5, y0 + 17, FRAME)
        expect("left edge " + name, pixel, x0 + 1, y0 + 40, FRAME)
        expect("right edge " + name, pixel, x0 + W - 2, y0 + 40, FRAME)
        expect("bottom edge " + name, pixel, x0 + 40, y0 + H - 2, FRAME)
        expect("body left of the button " + name, pixel, x0 + 4, y0 + 30, body)
        expect("body below the button " + name, pixel, x0 + 40, y0 + 55, body)
        inner = lambda x, y: 8 <= x - x0 < 72 and 22 <= y - y0 < 42
        off = [(x - x0, y - y0) for y in range(y0 + 18, y0 + H - 2) for x in range(x0 + 2, x0 + W - 2)
               if not inner(x, y) and not png.near(pixel(x, y), body, 3)]
        print("body pixels %s not of the fill colour: %d" % (name, len(off)))
        if off:
            failures.append("the body %s is not all fill, e.g. at %s (window coordinates)" % (name, off[:3]))
        text = [(x - x0, y - y0) for y in range(y0, y0 + H) for x in range(x0, x0 + W)
                if not inner(x, y) and png.near(pixel(x, y), TEXT, 30)]
        print("title pixels %s: %d, rows %s" % (name, len(text), sorted(set(y for _, y in text))))
        if len(text) < 20:
            failures.append("the title %s has %d pixels of the text colour" % (name, len(text)))
        elif not all(2 <= y < 18 for _, y in text):
            failures.append("text colour %s outside the title bar, e.g. at %s" % (
                name, [(x, y) for x, y in text if not 2 <= y < 18][:3]))
        elif abs((min(x for x, _ in text) + max(x for x, _ in text)) / 2.0 - W / 2.0) > 3:
            failures.append("the title %s is not centred: columns %d to %d" % (
                name, min(x for x, _ in text), max(x for x, _ in text)))
    framed = [(x, y) for y in range(Y, Y + H) for x in range(X, X + W) if png.near(before(x, y), FRAME, 3)]
    moved = [(x, y) for y in range(Y, Y + H) for x in range(X, X + W)
             if png.near(before(x, y), FRAME, 3) != png.near(after(x + DX, y + DY), FRAME, 3)]
    print("frame-colour pixels of the window: %d; not moved by (%d, %d): %d" % (len(framed), DX, DY, len(moved)))
    if len(framed) < 2 * (W + H):
        failures.append("the window's frame has only %d pixels" % len(framed))
    if moved:
        failures.append("the window's pixels did not move by (%d, %d), e.g. %s" % (DX, DY, moved[:3]))
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
