#!/usr/bin/env python3
"""Writes mainData.yaml, the terrain showcase scene, beside this script.

    python3 make_scene.py

A valley of 256 x 256 units: rolling grassland round a lake, a snow-capped ridge along the north
and a rocky spur in the east. Everything is generated here from a fixed seed:
  - the height map (129 x 129 samples) from layered value noise, a ridge, a spur and a lake bowl;
  - the splat map (64 x 64, one channel a layer: sand, rock, snow, grass) from height and slope;
  - the four layer textures (grass, rock, sand, snow), 64 x 64 speckled tiles;
  - two tree kinds (pines and broadleaves, meshes with vertex colours) scattered on the grass;
  - waving grass: a detail layer of drawn blades on the flatter grass, 1 sample a unit.
The camera flies a loop over it (TerrainFlyCamera). The YAML is committed."""
import math
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "common"))
import showcase

HERE = os.path.dirname(os.path.abspath(__file__))

SAMPLES = 129           # height samples a side (16 x 2^3 + 1)
STEP = 2.0              # world units between samples
SIZE = (SAMPLES - 1) * STEP
HEIGHT = 64.0           # world height of the full sample range
WATER = 6.0             # the lake's surface
ALPHA = 64              # splat map resolution
PATCHES, PATCH_SAMPLES = 16, 16   # detail patches a side and samples a patch side (1 a unit)


# ------------------------------------------------------------------------------------------ noise

def lattice(seed):
    rnd = random.Random(seed)
    return [[rnd.random() for _ in range(257)] for _ in range(257)]


LATTICES = [lattice(s) for s in (11, 12, 13, 14, 15, 16)]


def value_noise(x, y, octave):
    """Smooth value noise on a 256-periodic lattice, 0..1."""
    g = LATTICES[octave % len(LATTICES)]
    xi, yi = math.floor(x), math.floor(y)
    fx, fy = x - xi, y - yi
    xi, yi = int(xi) % 256, int(yi) % 256
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    a = g[xi][yi] + (g[xi + 1][yi] - g[xi][yi]) * sx
    b = g[xi][yi + 1] + (g[xi + 1][yi + 1] - g[xi][yi + 1]) * sx
    return a + (b - a) * sy


def fbm(x, y, octaves, base=0):
    total, amp, freq, norm = 0.0, 1.0, 1.0, 0.0
    for o in range(octaves):
        total += amp * value_noise(x * freq, y * freq, base + o)
        norm += amp
        amp *= 0.5
        freq *= 2.03
    return total / norm


def smoothstep(a, b, x):
    t = max(0.0, min(1.0, (x - a) / (b - a)))
    return t * t * (3 - 2 * t)


# ------------------------------------------------------------------------------------- the ground

def height_at(wx, wz):
    """World height at world (x, z): hills, the northern ridge, the eastern spur, the lake bowl."""
    u, v = wx / SIZE, wz / SIZE
    hills = 5 + 16 * fbm(u * 5, v * 5, 5)
    ridge_line = 0.80 + 0.05 * math.sin(u * 7.0)
    ridge = 46 * math.exp(-((v - ridge_line) / 0.12) ** 2) * (0.55 + 0.6 * fbm(u * 9, v * 9, 4, 2))
    spur = 30 * math.exp(-(((u - 0.84) / 0.10) ** 2 + ((v - 0.42) / 0.16) ** 2)) * (0.6 + 0.5 * fbm(u * 11, v * 11, 3, 3))
    lake = 14 * math.exp(-(((u - 0.36) / 0.13) ** 2 + ((v - 0.34) / 0.10) ** 2))
    edge = min(u, v, 1 - u, 1 - v)
    rim = 10 * (1 - smoothstep(0.0, 0.12, edge))
    return max(0.5, min(HEIGHT - 0.5, hills + ridge + spur + rim - lake))


def make_heights():
    return [[height_at(x * STEP, z * STEP) for z in range(SAMPLES)] for x in range(SAMPLES)]


