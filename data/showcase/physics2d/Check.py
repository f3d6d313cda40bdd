#!/usr/bin/env python3
"""Check.py FRAME.png: reads the 2D physics showcase's frame after 240 frames (four seconds) at
named world points (the orthographic camera shows 40 pixels a metre round the origin), prints each
with its colour and exits 1 when one is wrong:
- the pendulum has swung from where it was let go (sky there) down through the pyramid: its bob
  is near the bottom of its arc and the sky shows where the pyramid's top crate stood;
- what was dropped on the bridge rests on its sagging planks, the sky where it was dropped from;
- the rain of crates and balls has come down the slopes: bodies lie on the low slope and on the
  ground below it;
- the backdrop: the sky's gradient, the turf.
The bodies' points are where they are in this frame of the fixed-step run."""
import sys

from quarn_checks import png as png_pixels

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

    def sky(point):
        # The backdrop's gradient, top to bottom over its 16.32 metres, at the point's row.
        t = (project(point)[1] + 6.4) / 652.8
        want = [a + t * (b - a) for a, b in zip((90, 169, 230), (253, 231, 198))]
        return lambda c: all(abs(v - w) <= 8 for v, w in zip(c, want))

    def tinted(point):
        # A crate or ball: a saturated tint, not the sky behind it.
        backdrop = sky(point)
        return lambda c: max(c) - min(c) >= 60 and not backdrop(c)

    bob = lambda c: abs(c[0] - 142) <= 10 and abs(c[1] - 152) <= 10 and abs(c[2] - 168) <= 10
    plank = lambda c: c[0] >= c[1] + 30 and c[1] >= c[2] + 20 and 100 <= c[0] <= 210
    turf = lambda c: c[1] >= c[0] + 60 and c[1] >= c[2] + 60

    for what, point in (("sky where the pendulum was let go", (-6.97, 4.74)),
                        ("sky where the pyramid's top crate stood", (2.16, 1.815)),
                        ("sky where the ball was dropped onto the bridge", (-7.0, 3.6)),
                        ("sky at the top", (0, 7.75)),
                        ("sky low down, over the ground", (0, -6.0))):
        check(what, point, sky(point))
    check("the pendulum's bob near the bottom of its arc", (-0.2, 0), bob)
    check("the ball resting on the bridge", (-6.875, -2.5), tinted((-6.875, -2.5)))
    check("the bridge's middle plank, sagging", (-7, -3.125), plank)
    for point in ((6.25, -1.375), (5.5, -1.75), (7.0, -0.25), (-0.05, -6.575), (3.05, -6.575)):
        check("a crate or ball come down the slopes", point, tinted(point))
    check("the turf", (0, -7.125), turf)
    if failures:
        sys.exit("2D physics showcase: %d wrong point(s): %s" % (len(failures), ", ".join(failures)))
    print("2D physics showcase: every point as expected")


if __name__ == "__main__":
    main()
