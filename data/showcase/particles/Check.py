"""Reads the particle showcase's frame (960 x 640, rows from the top) and checks it at named points.

    python3 Check.py FRAME.png

The frame is the one after 180 frames: the game clock then reads 5.92 s (the headless player's
display link runs every second refresh of its 60 Hz display, so a frame is 1/30 s, and the first
one is at -0.08 s). The camera (CommonOrbit round (0, 3, 0), radius 15.5, 5.5 above the centre,
9 degrees a second from 250) and the lights' orbits are worked out from that, and world points are
projected through the camera (field of view 55, aspect 1.5) to pixels.

Solid things are checked at single points: the sky's clear colour, the stone ground under the moon,
the ground under each of the three coloured point lights (their colour dominates there), the ball,
a block and a pillar. The particles are checked by counting spark pixels in boxes round projected
points: the fountain's column above the basin, the rockets' firework burst in the sky (a death
sub-emitter), and the white splashes the sparks throw up where they bounce on the ground in front
of the basin (world collision with a collision sub-emitter; sparks that fell through the ground
would leave none). Prints every point with its colour; exits 1 when one is wrong."""
import math
import sys

from quarn_checks import png as png_pixels

WIDTH, HEIGHT = 960, 640
TIME = 180 / 30 - 0.08
CENTRE = (0.0, 3.0, 0.0)
FOV = 55.0


def orbit(centre, radius, height, speed, start, t):
    a = math.radians(start + speed * t)
    return (centre[0] + math.cos(a) * radius, centre[1] + height, centre[2] + math.sin(a) * radius)


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def norm(a):
    n = math.sqrt(dot(a, a))
    return tuple(x / n for x in a)


EYE = orbit(CENTRE, 15.5, 5.5, 9, 250, TIME)
FORWARD = norm(sub(CENTRE, EYE))
RIGHT = norm(cross((0.0, 1.0, 0.0), FORWARD))
UP = cross(FORWARD, RIGHT)


def project(p):
    """Pixel (x, y from the top) of world point p."""
    d = sub(p, EYE)
    z = dot(d, FORWARD)
    f = 1.0 / math.tan(math.radians(FOV) / 2)
    sx = dot(d, RIGHT) / z * f / (WIDTH / HEIGHT)
    sy = dot(d, UP) / z * f
    return int(round((sx + 1) / 2 * WIDTH)), int(round((1 - sy) / 2 * HEIGHT))


def light_ground(radius, speed, start):
    x, _, z = orbit((0.0, 0.0, 0.0), radius, 0.0, speed, start, TIME)
    return (x, 0.0, z)


def main():
    try:
        width, height, channels, rows = png_pixels.read_png(sys.argv[1])
    except (OSError, ValueError) as e:
        raise SystemExit(f"{sys.argv[1]}: {e}")
    if (width, height) != (WIDTH, HEIGHT):
        raise SystemExit(f"the frame is {width} x {height}, not {WIDTH} x {HEIGHT}")

    def pixel(x, y):
        return tuple(rows[y][x * channels:x * channels + 3])

    failures = 0

    def report(ok, text):
        nonlocal failures
        failures += 0 if ok else 1
        print(f"{'ok  ' if ok else 'BAD '} {text}")

    def point(what, where, test, expectation):
        """The pixel at the point and most of the 9 x 9 pixels round it (a spark may cross it)."""
        x, y = project(where) if len(where) == 3 else where
        c = pixel(x, y)
        box = [pixel(x + i, y + j) for j in range(-4, 5) for i in range(-4, 5)]
        share = sum(1 for b in box if test(b)) / len(box)
        report(share >= 0.6, f"{what} at ({x}, {y}): {c}; {share:.0%} of the 81 round it are {expectation} (60% wanted)")

    def sparks(what, centre, half, test, least, expectation):
        cx, cy = project(centre)
        x0, x1 = max(0, cx - half[0]), min(WIDTH, cx + half[0])
        y0, y1 = max(0, cy - half[1]), min(HEIGHT, cy + half[1])
        n = sum(1 for y in range(y0, y1) for x in range(x0, x1) if test(pixel(x, y)))
        report(n >= least, f"{what} in ({x0}..{x1}, {y0}..{y1}): {n} pixels, expected at least {least} {expectation}")

    point("the night sky", (20, 20), lambda c: abs(c[0] - 5) <= 3 and abs(c[1] - 6) <= 3 and abs(c[2] - 15) <= 3,
          "the clear colour (5, 6, 15)")
    point("moonlit stone ground", (-9.0, 0.0, 9.0),
          lambda c: 30 <= min(c) and max(c) <= 140 and max(c) - min(c) <= 30 and c[2] >= c[0],
          "a dim blue-grey")
    point("ground under the warm light", light_ground(3.2, 25, 0),
          lambda c: c[0] >= c[2] + 30 and c[0] >= 90, "orange: red well above blue")
    point("ground under the violet light", light_ground(5.5, -18, 120),
          lambda c: c[2] >= c[1] + 30 and c[0] >= c[1] + 15, "violet: blue and red above green")
    point("ground under the sea-green light", light_ground(5.5, -18, 300),
          lambda c: c[1] >= c[0] + 30 and c[2] >= c[0] + 20, "sea green: green and blue above red")
    # Solid things, dimmer than any spark (a spark crossing one adds to it).
    point("the ball", (3.2, 0.8, 3.6), lambda c: c[0] >= c[1] + 40 and max(c) <= 210, "rose under violet light")
    point("the south block's side", (-1.5, 0.5, -5.3), lambda c: c[0] > c[1] > c[2] and 30 <= c[0] <= 140,
          "warm brown stone")
    point("the north pillar's foot", (0.8, 1.0, 4.15), lambda c: c[2] >= c[0] + 10 and max(c) <= 120,
          "cool blue stone")

    def bright(c):
        return max(c) >= 200

    def white(c):
        return min(c) >= 170

    sparks("fountain sparks", (0.0, 4.0, 0.0), (60, 60), bright, 500, "bright spark pixels")
    # The west rocket (from (-8, 0, 7), every 2.4 s from 1.5 s) burst at 5.0 s some 8 units up.
    sparks("firework burst", (-8.0, 8.4, 7.0), (110, 70), lambda c: max(c) >= 120, 250, "burst spark pixels")
    sparks("bounce splashes", (0.0, 0.0, -4.5), (200, 50), white, 120, "white splash pixels")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