def sample(heights, wx, wz):
    """Bilinear height from the sample grid (heights[x][z])."""
    fx = max(0.0, min(SAMPLES - 1.001, wx / STEP))
    fz = max(0.0, min(SAMPLES - 1.001, wz / STEP))
    x0, z0 = int(fx), int(fz)
    tx, tz = fx - x0, fz - z0
    a = heights[x0][z0] + (heights[x0 + 1][z0] - heights[x0][z0]) * tx
    b = heights[x0][z0 + 1] + (heights[x0 + 1][z0 + 1] - heights[x0][z0 + 1]) * tx
    return a + (b - a) * tz


def slope(heights, wx, wz):
    d = 1.5
    gx = (sample(heights, wx + d, wz) - sample(heights, wx - d, wz)) / (2 * d)
    gz = (sample(heights, wx, wz + d) - sample(heights, wx, wz - d)) / (2 * d)
    return math.hypot(gx, gz)


def splat_weights(heights, wx, wz):
    """(sand, rock, snow, grass) weights summing to 1 at world (x, z)."""
    h = sample(heights, wx, wz)
    s = slope(heights, wx, wz)
    n = fbm(wx / 9, wz / 9, 3, 4) - 0.5
    sand = 1 - smoothstep(WATER + 0.8, WATER + 3.0 + 2 * n, h)
    snow = smoothstep(30 + 6 * n, 35 + 6 * n, h) * (1 - smoothstep(0.9, 1.3, s))
    rock = smoothstep(0.55 + 0.2 * n, 0.85 + 0.2 * n, s) + smoothstep(26 + 8 * n, 34 + 8 * n, h) * (1 - snow)
    rock = min(1.0, rock) * (1 - sand)
    snow *= 1 - sand
    grass = max(0.0, 1 - sand - rock - snow)
    total = sand + rock + snow + grass
    return sand / total, rock / total, snow / total, grass / total


# ------------------------------------------------------------------------------------ the pictures

def hexcolour(c):
    return "#" + "".join(f"{max(0, min(255, int(round(v * 255)))):02x}" for v in c)


def picture_layers(pixels, width, height, alpha=False):
    """The layers that draw `pixels` (rows from the top, colours as tuples of 0..1) exactly: a fill
    in the commonest colour, then a one-pixel-high box per run of another colour. A picture with
    alpha starts clear instead and draws every run: a box laid over an opaque pixel would blend
    with it, over a clear one it sets the pixel to its own colour and alpha."""
    key = (lambda c: hexcolour(c)) if not alpha else (lambda c: tuple(round(v, 4) for v in c))
    counts = {}
    for row in pixels:
        for c in row:
            counts[key(c)] = counts.get(key(c), 0) + 1
    common = max(counts, key=counts.get) if not alpha else None
    layers = [{"fill": common if not alpha else [0, 0, 0, 0]}]
    for y, row in enumerate(pixels):
        x = 0
        while x < width:
            k = key(row[x])
            run = 1
            while x + run < width and key(row[x + run]) == k:
                run += 1
            if k != common:
                layers.append({"roundRect": [x, y, run, 1], "color": k if not alpha else list(k)})
            x += run
    return layers


def speckled(name, base, spread, seed, streaks=False, tones=6):
    """A 64 x 64 tile of `base` varied by two scales of noise, quantised to a few tones."""
    n = 64
    px = []
    for y in range(n):
        row = []
        for x in range(n):
            # periodic over the tile: the lattice is sampled on a torus of 8 cells
            coarse = tile_noise(x / 8, y / (3 if streaks else 8), 8, seed)
            fine = tile_noise(x / 2, y / 2, 32, seed + 1)
            t = 0.6 * coarse + 0.4 * fine
            q = round(t * (tones - 1)) / (tones - 1)
            row.append(tuple(max(0.0, min(1.0, b + spread[i] * (q - 0.5))) for i, b in enumerate(base)))
        px.append(row)
    return {"class": "Texture2D", "id": name, "name": name,
            "image": {"size": [n, n], "format": "RGB24", "mipmaps": True, "filter": "trilinear", "wrap": "repeat",
                      "layers": picture_layers(px, n, n)}}


