#!/usr/bin/env python3
"""Check.py FRAME.png: reads the gui showcase's last frame back at named screen points (pixels
from the top-left of the 960 x 640 frame) and in named boxes, prints each with what it found and
exits 1 when one is wrong.

Points hold still colours: the fills of the immediate-mode window and its tinted buttons and
progress bar, the UI kit's panel, button, slider fill and star, the sprite kit's card, gems, heart
and button. Boxes count the pixels of a text's colour where a label must be drawn (the headings of
the immediate-mode GUI, the UI kit's labels in the engine font, the sprite kit's bitmap-font
labels, and the tails of the immediate-mode labels' "g" and "q" below the baseline), so that a
toolkit drawing nothing, a font drawing no glyphs, a label cut at the baseline or a black frame
fails."""
import sys

from quarn_checks import png as png_pixels

# name, (x, y), expected colour, tolerance per channel. Colours are the skin's and the atlases'
# fills times the tints the scene sets (see GuiSceneShowcase.cs and make_scene.py).
POINTS = [
    ("imgui window fill", (290, 560), (45, 45, 50), 10),
    ("imgui Play button, green tint", (34, 296), (22, 57, 34), 10),
    ("imgui Quit button, red tint", (225, 296), (64, 22, 27), 10),
    ("imgui progress bar fill", (50, 392), (76, 191, 255), 12),
    ("imgui progress box past the fill", (280, 392), (50, 50, 59), 10),
    ("ui kit panel", (480, 600), (43, 56, 86), 10),
    ("ui kit button face", (400, 405), (63, 158, 255), 12),
    ("ui kit star centre", (410, 490), (255, 204, 51), 14),
    ("ui kit slider fill, left end", (368, 320), None, 0),
    ("sprite kit card", (660, 600), (43, 36, 64), 10),
    ("sprite kit heart", (870, 270), (255, 77, 125), 14),
    ("sprite kit button", (700, 400), None, 0),
    ("clear colour between the columns", (328, 600), (18, 20, 31), 8),
]

# name, (x, y), the channel that must lead: a gem bobs and a button changes picture, but keeps
# its hue. "warm" is red over green over blue.
DOMINANT = {
    "ui kit slider fill, left end": "warm-or-green",
    "sprite kit button": "warm",
}
GEMS = [("red gem", (685, 174), 0), ("green gem", (755, 174), 1), ("blue gem", (825, 174), 2)]

# name, box (x0, y0, x1, y1), colour test, least pixels.
BOXES = [
    ("imgui heading 'Immediate-mode GUI' (gold)", (24, 24, 290, 50), lambda r, g, b: r > 200 and g > 170 and b < 140, 300),
    ("imgui label 'Master volume' (light grey)", (28, 96, 150, 114), lambda r, g, b: r > 170 and g > 170 and b > 170, 60),
    # Below the baseline: a label as tall as its text keeps the descenders its old fixed height cut.
    ("imgui 'g' tail of 'Loading' (light grey)", (80, 373, 92, 377), lambda r, g, b: r > 170 and g > 170 and b > 170, 4),
    ("imgui 'q' tail of 'Equaliser' (light grey)", (42, 435, 50, 439), lambda r, g, b: r > 170 and g > 170 and b > 170, 3),
    ("ui kit label 'Settings' (gold, engine font)", (354, 82, 460, 108), lambda r, g, b: r > 200 and g > 170 and b < 150, 80),
    ("ui kit label 'Continue' (white, engine font)", (420, 374, 540, 402), lambda r, g, b: r > 220 and g > 220 and b > 220, 80),
    ("ui kit label 'Shadows' (white)", (396, 124, 490, 150), lambda r, g, b: r > 200 and g > 200 and b > 200, 60),
    ("sprite kit 'BITMAP FONT' (light blue)", (700, 462, 880, 492), lambda r, g, b: b > 200 and 120 < r < 200, 150),
    ("sprite kit 'Hello, sprites!' (green)", (680, 506, 900, 536), lambda r, g, b: g > 200 and r < 180 and b < 180, 150),
    ("ui kit slider thumb (white knob)", (356, 306, 604, 334), lambda r, g, b: r > 240 and g > 240 and b > 240, 80),
]


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    width, height, channels, rows = png_pixels.read_png(argv[1])

    def at(x, y):
        return tuple(rows[y][x * channels:x * channels + 3])

    failed = 0
    for name, (x, y), want, tolerance in POINTS:
        got = at(x, y)
        if want is not None:
            ok = all(abs(a - b) <= tolerance for a, b in zip(got, want))
            expect = "%s +-%d" % (want, tolerance)
        else:
            r, g, b = got
            rule = DOMINANT[name]
            if rule == "warm":
                ok = r > g + 40 and g > b + 40
            else:
                ok = (r > b + 80 or g > b + 80) and max(r, g) > 180
            expect = rule
        print("%-40s (%3d, %3d) %s  want %s  %s" % (name, x, y, got, expect, "ok" if ok else "WRONG"))
        failed += not ok
    for name, (x, y), lead in GEMS:
        got = at(x, y)
        ok = all(got[lead] > got[c] + 40 for c in range(3) if c != lead)
        print("%-40s (%3d, %3d) %s  want channel %d leading  %s" % (name, x, y, got, lead, "ok" if ok else "WRONG"))
        failed += not ok
    for name, (x0, y0, x1, y1), test, least in BOXES:
        count = sum(1 for y in range(y0, y1) for x in range(x0, x1) if test(*at(x, y)))
        ok = count >= least
        print("%-40s box %s: %d pixels, want %d or more  %s" % (name, (x0, y0, x1, y1), count, least, "ok" if ok else "WRONG"))
        failed += not ok
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
