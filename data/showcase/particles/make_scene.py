#!/usr/bin/env python3
"""Writes mainData.yaml, the particle showcase scene, beside this script.

    python3 make_scene.py

A fountain of coloured sparks in the middle of a stone yard at night: the sparks rise, fall under
gravity, bounce off the ground and off the pillars and blocks round the basin (world collision),
each bounce bursting into a few white splash sparks (a collision sub-emitter), each spark dying in
a small puff (a death sub-emitter). Two rockets climb from the corners and burst into a ball of
sparks at the top of their climb (a death sub-emitter of hundreds of particles). Every spark is a
stretched billboard, so it draws a streak along its velocity. Three coloured point lights round the
basin light the ground, a dim moon light the rest; the camera circles slowly (CommonOrbit).
The meshes and textures are made here; the YAML is committed."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "common"))
import showcase

HERE = os.path.dirname(os.path.abspath(__file__))


def rgba(r, g, b, a=1.0):
    """A packed colour as the engine stores it (bytes r, g, b, a in memory, little-endian)."""
    c = [max(0, min(255, int(round(v * 255)))) for v in (r, g, b, a)]
    return c[0] | (c[1] << 8) | (c[2] << 16) | (c[3] << 24)


def gradient(colour_keys, alpha_keys):
    """A gradient's stored form: colour keys (t, (r, g, b)) and alpha keys (t, a), 8 at most each.
    Slot i holds colour key i's colour and alpha key i's alpha."""
    g = {}
    for i in range(8):
        r, gg, b = colour_keys[i][1] if i < len(colour_keys) else (0, 0, 0)
        a = alpha_keys[i][1] if i < len(alpha_keys) else 0
        g[f"key{i}"] = {"rgba": rgba(r, gg, b, a)}
    for i in range(8):
        g[f"ctime{i}"] = int(round(colour_keys[i][0] * 65535)) if i < len(colour_keys) else 0
    for i in range(8):
        g[f"atime{i}"] = int(round(alpha_keys[i][0] * 65535)) if i < len(alpha_keys) else 0
    g["m_NumColorKeys"] = len(colour_keys)
    g["m_NumAlphaKeys"] = len(alpha_keys)
    return g


def curve(keys, scalar=1.0):
    """A MinMaxCurve on one curve: keys (time, value), slopes from the neighbours."""
    frames = []
    for i, (t, v) in enumerate(keys):
        if 0 < i < len(keys) - 1:
            slope = (keys[i + 1][1] - keys[i - 1][1]) / (keys[i + 1][0] - keys[i - 1][0])
        elif len(keys) > 1:
            j = 1 if i == 0 else i
            slope = (keys[j][1] - keys[j - 1][1]) / (keys[j][0] - keys[j - 1][0])
        else:
            slope = 0.0
        frames.append({"time": t, "value": v, "inSlope": round(slope, 4), "outSlope": round(slope, 4)})
    return {"scalar": scalar, "minMaxState": 1, "maxCurve": {"m_Curve": frames}}


def between(lo, hi):
    """A MinMaxCurve random between two constants."""
    return {"scalar": 1.0, "minMaxState": 3,
            "minCurve": {"m_Curve": [{"time": 0, "value": lo}, {"time": 1, "value": lo}]},
            "maxCurve": {"m_Curve": [{"time": 0, "value": hi}, {"time": 1, "value": hi}]}}


def yaw_pitch(yaw, pitch):
    """The rotation turning +z by `yaw` degrees about y, then tilting it `pitch` degrees down."""
    y, p = math.radians(yaw) / 2, math.radians(pitch) / 2
    qy = (0.0, math.sin(y), 0.0, math.cos(y))
    qx = (math.sin(p), 0.0, 0.0, math.cos(p))
    x1, y1, z1, w1 = qy
    x2, y2, z2, w2 = qx
    q = (w1 * x2 + x1 * w2 + y1 * z2 - z1 * y2, w1 * y2 - x1 * z2 + y1 * w2 + z1 * x2,
         w1 * z2 + x1 * y2 - y1 * x2 + z1 * w2, w1 * w2 - x1 * x2 - y1 * y2 - z1 * z2)
    return [round(v, 7) for v in q]


# ---------------------------------------------------------------------------------------- meshes

def grid_mesh(name, half, cells, tile):
    """A flat square on y = 0 facing up, `cells` quads a side, uv running 0..tile across."""
    verts, normals, uvs, idx = [], [], [], []
    n = cells + 1
    for z in range(n):
        for x in range(n):
            fx, fz = x / cells, z / cells
            verts.append([round(-half + 2 * half * fx, 4), 0, round(-half + 2 * half * fz, 4)])
            normals.append([0, 1, 0])
            uvs.append([round(fx * tile, 4), round(fz * tile, 4)])
    for z in range(cells):
        for x in range(cells):
            a = z * n + x
            idx += [a, a + n, a + 1, a + 1, a + n, a + n + 1]
    return {"class": "Mesh", "id": name, "name": name, "vertices": verts, "normals": normals, "uv": uvs,
            "submeshes": [{"indices": idx}]}


def box_mesh(name, sx, sy, sz, tile=1.0):
    """A box centred on the origin, one quad a face with its own normal, uv over each face."""
    hx, hy, hz = sx / 2, sy / 2, sz / 2
    faces = [  # normal, then the four corners counter-clockwise seen from outside
        ((1, 0, 0), [(hx, -hy, -hz), (hx, hy, -hz), (hx, hy, hz), (hx, -hy, hz)]),
        ((-1, 0, 0), [(-hx, -hy, hz), (-hx, hy, hz), (-hx, hy, -hz), (-hx, -hy, -hz)]),
        ((0, 1, 0), [(-hx, hy, -hz), (-hx, hy, hz), (hx, hy, hz), (hx, hy, -hz)]),
        ((0, -1, 0), [(-hx, -hy, hz), (-hx, -hy, -hz), (hx, -hy, -hz), (hx, -hy, hz)]),
        ((0, 0, 1), [(hx, -hy, hz), (hx, hy, hz), (-hx, hy, hz), (-hx, -hy, hz)]),
        ((0, 0, -1), [(-hx, -hy, -hz), (-hx, hy, -hz), (hx, hy, -hz), (hx, -hy, -hz)]),
    ]
    verts, normals, uvs, idx = [], [], [], []
    for normal, corners in faces:
        base = len(verts)
        for c, uv in zip(corners, [(0, 0), (0, 1), (1, 1), (1, 0)]):
            verts.append([round(v, 4) for v in c])
            normals.append(list(normal))
            uvs.append([uv[0] * tile, uv[1] * tile])
        idx += [base, base + 1, base + 2, base, base + 2, base + 3]
    return {"class": "Mesh", "id": name, "name": name, "vertices": verts, "normals": normals, "uv": uvs,
            "submeshes": [{"indices": idx}]}


def ring_mesh(name, inner, outer, height, sides):
    """The fountain basin: a ring wall from `inner` to `outer` radius, `height` tall, standing on
    y = 0, with its outer side, inner side and top."""
    verts, normals, uvs, idx = [], [], [], []

    def quad_strip(points):
        # points: list over the sides of (bottom, top, normal) pairs; one quad between neighbours
        base = len(verts)
        for i, (b, t, nrm) in enumerate(points):
            u = i / (len(points) - 1) * 6
            verts.extend([[round(v, 4) for v in b], [round(v, 4) for v in t]])
            normals.extend([[round(v, 4) for v in nrm]] * 2)
            uvs.extend([[u, 0], [u, 1]])
        for i in range(len(points) - 1):
            a = base + 2 * i
            idx.extend([a, a + 1, a + 2, a + 2, a + 1, a + 3])

    outer_pts, inner_pts, top_pts = [], [], []
    for i in range(sides + 1):
        a = 2 * math.pi * i / sides
        c, s = math.cos(a), math.sin(a)
        outer_pts.append(((outer * c, 0, outer * s), (outer * c, height, outer * s), (c, 0, s)))
        inner_pts.append(((inner * c, height, inner * s), (inner * c, 0.05, inner * s), (-c, 0, -s)))
        top_pts.append(((outer * c, height, outer * s), (inner * c, height, inner * s), (0, 1, 0)))
    quad_strip(outer_pts)
    quad_strip(inner_pts)
    quad_strip(top_pts)
    return {"class": "Mesh", "id": name, "name": name, "vertices": verts, "normals": normals, "uv": uvs,
            "submeshes": [{"indices": idx}]}


def disc_mesh(name, radius, y, sides):
    verts, normals, uvs, idx = [[0, y, 0]], [[0, 1, 0]], [[0.5, 0.5]], []
    for i in range(sides + 1):
        a = 2 * math.pi * i / sides
        verts.append([round(radius * math.cos(a), 4), y, round(radius * math.sin(a), 4)])
        normals.append([0, 1, 0])
        uvs.append([round(0.5 + 0.5 * math.cos(a), 4), round(0.5 + 0.5 * math.sin(a), 4)])
    for i in range(sides):
        idx += [0, i + 2, i + 1]
    return {"class": "Mesh", "id": name, "name": name, "vertices": verts, "normals": normals, "uv": uvs,
            "submeshes": [{"indices": idx}]}


def sphere_mesh(name, radius, rings, segments):
    verts, normals, uvs, idx = [], [], [], []
    for r in range(rings + 1):
        phi = math.pi * r / rings
        for s in range(segments + 1):
            th = 2 * math.pi * s / segments
            n = (math.sin(phi) * math.cos(th), math.cos(phi), math.sin(phi) * math.sin(th))
            verts.append([round(radius * v, 4) for v in n])
            normals.append([round(v, 4) for v in n])
            uvs.append([round(s / segments * 2, 4), round(1 - r / rings, 4)])
    for r in range(rings):
        for s in range(segments):
            a = r * (segments + 1) + s
            b = a + segments + 1
            idx += [a, a + 1, b, b, a + 1, b + 1]
    return {"class": "Mesh", "id": name, "name": name, "vertices": verts, "normals": normals, "uv": uvs,
            "submeshes": [{"indices": idx}]}


# -------------------------------------------------------------------------------------- textures

def stone_texture():
    """Flagstones: 4 x 4 slabs of slightly different greys with thin darker joints, 64 x 64,
    repeating."""
    layers = [{"fill": "#69645d"}]
    tones = ["#a49d92", "#9a948c", "#aaa396", "#938d86", "#a19a8e", "#9d978f", "#a69f94", "#8f8a82"]
    for j in range(4):
        for i in range(4):
            layers.append({"roundRect": [i * 16 + 0.75, j * 16 + 0.75, 14.5, 14.5], "radius": 1.5,
                           "color": tones[(i * 3 + j * 5) % len(tones)]})
    return {"class": "Texture2D", "id": "StoneTexture", "name": "Stone",
            "image": {"size": [64, 64], "mipmaps": True, "filter": "trilinear", "wrap": "repeat", "layers": layers}}


def spark_texture():
    """A soft round spot: concentric discs, faint outside, white in the middle, 32 x 32."""
    layers = [{"fill": [1, 1, 1, 0]}]
    steps = 8
    for k in range(steps):
        r = 16 - k * 16 / steps
        a = 0.18 + 0.82 * (k / (steps - 1)) ** 2
        layers.append({"roundRect": [round(16 - r, 2), round(16 - r, 2), round(2 * r, 2), round(2 * r, 2)],
                       "radius": round(r, 2), "color": [1, 1, 1, round(min(1.0, a), 3)]})
    return {"class": "Texture2D", "id": "SparkTexture", "name": "Spark",
            "image": {"size": [32, 32], "mipmaps": True, "filter": "bilinear", "layers": layers}}


def material(ident, shader, texture=None, colour=(1, 1, 1, 1), scale=(1, 1)):
    props = {"m_Colors": [{"first": {"name": "_Color"}, "second": list(colour)}]}
    if texture:
        props["m_TexEnvs"] = [{"first": {"name": "_MainTex"},
                               "second": {"m_Texture": texture, "m_Scale": list(scale), "m_Offset": [0, 0]}}]
    return {"class": "Material", "id": ident, "fields": {"m_Name": ident, "m_Shader": shader, "m_SavedProperties": props}}


# ----------------------------------------------------------------------------------------- scene

def solid(name, mesh, mat, position, collider, rotation=None):
    transform = {"class": "Transform", "fields": {"m_LocalPosition": list(position)}}
    if rotation:
        transform["fields"]["m_LocalRotation"] = list(rotation)
    comps = [transform, {"class": "MeshFilter", "fields": {"m_Mesh": mesh}},
             {"class": "MeshRenderer", "fields": {"m_Materials": [mat]}}]
    if collider:
        comps.append(collider)
    return {"class": "GameObject", "name": name, "components": comps}


def spark_renderer(length_scale, velocity_scale):
    return {"class": "ParticleSystemRenderer",
            "fields": {"m_Materials": ["SparkMaterial"], "m_RenderMode": 1, "m_LengthScale": length_scale,
                       "m_VelocityScale": velocity_scale}}


# The sparks' hues, cycled over the fountain's 6-second loop: each spark is born between two
# neighbouring hues of the wheel.
HUES_A = [(0.0, (1.0, 0.25, 0.1)), (0.25, (1.0, 0.8, 0.1)), (0.5, (0.2, 1.0, 0.4)),
          (0.75, (0.2, 0.6, 1.0)), (1.0, (1.0, 0.25, 0.1))]
HUES_B = [(0.0, (1.0, 0.2, 0.8)), (0.25, (1.0, 0.4, 0.1)), (0.5, (0.9, 1.0, 0.2)),
          (0.75, (0.3, 1.0, 0.9)), (1.0, (1.0, 0.2, 0.8))]
FADE = gradient([(0.0, (1, 1, 1)), (1.0, (1, 1, 1))], [(0.0, 1.0), (0.7, 1.0), (1.0, 0.0)])


def fountain():
    return {"class": "GameObject", "name": "Fountain", "components": [
        {"class": "Transform", "fields": {"m_LocalPosition": [0, 0.9, 0],
                                          # turned -90 degrees about x: the cone points up
                                          "m_LocalRotation": [-0.7071068, 0, 0, 0.7071068]}},
        {"class": "ParticleSystem", "id": "FountainSystem", "fields": {
            "lengthInSec": 6, "randomSeed": 101, "moveWithTransform": False,
            "InitialModule": {
                "startLifetime": between(3.0, 4.0),
                "startSpeed": between(8.5, 11.0),
                "startSize": between(0.18, 0.3),
                "startColor": {"minMaxState": 3, "maxGradient": gradient(HUES_A, [(0, 1), (1, 1)]),
                               "minGradient": gradient(HUES_B, [(0, 1), (1, 1)])},
                "gravityModifier": 1.0,
                "maxNumParticles": 1500,
            },
            "ShapeModule": {"enabled": True, "type": 4, "radius": 0.25, "angle": 16},
            "EmissionModule": {"rate": {"scalar": 110}},
            "ColorModule": {"enabled": True, "gradient": {"minMaxState": 1, "maxGradient": FADE}},
            "SizeModule": {"enabled": True, "curve": curve([(0, 1.0), (0.8, 0.8), (1, 0.3)])},
            "CollisionModule": {"enabled": True, "type": 1, "quality": 0, "bounce": 0.55, "dampen": 0.15,
                                "energyLossOnCollision": 0.15, "minKillSpeed": 0.3, "particleRadius": 0.05,
                                "collisionMessages": False},
            "SubModule": {"enabled": True, "subEmitterCollision": "SplashSystem", "subEmitterDeath": "PuffSystem"},
        }},
        spark_renderer(1.0, 0.13),
    ]}


def splash():
    """The bounce splash: a few short white-gold sparks thrown up off the hit."""
    return {"class": "GameObject", "name": "Splash", "components": [
        {"class": "Transform"},
        {"class": "ParticleSystem", "id": "SplashSystem", "fields": {
            "lengthInSec": 1, "randomSeed": 202, "moveWithTransform": False,
            "InitialModule": {
                "startLifetime": between(0.35, 0.7),
                "startSpeed": between(1.5, 3.5),
                "startSize": between(0.08, 0.14),
                "startColor": {"minMaxState": 2, "minColor": {"rgba": rgba(1, 0.85, 0.5)},
                               "maxColor": {"rgba": rgba(1, 1, 1)}},
                "gravityModifier": 0.6,
                "maxNumParticles": 3000,
            },
            "ShapeModule": {"enabled": True, "type": 2, "radius": 0.05},
            "EmissionModule": {"rate": {"scalar": 0}, "m_BurstCount": 1, "cnt0": 5, "time0": 0},
            "ColorModule": {"enabled": True, "gradient": {"minMaxState": 1, "maxGradient": FADE}},
        }},
        spark_renderer(1.0, 0.12),
    ]}


def puff():
    """A spark's end: a small round puff in the dying spark's fading violet."""
    return {"class": "GameObject", "name": "Puff", "components": [
        {"class": "Transform"},
        {"class": "ParticleSystem", "id": "PuffSystem", "fields": {
            "lengthInSec": 1, "randomSeed": 303, "moveWithTransform": False,
            "InitialModule": {
                "startLifetime": between(0.4, 0.6),
                "startSpeed": between(0.6, 1.2),
                "startSize": between(0.1, 0.16),
                "startColor": {"minMaxState": 2, "minColor": {"rgba": rgba(0.6, 0.3, 1.0, 0.8)},
                               "maxColor": {"rgba": rgba(0.3, 0.8, 1.0, 0.8)}},
                "gravityModifier": 0.1,
                "maxNumParticles": 2000,
            },
            "ShapeModule": {"enabled": True, "type": 0, "radius": 0.05},
            "EmissionModule": {"rate": {"scalar": 0}, "m_BurstCount": 1, "cnt0": 4, "time0": 0},
            "ColorModule": {"enabled": True, "gradient": {"minMaxState": 1, "maxGradient": FADE}},
        }},
        spark_renderer(1.0, 0.1),
    ]}


def rocket(name, position, seed, delay, burst_id):
    """A rocket: one bright spark every 2.4 s climbing fast, slowed by gravity, dying near the top of
    its climb into the burst sub-emitter."""
    return {"class": "GameObject", "name": name, "components": [
        {"class": "Transform", "fields": {"m_LocalPosition": list(position),
                                          "m_LocalRotation": [-0.7071068, 0, 0, 0.7071068]}},
        {"class": "ParticleSystem", "fields": {
            "lengthInSec": 2.4, "startDelay": delay, "randomSeed": seed, "moveWithTransform": False,
            "InitialModule": {
                "startLifetime": {"scalar": 1.1},
                "startSpeed": {"scalar": 12.5},
                "startSize": {"scalar": 0.35},
                "startColor": {"maxColor": {"rgba": rgba(1, 0.9, 0.7)}},
                "gravityModifier": 0.9,
            },
            "ShapeModule": {"enabled": True, "type": 4, "radius": 0.05, "angle": 6},
            "EmissionModule": {"rate": {"scalar": 0}, "m_BurstCount": 1, "cnt0": 1, "time0": 0},
            "SubModule": {"enabled": True, "subEmitterDeath": burst_id, "subEmitterBirth": "RocketTrailSystem"},
        }},
        spark_renderer(1.5, 0.06),
    ]}


def rocket_burst(name, ident, seed, colours):
    return {"class": "GameObject", "name": name, "components": [
        {"class": "Transform"},
        {"class": "ParticleSystem", "id": ident, "fields": {
            "lengthInSec": 1, "randomSeed": seed, "moveWithTransform": False,
            "InitialModule": {
                "startLifetime": between(1.4, 2.0),
                "startSpeed": between(4.0, 6.0),
                "startSize": between(0.16, 0.26),
                "startColor": {"minMaxState": 2, "minColor": {"rgba": rgba(*colours[0])},
                               "maxColor": {"rgba": rgba(*colours[1])}},
                "gravityModifier": 0.45,
                "maxNumParticles": 1000,
            },
            "ShapeModule": {"enabled": True, "type": 1, "radius": 0.2},
            "EmissionModule": {"rate": {"scalar": 0}, "m_BurstCount": 1, "cnt0": 160, "time0": 0},
            "ColorModule": {"enabled": True, "gradient": {"minMaxState": 1, "maxGradient": gradient(
                [(0.0, (1, 1, 1)), (1.0, (1, 0.6, 0.4))], [(0.0, 1.0), (0.6, 0.9), (1.0, 0.0)])}},
            "ClampVelocityModule": {"enabled": True, "magnitude": {"scalar": 3.5}, "dampen": 0.04},
        }},
        spark_renderer(1.0, 0.12),
    ]}


def rocket_trail():
    """The rockets' smoke-gold trail: a birth sub-emitter, 40 embers a second behind each rocket."""
    return {"class": "GameObject", "name": "Rocket Trail", "components": [
        {"class": "Transform"},
        {"class": "ParticleSystem", "id": "RocketTrailSystem", "fields": {
            "lengthInSec": 1, "randomSeed": 404, "moveWithTransform": False,
            "InitialModule": {
                "startLifetime": between(0.5, 0.9),
                "startSpeed": between(0.2, 0.6),
                "startSize": between(0.12, 0.2),
                "startColor": {"minMaxState": 2, "minColor": {"rgba": rgba(1, 0.5, 0.1, 0.8)},
                               "maxColor": {"rgba": rgba(1, 0.8, 0.3, 0.8)}},
                "gravityModifier": 0.2,
                "maxNumParticles": 1000,
            },
            "ShapeModule": {"enabled": True, "type": 0, "radius": 0.05},
            "EmissionModule": {"rate": {"scalar": 40}},
            "ColorModule": {"enabled": True, "gradient": {"minMaxState": 1, "maxGradient": FADE}},
        }},
        spark_renderer(1.0, 0.0),
    ]}