def tile_noise(x, y, period, octave):
    """Value noise repeating every `period` cells, 0..1."""
    g = LATTICES[octave % len(LATTICES)]
    xi, yi = math.floor(x), math.floor(y)
    fx, fy = x - xi, y - yi
    x0, y0 = int(xi) % period, int(yi) % period
    x1, y1 = (x0 + 1) % period, (y0 + 1) % period
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    a = g[x0][y0] + (g[x1][y0] - g[x0][y0]) * sx
    b = g[x0][y1] + (g[x1][y1] - g[x0][y1]) * sx
    return a + (b - a) * sy


def splat_map(heights):
    """The alphamap, row 0 at z = 0 (the engine stores rows bottom first, so the picture's top row
    is the last stored row: rows are written from the far edge down)."""
    px = []
    for y in range(ALPHA):
        z = (ALPHA - 1 - y + 0.5) / ALPHA * SIZE
        row = []
        for x in range(ALPHA):
            w = splat_weights(heights, (x + 0.5) / ALPHA * SIZE, z)
            q = [round(v * 255) / 255 for v in w]
            # a pixel of alpha 0 would take the next box's colour from its border; grass never goes
            # quite to zero, one 255th is lost in the blend
            q[3] = max(q[3], 1 / 255)
            row.append(tuple(q))
        px.append(row)
    return {"class": "Texture2D", "id": "SplatMap", "name": "SplatMap",
            "image": {"size": [ALPHA, ALPHA], "filter": "bilinear", "layers": picture_layers(px, ALPHA, ALPHA, True)}}


def grass_texture():
    """Blades of grass on a clear ground, 64 x 64: the detail renderer cuts at alpha 0.5."""
    rnd = random.Random(7)
    layers = [{"fill": [0.45, 0.7, 0.3, 0]}]
    for i in range(22):
        x = 2 + i * 2.7 + rnd.uniform(-1, 1)
        h = rnd.uniform(34, 62)
        w = rnd.uniform(2.0, 3.4)
        g = rnd.uniform(0.75, 1.0)
        layers.append({"roundRect": [round(x, 2), round(64 - h, 2), round(w, 2), round(h + 2, 2)],
                       "radius": round(w / 2, 2), "color": [round(0.8 * g, 3), round(g, 3), round(0.55 * g, 3), 1]})
    return {"class": "Texture2D", "id": "GrassBlades", "name": "GrassBlades",
            "image": {"size": [64, 64], "filter": "bilinear", "layers": layers}}


# -------------------------------------------------------------------------------------- the trees

