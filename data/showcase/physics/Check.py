#!/usr/bin/env python3
"""Check.py FRAME.png: reads the physics showcase's frame after 240 frames (four seconds) at named
points, world points projected through the scene's camera, prints each with its colour and exits 1
when one is wrong:
- the tower has fallen: the sky shows where its upper crates stood, and crates lie across the
  floor in front of and beside where it stood (the wrecking ball swept them that way);
- the wrecking ball, on its hinge, swings back through the bottom of its arc, not where it was
  let go;
- the walker has walked from its start at x 7 through the rubble to the tower's left, pushing
  crates ahead of it;
- the sun lights the floor's light squares, and the walker's shadow darkens one of them.
Points given as screen spots are where those bodies are in this frame of the fixed-step run."""
import sys

from quarn_checks import camera
from quarn_checks import png as png_pixels

WIDTH, HEIGHT = 960, 640
CAMERA = (2.5, 6.5, -17.0)
CAMERA_FORWARD = (-2.5, -2.7, 17.0)
FOV = 45.0


def project(point):
    """The pixel (x from the left, y from the top) a world point lands on."""
    return camera.project(point, CAMERA, CAMERA_FORWARD, FOV, (WIDTH, HEIGHT))


def main():
    width, height, channels, rows = png_pixels.read_png(sys.argv[1])
    failures = []

    def pixel(p):
        x, y = p
        return tuple(rows[y][x * channels:x * channels + 3])

    def check(what, where, test):
        c = pixel(where)
        ok = test(c)
        print("%s %-58s at %s: %s" % ("ok " if ok else "BAD", what, where, c))
        if not ok:
            failures.append(what)

    if (width, height) != (WIDTH, HEIGHT):
        sys.exit("the frame is %d x %d, not %d x %d" % (width, height, WIDTH, HEIGHT))

    sky = lambda c: abs(c[0] - 143) <= 6 and abs(c[1] - 181) <= 6 and abs(c[2] - 219) <= 6
    # A crate's face: its tint, lit or shaded; the floor, the post and the steel are greys.
    crate = lambda c: max(c) - min(c) >= 35
    ball = lambda c: max(c) < 80
    suit = lambda c: c[2] >= c[0] + 60 and c[2] >= c[1] + 40
    sunlit_light_square = lambda c: min(c) >= 205
    shadowed_light_square = lambda c: all(110 <= v <= 150 for v in c)

    check("sky where the tower's top crate stood", project((0, 5.6, 0)), sky)
    check("sky where the tower's fifth layer stood", project((0.5, 4.6, 0)), sky)
    check("sky where the wrecking ball was let go", project((-7.85, 8.3, 0)), sky)
    check("the wrecking ball, swinging back on its hinge", (398, 355), ball)
    for where in ((612, 540), (712, 500), (657, 460), (860, 400), (880, 445)):
        check("a crate knocked out across the floor", where, crate)
    check("the walker, in the rubble left of the tower", (270, 420), suit)
    check("no walker where it started", project((7, 1, -0.8)), lambda c: not suit(c))
    check("a light floor square in the sun", (350, 440), sunlit_light_square)
    check("a light floor square in the sun", (300, 500), sunlit_light_square)
    check("a light floor square in the walker's shadow", (310, 462), shadowed_light_square)
    if failures:
        sys.exit("physics showcase: %d wrong point(s): %s" % (len(failures), ", ".join(failures)))
    print("physics showcase: every point as expected")


if __name__ == "__main__":
    main()
