"""Reads the draw test scene's frame (a PNG of 64 x 64, rows from the top) and checks its pixels.

    python3 CheckDrawScene.py FRAME.png

Prints every checked point with its colour; exits 1 when one is not as expected."""
import sys

from quarn_checks import png


def main():
    width, height, pixel = png.open_frame(sys.argv[1])
    failures = 0

    def check(what, x, y, test):
        nonlocal failures
        colour = pixel(x, y)
        ok = test(colour)
        failures += 0 if ok else 1
        print(f"{'ok  ' if ok else 'BAD '} {what} at ({x}, {y}): {colour}")
        return colour

    near = lambda want, tol: lambda c: all(abs(c[i] - want[i]) <= tol for i in range(3))
    if (width, height) != (64, 64):
        raise SystemExit(f"the frame is {width} x {height}, not 64 x 64")
    # Top left: the half-alpha green over the opaque red, the blue clear in the corner.
    check("blend centre", 16, 16, lambda c: c[0] in (127, 128) and c[1] in (127, 128) and c[2] == 0)
    check("blend corner", 0, 0, near((0, 0, 255), 0))
    # Top right: the depths swapped, the red quad in front.
    check("swapped centre", 48, 16, near((255, 0, 0), 0))
    check("swapped corner", 63, 0, near((0, 0, 255), 0))
    # Bottom left, forward: A at N.L 0.5, B at N.L 0, C with the red point light's additive pass.
    # Pixel (26, 48) sees C at (1.894, -0.090, 5), 0.569 from the light (range 1): the squared
    # distance over the squared range is 0.323, below 0.64, so the fall-off is
    # 1 / (1 + 25 x 0.323) = 0.110; N.L 0.976; red gains 0.1075 x 255 = 27.4 over the ambient 51.
    a = check("forward A", 6, 48, near((178, 178, 178), 2))
    check("forward B", 16, 48, near((51, 51, 51), 2))
    check("forward C", 26, 48, lambda c: abs(c[0] - c[1] - 27.4) <= 2 and abs(c[1] - 51) <= 1)
    # Pixel (29, 45) sees C at (2.44, 0.45, 5), 1.11 from the light, beyond its range: ambient alone.
    check("forward C beyond the light's range", 29, 45, near((51, 51, 51), 2))
    # Bottom right, vertex-lit: A brighter than B.
    va = pixel(38, 48)
    check("vertex-lit B darker than A", 48, 48, lambda c: va[1] > c[1] + 40 and c != (0, 0, 255))
    print(f"vertex-lit A at (38, 48): {va}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
