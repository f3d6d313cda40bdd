"""Writes the shadows' test scene (data/tests/shadows) for a deferred camera: its mainData.yaml in
OUT_DIR, the camera on the deferred lighting path and the lit test shader named as the copy in
the deferred data set's shaders/ folder.

    PYTHONPATH=SHADOWS_DIR python3 MakeShadowScene.py SHADOWS_DIR OUT_DIR VARIANT

VARIANT is 'directional' or a list of the shadows scene's changes joined by '+' (spot, point,
cast-off, ...; MakeShadowVariant.py says what each does)."""
import os
import sys

from MakeShadowVariant import apply_changes


def main():
    source, out, variant = sys.argv[1:4]
    with open(os.path.join(source, "mainData.yaml")) as f:
        text = f.read()
    text = text.replace("shader: ../../draw/shaders/Lit.shader", "shader: Lit.shader")
    text = apply_changes(text, "deferred+" + variant)
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "mainData.yaml"), "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
