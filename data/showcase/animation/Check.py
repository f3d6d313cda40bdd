#!/usr/bin/env python3
"""Check.py FRAME.png: the animation showcase after 300 frames (5 s of the fixed clock), and the
run's log beside the frame (FRAME.log: the showcase's test and the tour both leave it there).

The log: the director's "Animator: ..." lines, one a change of the animator's state, read from
the animator itself. By 5 s it has stood in Idle, cross-faded to Walk, walked to the first post,
cross-faded back to Idle, rested there and set off again: at the last frame it is still
cross-fading from Idle to Walk (the read-out shows the share of Walk).

World points are projected through the scene's camera (make_scene.py: its place, pitch and field
of view) and read back:
- the sky and the floor's light and dark tiles (the frame is drawn and lit);
- the figure's start (-3.5, 2): floor again, since the animator's root motion has walked it off;
- the figure where its walk has brought it by 5 s (from the start to the first post, where it
  rested and turns to go on): its head, its teal shirt at chest height and its navy trousers
  below the knee (the skinned mesh drawn there, following its bones);
- the beacons' diamonds: amber where the legacy Animation plays Hover, violet where it plays
  Spin; their plinths grey below them.
Prints every line and point it reads; exits 1 on a wrong one."""
import os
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


def amber(c):
    return c[0] >= 180 and c[0] >= c[1] + 40 and c[1] >= c[2] + 60


def violet(c):
    return c[2] >= c[1] + 60 and c[0] >= c[1] + 20


def plinth(c):
    return max(c) - min(c) <= 30 and 40 <= c[0] <= 180


# The figure's place after 300 frames (where the run puts it: the clips' root motion under the
# director's Speed and Turn; the same bits every run).
FIGURE_AT = (-2.93, 0.0, -1.05)
# The beacons (make_scene.py): Hover's, then Spin's.
HOVER_AT = (5.0, 0.4)
SPIN_AT = (5.2, 3.4)

POINTS = [
    ("sky, top middle", (480, 12), sky),
    ("sky, top right", (940, 12), sky),
    ("floor near the camera", project((1.5, 0, -2.8)), tile),
    ("floor at the back", project((0.5, 0, 7.5)), tile),
    ("floor where the figure started", project((-3.5, 0, 2.0)), tile),
    ("figure's shirt at its chest", project((FIGURE_AT[0], 1.35, FIGURE_AT[2])), shirt),
    # It leans into its turn: its head is left of its chest on screen, its right leg right of it.
    ("figure's head", project((FIGURE_AT[0] - 0.1, 1.82, FIGURE_AT[2])), skin),
    ("figure's trousers below the knee", project((FIGURE_AT[0] + 0.18, 0.5, FIGURE_AT[2])), trousers),
    ("Hover's diamond, amber", project((HOVER_AT[0], 1.55, HOVER_AT[1])), amber),
    ("Hover's plinth", project((HOVER_AT[0], 0.3, HOVER_AT[1] - 0.45)), plinth),
    ("Spin's diamond, violet", project((SPIN_AT[0], 1.55, SPIN_AT[1])), violet),
    ("Spin's plinth", project((SPIN_AT[0], 0.3, SPIN_AT[1] - 0.45)), plinth),
]

# The animator's states in the order the log must name them.
STATES = ["Idle", "Idle -> Walk", "Walk", "Walk -> Idle", "Idle", "Idle -> Walk"]


def logged_states(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return [line[len("Animator: "):].rsplit(" at ", 1)[0] for line in f.read().splitlines()
                if line.startswith("Animator: ")]


def check_log(path):
    if not os.path.isfile(path):
        print("BAD no log beside the frame: %s" % path)
        return False
    states = logged_states(path)
    good = states == STATES
    print("%s animator states logged: %s" % ("ok " if good else "BAD", ", ".join(states) or "none"))
    if not good:
        print("    wanted: %s" % ", ".join(STATES))
    return good


def main():
    width, height, channels, rows = png_pixels.read_png(sys.argv[1])
    if (width, height) != (WIDTH, HEIGHT):
        print("the frame is %d x %d, not %d x %d" % (width, height, WIDTH, HEIGHT))
        return 1
    bad = 0 if check_log(os.path.splitext(sys.argv[1])[0] + ".log") else 1
    for name, (x, y), ok in POINTS:
        c = tuple(rows[y][x * channels:x * channels + 3])
        good = ok(c)
        bad += not good
        print("%s %-36s at %3d,%3d: %3d %3d %3d" % ("ok " if good else "BAD", name, x, y, c[0], c[1], c[2]))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
