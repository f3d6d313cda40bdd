"""Reads the deferred test scene's frame (a PNG of 64 x 64, rows from the top) and checks its
pixels against the forward picture of the same quads (the draw scene's).

    python3 CheckDeferredScene.py FRAME.png

Prints every checked point with its colour; exits 1 when one is not as expected."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scriptdraw"))
import png_pixels  # noqa: E402


def main():
    try:
        width, height, channels, rows = png_pixels.read_png(sys.argv[1])
    except (OSError, ValueError) as e:
        raise SystemExit(f"{sys.argv[1]}: {e}")
    if (width, height) != (64, 64):
        raise SystemExit(f"the frame is {width} x {height}, not 64 x 64")
    failures = 0

    def check(what, x, y, test):
        nonlocal failures
        colour = tuple(rows[y][x * channels:x * channels + 3])
        ok = test(colour)
        failures += 0 if ok else 1
        print(f"{'ok  ' if ok else 'BAD '} {what} at ({x}, {y}): {colour}")
        return colour

    near = lambda want, tol: lambda c: all(abs(c[i] - want[i]) <= tol for i in range(3))
    # As forward: A at N.L 0.5 under ambient 0.2, B at N.L 0, the blue clear in the corner.
    check("A", 12, 32, near((178, 178, 178), 3))
    check("B", 32, 32, near((51, 51, 51), 2))
    check("corner", 0, 0, near((0, 0, 255), 0))
    # The leftover drawn by the forward loop, depth-tested against the deferred quads.
    check("green leftover", 32, 12, near((0, 255, 0), 0))
    # C takes the red point light (attenuated: 0.6 from a light of range 1).
    check("C reddened", 52, 32, lambda c: c[0] - c[1] >= 10 and abs(c[1] - 51) <= 2)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
