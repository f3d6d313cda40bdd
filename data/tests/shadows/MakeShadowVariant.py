"""Writes one variant of the shadows' test scene: its build.yaml and mainData.yaml in OUT_DIR.

    python3 MakeShadowVariant.py SOURCE_DIR OUT_DIR VARIANT

VARIANT is a list of changes joined by '+': spot, point (the light type, placed at (-4, 6, 0)),
cast-off (the cube casts no shadow), receive-off (the ground receives none), distance5 (a shadow
distance of 5), deferred (the camera on the deferred lighting path); 'directional' is the scene as
it stands."""
import os
import sys

CHANGES = {
    "directional": [],
    "spot": [("m_Type: 1, m_Color", "m_Type: 0, m_Color"), ("m_LocalPosition: [0, 0, 0]", "m_LocalPosition: [-4, 6, 0]")],
    "point": [("m_Type: 1, m_Color", "m_Type: 2, m_Color"), ("m_LocalPosition: [0, 0, 0]", "m_LocalPosition: [-4, 6, 0]")],
    "cast-off": [("m_CastShadows: true", "m_CastShadows: false")],
    "receive-off": [("m_ReceiveShadows: true", "m_ReceiveShadows: false")],
    "distance5": [("shadowDistance: 50", "shadowDistance: 5")],
    "deferred": [("m_RenderingPath: 1", "m_RenderingPath: 2")],
}


def apply_changes(text, variant):
    """The scene's text with the variant's changes made."""
    for change in variant.split("+"):
        if change not in CHANGES:
            raise SystemExit(f"unknown change {change!r}")
        for old, new in CHANGES[change]:
            if old not in text:
                raise SystemExit(f"{change}: {old!r} is not in the scene")
            text = text.replace(old, new)
    return text


def main():
    source, out, variant = sys.argv[1:4]
    with open(os.path.join(source, "mainData.yaml")) as f:
        text = f.read()
    # The shader is named relative to the scene's folder: from OUT_DIR it is named by its full path.
    shader = os.path.normpath(os.path.join(source, "shaders", "../../draw/shaders/Lit.shader"))
    text = text.replace("shader: ../../draw/shaders/Lit.shader", "shader: " + os.path.relpath(shader, os.path.join(out, "shaders")))
    text = apply_changes(text, variant)
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "mainData.yaml"), "w") as f:
        f.write(text)
    with open(os.path.join(source, "build.yaml")) as f:
        manifest = f.read()
    with open(os.path.join(out, "build.yaml"), "w") as f:
        f.write(manifest)


if __name__ == "__main__":
    main()
