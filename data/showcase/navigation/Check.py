#!/usr/bin/env python3
"""Check.py FRAME.png: the navigation showcase after 780 frames (13 s at the scene's 60 frames a
second).

World points are projected through the scene's camera (make_scene.py: its place, pitch and field
of view) and read back:
- the background, the floor's two shades and a wall (the frame is drawn);
- each carving obstacle where its gate cycle has it at 13 s: the first at its upper stop in front
  of wall 1's gap, the lower lane's gate open (beyond the field), the upper lane's gate closed
  again: their orange tops;
- the agents' starting block: bare floor, since the crowd has left it;
- the crowd: many floor points round the goal (within 2.4 m, less its pad) show an agent (a colour
  neither floor shade has), some in the upper lane round wall 2, and none in the lower lane. The
  lower lane is the shorter way to the goal, but its gate stood in it, carved out of the mesh,
  until 10 s, so the crowd's paths went round by the upper lane; without the carving the agents
  queue at the lower gate and pass there once it opens (and none take the upper lane).
Prints every point with its colour; exits 1 on a wrong one."""
import math
import sys

from quarn_checks import camera
from quarn_checks import png as png_pixels

WIDTH, HEIGHT = 960, 640
CAMERA_PITCH = 62.0
CAMERA_FOV = 50.0
CAMERA_DISTANCE = 28.0
CAMERA_TARGET = (16.0, 0.0, 7.8)
CAMERA_POS = (CAMERA_TARGET[0],
              CAMERA_TARGET[1] + CAMERA_DISTANCE * math.sin(math.radians(CAMERA_PITCH)),
              CAMERA_TARGET[2] - CAMERA_DISTANCE * math.cos(math.radians(CAMERA_PITCH)))

# The frame is drawn after the Update of frame 780, at 779/60 s: then carver 0 waits at its second
# stop (5.5 s into its 6 s wait), the lower gate is open (1.8 s into its 10 s wait beyond the field)
# and the upper one closed (1.8 s into its wait). Their tops (x, y, z):
CARVER_TOPS = [(7.0, 1.2, 11.2), (21.0, 1.2, -1.6), (21.0, 1.2, 14.5)]
GOAL_AT = (29.5, 0.0, 4.5)


def project(p):
    """The pixel (x from the left, y from the top) of world point p."""
    return camera.project(p, CAMERA_POS, camera.pitched(CAMERA_PITCH), CAMERA_FOV, (WIDTH, HEIGHT))


def near(c, want, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(c, want))


# The lit colours of the scene's flat surfaces (read from the frame; the light and the materials
# of make_scene.py give them).
BACKGROUND = (41, 46, 56)
FLOOR_A = (154, 169, 183)
FLOOR_B = (124, 139, 157)
WALL_TOP = (154, 85, 66)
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
    check("wall 2's top at z 8", project((21.0, 1.0, 8.0)), lambda c: near(c, WALL_TOP))
    for i, top in enumerate(CARVER_TOPS):
        check("carver %d's top at z %.1f" % (i, top[2]), project(top), lambda c: near(c, CARVER_TOP, 16))
    for x, z in ((1.7, 5.1), (3.8, 6.8), (2.8, 8.4), (1.7, 9.6), (4.0, 10.0)):
        check("starting block (%.1f, %.1f): left bare" % (x, z), project((x, 0, z)), floor)

    def crowd(name, points, low, high=None):
        nonlocal bad
        covered = sum(not floor(pixel(project(p))) for p in points)
        good = covered >= low and (high is None or covered <= high)
        bad += not good
        want = "at least %d" % low if high is None else "at most %d" % high
        print("%s %s: %d of %d floor points show an agent (%s)" % ("ok " if good else "BAD", name, covered, len(points), want))

    # Round the goal, less its pad and flag (within 1 m of its centre).
    ring = [(GOAL_AT[0] + 0.4 * i, 0, GOAL_AT[2] + 0.4 * j) for i in range(-6, 7) for j in range(-6, 7)
            if math.hypot(0.4 * i, 0.4 * j) <= 2.4 and max(abs(i), abs(j)) >= 3 and GOAL_AT[0] + 0.4 * i < 31.8]
    crowd("round the goal", ring, 15)
    # The lanes round wall 2 (z 13 to 16 and 0 to 3), on both sides of the gates' place.
    upper = [(17.6 + 0.5 * i, 0, 13.25 + 0.5 * j) for i in range(14) for j in range(6) if abs(17.6 + 0.5 * i - 21) > 1.6]
    crowd("in the upper lane", upper, 4)
    lower = [(17.6 + 0.5 * i, 0, 0.25 + 0.5 * j) for i in range(14) for j in range(6) if abs(17.6 + 0.5 * i - 21) > 1.6]
    crowd("in the lower lane, or queueing at its gate", lower, 0, 0)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
