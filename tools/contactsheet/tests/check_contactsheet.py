#!/usr/bin/env python3
"""check_contactsheet.py TOOL OUT_DIR: draws a sheet of three generated pictures and a failure,
two columns of 48 x 32 tiles, and reads it back: its size, every tile's colour at its place (the
square picture fitted between bars of the tile's background, the transparent one in its colour),
the gaps between the tiles, each
name's text in the caption band under its own tile and nowhere beside it, the failure's frame."""
import os
import struct
import subprocess
import sys
import zlib

from quarn_checks import png as png_pixels

GAP, TITLE, CAPTION = 16, 48, 104         # tools/contactsheet/README.md
TILE_W, TILE_H, COLUMNS = 48, 32, 2
BACKGROUND, TILE_BACKGROUND = (24, 26, 31), (40, 43, 50)
FAIL_FRAME, FAIL_FILL = (255, 64, 64), (90, 16, 16)


def write_png(path, width, height, colour):
    """RGB, or RGBA for a colour of four values."""
    row = b"\x00" + bytes(colour) * width
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2 if len(colour) == 3 else 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


def main(tool, out):
    os.makedirs(out, exist_ok=True)
    # The green picture is RGBA with alpha 0, as a scene's back buffer may be: it shows green.
    pictures = [("red", (96, 64), (255, 0, 0)), ("green", (96, 64), (0, 255, 0)), ("blue", (64, 64), (0, 0, 255))]
    lines = []
    for name, (w, h), colour in pictures:
        path = os.path.join(out, name + ".png")
        write_png(path, w, h, colour + (0,) if name == "green" else colour)
        lines.append("ok\t%s\t%s\tthe %s picture" % (path, name, name))
    lines.append("exit status 1\t\tbroken\tthis run failed")
    listing = os.path.join(out, "tiles.txt")
    with open(listing, "w") as f:
        f.write("\n".join(lines) + "\n")
    sheet = os.path.join(out, "index.png")
    run = subprocess.run([tool, sheet, listing, "--columns", str(COLUMNS), "--tile", "%dx%d" % (TILE_W, TILE_H)],
                         capture_output=True, text=True)
    print(run.stdout + run.stderr, end="")
    if run.returncode != 0:
        print("the tool ended with %d" % run.returncode)
        return 1
    width, height, channels, rows = png_pixels.read_png(sheet)

    def at(x, y):
        return tuple(rows[y][x * channels:x * channels + 3])

    def cell(n):
        return GAP + (n % COLUMNS) * (TILE_W + GAP), TITLE + GAP + (n // COLUMNS) * (TILE_H + CAPTION + GAP)

    failures = []

    def expect(what, x, y, colour):
        got = at(x, y)
        ok = all(abs(a - b) <= 2 for a, b in zip(got, colour))
        print("%-34s (%3d,%3d) %-15s %s" % (what, x, y, got, "ok" if ok else "want %s" % (colour,)))
        if not ok:
            failures.append(what)

    want = (COLUMNS * TILE_W + (COLUMNS + 1) * GAP, TITLE + 2 * (TILE_H + CAPTION + GAP) + GAP)
    print("size %dx%d, want %dx%d" % (width, height, want[0], want[1]))
    if (width, height) != want:
        failures.append("size")
    else:
        for n, (name, _, colour) in enumerate(pictures):
            x, y = cell(n)
            expect(name + " tile, centre", x + TILE_W // 2, y + TILE_H // 2, colour)
            expect(name + " tile, near its corner", x + 2, y + 2, colour if name != "blue" else TILE_BACKGROUND)
        x, y = cell(2)
        expect("blue tile, inside its picture", x + 9, y + 2, (0, 0, 255))
        x, y = cell(3)
        expect("failure, its frame", x + 1, y + 1, FAIL_FRAME)
        expect("failure, its fill", x + 4, y + 4, FAIL_FILL)
        expect("gap between the first row's tiles", GAP + TILE_W + GAP // 2, cell(0)[1] + TILE_H // 2, BACKGROUND)
        expect("gap between the rows", GAP + 4, cell(0)[1] + TILE_H + CAPTION + GAP // 2, BACKGROUND)
        expect("title band (no title)", width // 2, TITLE // 2, BACKGROUND)

        # The name's text: light pixels in the band of the name line under each tile, starting at
        # the tile's left edge, none in the gap beside the tile; the failure's name in red.
        for n, name in enumerate(["red", "green", "blue", "broken"]):
            x, y = cell(n)
            band = range(y + TILE_H + 2, y + TILE_H + 26)
            def lit(px, py, failed=(n == 3)):
                r, g, b = at(px, py)
                return (r > 150 and g < 120) if failed else (r > 150 and g > 150 and b > 150)
            columns = sorted({px for py in band for px in range(x - GAP // 2, min(width, x + TILE_W + GAP // 2))
                              if lit(px, py)})
            inside = [px for px in columns if x <= px < x + TILE_W]
            outside = [px for px in columns if not x <= px < x + TILE_W]
            print("name %-7s text columns %s..%s, %d outside the tile" %
                  (name, columns[0] if columns else "-", columns[-1] if columns else "-", len(outside)))
            if len(inside) < 6 or outside or inside[0] > x + 3:
                failures.append("name text of " + name)
            # The line under the name, in the about colour, further down the caption.
            about = [(px, py) for py in range(y + TILE_H + 28, y + TILE_H + CAPTION)
                     for px in range(x, x + TILE_W) if at(px, py)[2] > 110 and at(px, py)[0] > 100]
            print("about %-6s %d pixels" % (name, len(about)))
            if len(about) < 10:
                failures.append("about text of " + name)
    if failures:
        print("wrong: " + ", ".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
