#!/usr/bin/env python3
"""check_window_frames.py FRAMES_DIR: the window scene's frames (GUI coordinates, y down, 30 frames
per second, every tenth written). Frame 20 (0.67 s) is before the drag, frame 50 (1.67 s) after
it: the pixels of the window's frame colour in its 80 x 70 block at (200, 130) must stand at the
same places in the block at (240, 150) (the fill may change: the dragged window has the focus),
and where it was the clear colour shows."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scriptdraw"))
import png_pixels  # noqa: E402

CLEAR = (0, 0, 64)
FRAME = (140, 140, 153)
X, Y, W, H = 200, 130, 80, 70
DX, DY = 40, 20


def near(a, b, tolerance=3):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def main(folder):
    failures = []
    frames = {}
    for number in (20, 50):
        _, _, channels, rows = png_pixels.read_png(os.path.join(folder, "frame-%06d.png" % number))
        frames[number] = lambda x, y, rows=rows, channels=channels: tuple(rows[y][x * channels:x * channels + 3])
    before, after = frames[20], frames[50]

    def expect(name, pixel, x, y, colour):
        got = pixel(x, y)
        print("%s (%d, %d): %s" % (name, x, y, got))
        if not near(got, colour):
            failures.append("%s at (%d, %d): expected %s, read %s" % (name, x, y, colour, got))

    expect("frame edge before", before, X + 1, Y + 30, FRAME)
    expect("frame edge after", after, X + DX + 1, Y + DY + 30, FRAME)
    expect("old place after", after, X + 5, Y + 30, CLEAR)
    expect("outside before", before, X + W + 2, Y + 30, CLEAR)
    framed = [(x, y) for y in range(Y, Y + H) for x in range(X, X + W) if near(before(x, y), FRAME)]
    moved = [(x, y) for y in range(Y, Y + H) for x in range(X, X + W)
             if near(before(x, y), FRAME) != near(after(x + DX, y + DY), FRAME)]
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
