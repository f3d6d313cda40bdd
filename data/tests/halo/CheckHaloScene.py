"""Reads the halo test scene's frame (a PNG of 64 x 64, rows from the top) and checks it: only
pixels 29-34 of the centre rows and columns may brighten, the four centre pixels by the halo colour
128 times the fall-off 1 - r^2 at their centres (half a pixel off the halo's centre each way, the
halo 3.2 pixels wide: 122), and every other pixel reads the black clear colour exactly.

    python3 CheckHaloScene.py FRAME.png

Prints the checked points with their colours; exits 1 when one is not as expected."""
import sys

from quarn_checks import png


def main():
    try:
        width, height, channels, rows = png.read_png(sys.argv[1])
    except (OSError, ValueError) as e:
        raise SystemExit(f"{sys.argv[1]}: {e}")
    if (width, height) != (64, 64):
        raise SystemExit(f"the frame is {width} x {height}, not 64 x 64")
    failures = 0

    def colour(x, y):
        return tuple(rows[y][x * channels:x * channels + 3])

    outside = 0
    for y in range(64):
        for x in range(64):
            if 29 <= x <= 34 and 29 <= y <= 34:
                continue
            if colour(x, y) != (0, 0, 0):
                outside += 1
                if outside <= 5:
                    print(f"BAD  outside the halo at ({x}, {y}): {colour(x, y)}")
    failures += 1 if outside else 0
    print(f"{'ok  ' if not outside else 'BAD '} {outside} pixels outside 29-34 differ from the clear colour")
    expected = round(128 * (1 - 2 * (0.5 / 3.2) ** 2))
    for y in (31, 32):
        for x in (31, 32):
            c = colour(x, y)
            ok = all(abs(v - expected) <= 2 for v in c)
            failures += 0 if ok else 1
            print(f"{'ok  ' if ok else 'BAD '} centre at ({x}, {y}): {c}, expected {expected} +- 2")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
