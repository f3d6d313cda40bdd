#!/usr/bin/env python3
"""Check.py FRAME.png: the animation showcase after 300 frames (5 s of the fixed clock).

World points are projected through the scene's camera (make_scene.py: its place, pitch and field
of view) and read back:
- the sky and the floor's light and dark tiles (the frame is drawn and lit);
- the figure's start (-3.5, 2): floor again, since the animator's root motion has walked it off;
- the figure where its walk has brought it by 5 s (from the start round the first post and on
  along the near side): its face, its teal shirt at chest height and its navy trousers below the
  knee (the skinned mesh drawn there, following its bones);
- the beacon's diamond: violet, since by 5 s the legacy Animation has cross-faded from Hover
  (amber) to Spin (violet); its plinth grey below it.
Prints every point with its colour; exits 1 on a wrong one."""
import sys

from quarn_checks import camera
from quarn_checks import png as png_pixels

WIDTH, HEIGHT = 960, 640
CAMERA_POS = (0.8, 5.4, -6.9)
CAMERA_PITCH = 31.0
CAMERA_FOV = 50.0


def project(p):
    """The pixel (x from the left, y from the top) of world point p."""
    return camera.project(p, CAMERA_POS, camera.pitched(CAMERA_PITCH), CAMERA_FOV, (WIDTH, HEIGHT))


def sky(c):
    return abs(c[0] - 107) <= 6 and abs(c[1] - 140) <= 6 and abs(c[2] - 184) <= 6


def tile(c):
    # The lit floor: a pale grey-green, each channel well above the dark ones.
    return min(c) >= 90 and max(c) - min(c) <= 45


def shirt(c):
    # Teal: green and blue well above red.
    return c[1] >= c[0] + 40 and c[2] >= c[0] + 30


def trousers(c):
    # Navy: blue above red and green, dark.
    return c[2] >= c[0] + 25 and c[2] >= c[1] + 20 and max(c) <= 170


def skin(c):
    return c[0] >= 150 and c[0] > c[1] + 25 and c[1] > c[2] + 15


def violet(c):
    return c[2] >= c[1] + 60 and c[0] >= c[1] + 20


def plinth(c):
    return max(c) - min(c) <= 30 and 40 <= c[0] <= 180


# The figure's place after 300 frames (where the run puts it: the clips' root motion under the
# director's Speed and Turn; the same bits every run).
FIGURE_AT = (-1.37, 0.0, -1.80)

POINTS = [
    ("sky, top middle", (480, 12), sky),
    ("sky, top right", (940, 12), sky),
    ("floor near the camera", project((1.5, 0, -2.8)), tile),
    ("floor at the back", project((0.5, 0, 7.5)), tile),
    ("floor where the figure started", project((-3.5, 0, 2.0)), tile),
    ("figure's shirt at its chest", project((FIGURE_AT[0], 1.35, FIGURE_AT[2])), shirt),
    ("figure's face", project((FIGURE_AT[0], 1.78, FIGURE_AT[2])), skin),
    ("figure's trousers below the knee", project((FIGURE_AT[0], 0.4, FIGURE_AT[2])), trousers),
    ("beacon's diamond, violet in Spin", project((5.0, 1.55, 1.5)), violet),
    ("beacon's plinth", project((5.0, 0.3, 1.05)), plinth),
]


def main():
    width, height, channels, rows = png_pixels.read_png(sys.argv[1])
    if (width, height) != (WIDTH, HEIGHT):
        print("the frame is %d x %d, not %d x %d" % (width, height, WIDTH, HEIGHT))
        return 1
    bad = 0
    for name, (x, y), ok in POINTS:
        c = tuple(rows[y][x * channels:x * channels + 3])
        good = ok(c)
        bad += not good
        print("%s %-36s at %3d,%3d: %3d %3d %3d" % ("ok " if good else "BAD", name, x, y, c[0], c[1], c[2]))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
