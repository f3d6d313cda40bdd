#!/usr/bin/env python3
"""check_contactsheet.py TOOL OUT_DIR: draws a sheet of three generated pictures and a failure,
two columns of 48 x 32 tiles, and reads it back: its size, every tile's colour at its place (the
square picture fitted between bars of the tile's background, the transparent one in its colour),
the gaps between the tiles, each
name's text in the caption band under its own tile and nowhere beside it, the failure's frame.
Then a sheet of captions of growing length, read back through its captions file: each caption's
last character drawn inside its tile."""
import math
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
    failures += check_captions(tool, out)
    if failures:
        print("wrong: " + ", ".join(failures))
        return 1
    return 0


# Captions of growing length under 320-pixel tiles: each is drawn whole, in a smaller font where
# the band needs it, except the last, too long for the band at any size, which is cut with "...".
CAPTION_TILE_W, CAPTION_TILE_H = 320, 40
LONG = ("Three GUI toolkits on one screen: an immediate-mode window (sliders, toggles, buttons, a text "
        "field), a UI kit panel (tick boxes, a tinted slider, tweens) and sprite-kit widgets (sprites, "
        "a flip-book coin, a sprite button, bitmap-font text), all driven by script")
LONGER = ("Particles: a fountain of coloured sparks falling under gravity and bouncing off the ground, "
          "pillars and blocks (world collision), splashing on each bounce and puffing out at death "
          "(sub-emitters), rockets bursting into fireworks; every spark a stretched billboard streak; "
          "coloured point lights, orbiting camera")
CAPTIONS = [
    ("short", "One line under the picture, ending with its last word"),
    ("a-scene-name-rather-too-wide-for-bold-16", "Its name is drawn smaller, whole"),
    ("long", LONG),
    ("longer", LONGER),
    ("endless", " ".join(["far more words than any band can hold"] * 12) + " END"),
]


def check_captions(tool, out):
    """The sheet of CAPTIONS, its captions file read back: every line whole and inside its tile,
    ink where the file says each line's last character is, none in the gaps beside and under the
    captions; the one too long marked cut and ending with "..."."""
    folder = os.path.join(out, "captions")
    os.makedirs(folder, exist_ok=True)
    picture = os.path.join(folder, "grey.png")
    write_png(picture, 64, 8, (128, 128, 128))
    listing = os.path.join(folder, "tiles.txt")
    with open(listing, "w") as f:
        f.write("".join("ok\t%s\t%s\t%s\n" % (picture, name, about) for name, about in CAPTIONS))
    sheet, captions = os.path.join(folder, "index.png"), os.path.join(folder, "captions.txt")
    run = subprocess.run([tool, sheet, listing, "--columns", "2", "--tile", "%dx%d" % (CAPTION_TILE_W, CAPTION_TILE_H),
                          "--captions", captions], capture_output=True, text=True)
    print(run.stdout + run.stderr, end="")
    if run.returncode != 0 or not os.path.isfile(captions):
        return ["the captions' sheet (status %d)" % run.returncode]
    failures = []
    if "1 caption cut to fit" not in run.stdout:
        failures.append("the tool's line does not tell the one cut caption")
    width, height, channels, rows = png_pixels.read_png(sheet)

    def ink(x, y):
        return 0 <= x < width and 0 <= y < height and sum(
            abs(a - b) for a, b in zip(rows[y][x * channels:x * channels + 3], BACKGROUND)) > 60

    drawn = {}
    with open(captions, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            tile, part, px, x, baseline, w, last, whole, text = line.rstrip("\n").split("\t")
            drawn.setdefault(tile, []).append((part, int(px), int(x), int(baseline), float(w), float(last), whole, text))

    for n, (name, about) in enumerate(CAPTIONS):
        left = GAP + (n % 2) * (CAPTION_TILE_W + GAP)
        top = TITLE + GAP + (n // 2) * (CAPTION_TILE_H + CAPTION + GAP) + CAPTION_TILE_H
        lines = drawn.get(name, [])
        names = [l for l in lines if l[0] == "name"]
        abouts = [l for l in lines if l[0] == "about"]
        cut = name == "endless"
        joined = " ".join(l[7] for l in abouts)
        print("%-42s name %s px, about %s px in %d lines%s" % (name, names[0][1] if names else "-",
              abouts[0][1] if abouts else "-", len(abouts), ", cut" if any(l[6] == "cut" for l in abouts) else ""))
        if [l[7] for l in names] != [name]:
            failures.append("%s: its name is not drawn whole" % name)
        if not cut and (joined != about or any(l[6] != "whole" for l in abouts)):
            failures.append("%s: its text is not drawn whole (%r)" % (name, joined))
        if cut and (not abouts or abouts[-1][6] != "cut" or not abouts[-1][7].endswith("...")):
            failures.append("%s: too long for the band, yet not cut with \"...\"" % name)
        for part, px, x, baseline, w, last, _, text in lines:
            right = x + w
            # The last character's box: it lies inside the tile's column and its caption band,
            # and holds ink.
            box_x, box_y = range(int(last), int(math.ceil(right)) + 1), range(baseline - px, baseline + px // 3 + 1)
            inside = x >= left and right <= left + CAPTION_TILE_W and box_y[-1] < top + CAPTION
            inked = sum(1 for py in box_y for px_ in box_x if ink(px_, py))
            if not inside or not inked:
                failures.append("%s: the %s line %r ends at (%.1f, %d), %s, %d ink pixels in its last character" %
                                (name, part, text[-12:], right, baseline, "inside" if inside else "outside its tile", inked))
        # Nothing drawn in the gap right of the caption band, nor in the one under it.
        beside = [(px_, py) for py in range(top, top + CAPTION) for px_ in range(left + CAPTION_TILE_W, left + CAPTION_TILE_W + GAP)
                  if ink(px_, py)]
        under = [(px_, py) for py in range(top + CAPTION, top + CAPTION + GAP) for px_ in range(left, left + CAPTION_TILE_W)
                 if ink(px_, py)]
        if beside or under:
            failures.append("%s: %d ink pixels beside its caption, %d under it" % (name, len(beside), len(under)))
    short = drawn.get("short", [])
    if any(l[0] == "about" and l[1] != 12 for l in short) or any(l[0] == "name" and l[1] != 16 for l in short):
        failures.append("short: a caption that fits is drawn at 16 and 12 px")
    wide = [l[1] for l in drawn.get(CAPTIONS[1][0], []) if l[0] == "name"]
    if not wide or wide[0] >= 16:
        failures.append("the wide name is not drawn in a smaller size")
    return failures


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
