"""Reads a frame of the shadows' test scene drawn by a deferred camera (a PNG of 64 x 64, rows from
the top) and checks its pixels.

    python3 CheckDeferredShadowScene.py FRAME.png EXPECTATION

EXPECTATION: "shadowed" (directional light: world (2, 0, 0) in the cube's shadow reads 51, the lit
(-2, 0, 0) 231, each ± 2, as the forward frame), "unshadowed" (both 231 ± 2) or "local-shadowed"
(a spot or point light: (2, 0, 0) reads 51 ± 2 and (4.5, 0, 0), beyond the shadow, at least 30
levels more). Prints every
checked point with its colour; exits 1 when one is not as expected."""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "scriptdraw"))
sys.path.insert(0, os.path.join(here, "..", "shadows"))
import png_pixels  # noqa: E402
from CheckShadowScene import column_of  # noqa: E402


def main():
    try:
        width, height, channels, rows = png_pixels.read_png(sys.argv[1])
    except (OSError, ValueError) as e:
        raise SystemExit(f"{sys.argv[1]}: {e}")
    if (width, height) != (64, 64):
        raise SystemExit(f"the frame is {width} x {height}, not 64 x 64")
    near = lambda want: (lambda c: all(abs(v - want) <= 2 for v in c), f"{want} ± 2")
    at_least = lambda want: (lambda c: all(v >= want for v in c), f"at least {want}")
    expectations = {
        "shadowed": [(2.0, near(51)), (-2.0, near(231))],
        "unshadowed": [(2.0, near(231)), (-2.0, near(231))],
        "local-shadowed": [(2.0, near(51)), (4.5, at_least(51 + 30))],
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
