"""Reads the terrain test scene's frame (a PNG of 128 x 64, rows from the top) and checks its pixels.

    python3 CheckTerrainScene.py FRAME.png [--no-render-textures]

World x 0..64 runs across the picture (2 pixels a unit), world z 0..32 up it. Prints every
checked point with its colour; exits 1 when one is not as expected. --no-render-textures: the
frame comes from a device without render textures, where the far tree (a billboard from its
imposter otherwise) is not drawn: its point shows the ground."""
import sys

from quarn_checks import png


def main():
    no_render_textures = "--no-render-textures" in sys.argv[2:]
    try:
        width, height, channels, rows = png.read_png(sys.argv[1])
    except (OSError, ValueError) as e:
        raise SystemExit(f"{sys.argv[1]}: {e}")
    if (width, height) != (128, 64):
        raise SystemExit(f"the frame is {width} x {height}, not 128 x 64")
    failures = 0

    def check(what, wx, wz, want, tolerance):
        nonlocal failures
        x, y = int(wx * 2), int((32 - wz) * 2)
        colour = tuple(rows[y][x * channels:x * channels + 3])
        ok = all(abs(colour[i] - want[i]) <= tolerance for i in range(3))
        failures += 0 if ok else 1
        print(f"{'ok  ' if ok else 'BAD '} {what} at world ({wx}, {wz}), pixel ({x}, {y}): {colour}, want {want}")

    # A: layer 0 (red) where the alphamap's red channel is full, layer 1 (blue) where its green is.
    for wx, wz in ((4, 16), (12, 8), (2, 30)):
        check("A left (red layer)", wx, wz, (255, 0, 0), 1)
    for wx, wz in ((20, 16), (28, 24), (30, 2)):
        check("A right (blue layer)", wx, wz, (0, 0, 255), 1)
    # B: the ramp's normal (-0.7071, 0.7071, 0) as colour.
    check("B ramp normal", 52, 20, (37, 218, 128), 2)
    # A's trees: the near one's canopy as its mesh, the far one from its imposter billboard.
    check("A near tree (mesh)", 16, 24, (0, 255, 0), 1)
    if no_render_textures:
        check("A far tree gone (no render textures): the red layer", 4, 4, (255, 0, 0), 1)
    else:
        check("A far tree (billboard)", 4, 4, (0, 255, 0), 8)

    # A's details: green cubes (vertex-lit by the ambient light: any brightness of pure green)
    # only on its patch (0, 0), world x and z 0..16, which a turned unit cube standing inside may
    # overhang by up to 0.71; none elsewhere but the near tree's canopy.
    # The empty patch (1, 1) shows only its splat colour, the blue layer.
    def pixel(x, y):
        return tuple(rows[y][x * channels:x * channels + 3])

    def green(c):
        return c[0] <= 2 and c[2] <= 2 and c[1] > 20

    inside = outside = 0
    empty_bad = []
    for y in range(height):
        for x in range(width):
            wx0, wx1 = x / 2, x / 2 + 0.5
            wz0, wz1 = 32 - (y + 1) / 2, 32 - y / 2
            c = pixel(x, y)
            # The near tree's canopy (2 x 2 around (16, 24)) is green too.
            near_tree = wx0 >= 15 and wx1 <= 17 and wz0 >= 23 and wz1 <= 25
            if green(c) and not near_tree:
                if wx0 > -0.75 and wx1 < 16.75 and wz0 > -0.75 and wz1 < 16.75:
                    inside += 1
                else:
                    outside += 1
            if wx0 >= 16.75 and wx1 <= 32 and wz0 >= 16.75 and wz1 <= 32 and \
                    not all(abs(c[i] - (0, 0, 255)[i]) <= 1 for i in range(3)):
                empty_bad.append((x, y, c))
    ok = inside >= 64 and outside == 0
    failures += 0 if ok else 1
    print(f"{'ok  ' if ok else 'BAD '} detail cubes: {inside} green pixels on patch (0, 0) (want 64 or more), "
          f"{outside} elsewhere (want 0)")
    ok = not empty_bad
    failures += 0 if ok else 1
    print(f"{'ok  ' if ok else 'BAD '} empty detail patch (1, 1): {len(empty_bad)} pixels not the blue layer "
          f"{empty_bad[:4]}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
