"""What the showcase scenes' generators (<scene>/make_scene.py) share: the settings objects every
scene starts with, the numbers and quaternions of their text, the game objects and meshes they
write out.

A generator imports it from here, whatever folder it runs from:

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "common"))
    import showcase
"""
import math

# ------------------------------------------------------------------------------- numbers as text


def fmt(v):
    """A number with at most five decimals, no trailing zeros ("0" for minus zero)."""
    text = ("%.5f" % v).rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def vec(values):
    """A list of numbers as a flow sequence: [1, 0.5, -2]."""
    return "[" + ", ".join(fmt(v) for v in values) + "]"


def rounded(v):
    """A number, or a list of them (nested as deep as it goes), rounded to five decimals: whole
    numbers without a point, the others as Python writes them."""
    if isinstance(v, (list, tuple)):
        return "[" + ", ".join(rounded(x) for x in v) + "]"
    if isinstance(v, float):
        r = round(v, 5)
        if r == int(r):
            return str(int(r))
        return repr(r)
    return str(v)


def quoted(s):
    """A string in double quotes, its backslashes and quotes escaped."""
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'

# ----------------------------------------------------------------------------------- rotations


def qx(deg):
    """The rotation of `deg` degrees about x, as (x, y, z, w)."""
    a = math.radians(deg) / 2
    return (math.sin(a), 0.0, 0.0, math.cos(a))


def qy(deg):
    """The rotation of `deg` degrees about y, as (x, y, z, w)."""
    a = math.radians(deg) / 2
    return (0.0, math.sin(a), 0.0, math.cos(a))


def quat_z(degrees):
    """The rotation of `degrees` about z, as [x, y, z, w]."""
    a = math.radians(degrees) / 2
    return [0, 0, math.sin(a), math.cos(a)]


def qmul(a, b):
    """The rotation `b`, then `a` (the product a * b)."""
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw,
            aw * bw - ax * bx - ay * by - az * bz)


def look_rotation(forward):
    """The rotation turning +z to the given direction, y kept up (as a camera or light turns)."""
    fx, fy, fz = forward
    n = math.sqrt(fx * fx + fy * fy + fz * fz)
    fx, fy, fz = fx / n, fy / n, fz / n
    yaw = math.atan2(fx, fz)
    pitch = -math.asin(fy)
    cy, sy = math.cos(yaw / 2), math.sin(yaw / 2)
    cp, sp = math.cos(pitch / 2), math.sin(pitch / 2)
    # q = yaw about y, then pitch about x: q = qy * qx
    return [cy * sp, sy * cp, -sy * sp, cy * cp]

# ------------------------------------------------------------------------------ the settings


def quality_level(name="Showcase", **fields):
    """One quality level of QualitySettings: the showcase's (two pixel lights, shadows of 40 m),
    with `fields` changed."""
    level = {"name": name, "pixelLightCount": 2, "shadows": 1, "shadowResolution": 3, "shadowProjection": 0,
             "shadowCascades": 1, "shadowDistance": 40, "blendWeights": 2, "textureQuality": 0,
             "anisotropicTextures": 0, "antiAliasing": 0, "softParticles": False, "softVegetation": False,
             "vSyncCount": 0, "lodBias": 1, "maximumLODLevel": 0, "particleRaycastBudget": 4}
    unknown = set(fields) - set(level)
    if unknown:
        raise KeyError("no quality field %s" % ", ".join(sorted(unknown)))
    level.update(fields)
    return level


FIXED_TIMESTEP = 0.016666668


def settings(level, quality=None, fixed_timestep=False, physics=(), managers=(), render=None):
    """The settings objects a scene's mainData starts with, in the order the player reads them:
    the one level `level`, QualitySettings with the one level `quality` (quality_level(), or the
    defaults), the time manager at 60 fixed steps a second with `fixed_timestep`, the managers
    named in `physics` before the delayed calls and those in `managers` after the script manager,
    RenderSettings with the fields `render` when given."""
    objects = [{"class": "PlayerSettings"}, {"class": "InputManager"},
               {"class": "BuildSettings", "fields": {"levels": [level]}}]
    if quality is None:
        objects.append({"class": "QualitySettings"})
    else:
        objects.append({"class": "QualitySettings", "fields": {"m_CurrentQuality": 0, "m_QualitySettings": [quality]}})
    if fixed_timestep:
        objects.append({"class": "TimeManager", "fields": {"Fixed Timestep": FIXED_TIMESTEP}})
    else:
        objects.append({"class": "TimeManager"})
    objects += [{"class": "TagManager"}, {"class": "GraphicsSettings"}]
    objects += [{"class": name} for name in physics]
    objects += [{"class": "DelayedCallManager"}, {"class": "ResourceManager"}, {"class": "ScriptMapper"},
                {"class": "MonoManager"}]
    objects += [{"class": name} for name in managers]
    if render is not None:
        objects.append({"class": "RenderSettings", "fields": render})
    return objects


