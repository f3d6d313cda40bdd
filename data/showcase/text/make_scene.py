#!/usr/bin/env python3
"""Writes mainData.yaml of the text showcase scene: dynamic fonts of the system's font families
(rasterised by the engine on demand), GUI text elements in several fonts, sizes, colours and
styles, a bitmap font for the sprite kit (DejaVu Sans Mono Bold drawn into a grid at build time,
with its glyph table), the camera and the behaviour that adds the moving lines."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "common"))
import showcase
from showcase import quoted as q

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 960, 640

# The bitmap font: printable ASCII in a grid of CELL_W x CELL_H cells, 16 to a row, each glyph
# drawn from the baseline at BASELINE pixels below its cell's top, one pixel in from its left.

# Dynamic fonts: id -> family names looked up among the system's fonts (ascent and line spacing
# at the 16-pixel design size, from the families' metrics).
FONTS = {
    "SerifFont": (["DejaVu Serif"], 15, 19),
    "MonoFont": (["DejaVu Sans Mono"], 15, 19),
    "CJKFont": (["WenQuanYi Micro Hei"], 16, 20),
}
BUILTIN = "{file: quarn default resources, id: 'Arial.ttf:10102'}"

# Where the checks look: the names and boxes of texts drawn at fixed places, in screen pixels
# from the top-left (Check.py reads the same table from here).
SIZE_RAMP = [10, 14, 18, 24, 32, 44, 60, 80]
RAMP_LEFT, RAMP_BASE = 36, 236
FAMILY_TOP = 262
FAMILY_STEP = 40
COLOURS = [("Red", "#ff5a5a"), ("Orange", "#ffa238"), ("Yellow", "#ffe14a"), ("Green", "#5ee07a"),
           ("Cyan", "#4fd8ff"), ("Blue", "#6f8bff"), ("Violet", "#c47bff")]


def ramp_positions():
    """The left edge of each "Aa" of the size ramp (DejaVu Sans: "Aa" is about 1.3 em wide)."""
    x, out = RAMP_LEFT, []
    for size in SIZE_RAMP:
        out.append(x)
        x += int(size * 1.3) + 18
    return out


def gui_text(name, text, font, size, colour, x, y, anchor=0, style=0, rich=True):
    """A GUI text element whose anchor point lies at pixel (x, y) from the screen's top-left."""
    out = [
        "  - class: GameObject",
        f"    name: {q(name)}",
        "    components:",
        "      - class: Transform",
        f"        fields: {{m_LocalPosition: [{x / W:.6f}, {1 - y / H:.6f}, 0], m_LocalScale: [1, 1, 1]}}",
        "      - class: GUIText",
        "        fields:",
        f"          m_Text: {q(text)}",
        f"          m_Anchor: {anchor}",
        f"          m_Font: {font}",
        f"          m_FontSize: {size}",
        f"          m_FontStyle: {style}",
        f"          m_Color: {colour}",
        f"          m_RichText: {'true' if rich else 'false'}",
    ]
    return out


def rgba(hexcolour):
    """A packed colour as the GUI text stores it: red in the low byte, alpha in the high one."""
    h = hexcolour.lstrip("#")
    r, g, b = (int(h[i:i + 2], 16) for i in (0, 2, 4))
    return "{rgba: %d}" % (r | g << 8 | b << 16 | 255 << 24)


def font_objects():
    out = []
    for fid, (names, ascent, spacing) in FONTS.items():
        out += [
            "  - class: Texture2D",
            f"    id: {fid}Texture",
            f"    name: {names[0]} glyphs",
            "    image:",
            "      size: [256, 256]",
            "      format: Alpha8",
            "      layers:",
            "        - fill: [0, 0, 0, 0]",
            "  - class: Material",
            f"    id: {fid}Material",
            "    fields:",
            f"      m_Name: {names[0]} material",
            "      m_Shader: {file: quarn default resources, id: 'Font.shader:10101'}",
            "      m_SavedProperties:",
            f"        m_TexEnvs: [{{first: {{name: _MainTex}}, second: {{m_Texture: {fid}Texture, m_Scale: [1, 1], m_Offset: [0, 0]}}}}]",
            "  - class: Font",
            f"    id: {fid}",
            f"    name: {names[0]}",
            "    fields:",
            "      m_ConvertCase: -2",
            "      m_FontSize: 16",
            f"      m_Ascent: {ascent}",
            f"      m_LineSpacing: {spacing}",
            "      m_CharacterSpacing: 1",
            "      m_CharacterPadding: 0",
            f"      m_FontNames: [{', '.join(q(n) for n in names)}]",
            f"      m_DefaultMaterial: {fid}Material",
            f"      m_Texture: {fid}Texture",
        ]
    return out


