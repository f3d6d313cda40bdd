#!/usr/bin/env python3
"""Check.py FRAME.png: reads the audio showcase's last frame (frame 150: 149 frames of 1/30 s of
the game clock) back, prints every point and bar it reads and exits 1 when one is wrong.

  - each ball, its centre projected through the scene's camera from the path AudioSceneWander
    follows (make_scene.py's table), shows its source's hue;
  - each meter bar (left and right of the five sources and of the whole mix), measured from the
    bars' foot up to the track colour, stands at least 6 dB above the floor of the scale: a
    silent mixer, a filter that hears nothing or a missing meter fails;
  - every source well to one side of the listener (the head faces +z, its right is +x) has the
    taller bar on that side: a mixer that does not pan, or pans the wrong way, fails.
"""
import math
import sys

from quarn_checks import camera
from quarn_checks import png as png_pixels

import make_scene

W, H = 960, 640
T = 149 / 30.0
CAMERA = (2.0, 8.2, -9.2)     # 45 degrees down, looking along +z; vertical field of view 50
FOV = 50.0
BARS_TOP, BARS_BOTTOM, PANEL_LEFT, GROUP = 76, 396, 692, 40
FLOOR_DB = -48.0
TRACK = (41, 46, 64)


def source_position(path, t):
    radius, height, speed, start, swing, period = path
    a = math.radians(start + speed * t)
    r = radius + swing * math.sin(t * 2 * math.pi / period)
    return (math.cos(a) * r, height, math.sin(a) * r)


def project(p):
    return camera.project(p, CAMERA, camera.pitched(45.0), FOV, (W, H))


def hue_ok(got, want):
    """The pixel leads in the channels the source's colour leads in."""
    r, g, b = got
    wr, wg, wb = want
    if wr > 0.9 and wg > 0.7:      # gold
        return r > b + 80 and g > b + 60
    if wr > 0.7 and wb > 0.9:      # violet
        return r > g + 40 and b > g + 60
    lead = max(range(3), key=lambda i: want[i])
    return all(got[lead] > got[i] + 40 for i in range(3) if i != lead)


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    width, height, channels, rows = png_pixels.read_png(argv[1])

    def at(x, y):
        return tuple(rows[y][x * channels:x * channels + 3])

    def bar_db(x):
        h = 0
        for y in range(BARS_BOTTOM - 1, BARS_TOP - 1, -1):
            if all(abs(a - b) <= 6 for a, b in zip(at(x, y), TRACK)):
                break
            h += 1
        return FLOOR_DB * (1 - h / float(BARS_BOTTOM - BARS_TOP))

    failed = 0

    def report(name, ok, what):
        nonlocal failed
        print("%-44s %s  %s" % (name, what, "ok" if ok else "WRONG"))
        failed += not ok

    for i, (name, colour, _, path) in enumerate(make_scene.SOURCES):
        p = source_position(path, T)
        x, y = project(p)
        got = at(x, y)
        report("ball %d %s" % (i + 1, name), hue_ok(got, colour),
               "at (%.2f, %.2f, %.2f) -> pixel (%d, %d) %s" % (p[0], p[1], p[2], x, y, got))

    groups = [(n, path) for n, _, _, path in make_scene.SOURCES] + [("whole mix", None)]
    for i, (name, path) in enumerate(groups):
        x = PANEL_LEFT + i * GROUP
        left, right = bar_db(x + 11), bar_db(x + 27)
        report("meter %d %s: bars up" % (i + 1, name), left > FLOOR_DB + 6 and right > FLOOR_DB + 6,
               "left %.1f dB, right %.1f dB" % (left, right))
        if path is None:
            continue
        p = source_position(path, T)
        side = p[0] / math.hypot(p[0], p[2] - 0.0)
        if abs(side) < 0.4:
            print("%-44s side %.2f: too near the middle to tell" % ("meter %d %s: pan" % (i + 1, name), side))
            continue
        ok = (left > right + 3) if side < 0 else (right > left + 3)
        report("meter %d %s: pan" % (i + 1, name), ok,
               "heard on the %s (side %.2f): left %.1f dB, right %.1f dB" % ("left" if side < 0 else "right", side, left, right))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
