#!/usr/bin/env python3
"""Check.py FRAME.png: reads the cloth showcase's frame after 240 frames (four seconds) at named
points, world points projected through the scene's camera or screen spots, prints each with its
colour and exits 1 when one is wrong:
- the main flag is no longer the flat sheet it started as: the sky shows at its fly's upper
  corner, and its fly has sunk below where its lower edge started (gravity against the wind);
- it streams away from the wind's side of its pole: sky where a flag blown the other way would be;
- its folds show: along its white stripe the light runs from shaded to bright;
- the side flags fly from their poles; the main flag's shadow darkens the sunlit lawn.
Screen spots are where the cloth is in this frame of the fixed-step run."""
import sys

from quarn_checks import camera
from quarn_checks import png as png_pixels

WIDTH, HEIGHT = 960, 640
CAMERA = (1.8, 3.6, -9.5)
CAMERA_FORWARD = (-0.6, 1.0, 9.0)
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

    sky = lambda c: abs(c[0] - 140) <= 6 and abs(c[1] - 184) <= 6 and abs(c[2] - 230) <= 6
    red_stripe = lambda c: c[0] >= 150 and c[1] <= 90 and c[2] <= 100
    navy = lambda c: c[2] >= 60 and c[2] >= c[0] + 40 and max(c) <= 140
    green = lambda c: c[1] >= c[0] + 50 and c[1] >= c[2] + 30
    orange = lambda c: c[0] >= c[1] + 50 and c[1] >= c[2] + 30
    sunlit_lawn = lambda c: c[1] >= 160 and c[1] >= c[0] + 50
    shaded_lawn = lambda c: 90 <= c[1] <= 140 and c[1] >= c[0] + 30

    check("sky at the fly's upper corner, where the flag started", project((3, 5.88, 0)), sky)
    check("sky where the flag's top would be, blown the other way", project((-1.5, 5.5, 0)), sky)
    check("the red stripe, sunk below where the lower edge started", (600, 440), red_stripe)
    check("the navy hoist band beside the pole", (430, 320), navy)
    stripe = [(520, 340), (540, 350), (560, 360), (580, 370), (600, 380)]
    light = []
    for where in stripe:
        c = pixel(where)
        light.append(sum(c) / 3)
        print("    the white stripe at %s: %s" % (where, c))
    # White cloth is grey however it is lit; the sky or the other stripes are not.
    neutral = all(max(pixel(w)) - min(pixel(w)) <= 16 for w in stripe)
    folds = max(light) - min(light)
    ok = neutral and folds >= 60 and max(light) >= 220
    print("%s %-58s: %.0f levels, brightest %.0f%s" % ("ok " if ok else "BAD", "folds: the white stripe's light varies", folds,
                                                     max(light), "" if neutral else ", not all white cloth"))
    if not ok:
        failures.append("folds")
    check("the left flag's green half", (200, 390), green)
    check("the right flag's orange field", (870, 400), orange)
    check("the sunlit lawn", (500, 600), sunlit_lawn)
    check("the main flag's shadow on the lawn", (650, 610), shaded_lawn)
    if failures:
        sys.exit("cloth showcase: %d wrong point(s): %s" % (len(failures), ", ".join(failures)))
    print("cloth showcase: every point as expected")


if __name__ == "__main__":
    main()