def point_light(name, position, colour, radius, speed, start):
    return {"class": "GameObject", "name": name, "components": [
        {"class": "Transform", "fields": {"m_LocalPosition": list(position)}},
        {"class": "Light", "fields": {"m_Type": 2, "m_Color": list(colour) + [1], "m_Intensity": 1.6, "m_Range": 9}},
        {"script": "CommonOrbit", "fields": {"centre": [0, 0, 0], "radius": radius, "height": position[1],
                                               "speed": speed, "startAngle": start, "lookAtCentre": False}},
    ]}


# Where the camera is at the checked frame is worked out in Check.py from these.
CAMERA = {"centre": [0, 3.0, 0], "radius": 15.5, "height": 5.5, "speed": 9, "startAngle": 250}


def scene():
    objects = [
        *showcase.settings("Particles", render={"m_AmbientLight": [0.16, 0.17, 0.24, 1]},
                            quality=showcase.quality_level(pixelLightCount=4, shadows=0, shadowResolution=1,
                                                           shadowDistance=50, particleRaycastBudget=4096)),

        {"shader": "ParticlesLit.shader"},
        {"shader": "ParticlesAdditive.shader"},
        stone_texture(),
        spark_texture(),
        material("GroundMaterial", "Showcase/ParticlesLit", "StoneTexture", (1, 1, 1, 1), (20, 20)),
        material("BasinMaterial", "Showcase/ParticlesLit", "StoneTexture", (0.85, 0.8, 0.75, 1), (1, 1)),
        material("WaterMaterial", "Showcase/ParticlesLit", None, (0.1, 0.25, 0.45, 1)),
        material("PillarMaterial", "Showcase/ParticlesLit", "StoneTexture", (0.55, 0.75, 0.95, 1), (1, 2)),
        material("BlockMaterial", "Showcase/ParticlesLit", "StoneTexture", (0.95, 0.7, 0.45, 1), (1, 1)),
        material("BallMaterial", "Showcase/ParticlesLit", None, (0.9, 0.35, 0.45, 1)),
        {"class": "Material", "id": "SparkMaterial", "fields": {
            "m_Name": "Spark", "m_Shader": "Showcase/ParticlesAdditive",
            "m_SavedProperties": {"m_TexEnvs": [{"first": {"name": "_MainTex"},
                                                 "second": {"m_Texture": "SparkTexture", "m_Scale": [1, 1],
                                                            "m_Offset": [0, 0]}}]}}},
        grid_mesh("GroundMesh", 80, 40, 1),
        ring_mesh("BasinMesh", 1.45, 1.8, 0.7, 40),
        disc_mesh("WaterMesh", 1.5, 0.45, 40),
        box_mesh("PillarMesh", 0.9, 3.2, 0.9),
        box_mesh("BlockMesh", 1.6, 1.0, 1.6),
        sphere_mesh("BallMesh", 0.8, 12, 20),

        {"class": "GameObject", "name": "Camera", "components": [
            {"class": "Transform", "fields": {"m_LocalPosition": [0, 7.5, -17]}},
            {"class": "Camera", "fields": {"m_ClearFlags": 2, "m_BackGroundColor": [0.02, 0.025, 0.06, 1],
                                           "field of view": 55, "near clip plane": 0.3, "far clip plane": 200,
                                           "m_RenderingPath": 1}},
            {"script": "CommonOrbit", "fields": dict(CAMERA)},
        ]},
        # The moon: a dim blue-white light from high on one side.
        {"class": "GameObject", "name": "Moon", "components": [
            {"class": "Transform", "fields": {"m_LocalRotation": yaw_pitch(-35, 50)}},
            {"class": "Light", "fields": {"m_Type": 1, "m_Color": [0.55, 0.6, 0.8, 1], "m_Intensity": 0.45}},
        ]},
        point_light("Warm Light", (0, 1.6, 0), (1.0, 0.55, 0.2), 3.2, 25, 0),
        point_light("Violet Light", (0, 1.4, 0), (0.75, 0.3, 1.0), 5.5, -18, 120),
        point_light("Sea Light", (0, 1.4, 0), (0.2, 0.9, 0.8), 5.5, -18, 300),

        # The ground: seen, and a thick box collider whose top is y = 0.
        solid("Ground", "GroundMesh", "GroundMaterial", (0, 0, 0),
              {"class": "BoxCollider", "fields": {"m_Size": [160, 2, 160], "m_Center": [0, -1, 0]}}),
        solid("Basin", "BasinMesh", "BasinMaterial", (0, 0, 0), None),
        solid("Water", "WaterMesh", "WaterMaterial", (0, 0, 0),
              {"class": "BoxCollider", "fields": {"m_Size": [3.4, 0.9, 3.4], "m_Center": [0, 0.05, 0]}}),
        solid("Pillar North", "PillarMesh", "PillarMaterial", (0.8, 1.6, 4.6),
              {"class": "BoxCollider", "fields": {"m_Size": [0.9, 3.2, 0.9]}}),
        solid("Pillar West", "PillarMesh", "PillarMaterial", (-4.4, 1.6, -1.2),
              {"class": "BoxCollider", "fields": {"m_Size": [0.9, 3.2, 0.9]}}),
        solid("Block East", "BlockMesh", "BlockMaterial", (4.6, 0.5, -0.8),
              {"class": "BoxCollider", "fields": {"m_Size": [1.6, 1.0, 1.6]}},
              rotation=[0, 0.3826834, 0, 0.9238795]),
        solid("Block South", "BlockMesh", "BlockMaterial", (-1.5, 0.5, -4.6),
              {"class": "BoxCollider", "fields": {"m_Size": [1.6, 1.0, 1.6]}},
              rotation=[0, 0.2588190, 0, 0.9659258]),
        solid("Ball", "BallMesh", "BallMaterial", (3.2, 0.8, 3.6),
              {"class": "SphereCollider", "fields": {"m_Radius": 0.8}}),

        fountain(),
        splash(),
        puff(),
        rocket_trail(),
        rocket_burst("Burst Gold", "BurstGoldSystem", 505, ((1, 0.75, 0.2), (1, 0.35, 0.1))),
        rocket_burst("Burst Blue", "BurstBlueSystem", 606, ((0.3, 0.6, 1.0), (0.8, 0.4, 1.0))),
        rocket("Rocket East", (9, 0, 6), 707, 0.3, "BurstGoldSystem"),
        rocket("Rocket West", (-8, 0, 7), 808, 1.5, "BurstBlueSystem"),
    ]
    return {"objects": objects}


def dump(value):
    """Just enough YAML: mappings and lists in flow style below the top level."""
    def flow(v):
        if isinstance(v, dict):
            return "{" + ", ".join(f"{k}: {flow(x)}" for k, x in v.items()) + "}"
        if isinstance(v, list):
            return "[" + ", ".join(flow(x) for x in v) + "]"
        if isinstance(v, bool):
            return "true" if v else "false"
        if v is None:
            return "~"
        if isinstance(v, float):
            return repr(round(v, 6))
        if isinstance(v, str) and (v[:1] in "#@&*!|>%{}[]," or ": " in v or v != v.strip()):
            return '"' + v + '"'
        return str(v)
    return flow(value)


def main():
    lines = ["# Written by make_scene.py (edit that, not this): the particle showcase scene.", "objects:"]
    for obj in scene()["objects"]:
        if obj.get("class") == "GameObject":
            lines.append(f"  - class: GameObject")
            lines.append(f"    name: {obj['name']}")
            lines.append("    components:")
            for c in obj["components"]:
                lines.append("      - " + dump(c))
        else:
            lines.append("  - " + dump(obj))
    with open(os.path.join(HERE, "mainData.yaml"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
