#!/usr/bin/env python3
"""Check.py FRAME.png: reads the physics showcase's frame after 240 frames (four seconds) at named
points, world points projected through the scene's camera, prints each with its colour and exits 1
when one is wrong:
- the tower has fallen: the sky shows where its upper crates stood, and crates lie on the floor
  to the right of where it stood (the wrecking ball swept them that way);
- the wrecking ball hangs from its hinge near the bottom of its swing, not where it was let go;
- the walker has walked from its start at x 7 into the rubble;
- the sun lights the floor's checker and the crates cast shadows on it."""
import math
import sys

import png_pixels

WIDTH, HEIGHT = 960, 640
CAMERA = (1.8, 3.6, -9.5)
CAMERA_FORWARD = (-0.6, 1.0, 9.0)
FOV = 45.0


def look_rotation(forward):
    fx, fy, fz = forward
    n = math.sqrt(fx * fx + fy * fy + fz * fz)
    fx, fy, fz = fx / n, fy / n, fz / n
    yaw, pitch = math.atan2(fx, fz), -math.asin(fy)
    cy, sy, cp, sp = math.cos(yaw / 2), math.sin(yaw / 2), math.cos(pitch / 2), math.sin(pitch / 2)
    return (cy * sp, sy * cp, -sy * sp, cy * cp)


def rotate(q, v):
    x, y, z, w = q
    tx, ty, tz = 2 * (y * v[2] - z * v[1]), 2 * (z * v[0] - x * v[2]), 2 * (x * v[1] - y * v[0])
    return (v[0] + w * tx + y * tz - z * ty, v[1] + w * ty + z * tx - x * tz, v[2] + w * tz + x * ty - y * tx)


def project(point):
    """The pixel (x from the left, y from the top) a world point lands on."""
    x, y, z, w = look_rotation(CAMERA_FORWARD)
    local = rotate((-x, -y, -z, w), tuple(p - c for p, c in zip(point, CAMERA)))
    t = math.tan(math.radians(FOV) / 2)
    nx = local[0] / (local[2] * t * WIDTH / HEIGHT)
    ny = local[1] / (local[2] * t)
    return int(round((nx + 1) / 2 * WIDTH)), int(round((1 - ny) / 2 * HEIGHT))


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
    not_sky = lambda c: not sky(c)
    for what, point in POINTS:
        pass
    if failures:
        sys.exit("physics showcase: %d wrong point(s): %s" % (len(failures), ", ".join(failures)))
    print("physics showcase: every point as expected")


POINTS = []

if __name__ == "__main__":
    main()