def _value(v):
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, (list, tuple)):
        return "[" + ", ".join(_value(x) for x in v) + "]"
    return repr(v) if isinstance(v, float) else str(v)


# Where a quality level's flow mapping breaks its line, in the generators' written text.
_QUALITY_LINE_ENDS = ("shadowProjection", "anisotropicTextures", "maximumLODLevel")


def _quality_lines(level):
    lines, line = [], "        - {"
    for index, (key, value) in enumerate(level.items()):
        line += "%s: %s" % (key, _value(value))
        if index == len(level) - 1:
            lines.append(line + "}")
        elif key in _QUALITY_LINE_ENDS:
            lines.append(line + ",")
            line = "           "
        else:
            line += ", "
    return lines


def settings_lines(objects):
    """settings() as the text-written scenes write it: a flow mapping a bare object, block fields
    otherwise, RenderSettings' fields on one line."""
    lines = []
    for o in objects:
        fields = o.get("fields")
        if not fields:
            lines.append("  - {class: %s}" % o["class"])
            continue
        lines.append("  - class: %s" % o["class"])
        if o["class"] == "RenderSettings":
            lines.append("    fields: {%s}" % ", ".join("%s: %s" % (k, _value(v)) for k, v in fields.items()))
            continue
        lines.append("    fields:")
        for key, value in fields.items():
            if key == "m_QualitySettings":
                lines.append("      %s:" % key)
                for level in value:
                    lines += _quality_lines(level)
            else:
                lines.append("      %s: %s" % (key, _value(value)))
    return lines


def settings_text(*args, **kwargs):
    """settings_lines(settings(...)) as one text, each line ended."""
    return "".join(line + "\n" for line in settings_lines(settings(*args, **kwargs)))

# ------------------------------------------------------------------------ objects and meshes


def game_object(name, components, oid=None, parent=None, position=None, rotation=None, tid=None):
    """A game object with its Transform (id `tid`, under `parent`, at `position` turned by
    `rotation`) and the other components' texts, each "class: ..." and its fields."""
    lines = ["  - class: GameObject"]
    if oid:
        lines.append("    id: %s" % oid)
    lines += ["    name: %s" % name, "    components:", "      - class: Transform"]
    if tid:
        lines.append("        id: %s" % tid)
    if parent:
        lines.append("        parent: %s" % parent)
    fields = []
    if position is not None:
        fields.append("m_LocalPosition: %s" % rounded(list(position)))
    if rotation is not None:
        fields.append("m_LocalRotation: %s" % rounded(list(rotation)))
    if fields:
        lines.append("        fields: {%s}" % ", ".join(fields))
    for c in components:
        lines.append("      - " + c)
    return "\n".join(lines)


def mesh_entry(name, vertices, normals, uvs, indices):
    """A Mesh of one submesh, with normals and texture coordinates."""
    return ("  - class: Mesh\n    id: %s\n    name: %s\n" % (name, name) +
            "    vertices: [" + ", ".join(vec(v) for v in vertices) + "]\n" +
            "    normals: [" + ", ".join(vec(n) for n in normals) + "]\n" +
            "    uv: [" + ", ".join(vec(u) for u in uvs) + "]\n" +
            "    submeshes:\n      - {indices: [" + ", ".join(str(i) for i in indices) + "]}\n")

# ------------------------------------------------------------------ the sprite kit's bitmap font

# DejaVu Sans Mono Bold at 40 pixels, the printable ASCII characters in a grid of 26 x 50 cells (16
# a row) on a 512 x 512 texture the data builder draws, each glyph at its baseline 38 pixels down.
BITMAP_FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"
BITMAP_FONT_SIZE = 40
BITMAP_CELL_W, BITMAP_CELL_H, BITMAP_BASELINE = 26, 50, 38
BITMAP_ADVANCE = round(BITMAP_FONT_SIZE * 1233 / 2048, 3)
BITMAP_FONT_TEX = 512
BITMAP_CHARS = [chr(c) for c in range(33, 127)]


