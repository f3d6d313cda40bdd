#!/usr/bin/env python3
"""Writes mainData.yaml of the gui showcase scene: the settings managers, the UI kit's atlas (a
drawn 256 x 256 texture and its sprite records), the sprite kit's atlas (drawn and packed by the
data builder), a bitmap font for the sprite kit's labels (DejaVu Sans Mono Bold drawn into a
grid, with its glyph table), the camera and the behaviour that lays the three kits out."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "common"))
import showcase

HERE = os.path.dirname(os.path.abspath(__file__))
SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
SANS_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

# The bitmap font: printable ASCII in a grid of CELL_W x CELL_H cells, 16 to a row, each glyph
# drawn from the baseline at BASELINE pixels below its cell's top, one pixel in from its left.

# The UI kit's atlas: name -> (outer rectangle, inner rectangle) in pixels from the top-left.
UI_SPRITES = {
    "white": ([0, 0, 16, 16], [0, 0, 16, 16]),
    "panel": ([32, 0, 64, 64], [48, 16, 32, 32]),
    "button": ([100, 0, 64, 40], [112, 12, 40, 16]),
    "box": ([168, 0, 32, 32], [176, 8, 16, 16]),
    "check": ([204, 0, 32, 32], [204, 0, 32, 32]),
    "knob": ([0, 68, 32, 32], [0, 68, 32, 32]),
    "bar": ([36, 68, 128, 20], [46, 68, 108, 20]),
    "star": ([168, 68, 64, 64], [168, 68, 64, 64]),
}


def ui_atlas_objects():
    out = [
        "  - class: Texture2D",
        "    id: UIAtlasTexture",
        "    name: UI atlas",
        "    image:",
        "      size: [256, 256]",
        "      layers:",
        "        - fill: [1, 1, 1, 0]",
        "        - {roundRect: [0, 0, 16, 16], radius: 0, color: '#ffffff'}",
        "        - {roundRect: [32, 0, 64, 64], radius: 14, color: '#ffffff', frame: 3, frameColor: '#c8d2e6'}",
        "        - {roundRect: [100, 0, 64, 40], radius: 12, color: '#ffffff'}",
        "        - {gradient: [100, 0, 64, 20], top: [1, 1, 1, 0.0], bottom: [0.8, 0.8, 0.8, 0.0], radius: 12}",
        "        - {roundRect: [168, 0, 32, 32], radius: 7, color: '#ffffff30', frame: 3, frameColor: '#ffffff'}",
        f"        - {{text: '\u2714', font: {SANS}, size: 28, color: '#ffffff', rect: [204, 0, 32, 32]}}",
        "        - {roundRect: [0, 68, 32, 32], radius: 16, color: '#ffffff', frame: 3, frameColor: '#9aa4b8'}",
        "        - {roundRect: [36, 68, 128, 20], radius: 10, color: '#ffffff'}",
        f"        - {{text: '\u2605', font: {SANS}, size: 60, color: '#ffffff', rect: [168, 68, 64, 64]}}",
        "  - class: Material",
        "    id: UIAtlasMaterial",
        "    fields:",
        "      m_Name: UI atlas",
        "      m_Shader: {file: Resources/quarn_builtin_extra, id: Quarn/UI}",
        "      m_SavedProperties:",
        "        m_TexEnvs: [{first: {name: _MainTex}, second: {m_Texture: UIAtlasTexture, m_Scale: [1, 1], m_Offset: [0, 0]}}]",
        "  - class: GameObject",
        "    name: UI Atlas",
        "    components:",
        "      - class: Transform",
        "      - script: UISpriteAtlas",
        "        id: UIAtlas",
        "        fields:",
        "          atlasMaterial: UIAtlasMaterial",
        "          spriteRecords:",
    ]
    for name, (outer, inner) in UI_SPRITES.items():
        out.append(f"            - {{recordName: {name}, outerArea: {outer}, innerArea: {inner}}}")
    return out


def gem(name, color, light):
    return [
        f"      - name: {name}",
        "        size: [64, 64]",
        "        layers:",
        f"          - {{roundRect: [2, 2, 60, 60], radius: 30, color: '{color}', frame: 3, frameColor: '#00000050'}}",
        f"          - {{gradient: [8, 6, 48, 26], top: {light}, bottom: [1, 1, 1, 0], radius: 13}}",
    ]


def sprite_atlas_objects():
    out = [
        "  - atlas: GuiSprites",
        "    maxSize: 1024",
        "    padding: 2",
        "    pixelsPerMeter: 1",
        "    images:",
        "      - name: card",
        "        size: [300, 560]",
        "        layers:",
        "          - {roundRect: [0, 0, 300, 560], radius: 18, color: '#2b2440', frame: 3, frameColor: '#8f7bd6'}",
        "          - {gradient: [3, 3, 294, 120], top: [0.6, 0.5, 1, 0.35], bottom: [0.6, 0.5, 1, 0], radius: 16}",
        "      - name: button up",
        "        size: [220, 64]",
        "        layers:",
        "          - {roundRect: [0, 4, 220, 60], radius: 16, color: '#7a3d0c'}",
        "          - {roundRect: [0, 0, 220, 58], radius: 16, color: '#f08a24'}",
        "          - {gradient: [4, 2, 212, 26], top: [1, 1, 1, 0.45], bottom: [1, 1, 1, 0.05], radius: 12}",
        f"          - {{text: 'SPRITE BUTTON', font: {SANS_BOLD}, size: 22, color: '#ffffff', rect: [0, 0, 220, 58]}}",
        "      - name: button down",
        "        size: [220, 64]",
        "        layers:",
        "          - {roundRect: [0, 6, 220, 58], radius: 16, color: '#c0641a'}",
        f"          - {{text: 'SPRITE BUTTON', font: {SANS_BOLD}, size: 22, color: '#ffe6c8', rect: [0, 6, 220, 58]}}",
    ]
    out += gem("gem red", "#e8434f", "[1, 1, 1, 0.7]")
    out += gem("gem green", "#3ccf6e", "[1, 1, 1, 0.7]")
    out += gem("gem blue", "#3f7fe8", "[1, 1, 1, 0.7]")
    out += gem("gem gold", "#f2c12e", "[1, 1, 1, 0.7]")
    # A coin turning: the same disc drawn narrower frame by frame.
    for i, w in enumerate([56, 44, 26, 8, 26, 44]):
        out += [
            f"      - name: coin {i}",
            "        size: [60, 60]",
            "        layers:",
            f"          - {{roundRect: [{30 - w // 2}, 2, {w}, 56], radius: {max(w // 2 - 1, 3)}, color: '#f5b921', frame: 3, frameColor: '#a86d08'}}",
        ]
    out += [
        "      - name: heart",
        "        size: [64, 64]",
        "        layers:",
        f"          - {{text: '\u2665', font: {SANS}, size: 64, color: '#ff4d7d', rect: [0, 0, 64, 64]}}",
    ]
    return out


def main():
    lines = [
        "# Written by make_scene.py: do not edit by hand.",
        "# The gui showcase: the immediate-mode GUI, the UI kit and the sprite kit side by side on the",
        "# 960 x 640 screen, under one orthographic camera of one unit a pixel (origin mid-screen).",
        "objects:",
        *showcase.settings_lines(showcase.settings("GUI")),
        "",
    ]
    lines += ui_atlas_objects()
    lines += showcase.bitmap_font_objects()
    lines += sprite_atlas_objects()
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
        "          m_BackGroundColor: [0.07, 0.08, 0.12, 1]",
        "          orthographic: true",
        "          orthographic size: 320",
        "          near clip plane: 1",
        "          far clip plane: 500",
        "      - script: UICamera",
        "  - class: GameObject",
        "    name: Showcase",
        "    components:",
        "      - class: Transform",
        "      - script: GuiSceneShowcase",
        "        fields:",
        "          uiAtlas: UIAtlas",
        "          engineFont: {file: quarn default resources, id: 'Arial.ttf:10102'}",
        "          spriteCatalog: GuiSprites/SkSpriteCatalog",
        "          bitmapFont: BitmapFont",
    ]
    with open(os.path.join(HERE, "mainData.yaml"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
