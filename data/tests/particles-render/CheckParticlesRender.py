"""Reads the particle renderer test scene's frame (a PNG of 64 x 64, rows from the top) and checks
its pixels.

    python3 CheckParticlesRender.py FRAME.png

Prints every checked point with its colour; exits 1 when one is not as expected."""
import sys

from quarn_checks import png

CLEAR = (20, 20, 20)


def main():
    try:
        width, height, channels, rows = png.read_png(sys.argv[1])
    except (OSError, ValueError) as e:
        raise SystemExit(f"{sys.argv[1]}: {e}")
    if (width, height) != (64, 64):
        raise SystemExit(f"the frame is {width} x {height}, not 64 x 64")

    def pixel(x, y):
        return tuple(rows[y][x * channels:x * channels + 3])

    failures = 0

    def check(what, x, y, want, tolerance=0):
        nonlocal failures
        colour = pixel(x, y)
        ok = all(abs(colour[i] - want[i]) <= tolerance for i in range(3))
        failures += 0 if ok else 1
        print(f"{'ok  ' if ok else 'BAD '} {what} at ({x}, {y}): {colour}, expected {want}")

    # One unit is one pixel: world (x, y) is pixel (x + 32, 32 - y) from the top left.
    check("red centre", 8, 8, (255, 0, 0))
    check("green centre", 24, 8, (0, 255, 0))
    check("blue centre", 40, 8, (0, 0, 255))
    check("colour module", 56, 8, (100, 50, 25))
    check("sheet tile 4", 8, 24, (255, 0, 255))
    check("stretched at rest", 32, 24, CLEAR)
    check("clear corner", 63, 63, CLEAR)
    # The size-limited particle covers pixels 24..55 of its rows: 32 across.
    check("limited left outside", 23, 48, CLEAR)
    check("limited left edge", 24, 48, (220, 220, 20), 1)
    check("limited right edge", 55, 48, (220, 220, 20), 1)
    check("limited right outside", 56, 48, CLEAR)
    check("limited top outside", 40, 31, CLEAR)
    check("limited top edge", 40, 32, (220, 220, 20), 1)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