def bitmap_font_objects():
    """The bitmap font of the sprite kit's labels as lines: its drawn texture GlyphTexture, its
    material GlyphMaterial and the game object Bitmap Font whose SkBitmapFont (id BitmapFont) maps
    each character to its glyph."""
    layers = ["        - fill: [1, 1, 1, 0]"]
    entries = []
    for i, ch in enumerate(BITMAP_CHARS):
        col, row = i % 16, i // 16
        x, y = col * BITMAP_CELL_W, row * BITMAP_CELL_H
        layers.append(f"        - {{text: {quoted(ch)}, font: {BITMAP_FONT_FILE}, size: {BITMAP_FONT_SIZE}, "
                      f"color: '#ffffff', at: [{x + 1}, {y + BITMAP_BASELINE}]}}")
        u0, v0 = x / BITMAP_FONT_TEX, 1 - y / BITMAP_FONT_TEX
        u1, v1 = (x + BITMAP_CELL_W) / BITMAP_FONT_TEX, 1 - (y + BITMAP_CELL_H) / BITMAP_FONT_TEX
        entries.append((ord(ch), f"{{p0: [-1, {BITMAP_BASELINE}, 0], p1: [{BITMAP_CELL_W - 1}, {BITMAP_BASELINE - BITMAP_CELL_H}, 0], "
                                 f"uv0: [{u0:.6f}, {v0:.6f}, 0], uv1: [{u1:.6f}, {v1:.6f}, 0], advance: {BITMAP_ADVANCE}}}"))
    space = f"{{p0: [0, 0, 0], p1: [0, 0, 0], uv0: [0, 0, 0], uv1: [0, 0, 0], advance: {BITMAP_ADVANCE}}}"
    return [
        "  - class: Texture2D",
        "    id: GlyphTexture",
        "    name: Glyphs",
        "    image:",
        f"      size: [{BITMAP_FONT_TEX}, {BITMAP_FONT_TEX}]",
        "      layers:",
    ] + layers + [
        "  - class: Material",
        "    id: GlyphMaterial",
        "    fields:",
        "      m_Name: Glyphs",
        "      m_Shader: {file: Resources/quarn_builtin_extra, id: Quarn/Sprite}",
        "      m_SavedProperties:",
        "        m_TexEnvs: [{first: {name: _MainTex}, second: {m_Texture: GlyphTexture, m_Scale: [1, 1], m_Offset: [0, 0]}}]",
        "  - class: GameObject",
        "    name: Bitmap Font",
        "    components:",
        "      - class: Transform",
        "      - script: SkBitmapFont",
        "        id: BitmapFont",
        "        fields:",
        f"          glyphs: [{space}]",
        "          usesGlyphMap: true",
        "          mapKeys: [" + ", ".join(["0", "32"] + [str(c) for c, _ in entries]) + "]",
        "          mapValues:",
        f"            - {space}",
        f"            - {space}",
    ] + [f"            - {e}" for _, e in entries] + [
        "          material: GlyphMaterial",
        f"          lineHeight: {BITMAP_CELL_H}",
        "          gradientCount: 1",
        "          texelSize: [1, 1]",
        "          pixelScaleA: 1",
        "          pixelScaleB: 1",
    ]


def box_mesh(name, size, uv_scale=1.0):
    """A box of `size` centred on the origin, each face's texture `uv_scale` times across."""
    hx, hy, hz = (s / 2 for s in size)
    faces = [
        ((1, 0, 0), (0, 0, -1), (0, 1, 0)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
        ((0, 1, 0), (1, 0, 0), (0, 0, -1)), ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
        ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (-1, 0, 0), (0, 1, 0)),
    ]
    half = (hx, hy, hz)
    vertices, normals, uvs, indices = [], [], [], []
    for n, u, v in faces:
        base = len(vertices)
        for su, sv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            vertices.append([n[i] * half[i] + su * u[i] * half[i] + sv * v[i] * half[i] for i in range(3)])
            normals.append(n)
            uvs.append([(su + 1) / 2 * uv_scale, (sv + 1) / 2 * uv_scale])
        indices += [base, base + 1, base + 2, base, base + 2, base + 3]
    return mesh_entry(name, vertices, normals, uvs, indices)


def textured_material(name, shader, texture, colour):
    """The material <name>Material: `shader` with the texture `texture` tinted by `colour` (RGB)."""
    return ("  - class: Material\n    id: %sMaterial\n    fields:\n      m_Name: %s\n      m_Shader: %s\n"
            "      m_SavedProperties:\n"
            "        m_TexEnvs: [{first: {name: _MainTex}, second: {m_Texture: %s, m_Scale: [1, 1], m_Offset: [0, 0]}}]\n"
            "        m_Colors: [{first: {name: _Color}, second: %s}]\n" % (name, name, shader, texture, vec(colour + [1])))