def tree_mesh(name, kind):
    """A tree standing on the origin, with vertex colours: a brown trunk and either three stacked
    cones (a pine, 9 high) or a clump of three squashed balls (a broadleaf, 7 high)."""
    verts, normals, colours, idx = [], [], [], []

    def add(vs, ns, c, tris):
        base = len(verts)
        verts.extend([[round(v, 4) for v in p] for p in vs])
        normals.extend([[round(v, 4) for v in n] for n in ns])
        colours.extend([c] * len(vs))
        idx.extend([base + t for t in tris])

    def cylinder(r0, r1, y0, y1, sides, c):
        vs, ns, tris = [], [], []
        for i in range(sides + 1):
            a = 2 * math.pi * i / sides
            ca, sa = math.cos(a), math.sin(a)
            k = (r0 - r1) / (y1 - y0)
            ln = math.sqrt(1 + k * k)
            n = (ca / ln, k / ln, sa / ln)
            vs += [(r0 * ca, y0, r0 * sa), (r1 * ca, y1, r1 * sa)]
            ns += [n, n]
        for i in range(sides):
            a = 2 * i
            tris += [a, a + 1, a + 2, a + 2, a + 1, a + 3]
        add(vs, ns, c, tris)

    def ball(cx, cy, cz, rx, ry, c, rings=6, segs=10):
        vs, ns, tris = [], [], []
        for r in range(rings + 1):
            phi = math.pi * r / rings
            for s in range(segs + 1):
                th = 2 * math.pi * s / segs
                n = (math.sin(phi) * math.cos(th), math.cos(phi), math.sin(phi) * math.sin(th))
                vs.append((cx + rx * n[0], cy + ry * n[1], cz + rx * n[2]))
                ln = math.sqrt((n[0] / rx) ** 2 + (n[1] / ry) ** 2 + (n[2] / rx) ** 2) or 1
                ns.append((n[0] / rx / ln, n[1] / ry / ln, n[2] / rx / ln))
        for r in range(rings):
            for s in range(segs):
                a = r * (segs + 1) + s
                b = a + segs + 1
                tris += [a, a + 1, b, b, a + 1, b + 1]
        add(vs, ns, c, tris)

    trunk = rgba32(0.42, 0.28, 0.16)
    if kind == "pine":
        cylinder(0.28, 0.18, 0, 3.0, 8, trunk)
        for (y0, y1, r), shade in zip([(1.6, 5.0, 2.3), (3.6, 7.0, 1.8), (5.6, 9.2, 1.2)], [0.8, 0.9, 1.0]):
            cylinder(r, 0.05, y0, y1, 12, rgba32(0.16 * shade, 0.42 * shade, 0.22 * shade))
    else:
        cylinder(0.32, 0.22, 0, 3.4, 8, trunk)
        ball(0, 4.6, 0, 2.4, 1.9, rgba32(0.36, 0.62, 0.2))
        ball(1.1, 5.6, 0.4, 1.6, 1.4, rgba32(0.42, 0.7, 0.24))
        ball(-0.9, 5.4, -0.6, 1.5, 1.3, rgba32(0.3, 0.56, 0.18))
    return {"class": "Mesh", "id": name, "name": name, "vertices": verts, "normals": normals, "colors": colours,
            "submeshes": [{"indices": idx}]}


def rgba32(r, g, b, a=1.0):
    return [round(r, 3), round(g, 3), round(b, 3), a]


def tree_instances(heights):
    """Trees on grass that is not too steep, above the shore and below the snow, in loose clumps."""
    rnd = random.Random(2024)
    trees = []
    tries = 0
    while len(trees) < 520 and tries < 20000:
        tries += 1
        wx, wz = rnd.uniform(6, SIZE - 6), rnd.uniform(6, SIZE - 6)
        sand, rock, snow, grass = splat_weights(heights, wx, wz)
        clump = fbm(wx / 30, wz / 30, 2, 5)
        if grass < 0.7 or rnd.random() > smoothstep(0.42, 0.62, clump):
            continue
        h = sample(heights, wx, wz)
        kind = 0 if h > 17 or rnd.random() < 0.35 else 1
        s = rnd.uniform(0.8, 1.3)
        shade = rnd.uniform(0.85, 1.0)
        c = rgba_packed(shade, shade, shade)
        trees.append({"position": [round(wx / SIZE, 5), round((h - 0.15) / HEIGHT, 5), round(wz / SIZE, 5)],
                      "widthScale": round(s * rnd.uniform(0.9, 1.1), 3), "heightScale": round(s, 3),
                      "color": [c], "lightmapColor": [rgba_packed(1, 1, 1)], "index": kind})
    return trees


def rgba_packed(r, g, b, a=1.0):
    c = [max(0, min(255, int(round(v * 255)))) for v in (r, g, b, a)]
    return c[0] | (c[1] << 8) | (c[2] << 16) | (c[3] << 24)


# -------------------------------------------------------------------------------------- the grass

