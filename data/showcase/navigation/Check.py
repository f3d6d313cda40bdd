#!/usr/bin/env python3
"""Check.py FRAME.png: the navigation showcase after 240 frames (4 s of the fixed clock).

World points are projected through the scene's camera (make_scene.py: its place, pitch and field
of view) and read back:
- the background, the floor's two shades, a wall and the goal's green pad (the frame is drawn);
- the agents' starting block: bare floor, since the crowd has left it;
- each carving obstacle where its slide has brought it by 4 s: its orange top (the obstacles
  move);
- the stretch between the two walls (x 12.5 to 19.5, clear of the middle obstacle): a crowd of
  agents has come through the first wall's gap, so many of its floor points show an agent (a
  colour neither floor shade has); none of them would without the crowd's paths.
Prints every point with its colour; exits 1 on a wrong one."""
import math
import sys

import png_pixels

WIDTH, HEIGHT = 960, 640
CAMERA_PITCH = 62.0
CAMERA_FOV = 50.0
CAMERA_DISTANCE = 28.0
CAMERA_TARGET = (16.0, 0.0, 7.8)
CAMERA_POS = (CAMERA_TARGET[0],
              CAMERA_TARGET[1] + CAMERA_DISTANCE * math.sin(math.radians(CAMERA_PITCH)),
              CAMERA_TARGET[2] - CAMERA_DISTANCE * math.cos(math.radians(CAMERA_PITCH)))

# The carvers as make_scene.py places them: centre (x, z), amplitude along z, period, phase, half
# height; the frame is drawn after the Update of frame 240, at 239/60 s.
CARVERS = [((7.0, 8.0), 4.5, 7.0, 0.0, 0.6), ((15.5, 8.0), 5.5, 9.0, 0.5, 0.6), ((25.5, 8.0), 5.5, 8.0, 0.25, 0.6)]
TIME = 239 / 60.0


def project(p):
    """The pixel (x from the left, y from the top) of world point p."""
    a = math.radians(CAMERA_PITCH)
    d = [p[i] - CAMERA_POS[i] for i in range(3)]
    yc = d[1] * math.cos(a) + d[2] * math.sin(a)
    zc = -d[1] * math.sin(a) + d[2] * math.cos(a)
    t = math.tan(math.radians(CAMERA_FOV) / 2)
    nx = d[0] / (zc * t * WIDTH / HEIGHT)
    ny = yc / (zc * t)
    return int(round((nx + 1) / 2 * WIDTH)), int(round((1 - ny) / 2 * HEIGHT))


def near(c, want, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(c, want))


# The lit colours of the scene's flat surfaces (read from the frame; the light and the materials
# of make_scene.py give them).
BACKGROUND = (41, 46, 56)
FLOOR_A = (154, 169, 183)
FLOOR_B = (124, 139, 157)
WALL_TOP = (154, 85, 66)
GOAL = (62, 236, 89)
CARVER_TOP = (243, 154, 30)


def floor(c):
    return near(c, FLOOR_A) or near(c, FLOOR_B)


def main():
    width, height, channels, rows = png_pixels.read_png(sys.argv[1])
    if (width, height) != (WIDTH, HEIGHT):
        print("the frame is %d x %d, not %d x %d" % (width, height, WIDTH, HEIGHT))
        return 1
    pixel = lambda xy: tuple(rows[xy[1]][xy[0] * channels:xy[0] * channels + 3])
    bad = 0

    def check(name, xy, ok):
        nonlocal bad
        c = pixel(xy)
        good = ok(c)
        bad += not good
        print("%s %-44s at %3d,%3d: %3d %3d %3d" % ("ok " if good else "BAD", name, xy[0], xy[1], c[0], c[1], c[2]))

    check("background, top middle", (480, 20), lambda c: near(c, BACKGROUND, 6))
    check("floor, light square", project((0.5, 0, 0.5)), lambda c: near(c, FLOOR_A))
    check("floor, dark square", project((2.5, 0, 0.5)), lambda c: near(c, FLOOR_B))
    check("wall top at x 20.5, z 8", project((21.0, 1.0, 8.0)), lambda c: near(c, WALL_TOP))
    check("goal pad at the right end", project((29.0, 0.05, 7.5)), lambda c: near(c, GOAL))
    for x, z in ((1.7, 5.1), (3.8, 6.8), (2.8, 8.4), (1.7, 9.6), (4.0, 10.0)):
        check("starting block (%.1f, %.1f): left bare" % (x, z), project((x, 0, z)), floor)
    for i, ((cx, cz), amp, period, phase, hy) in enumerate(CARVERS):
        z = cz + amp * math.sin(2 * math.pi * (TIME / period + phase))
        check("carver %d top at z %.2f" % (i, z), project((cx, 2 * hy, z)), lambda c: near(c, CARVER_TOP, 16))

    # The stretch between the walls, sampled every half metre, less the middle carver's place.
    (mx, mz), amp, period, phase, _ = CARVERS[1]
    middle = mz + amp * math.sin(2 * math.pi * (TIME / period + phase))
    agents = total = 0
    for i in range(15):
        for j in range(31):
            x, z = 12.5 + 0.5 * i, 0.5 + 0.5 * j
            if abs(x - mx) < 1.6 and abs(z - middle) < 1.6:
                continue
            total += 1
            agents += not floor(pixel(project((x, 0, z))))
    good = agents >= 25
    bad += not good
    print("%s agents between the walls: %d of %d floor points covered (at least 25)" % ("ok " if good else "BAD", agents, total))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
