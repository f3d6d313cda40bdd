"""Reads the GUI picture's frame (a PNG of 480 x 320, rows from the top) and checks its pixels at
points given from the bottom left, as the screen counts them.

    python3 CheckGUIPicture.py FRAME.png

Prints every checked point with its colour; exits 1 when one is not as expected."""
import sys

from quarn_checks import png

CLEAR = (0, 0, 64)


def main():
    try:
        width, height, channels, rows = png.read_png(sys.argv[1])
    except (OSError, ValueError) as e:
        raise SystemExit(f"{sys.argv[1]}: {e}")
    if (width, height) != (480, 320):
        raise SystemExit(f"the frame is {width} x {height}, not 480 x 320")

    def pixel(x, y):
        row = rows[height - 1 - y]
        return tuple(row[x * channels:x * channels + 3])

    failures = 0

    def check(what, x, y, test):
        nonlocal failures
        colour = pixel(x, y)
        ok = test(colour)
        failures += 0 if ok else 1
        print(f"{'ok  ' if ok else 'BAD '} {what} at ({x}, {y}): {colour}")

    clear = lambda c: all(abs(c[i] - CLEAR[i]) <= 1 for i in range(3))
    # White × (0.5, 0, 0, 0.5) × 2: opaque red.
    red = lambda c: c[0] >= 254 and c[1] == 0 and c[2] <= 1
    white = lambda c: min(c) >= 250

    for x, y in ((208, 128), (271, 128), (208, 191), (271, 191), (240, 160)):
        check("texture", x, y, red)
    for x, y in ((207, 128), (272, 192), (207, 160), (240, 192), (240, 127)):
        check("beside the texture", x, y, clear)
    check("'H' stem", 222, 80, white)
    # Glyphs are drawn through their coverage: the space between the H's stems stays clear.
    check("inside the 'H'", 226, 84, clear)
    for x, y in ((219, 80), (260, 80), (240, 70), (240, 90), (300, 80)):
        check("beside the text", x, y, clear)
    check("element outside the camera's mask", 96, 256, clear)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
