#!/usr/bin/env python3
"""check_shots.py DOCUMENTS: checks the screenshots ScreenshotShots asked for. The scene is a red
16 x 16 pixel square at x 8-23 from the left and y 40-55 from the top of a black 64 x 64 frame.
- a.png was replaced by b.png in the same frame: only b.png is written;
- b.png (factor 2) is 128 x 128 and c.png (factor 20, taken as 16) 1024 x 1024, d.png (factor -3,
  taken as 0) 64 x 64; all 8-bit RGB without alpha;
- in each, the red square is the factor times larger, its edges within one pixel of the scaled
  ones, and everything outside it is black."""
import os
import sys

from quarn_checks import png

EXPECTED = {"b.png": 2, "c.png": 16, "d.png": 1}


def red_box(rows, width, height, channels):
    box = None
    for y in range(height):
        row = rows[y]
        for x in range(width):
            r, g, b = row[x * channels:x * channels + 3]
            if r > 128 and g < 64 and b < 64:
                box = (x, y, x, y) if box is None else (min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y))
            elif r > 8 or g > 8 or b > 8:
                if not (r > 8 and g < 64 and b < 64):  # blended edge pixels are dark red
                    return None, "pixel (%d, %d) is %d %d %d, neither red nor black" % (x, y, r, g, b)
    return box, None


def main(documents):
    failures = []
    names = sorted(os.listdir(documents))
    if names != sorted(EXPECTED):
        failures.append("files %s, expected %s" % (names, sorted(EXPECTED)))
    for name, factor in sorted(EXPECTED.items()):
        path = os.path.join(documents, name)
        if not os.path.exists(path):
            continue
        width, height, channels, rows = png.read_png(path)
        if (width, height) != (64 * factor, 64 * factor):
            failures.append("%s is %dx%d, expected %dx%d" % (name, width, height, 64 * factor, 64 * factor))
            continue
        if channels != 3:
            failures.append("%s has %d channels, expected RGB" % (name, channels))
        box, error = red_box(rows, width, height, channels)
        if error:
            failures.append("%s: %s" % (name, error))
            continue
        want = (8 * factor, 40 * factor, 24 * factor - 1, 56 * factor - 1)
        if box is None or any(abs(a - b) > 1 for a, b in zip(box, want)):
            failures.append("%s: red square %s, expected %s within a pixel" % (name, box, want))
        else:
            print("%s %dx%d red square %s" % (name, width, height, box))
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
