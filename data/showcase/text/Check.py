#!/usr/bin/env python3
"""Check.py FRAME.png: reads the text showcase's last frame (frame 150: five seconds of the game
clock) back in named boxes of the 960 x 640 screen (pixels from the top-left), prints what each
holds and exits 1 when one is wrong.

  - the title in the serif family (gold) and the CJK lines (orange) are drawn;
  - the size ramp: the ink of each "Aa" is taller than the one before, the 80-pixel one at least
    50 pixels tall (a font drawn at one size fails);
  - the monospaced pangram reaches further right than the built-in font's (the same text: a
    family that falls back to the built-in font fails);
  - every colour of the inline-markup line is present;
  - the typing line has typed 49 characters (ten a second for 4.97 s): ink where they are, none
    past the caret;
  - the wave, the UI kit's outlined serif label and the sprite kit's bitmap-font label are drawn.
"""
import sys

from quarn_checks import png as png_pixels

import make_scene

TYPED = 49          # characters of the typing line at frame 150
MONO_ADVANCE = 19 * 1233 / 2048   # DejaVu Sans Mono at 19 pixels
TYPING_LEFT, TYPING_TOP, TYPING_BOTTOM = 36, 528, 552


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    width, height, channels, rows = png_pixels.read_png(argv[1])

    def at(x, y):
        return tuple(rows[y][x * channels:x * channels + 3])

    def count(box, test):
        x0, y0, x1, y1 = box
        return sum(1 for y in range(y0, y1) for x in range(x0, x1) if test(*at(x, y)))

    def ink_rows(box, test):
        x0, y0, x1, y1 = box
        lit = [y for y in range(y0, y1) if any(test(*at(x, y)) for x in range(x0, x1))]
        return (max(lit) - min(lit) + 1) if lit else 0

    def rightmost(box, test):
        x0, y0, x1, y1 = box
        xs = [x for x in range(x0, x1) for y in range(y0, y1) if test(*at(x, y))]
        return max(xs) if xs else -1

    failed = 0

    def report(name, ok, what):
        nonlocal failed
        print("%-52s %s  %s" % (name, what, "ok" if ok else "WRONG"))
        failed += not ok

    gold = lambda r, g, b: r > 200 and 160 < g < 230 and b < 140
    white = lambda r, g, b: r > 150 and g > 150 and b > 150
    light = lambda r, g, b: r > 120 and g > 120 and b > 120

    n = count((270, 20, 690, 75), gold)
    report("title 'Text in Quarn' (serif, gold)", n >= 1500, "%d gold pixels, want 1500 or more" % n)
    n = count((690, 130, 930, 222), lambda r, g, b: r > 200 and 110 < g < 215 and b < 190 and r > b + 40)
    report("CJK lines (WenQuanYi Micro Hei, orange)", n >= 1500, "%d orange pixels, want 1500 or more" % n)

    xs = make_scene.ramp_positions() + [None]
    heights = []
    for i, size in enumerate(make_scene.SIZE_RAMP):
        x0 = xs[i]
        x1 = xs[i + 1] - 6 if xs[i + 1] else x0 + int(size * 1.4)
        h = ink_rows((x0, make_scene.RAMP_BASE - size - 4, x1, make_scene.RAMP_BASE + 1), white)
        heights.append(h)
    ok = all(b > a for a, b in zip(heights, heights[1:])) and heights[-1] >= 50
    report("size ramp 10..80: ink heights grow", ok, "heights %s" % heights)

    sans = rightmost((330, 268, 960, 288), light)
    mono = rightmost((330, 348, 960, 368), light)
    report("mono pangram wider than the built-in font's", mono > sans + 25, "right ends sans %d, mono %d" % (sans, mono))

    for name, colour in make_scene.COLOURS:
        want = tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))
        n = count((30, 428, 800, 462), lambda r, g, b: all(abs(a - c) <= 40 for a, c in zip((r, g, b), want)))
        report("colour word %s %s" % (name, colour), n >= 150, "%d pixels, want 150 or more" % n)

    green = lambda r, g, b: g > 150 and r < 190 and b < 190 and g > r + 40
    end = int(TYPING_LEFT + TYPED * MONO_ADVANCE)
    # "packed", characters 42 to 47, the last word typed.
    x0, x1 = int(TYPING_LEFT + 42 * MONO_ADVANCE), int(TYPING_LEFT + 48 * MONO_ADVANCE)
    n = count((x0, TYPING_TOP, x1, TYPING_BOTTOM), green)
    report("typing line: the last word typed, 'packed'", n >= 150, "%d green pixels in x %d..%d, want 150 or more" % (n, x0, x1))
    beyond = count((end + 2 * int(MONO_ADVANCE), TYPING_TOP, 960, TYPING_BOTTOM), green)
    report("typing line: nothing past the caret", beyond == 0, "%d green pixels right of x %d, want 0" % (beyond, end + 2 * int(MONO_ADVANCE)))

    n = count((30, 560, 430, 625), lambda r, g, b: max(r, g, b) > 200 and max(r, g, b) - min(r, g, b) > 60)
    report("wave of glyphs (coloured)", n >= 1200, "%d coloured pixels, want 1200 or more" % n)
    n = count((500, 560, 910, 594), lambda r, g, b: r > 200 and 100 < g < 240 and b < 150)
    report("UI kit label (serif, orange to yellow)", n >= 800, "%d pixels, want 800 or more" % n)
    n = count((580, 598, 880, 636), lambda r, g, b: g > 200 and r < 180 and b > 120)
    report("sprite kit label (bitmap font, green)", n >= 800, "%d pixels, want 800 or more" % n)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