def texts():
    out = []
    out += gui_text("Title", "Text in Quarn", "SerifFont", 54, rgba("#ffd36b"), W / 2, 14, anchor=1, style=1)
    out += gui_text("Subtitle", "system fonts rasterised on demand  \u00b7  sizes  \u00b7  colours  \u00b7  styles",
                    BUILTIN, 18, rgba("#9fb4d8"), W / 2, 82, anchor=1)
    # The size ramp, bottoms on one line, each size named under it.
    for size, x in zip(SIZE_RAMP, ramp_positions()):
        out += gui_text(f"Ramp {size}", "Aa", BUILTIN, size, rgba("#ffffff"), x, RAMP_BASE, anchor=6)
        out += gui_text(f"Ramp label {size}", str(size), "MonoFont", 12, rgba("#7f93b8"), x, RAMP_BASE + 4)
    # Chinese and Japanese through the CJK family.
    out += gui_text("CJK", "\u4f60\u597d\uff0c\u4e16\u754c", "CJKFont", 48, rgba("#ff9f6b"), 930, 128, anchor=2)
    out += gui_text("CJK 2", "\u3053\u3093\u306b\u3061\u306f \u00b7 \u6587\u5b57", "CJKFont", 28, rgba("#ffc8a8"), 930, 190, anchor=2)
    out += gui_text("CJK name", "WenQuanYi Micro Hei", BUILTIN, 14, rgba("#7f93b8"), 930, 230, anchor=2)
    # The families, each named in itself, with a pangram.
    families = [("DejaVu Sans (built-in)", BUILTIN, 0), ("DejaVu Serif", "SerifFont", 0),
                ("DejaVu Sans Mono", "MonoFont", 0), ("DejaVu Sans Bold", BUILTIN, 1)]
    for i, (name, font, style) in enumerate(families):
        y = FAMILY_TOP + i * FAMILY_STEP
        out += gui_text(f"Family {name}", name, font, 24, rgba("#ffffff"), 36, y, style=style)
        out += gui_text(f"Pangram {name}", "The quick brown fox jumps over the lazy dog 0123456789",
                        font, 17, rgba("#b9c6e0"), 340, y + 6, style=style)
    # Colours through inline markup.
    rich = "  ".join(f"<color={c}>{n}</color>" for n, c in COLOURS)
    out += gui_text("Colours", rich, BUILTIN, 28, rgba("#ffffff"), 36, 428, style=1)
    # Styles and inline sizes.
    out += gui_text("Styles", "Normal   <b>Bold</b>   <i>Italic</i>   <b><i>Bold italic</i></b>   "
                    "<size=40>Large</size>  <size=14>and small</size>", "SerifFont", 26, rgba("#e8ecf8"), 36, 474)
    return out


def main():
    lines = [
        "# Written by make_scene.py: do not edit by hand.",
        "# The text showcase on the 960 x 640 screen: GUI text elements in dynamic fonts of the",
        "# system's families, and (added by TextSceneShowcase) a typing line, a wave of glyphs, a UI kit",
        "# label and a sprite kit label of a bitmap font.",
        "objects:",
        *showcase.settings_lines(showcase.settings("Text")),
        "",
    ]
    lines += font_objects()
    lines += showcase.bitmap_font_objects()
    lines += [
        "",
        "  - class: GameObject",
        "    name: Main Camera",
        "    fields: {m_Tag: 5}",
        "    components:",
        "      - class: Transform",
        "        fields: {m_LocalPosition: [0, 0, -100]}",
        "      - class: Camera",
        "        fields:",
        "          m_ClearFlags: 2",
        "          m_BackGroundColor: [0.06, 0.07, 0.12, 1]",
        "          orthographic: true",
        "          orthographic size: 320",
        "          near clip plane: 1",
        "          far clip plane: 500",
        "      - class: GUILayer",
    ]
    lines += texts()
    lines += [
        "  - class: GameObject",
        "    name: Showcase",
        "    components:",
        "      - class: Transform",
        "      - script: TextSceneShowcase",
        "        fields:",
        f"          builtinFont: {BUILTIN}",
        "          serifFont: SerifFont",
        "          monoFont: MonoFont",
        "          bitmapFont: BitmapFont",
    ]
    with open(os.path.join(HERE, "mainData.yaml"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
