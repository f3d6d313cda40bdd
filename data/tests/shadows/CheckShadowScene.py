"""Reads the shadows' test scene frame (a PNG of 64 x 64, rows from the top) and checks its pixels.

    python3 CheckShadowScene.py FRAME.png EXPECTATION

EXPECTATION: "shadowed" (directional light: world (2, 0, 0) in the cube's shadow reads 51, the lit
(-2, 0, 0) 231), "unshadowed" (both 231), "local-shadowed" (a spot or point light: (2, 0, 0)
reads 51), "local-shadowed-lit" (that, and (4.5, 0, 0) beyond the shadow reads at least 30 levels
more) or "local-unshadowed" ((2, 0, 0) reads at least 30 levels more). Each within ± 2. Prints every checked point with its colour; exits 1 when one is not as expected."""
import sys

from quarn_checks import png

# The camera at (0, 10, 0) looks down with world x to the right: world (x, 0, 0) is at pixel
# column 32 + x / tan(30°) / 10 × 32, on the middle row.
def column_of(x):
    return int(round(31.5 + x / (10 * 0.57735027) * 32))


def main():
    width, height, channels, rows = png.read_png(sys.argv[1])
    if (width, height) != (64, 64):
        raise SystemExit(f"the frame is {width} x {height}, not 64 x 64")
    near = lambda want: (lambda c: all(abs(v - want) <= 2 for v in c), f"{want} ± 2")
    at_least = lambda want: (lambda c: all(v >= want for v in c), f"at least {want}")
    expectations = {
        "shadowed": [(2.0, near(51)), (-2.0, near(231))],
        "unshadowed": [(2.0, near(231)), (-2.0, near(231))],
        "local-shadowed": [(2.0, near(51))],
        "local-shadowed-lit": [(2.0, near(51)), (4.5, at_least(51 + 30))],
        "local-unshadowed": [(2.0, at_least(51 + 30))],
    }
    failures = 0
    for x, (test, wanted) in expectations[sys.argv[2]]:
        column = column_of(x)
        colour = tuple(rows[32][column * channels:column * channels + 3])
        ok = test(colour)
        failures += 0 if ok else 1
        print(f"{'ok  ' if ok else 'BAD '} world ({x}, 0, 0) at ({column}, 32): {colour}, want {wanted}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
