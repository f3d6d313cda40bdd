#!/usr/bin/env python3
"""Writes the lighting showcase's scene source, mainData.yaml beside this script: a room (a tiled
floor, three walls, four pillars, boxes and spheres, every mesh generated here) on a deferred
camera, lit by a warm sun whose shadows fall across the floor, four coloured point lights circling
the furniture with halos round their bulbs, and a shadowed spot light sweeping the floor.
Run it after changing the layout below; the build reads the YAML it writes. Check.py imports the
layout (the camera's path, the lights' circles) from here, so the two cannot drift apart."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "common"))
import showcase

HERE = os.path.dirname(os.path.abspath(__file__))

# ---- The layout (world units; y up, the camera looks along +z) -----------------------------------
ROOM_X = 8.0          # the floor spans x in [-8, 8]
ROOM_Z0, ROOM_Z1 = -6.0, 6.0
WALL_HEIGHT = 5.0
AMBIENT = (0.12, 0.12, 0.15)
HALO_STRENGTH = 0.35

# The camera drifts side to side on a slow sine while it keeps looking at the room's middle.
CAMERA = {"base": (0.0, 6.4, -12.0), "sway": 2.5, "period": 16.0, "target": (0.0, 1.0, 1.2), "fov": 52.0}

# The sun travels along SUN_DIRECTION (down and into the room, to the right): every caster's
# shadow runs that way from its foot.
SUN_DIRECTION = (0.55, -1.0, 0.45)
SUN_COLOUR = (1.0, 0.92, 0.78)
SUN_INTENSITY = 0.45

PILLARS = [(-5.0, -1.5), (5.0, -1.5), (-5.0, 3.5), (5.0, 3.5)]
PILLAR_RADIUS = 0.4

# name, size (x, y, z), centre, colour
BOXES = [
    ("Crate", (1.4, 1.4, 1.4), (-2.2, 0.7, 1.6), (0.78, 0.52, 0.30)),
    ("Cabinet", (1.2, 2.6, 0.8), (2.6, 1.3, 4.2), (0.30, 0.62, 0.66)),
    ("Bench", (2.6, 0.5, 0.9), (0.4, 0.25, -3.4), (0.55, 0.45, 0.62)),
    ("Plinth", (0.9, 1.0, 0.9), (4.4, 0.5, -3.6), (0.85, 0.84, 0.80)),
]
# name, radius, centre, colour
SPHERES = [
    ("Globe", 0.9, (0.4, 0.9, 1.0), (0.92, 0.92, 0.92)),
    ("Ball", 0.55, (-3.4, 0.55, -2.4), (0.85, 0.30, 0.28)),
    ("Orb", 0.5, (-2.2, 1.9, 1.6), (0.95, 0.78, 0.25)),
    ("Pearl", 0.45, (4.4, 1.45, -3.6), (0.70, 0.80, 0.95)),
]

# The point lights: each circles `centre` at `radius` and `height`, `speed` degrees a second from
# `start` degrees (CommonOrbit: angle 0 is +x, 90 is +z). All but the green one draw a halo: its
# pool on the floor stays clear of any glow.
POINT_LIGHTS = [
    {"name": "Red Lamp", "colour": (1.0, 0.18, 0.12), "intensity": 1.8, "range": 4.5,
     "centre": (-2.6, 0.0, -1.0), "radius": 2.0, "height": 1.0, "speed": 30.0, "start": 300.0},
    {"name": "Green Lamp", "colour": (0.2, 1.0, 0.3), "intensity": 1.6, "range": 4.5,
     "centre": (2.6, 0.0, -1.2), "radius": 1.8, "height": 1.1, "speed": -28.0, "start": 200.0,
     "halo": False},
    {"name": "Blue Lamp", "colour": (0.25, 0.45, 1.0), "intensity": 2.0, "range": 5.0,
     "centre": (0.4, 0.0, 2.6), "radius": 2.2, "height": 2.4, "speed": 22.0, "start": 40.0},
    {"name": "Amber Lamp", "colour": (1.0, 0.62, 0.12), "intensity": 1.7, "range": 4.0,
     "centre": (-4.8, 0.0, 1.0), "radius": 1.2, "height": 3.0, "speed": -40.0, "start": 0.0},
]
BULB_RADIUS = 0.12

# The spot hangs above the room's middle and aims at a point circling the floor.
SPOT = {"position": (0.0, 6.0, -0.5), "colour": (0.60, 0.80, 1.0), "intensity": 2.4, "range": 30.0, "angle": 60.0,
        "aim_centre": (0.4, 0.0, -1.0), "aim_radius": 2.2, "speed": 24.0, "start": 90.0}


def r(v):
    return round(v, 6)


def vec(v):
    return [r(c) for c in v]


def normalize(v):
    n = math.sqrt(sum(c * c for c in v))
    return tuple(c / n for c in v)


def look_rotation(forward):
    """The quaternion (x, y, z, w) turning +z onto `forward` with +y kept up (no roll)."""
    f = normalize(forward)
    yaw = math.atan2(f[0], f[2])
    pitch = -math.asin(f[1])
    cy, sy = math.cos(yaw / 2), math.sin(yaw / 2)
    cp, sp = math.cos(pitch / 2), math.sin(pitch / 2)
    # yaw about y, then pitch about the turned x: q = q_yaw * q_pitch
    return (cy * sp, sy * cp, -sy * sp, cy * cp)


# ---- Meshes ----------------------------------------------------------------------------------------
def mesh(name, vertices, normals, uv, indices):
    return {"class": "Mesh", "id": name, "name": name, "vertices": [vec(v) for v in vertices],
            "normals": [vec(n) for n in normals], "uv": [vec(t) for t in uv], "submeshes": [{"indices": indices}]}


def quad_mesh(name, corner, u_axis, v_axis, normal, uv_scale):
    """A rectangle from `corner` along the two edge vectors, its uv the edges' lengths times uv_scale."""
    lu = math.sqrt(sum(c * c for c in u_axis)) * uv_scale
    lv = math.sqrt(sum(c * c for c in v_axis)) * uv_scale
    p = [corner, tuple(corner[i] + u_axis[i] for i in range(3)), tuple(corner[i] + v_axis[i] for i in range(3)),
         tuple(corner[i] + u_axis[i] + v_axis[i] for i in range(3))]
    return mesh(name, p, [normal] * 4, [(0, 0), (lu, 0), (0, lv), (lu, lv)], [0, 2, 1, 1, 2, 3])