def detail_patches(heights):
    """One detail layer: 0..3 grass tufts a sample where the ground is grass and gentle."""
    rnd = random.Random(99)
    patches = []
    s = PATCH_SAMPLES
    cell = SIZE / (PATCHES * s)
    for pz in range(PATCHES):
        for px in range(PATCHES):
            counts = []
            lo, hi = 1e9, -1e9
            for j in range(s):
                for k in range(s):
                    wx, wz = (px * s + k + 0.5) * cell, (pz * s + j + 0.5) * cell
                    sand, rock, snow, grass = splat_weights(heights, wx, wz)
                    h = sample(heights, wx, wz)
                    lo, hi = min(lo, h), max(hi, h)
                    n = 0
                    if grass > 0.75 and h > WATER + 1.5:
                        lush = fbm(wx / 12, wz / 12, 2, 1)
                        n = max(0, min(3, int(lush * 4.2 + rnd.random() - 0.6)))
                    counts.append(n)
            centre = [(px + 0.5) * s * cell, round((lo + hi) / 2 + 1, 3), (pz + 0.5) * s * cell]
            extent = [s * cell / 2, round((hi - lo) / 2 + 1.5, 3), s * cell / 2]
            entry = {"bounds": {"m_Center": centre, "m_Extent": extent}}
            if any(counts):
                entry["layerIndices"] = [0]
                entry["numberOfObjects"] = counts
            patches.append(entry)
    return patches


# ------------------------------------------------------------------------------------------ scene

