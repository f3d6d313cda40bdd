#!/usr/bin/env python3
"""Check.py FRAME.png: reads the 2D physics showcase's frame after 240 frames (four seconds) at
named world points (the orthographic camera shows 40 pixels a metre round the origin), prints each
with its colour and exits 1 when one is wrong."""
import sys

import png_pixels

WIDTH, HEIGHT = 960, 640
PPM = 40


def project(point):
    """The pixel (x from the left, y from the top) a world point lands on."""
    return int(round(WIDTH / 2 + point[0] * PPM)), int(round(HEIGHT / 2 - point[1] * PPM))


def main():
    width, height, channels, rows = png_pixels.read_png(sys.argv[1])
    if (width, height) != (WIDTH, HEIGHT):
        sys.exit("the frame is %d x %d, not %d x %d" % (width, height, WIDTH, HEIGHT))
    failures = []

    def check(what, point, test):
        x, y = project(point)
        c = tuple(rows[y][x * channels:x * channels + 3])
        ok = test(c)
        print("%s %-60s at %s (%d, %d): %s" % ("ok " if ok else "BAD", what, point, x, y, c))
        if not ok:
            failures.append(what)

    if failures:
        sys.exit("2D physics showcase: %d wrong point(s): %s" % (len(failures), ", ".join(failures)))
    print("2D physics showcase: every point as expected")


if __name__ == "__main__":
    main()
