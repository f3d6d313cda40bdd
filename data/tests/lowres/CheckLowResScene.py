"""Reads the reduced-resolution scene's frame (a PNG of 640 x 960, rows from the top) and checks
that the red 10 x 10 quad at the 320 x 480 target's lower left covers the screen's lower left
20 x 20 pixels, with the blue clear everywhere else.

    python3 CheckLowResScene.py FRAME.png

Prints every checked point with its colour; exits 1 when one is not as expected."""
import sys

from quarn_checks import png


def main():
    try:
        width, height, channels, rows = png.read_png(sys.argv[1])
    except (OSError, ValueError) as e:
        raise SystemExit(f"{sys.argv[1]}: {e}")
    if (width, height) != (640, 960):
        raise SystemExit(f"the frame is {width} x {height}, not 640 x 960")
    failures = 0
    near = lambda want: lambda c: all(abs(c[i] - want[i]) <= 2 for i in range(3))
    red, blue = near((255, 0, 0)), near((0, 0, 255))
    # The copy filters linearly: the quad's last column and row of screen pixels (19 and 940)
    # sample a quarter of a target texel from the edge, three parts red to one blue, and the first
    # ones beyond it (20 and 939) one part red to three blue.
    mostly_red = lambda c: abs(c[0] - 191) <= 3 and c[1] == 0 and abs(c[2] - 64) <= 3
    mostly_blue = lambda c: abs(c[0] - 64) <= 3 and c[1] == 0 and abs(c[2] - 191) <= 3
    # (x, y from the top, expectation).
    points = [("quad bottom left", 0, 959, red), ("quad inner top right", 18, 941, red), ("quad middle", 10, 950, red),
              ("quad right column", 19, 950, mostly_red), ("quad top row", 10, 940, mostly_red),
              ("first column right of the quad", 20, 950, mostly_blue), ("right of the quad", 21, 950, blue),
              ("above the quad", 10, 938, blue), ("screen middle", 320, 480, blue), ("top right", 639, 0, blue)]
    for what, x, y, test in points:
        colour = tuple(rows[y][x * channels:x * channels + 3])
        ok = test(colour)
        failures += 0 if ok else 1
        print(f"{'ok  ' if ok else 'BAD '} {what} at ({x}, {y}): {colour}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