def scene():
    heights = make_heights()
    raw = [[int(round(h / HEIGHT * 32766)) for h in row] for row in heights]
    objects = [
        *showcase.settings("Terrain", render={"m_AmbientLight": [0.42, 0.46, 0.55, 1]}),

        {"shader": "../../../../builtin/shaders/Diffuse.shader"},
        # The add pass before the first pass, which names it.
        {"shader": "../../../../builtin/shaders/TerrainAddPass.shader"},
        {"shader": "../../../../builtin/shaders/TerrainDiffuse.shader"},
        {"shader": "../../../../builtin/shaders/BillboardTree.shader"},
        {"shader": "../../../../builtin/shaders/TerrainDetailBillboard.shader"},
        {"shader": "../../../../builtin/shaders/TerrainDetailVertexlit.shader"},
        {"shader": "../../../../builtin/shaders/TerrainDetailWaving.shader"},
        # The imposter pass before the tree shader, which names it.
        {"shader": "TerrainShowcaseTreeImposter.shader"},
        {"shader": "TerrainShowcaseTree.shader"},
        {"shader": "TerrainShowcaseWater.shader"},

        speckled("Grass", (0.36, 0.55, 0.2), (0.16, 0.2, 0.1), 1),
        speckled("Rock", (0.47, 0.44, 0.42), (0.28, 0.26, 0.24), 2, streaks=True),
        speckled("Sand", (0.82, 0.74, 0.52), (0.12, 0.12, 0.1), 3),
        speckled("Snow", (0.93, 0.95, 1.0), (0.08, 0.07, 0.04), 4),
        splat_map(heights),
        grass_texture(),

        tree_mesh("PineMesh", "pine"),
        tree_mesh("BroadleafMesh", "broadleaf"),
        {"class": "Material", "id": "TreeMaterial",
         "fields": {"m_Name": "Tree", "m_Shader": "Showcase/TerrainTree",
                    "m_SavedProperties": {"m_Colors": [{"first": {"name": "_Color"}, "second": [1, 1, 1, 1]}]}}},
        prefab("PinePrefab", "Pine Prefab", "PineMesh"),
        prefab("BroadleafPrefab", "Broadleaf Prefab", "BroadleafMesh"),
        {"class": "Material", "id": "TerrainTemplate", "fields": {"m_Name": "Terrain", "m_Shader": "Nature/Terrain/Diffuse"}},

        {"class": "TerrainData", "id": "Valley", "name": "Valley",
         "heightmap": {"size": SAMPLES, "levels": 3, "scale": [STEP, HEIGHT, STEP], "heights": raw},
         "fields": {
             "m_SplatDatabase": {
                 "m_Splats": [
                     {"texture": "Sand", "normalMap": None, "tileSize": [7, 7], "tileOffset": [0, 0]},
                     {"texture": "Rock", "normalMap": None, "tileSize": [9, 9], "tileOffset": [0, 0]},
                     {"texture": "Snow", "normalMap": None, "tileSize": [10, 10], "tileOffset": [0, 0]},
                     {"texture": "Grass", "normalMap": None, "tileSize": [6, 6], "tileOffset": [0, 0]},
                 ],
                 "m_AlphaTextures": ["SplatMap"],
                 "m_AlphamapResolution": ALPHA,
                 "m_BaseMapResolution": 256,
             },
             "m_DetailDatabase": {
                 "m_TreePrototypes": [{"prefab": "PinePrefab", "bendFactor": 0.5},
                                      {"prefab": "BroadleafPrefab", "bendFactor": 0.5}],
                 "m_TreeInstances": tree_instances(heights),
                 "m_PatchCount": PATCHES,
                 "m_PatchSamples": PATCH_SAMPLES,
                 "m_Patches": detail_patches(heights),
                 "m_DetailPrototypes": [
                     {"prototype": None, "prototypeTexture": "GrassBlades", "minWidth": 0.9, "maxWidth": 1.6,
                      "minHeight": 0.7, "maxHeight": 1.3, "noiseSpread": 0.15, "bendFactor": 1,
                      "healthyColor": [0.62, 0.9, 0.42, 1], "dryColor": [0.86, 0.8, 0.42, 1],
                      "lightmapFactor": 1, "renderMode": 2, "usePrototypeMesh": 0}],
                 "WavingGrassTint": [0.75, 0.85, 0.55, 1],
                 "m_WavingGrassStrength": 8,
                 "m_WavingGrassAmount": 2.5,
                 "m_WavingGrassSpeed": 1.2,
             },
         }},

        {"class": "GameObject", "name": "Camera", "components": [
            {"class": "Transform", "fields": {"m_LocalPosition": [128, 40, 40]}},
            {"class": "Camera", "fields": {"m_ClearFlags": 2, "m_BackGroundColor": [0.55, 0.72, 0.92, 1],
                                           "field of view": 60, "near clip plane": 0.5, "far clip plane": 600,
                                           "m_RenderingPath": 1}},
            {"script": "TerrainFlyCamera", "fields": dict(FLIGHT)},
        ]},
        # The sun: warm, from the south-west, 40 degrees up.
        {"class": "GameObject", "name": "Sun", "components": [
            {"class": "Transform", "fields": {"m_LocalRotation": yaw_pitch(50, 40)}},
            {"class": "Light", "fields": {"m_Type": 1, "m_Color": [1.0, 0.93, 0.8, 1], "m_Intensity": 0.75}},
        ]},
        {"class": "GameObject", "name": "Valley Terrain", "components": [
            {"class": "Transform"},
            {"script": "QuarnEngine.Terrain", "id": "ValleyTerrain",
             "fields": {"terrainData": "Valley", "materialTemplate": "TerrainTemplate", "heightmapPixelError": 4,
                        "basemapDistance": 1000, "treeDistance": 400, "treeBillboardDistance": 60,
                        "treeCrossFadeLength": 10, "detailObjectDistance": 70, "detailObjectDensity": 1}},
        ]},
        {"class": "Mesh", "id": "LakeMesh", "name": "Lake",
         "vertices": [[40, WATER, 30], [150, WATER, 30], [40, WATER, 140], [150, WATER, 140]],
         "normals": [[0, 1, 0]] * 4, "submeshes": [{"indices": [0, 2, 1, 1, 2, 3]}]},
        {"class": "Material", "id": "WaterMaterial",
         "fields": {"m_Name": "Water", "m_Shader": "Showcase/TerrainWater",
                    "m_SavedProperties": {"m_Colors": [{"first": {"name": "_Color"}, "second": [0.1, 0.3, 0.55, 0.75]}]}}},
        {"class": "GameObject", "name": "Lake", "components": [
            {"class": "Transform"},
            {"class": "MeshFilter", "fields": {"m_Mesh": "LakeMesh"}},
            {"class": "MeshRenderer", "fields": {"m_Materials": ["WaterMaterial"]}},
        ]},
    ]
    return objects


