"""Reads the terrain showcase's frame (960 x 640, rows from the top) and checks it at named spots.

    python3 Check.py FRAME.png

The frame is the one after 180 frames (5.92 s of the game clock): the camera, flying clockwise
round the valley, has come over the southern hills and looks north across the lake at the
snow-capped ridge. Its height follows the terrain (TerrainFlyCamera samples the ground ahead), so
the spots are places on the screen, named by what the frame shows there:
  - single spots (most of the 9 x 9 pixels round each must pass): the sky's clear colour, snow
    on the ridge's crest, the rock of the ridge's face, the sand of the lake shore, the lake, the
    splat grass of the far hillside and a pine on the left hill;
  - counts in boxes: pine-needle pixels in the near wood (trees drawn as meshes) and in the far
    wood beyond the lake (billboards from the tree imposter), and bright grass-blade pixels in the meadow in the lower left (the waving grass
    detail layer; the splat grass under it is darker and duller).
Prints every spot with its colour; exits 1 when one is wrong."""
import sys

from quarn_checks import png as png_pixels

WIDTH, HEIGHT = 960, 640


def sky(c):
    return abs(c[0] - 140) <= 4 and abs(c[1] - 184) <= 4 and abs(c[2] - 235) <= 4


def snow(c):
    return min(c) >= 195 and c[2] >= c[0] - 5


def rock(c):
    return max(c) - min(c) <= 24 and 60 <= c[0] <= 170 and not (c[1] > c[0] + 10)


def sand(c):
    return c[0] >= c[2] + 25 and c[0] >= c[1] - 4 and 100 <= c[0] <= 235


def water(c):
    return c[2] >= c[0] + 40 and c[2] >= c[1] + 15 and c[2] <= 200


def splat_grass(c):
    return c[1] >= c[0] + 15 and c[1] >= c[2] + 40 and c[1] <= 170


def pine(c):
    return c[1] >= c[0] + 25 and c[2] >= c[0] - 4 and c[1] <= 120


def blade(c):
    return c[1] >= 150 and c[1] >= c[2] + 80 and c[1] >= c[0] + 10


def main():
    try:
        width, height, channels, rows = png_pixels.read_png(sys.argv[1])
    except (OSError, ValueError) as e:
        raise SystemExit(f"{sys.argv[1]}: {e}")
    if (width, height) != (WIDTH, HEIGHT):
        raise SystemExit(f"the frame is {width} x {height}, not {WIDTH} x {HEIGHT}")

    def pixel(x, y):
        return tuple(rows[y][x * channels:x * channels + 3])

    failures = 0

    def report(ok, text):
        nonlocal failures
        failures += 0 if ok else 1
        print(f"{'ok  ' if ok else 'BAD '} {text}")

    def spot(what, x, y, test, expectation):
        box = [pixel(x + i, y + j) for j in range(-4, 5) for i in range(-4, 5)]
        share = sum(1 for b in box if test(b)) / len(box)
        report(share >= 0.6, f"{what} at ({x}, {y}): {pixel(x, y)}; {share:.0%} of the 81 round it are "
                             f"{expectation} (60% wanted)")

    def count(what, box, test, least, expectation):
        x0, y0, x1, y1 = box
        n = sum(1 for y in range(y0, y1) for x in range(x0, x1) if test(pixel(x, y)))
        report(n >= least, f"{what} in ({x0}..{x1}, {y0}..{y1}): {n} pixels, expected at least {least} {expectation}")

    spot("the sky", 480, 20, sky, "the clear colour (140, 184, 235)")
    spot("snow on the ridge's crest", 560, 84, snow, "snow white")
    spot("the ridge's rock face", 400, 150, rock, "grey rock")
    spot("the lake's sandy shore", 300, 585, sand, "sand")
    spot("the lake", 650, 530, water, "lake blue")
    spot("the far hillside's splat grass", 120, 250, splat_grass, "grass green")
    spot("a pine on the left hill", 30, 215, pine, "pine green")
    # Trees nearer than the billboard distance (60) draw as meshes, farther ones as billboards cut
    # from the tree imposter: the near wood left of the lake, the far wood right of it.
    count("pines of the near wood (meshes)", (80, 240, 400, 380), pine, 5000, "pine-needle pixels")
    count("pines of the far wood (billboards)", (640, 160, 960, 390), pine, 7000, "pine-needle pixels")
    count("grass blades in the meadow", (0, 420, 300, 640), blade, 6000, "bright blade pixels")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
