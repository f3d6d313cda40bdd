"""Reads the deferred test scene's two frames (PNGs of 64 x 64, rows from the top), the scene drawn
with its camera on the forward path and on the deferred path, and checks both: the named points
hold the lights' figures on each frame, and every channel of every pixel of the deferred frame is
within 4 levels of the forward one.

    python3 CheckDeferredScene.py FORWARD.png DEFERRED.png

Prints every checked point with its colour; exits 1 when one is not as expected."""
import sys

from quarn_checks import png

# A light's fall-off at x, the squared distance over the squared range.
def attenuation(x):
    if x > 1.0:
        return 0.0
    a = 1.0 / (1.0 + 25.0 * x)
    return a if x < 0.64 else a * (1.0 - (x - 0.64) / 0.36)


# The built-in soft spot cookie (16 x 16, clamped): a smooth step from 1 in the middle to 0 at the
# circle inscribed in the inner 14 x 14 texels, each texel stored in 8 bits; read bilinearly.
def soft_cookie_texel(x, y):
    x, y = min(max(x, 0), 15), min(max(y, 0), 15)
    dx, dy = (x + 0.5) / 8.0 - 1.0, (y + 0.5) / 8.0 - 1.0
    t = max(0.0, 1.0 - (dx * dx + dy * dy) ** 0.5 * 16.0 / 14.0)
    return int(t * t * (3.0 - 2.0 * t) * 255.0 + 0.5) / 255.0


def soft_cookie(u, v):
    fx, fy = u * 16 - 0.5, v * 16 - 0.5
    x0, y0 = int(fx // 1), int(fy // 1)
    ax, ay = fx - x0, fy - y0
    return (soft_cookie_texel(x0, y0) * (1 - ax) * (1 - ay) + soft_cookie_texel(x0 + 1, y0) * ax * (1 - ay)
            + soft_cookie_texel(x0, y0 + 1) * (1 - ax) * ay + soft_cookie_texel(x0 + 1, y0 + 1) * ax * ay)


# Pixel (52, 32) (rows from the top) sees C at (1.849, -0.045, 5), 0.581 from the red point light
# (range 1): N.L 0.994, so red gains 0.994 x fall-off(0.338) x 255 = 26.8 over the ambient 51.
C_RED_GAIN = 0.994 * attenuation(0.581 ** 2) * 255
# Pixel (32, 32) sees B at (0.045, -0.045, 5), 0.979 from the yellow spot light (range 6, 60
# degrees), off its axis by 0.080 of the cone's half-width across and 0.069 up: N.L 0.998, the
# cookie read at (0.5 + 0.5 x 0.080, 0.5 - 0.5 x 0.069); red and green read
# (0.2 + 0.998 x fall-off(0.979^2 / 36) x cookie) x 255, 196.6, and blue the ambient 51.
B_SPOT = (0.2 + 0.998 * attenuation(0.979 ** 2 / 36) * soft_cookie(0.5 + 0.5 * 0.080, 0.5 - 0.5 * 0.069)) * 255


def read(path):
    return png.open_frame(path, 64)[2]


def main():
    frames = {"forward": read(sys.argv[1]), "deferred": read(sys.argv[2])}
    failures = 0

    def check(what, pixel, x, y, test):
        nonlocal failures
        colour = pixel(x, y)
        ok = test(colour)
        failures += 0 if ok else 1
        print(f"{'ok  ' if ok else 'BAD '} {what} at ({x}, {y}): {colour}")

    near = lambda want, tol: lambda c: all(abs(c[i] - want[i]) <= tol for i in range(3))
    for name, pixel in frames.items():
        # A at N.L 0.5 to the sun under ambient 0.2: 0.7 x 255.
        check(f"{name} A", pixel, 12, 31, near((178, 178, 178), 3))
        check(f"{name} C reddened", pixel, 52, 32,
              lambda c: abs(c[0] - c[1] - C_RED_GAIN) <= 2 and abs(c[1] - 51) <= 1 and abs(c[2] - 51) <= 1)
        check(f"{name} B under the spot", pixel, 32, 32, near((B_SPOT, B_SPOT, 51), 3))
        # B's bottom and sides lie outside the spot's cone (1.25 and 1.15 of its half-width off
        # the axis): the ambient alone.
        for x, y in ((32, 38), (39, 31), (24, 31)):
            check(f"{name} B outside the cone", pixel, x, y, near((51, 51, 51), 2))
        check(f"{name} corner", pixel, 0, 0, near((0, 0, 255), 0))
        # The leftover drawn by the forward loop, depth-tested against the deferred quads.
        check(f"{name} green leftover", pixel, 32, 13, near((0, 255, 0), 0))

    worst, where = -1, None
    for y in range(64):
        for x in range(64):
            f, d = frames["forward"](x, y), frames["deferred"](x, y)
            diff = max(abs(f[i] - d[i]) for i in range(3))
            if diff > worst:
                worst, where = diff, (x, y, f, d)
    x, y, f, d = where
    ok = worst <= 4
    failures += 0 if ok else 1
    print(f"{'ok  ' if ok else 'BAD '} every pixel within 4 levels: the largest difference is {worst}, "
          f"at ({x}, {y}): forward {f}, deferred {d}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