# The flight: a loop round the valley's middle (TerrainFlyCamera's fields).
FLIGHT = {"centre": [120, 0, 112], "radius": 68, "wobble": 16, "speed": -0.16, "startAngle": 294,
          "clearance": 19, "lookAhead": 30, "lookDown": 9}


def prefab(ident, name, mesh):
    return {"class": "GameObject", "id": ident, "name": name, "fields": {"m_IsActive": False}, "components": [
        {"class": "Transform"},
        {"class": "MeshFilter", "fields": {"m_Mesh": mesh}},
        {"class": "MeshRenderer", "fields": {"m_Materials": ["TreeMaterial"]}},
        {"class": "Tree"},
    ]}


def yaw_pitch(yaw, pitch):
    """The rotation turning +z by `yaw` degrees about y, then tilting it `pitch` degrees down."""
    y, p = math.radians(yaw) / 2, math.radians(pitch) / 2
    x1, y1, z1, w1 = 0.0, math.sin(y), 0.0, math.cos(y)
    x2, y2, z2, w2 = math.sin(p), 0.0, 0.0, math.cos(p)
    q = (w1 * x2 + x1 * w2 + y1 * z2 - z1 * y2, w1 * y2 - x1 * z2 + y1 * w2 + z1 * x2,
         w1 * z2 + x1 * y2 - y1 * x2 + z1 * w2, w1 * w2 - x1 * x2 - y1 * y2 - z1 * z2)
    return [round(v, 7) for v in q]


def flow(v):
    if isinstance(v, dict):
        return "{" + ", ".join(f"{k}: {flow(x)}" for k, x in v.items()) + "}"
    if isinstance(v, (list, tuple)):
        return "[" + ", ".join(flow(x) for x in v) + "]"
    if isinstance(v, bool):
        return "true" if v else "false"
    if v is None:
        return "~"
    if isinstance(v, float):
        r = round(v, 5)
        return str(int(r)) if r == int(r) else repr(r)
    if isinstance(v, str) and (v[:1] in "#@&*!|>%{}[],." or ": " in v or v != v.strip()):
        return '"' + v + '"'
    return str(v)


def main():
    lines = ["# Written by make_scene.py (edit that, not this): the terrain showcase scene.", "objects:"]
    for obj in scene():
        if obj.get("class") == "GameObject" and "components" in obj:
            lines.append("  - class: GameObject")
            for key in ("id", "name", "fields"):
                if key in obj:
                    lines.append(f"    {key}: {flow(obj[key])}")
            lines.append("    components:")
            for c in obj["components"]:
                lines.append("      - " + flow(c))
        elif obj.get("class") == "TerrainData":
            lines.append("  - class: TerrainData")
            lines.append(f"    id: {obj['id']}")
            lines.append(f"    name: {obj['name']}")
            hm = obj["heightmap"]
            lines.append("    heightmap:")
            lines.append(f"      size: {hm['size']}")
            lines.append(f"      levels: {hm['levels']}")
            lines.append(f"      scale: {flow(hm['scale'])}")
            lines.append("      heights:")
            for row in hm["heights"]:
                lines.append("        - " + flow(row))
            lines.append("    fields:")
            lines.append("      m_SplatDatabase: " + flow(obj["fields"]["m_SplatDatabase"]))
            lines.append("      m_DetailDatabase:")
            for k, v in obj["fields"]["m_DetailDatabase"].items():
                if isinstance(v, list) and len(v) > 4:
                    lines.append(f"        {k}:")
                    for item in v:
                        lines.append("          - " + flow(item))
                else:
                    lines.append(f"        {k}: {flow(v)}")
        elif "image" in obj:
            img = obj["image"]
            lines.append(f"  - class: Texture2D")
            lines.append(f"    id: {obj['id']}")
            lines.append(f"    name: {obj['name']}")
            lines.append("    image:")
            for k, v in img.items():
                if k != "layers":
                    lines.append(f"      {k}: {flow(v)}")
            lines.append("      layers:")
            for layer in img["layers"]:
                lines.append("        - " + flow(layer))
        else:
            lines.append("  - " + flow(obj))
    with open(os.path.join(HERE, "mainData.yaml"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