def box_mesh(name, size):
    hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
    vertices, normals, uv, indices = [], [], [], []
    faces = [((1, 0, 0), (0, 0, -1), (0, 1, 0)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
             ((0, 1, 0), (1, 0, 0), (0, 0, -1)), ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
             ((0, 0, 1), (-1, 0, 0), (0, 1, 0)), ((0, 0, -1), (1, 0, 0), (0, 1, 0))]
    h = (hx, hy, hz)
    for n, u, v in faces:
        base = len(vertices)
        for su, sv in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
            vertices.append(tuple(n[i] * h[i] + su * u[i] * h[i] + sv * v[i] * h[i] for i in range(3)))
            normals.append(n)
            uv.append(((su + 1) / 2, (sv + 1) / 2))
        indices += [base, base + 2, base + 1, base + 1, base + 2, base + 3]
    return mesh(name, vertices, normals, uv, indices)


def sphere_mesh(name, segments=32, rings=18):
    vertices, normals, uv, indices = [], [], [], []
    for j in range(rings + 1):
        theta = math.pi * j / rings
        for i in range(segments + 1):
            phi = 2 * math.pi * i / segments
            n = (math.sin(theta) * math.cos(phi), math.cos(theta), math.sin(theta) * math.sin(phi))
            vertices.append(n)
            normals.append(n)
            uv.append((i / segments, 1 - j / rings))
    for j in range(rings):
        for i in range(segments):
            a = j * (segments + 1) + i
            b = a + segments + 1
            indices += [a, a + 1, b, b, a + 1, b + 1]
    return mesh(name, vertices, normals, uv, indices)


def cylinder_mesh(name, radius, height, segments=24):
    """Round sides from y 0 to `height` and a top cap."""
    vertices, normals, uv, indices = [], [], [], []
    for i in range(segments + 1):
        phi = 2 * math.pi * i / segments
        n = (math.cos(phi), 0.0, math.sin(phi))
        for y in (0.0, height):
            vertices.append((n[0] * radius, y, n[2] * radius))
            normals.append(n)
            uv.append((i / segments * 2, y / height * 4))
    for i in range(segments):
        a = 2 * i
        indices += [a, a + 1, a + 2, a + 2, a + 1, a + 3]
    centre = len(vertices)
    vertices.append((0.0, height, 0.0))
    normals.append((0, 1, 0))
    uv.append((0.5, 0.5))
    for i in range(segments + 1):
        phi = 2 * math.pi * i / segments
        vertices.append((math.cos(phi) * radius, height, math.sin(phi) * radius))
        normals.append((0, 1, 0))
        uv.append((0.5 + 0.5 * math.cos(phi), 0.5 + 0.5 * math.sin(phi)))
    for i in range(segments):
        indices += [centre, centre + 1 + i, centre + 2 + i]
    return mesh(name, vertices, normals, uv, indices)


# ---- Textures and materials ------------------------------------------------------------------------
def texture(name, size, layers, wrap="repeat"):
    return {"class": "Texture2D", "id": name, "name": name,
            "image": {"size": list(size), "mipmaps": True, "filter": "trilinear", "wrap": wrap, "layers": layers}}


def tile(x, y, s, colour, grout):
    return {"roundRect": [x, y, s, s], "radius": 3, "color": colour, "frame": 2, "frameColor": grout}


# The floor: one texture repeat is two tiles by two, laid one tile a world unit (uv 0.5 a unit).
FLOOR_LIGHT, FLOOR_DARK = "#e6dfd0", "#a89e8c"
FLOOR_TEXTURE = texture("FloorTiles", (128, 128), [
    {"fill": "#6d665a"},
    tile(0, 0, 64, FLOOR_LIGHT, "#6d665a"), tile(64, 64, 64, FLOOR_LIGHT, "#6d665a"),
    tile(64, 0, 64, FLOOR_DARK, "#6d665a"), tile(0, 64, 64, FLOOR_DARK, "#6d665a")])
FLOOR_UV_PER_UNIT = 0.5
# The walls: plaster panels a unit and a half wide with a dark skirting at the foot (uv v 0 at the
# floor; the picture's top row is v 1).
WALL_TEXTURE = texture("WallPanels", (128, 128), [
    {"fill": "#8d8a84"},
    {"roundRect": [3, 3, 122, 112], "radius": 6, "color": "#d9d4ca"},
    {"gradient": [3, 3, 122, 112], "top": [1, 1, 1, 0.25], "bottom": [1, 1, 1, 0], "radius": 6},
    {"roundRect": [0, 118, 128, 10], "radius": 0, "color": "#4a4540"}])
WALL_UV_PER_UNIT = 1.0 / 1.5
STONE_TEXTURE = texture("Stone", (64, 64), [
    {"fill": "#c8c2b6"},
    {"roundRect": [0, 28, 64, 8], "radius": 0, "color": "#a49d90"},
    {"gradient": [0, 0, 64, 28], "top": [1, 1, 1, 0.2], "bottom": [1, 1, 1, 0]}])
WHITE_TEXTURE = texture("Plain", (8, 8), [{"fill": "#ffffff"}])


def material(name, shader, colour, tex=None):
    props = {"m_Colors": [{"first": {"name": "_Color"}, "second": list(colour) + [1]}]}
    if tex is not None:
        props["m_TexEnvs"] = [{"first": {"name": "_MainTex"},
                               "second": {"m_Texture": tex, "m_Scale": [1, 1], "m_Offset": [0, 0]}}]
    return {"class": "Material", "id": name, "fields": {"m_Name": name, "m_Shader": shader, "m_SavedProperties": props}}


def room_material(name, colour, tex="Plain"):
    return material(name, "Showcase/LightingRoom", colour, tex)


# ---- Objects ---------------------------------------------------------------------------------------
def transform(position=(0, 0, 0), rotation=None, scale=None, parent=None):
    fields = {"m_LocalPosition": vec(position)}
    if rotation is not None:
        fields["m_LocalRotation"] = vec(rotation)
    if scale is not None:
        fields["m_LocalScale"] = vec(scale)
    t = {"class": "Transform", "fields": fields}
    if parent is not None:
        t["parent"] = parent
    return t


def shown(name, mesh_id, mat, position, scale=None, cast=True, receive=True, parent=None, rotation=None):
    return {"class": "GameObject", "name": name, "components": [
        transform(position, rotation, scale, parent),
        {"class": "MeshFilter", "fields": {"m_Mesh": mesh_id}},
        {"class": "MeshRenderer", "fields": {"m_Materials": [mat], "m_CastShadows": cast, "m_ReceiveShadows": receive}}]}


def light_fields(kind, colour, intensity, rng=10.0, angle=30.0, shadows=0, halo=False):
    fields = {"m_Type": kind, "m_Color": list(colour) + [1], "m_Intensity": intensity, "m_Range": rng,
              "m_SpotAngle": angle, "m_RenderMode": 1, "m_DrawHalo": halo}
    if shadows:
        fields["m_Shadows"] = {"m_Type": shadows, "m_Strength": 1, "m_Bias": 0.04}
    return fields


def camera_position(t):
    """The camera's position at game time t (LightingDriftCamera does the same)."""
    bx, by, bz = CAMERA["base"]
    return (bx + CAMERA["sway"] * math.sin(2 * math.pi * t / CAMERA["period"]), by, bz)


def point_light_position(light, t):
    a = math.radians(light["start"] + light["speed"] * t)
    c = light["centre"]
    return (c[0] + math.cos(a) * light["radius"], light["height"], c[2] + math.sin(a) * light["radius"])


def spot_aim(t):
    a = math.radians(SPOT["start"] + SPOT["speed"] * t)
    c = SPOT["aim_centre"]
    return (c[0] + math.cos(a) * SPOT["aim_radius"], c[1], c[2] + math.sin(a) * SPOT["aim_radius"])


def scene():
    objects = [
        *showcase.settings("Lighting", quality=showcase.quality_level(pixelLightCount=8),
                            render={"m_AmbientLight": list(AMBIENT) + [1], "m_HaloStrength": HALO_STRENGTH}),
        {"class": "HaloManager"},
        {"shader": "LightingRoom.shader"},
        {"shader": "LightingBulb.shader"},
        FLOOR_TEXTURE, WALL_TEXTURE, STONE_TEXTURE, WHITE_TEXTURE,
    ]
    width, depth = 2 * ROOM_X, ROOM_Z1 - ROOM_Z0
    objects += [
        quad_mesh("FloorMesh", (-ROOM_X, 0, ROOM_Z0), (0, 0, depth), (width, 0, 0), (0, 1, 0), FLOOR_UV_PER_UNIT),
        quad_mesh("BackWallMesh", (-ROOM_X, 0, ROOM_Z1), (width, 0, 0), (0, WALL_HEIGHT, 0), (0, 0, -1), WALL_UV_PER_UNIT),
        quad_mesh("LeftWallMesh", (-ROOM_X, 0, ROOM_Z0), (0, 0, depth), (0, WALL_HEIGHT, 0), (1, 0, 0), WALL_UV_PER_UNIT),
        quad_mesh("RightWallMesh", (ROOM_X, 0, ROOM_Z1), (0, 0, -depth), (0, WALL_HEIGHT, 0), (-1, 0, 0), WALL_UV_PER_UNIT),
        cylinder_mesh("PillarMesh", PILLAR_RADIUS, WALL_HEIGHT),
        cylinder_mesh("HeadMesh", 0.32, 0.55, segments=20),
        box_mesh("RodMesh", (0.06, 4.0, 0.06)),
        sphere_mesh("SphereMesh"),
    ]
    objects += [box_mesh(name + "Mesh", size) for name, size, _, _ in BOXES]
    objects += [
        room_material("FloorMaterial", (1, 1, 1), "FloorTiles"),
        room_material("WallMaterial", (1, 1, 1), "WallPanels"),
        room_material("PillarMaterial", (1, 1, 1), "Stone"),
        room_material("LampMaterial", (0.22, 0.22, 0.25)),
        material("SpotLens", "Showcase/LightingBulb", tuple(0.6 + 0.4 * c for c in SPOT["colour"])),
    ]
    objects += [room_material(name + "Material", colour) for name, _, _, colour in BOXES]
    objects += [room_material(name + "Material", colour) for name, _, _, colour in SPHERES]
    objects += [material(l["name"].replace(" ", "") + "Bulb", "Showcase/LightingBulb",
                         tuple(0.55 + 0.45 * c for c in l["colour"])) for l in POINT_LIGHTS]

    cam_pos = camera_position(0.0)
    forward = tuple(CAMERA["target"][i] - cam_pos[i] for i in range(3))
    objects.append({"class": "GameObject", "name": "Camera", "components": [
        transform(cam_pos, look_rotation(forward)),
        {"class": "Camera", "fields": {"m_ClearFlags": 2, "m_BackGroundColor": [0.02, 0.02, 0.05, 1],
                                       "field of view": CAMERA["fov"], "far clip plane": 60, "m_RenderingPath": 2}},
        {"script": "LightingDriftCamera", "fields": {
            "basePosition": vec(CAMERA["base"]), "sway": CAMERA["sway"], "period": CAMERA["period"],
            "target": vec(CAMERA["target"])}}]})

    objects.append(shown("Floor", "FloorMesh", "FloorMaterial", (0, 0, 0), cast=False))
    for wall in ("BackWall", "LeftWall", "RightWall"):
        objects.append(shown(wall, wall + "Mesh", "WallMaterial", (0, 0, 0)))
    for i, (x, z) in enumerate(PILLARS):
        objects.append(shown(f"Pillar {i + 1}", "PillarMesh", "PillarMaterial", (x, 0, z)))
    for name, _, centre, _ in BOXES:
        objects.append(shown(name, name + "Mesh", name + "Material", centre))
    for name, radius, centre, _ in SPHERES:
        objects.append(shown(name, "SphereMesh", name + "Material", centre, scale=(radius,) * 3))

    sun = {"class": "GameObject", "name": "Sun", "components": [
        transform((0, 10, 0), look_rotation(SUN_DIRECTION)),
        {"class": "Light", "fields": light_fields(1, SUN_COLOUR, SUN_INTENSITY, shadows=1)}]}
    objects.append(sun)
    for light in POINT_LIGHTS:
        pos = point_light_position(light, 0.0)
        objects.append({"class": "GameObject", "name": light["name"], "components": [
            transform(pos),
            {"class": "Light", "fields": light_fields(2, light["colour"], light["intensity"], light["range"],
                                                          halo=light.get("halo", True))},
            {"script": "CommonOrbit", "fields": {
                "centre": vec(light["centre"]), "radius": light["radius"], "height": light["height"],
                "speed": light["speed"], "startAngle": light["start"], "lookAtCentre": False}}]})
        objects.append(shown(light["name"] + " Bulb", "SphereMesh", light["name"].replace(" ", "") + "Bulb",
                             (0, 0, 0), scale=(BULB_RADIUS,) * 3, cast=False, receive=False, parent=light["name"]))
    aim = spot_aim(0.0)
    objects.append({"class": "GameObject", "name": "Spot", "components": [
        transform(SPOT["position"], look_rotation(tuple(aim[i] - SPOT["position"][i] for i in range(3)))),
        {"class": "Light", "fields": light_fields(0, SPOT["colour"], SPOT["intensity"], SPOT["range"], SPOT["angle"],
                                                  shadows=1)},
        {"script": "LightingSpotSweep", "fields": {
            "aimCentre": vec(SPOT["aim_centre"]), "aimRadius": SPOT["aim_radius"], "speed": SPOT["speed"],
            "startAngle": SPOT["start"]}}]})
    # The spot's lamp: a rod from above the frame to a dark head that turns with the light (its
    # open end along the light's forward axis, its body behind), a bright lens in the mouth. None
    # of it casts shadows, so the head does not shade its own light.
    px, py, pz = SPOT["position"]
    objects.append(shown("Spot Rod", "RodMesh", "LampMaterial", (px, py + 2.3, pz), cast=False, receive=False))
    objects.append(shown("Spot Head", "HeadMesh", "LampMaterial", (0, 0, 0), cast=False, receive=False, parent="Spot",
                         rotation=(-0.707107, 0, 0, 0.707107)))
    objects.append(shown("Spot Lens", "SphereMesh", "SpotLens", (0, 0, 0.02), scale=(0.26, 0.26, 0.04), cast=False,
                         receive=False, parent="Spot"))
    return objects


# ---- YAML ------------------------------------------------------------------------------------------
def flow(v):
    if isinstance(v, dict):
        return "{" + ", ".join(f"{k}: {flow(x)}" for k, x in v.items()) + "}"
    if isinstance(v, (list, tuple)):
        return "[" + ", ".join(flow(x) for x in v) + "]"
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, float):
        return repr(r(v))
    if isinstance(v, str):
        return v if v.replace(" ", "").replace("/", "").replace(".", "").replace("-", "").isalnum() \
            and not v[0].isdigit() else '"' + v + '"'
    return str(v)


def entry(obj):
    lines = []
    first = True
    for k, v in obj.items():
        prefix = "  - " if first else "    "
        first = False
        if k == "components":
            lines.append(f"{prefix}components:")
            for c in v:
                lines.append("      - " + flow(c))
        else:
            lines.append(f"{prefix}{k}: {flow(v)}")
    return "\n".join(lines)


def main():
    out = ["# Written by make_scene.py: the lighting showcase's room under a deferred camera (see there).",
           "objects:"]
    out += [entry(o) for o in scene()]
    with open(os.path.join(HERE, "mainData.yaml"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
