#!/usr/bin/env python3
"""check_text_frames.py FRAMES_DIR return|escape: the text field of the GUI scene (GUI rectangle
10, 100, 200, 24; the default skin's text colour) in frames written every third frame at 30 frames
per second. "Hi" ends left of x = 40; typed text reaches right of it. The typing comes at 1.2 s
(frame 36): frame 33 shows "Hi" alone, frame 39 the typed text; after Return (1.4 s) the
text stays (frame 51), after Escape the field shows "Hi" again."""
import os
import sys

from quarn_checks import png

TEXT = (230, 230, 230)


def text_pixels(folder, frame, x0, x1):
    _, _, channels, rows = png.read_png(os.path.join(folder, "frame-%06d.png" % frame))
    return sum(1 for y in range(100, 124) for x in range(x0, x1)
               if png.near(tuple(rows[y][x * channels:x * channels + 3]), TEXT, 8))


def main(folder, mode):
    failures = []

    def expect(frame, x0, x1, shown):
        n = text_pixels(folder, frame, x0, x1)
        print("frame %d, x %d..%d: %d text pixels" % (frame, x0, x1, n))
        if (n > 0) != shown:
            failures.append("frame %d: %s text pixels at x %d..%d" % (frame, "no" if shown else n, x0, x1))

    expect(33, 10, 40, True)   # "Hi"
    expect(33, 40, 210, False)
    expect(39, 40, 210, True)  # "HiQuarn"
    expect(45, 40, 210, mode == "return")
    expect(51, 10, 40, True)
    expect(51, 40, 210, mode == "return")
    expect(87, 40, 210, mode == "return")
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
