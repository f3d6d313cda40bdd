#!/usr/bin/env python3
"""Writes mainData.yaml of the animation showcase (run from anywhere; the output is committed):

- a limbed figure skinned to eleven bones (one mesh, four materials; knees and elbows bend the
  limb between two bones), whose generic avatar carries root motion on "Hips";
- its clips Idle, Walk, TurnLeft and TurnRight (one second a cycle; the turns walk an arc of 60
  degrees a cycle through their motion curves), played by the controller "Locomotion": the
  states Idle and Walk (a 1D tree on Turn over TurnLeft, Walk and TurnRight), cross-faded into
  each other when Speed crosses one half;
- two beacons on plinths whose legacy Animations play Hover (bobbing, amber) and Spin (turning,
  violet) side by side;
- a checkered floor, posts marking the figure's route, a directional light with hard shadows, a
  fixed camera and a read-out of the parameters and of what the beacon plays.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "common"))
import showcase
from showcase import game_object, qmul, qx, qy, rounded as fmt

HERE = os.path.dirname(os.path.abspath(__file__))

# The camera: its place, its pitch down (degrees about x) and its vertical field of view. Check.py
# projects world points with the same numbers.
CAMERA_POS = (0.8, 5.4, -6.9)
CAMERA_PITCH = 31.0
CAMERA_FOV = 50.0

# The route the director walks the figure round (x, z), and where the figure starts.
ROUTE = [(-3.0, -1.0), (2.5, -1.5), (3.0, 3.5), (-2.5, 4.0)]
START = (-3.5, 2.0)
# The beacons: Hover's, then Spin's.
BEACONS = [(5.0, 0.4), (5.2, 3.4)]
# The animator's cross-fade between Idle and Walk, as a share of the state it leaves (one second).
FADE = 0.6


def qz(deg):
    a = math.radians(deg) / 2
    return (0.0, 0.0, math.sin(a), math.cos(a))


# ---------------------------------------------------------------------------------------------
# The skeleton: name, parent, position in the figure's space (the bind pose has no rotations).
BONES = [
    ("Hips", None, (0.0, 1.0, 0.0)),
    ("Spine", "Hips", (0.0, 1.08, 0.0)),
    ("Head", "Spine", (0.0, 1.62, 0.0)),
    ("LeftUpperLeg", "Hips", (-0.13, 0.95, 0.0)),
    ("LeftLowerLeg", "LeftUpperLeg", (-0.13, 0.52, 0.0)),
    ("RightUpperLeg", "Hips", (0.13, 0.95, 0.0)),
    ("RightLowerLeg", "RightUpperLeg", (0.13, 0.52, 0.0)),
    ("LeftUpperArm", "Spine", (-0.34, 1.55, 0.0)),
    ("LeftLowerArm", "LeftUpperArm", (-0.34, 1.26, 0.0)),
    ("RightUpperArm", "Spine", (0.34, 1.55, 0.0)),
    ("RightLowerArm", "RightUpperArm", (0.34, 1.26, 0.0)),
]
BONE_INDEX = {b[0]: i for i, b in enumerate(BONES)}
BONE_POS = {b[0]: b[2] for b in BONES}
BONE_PARENT = {b[0]: b[1] for b in BONES}


def path_of(name):
    parts = []
    while name is not None:
        parts.append(name)
        name = BONE_PARENT[name]
    return "/".join(reversed(parts))


def local_pos(name):
    p = BONE_POS[name]
    parent = BONE_PARENT[name]
    if parent is None:
        return p
    q = BONE_POS[parent]
    return (p[0] - q[0], p[1] - q[1], p[2] - q[2])


# ---------------------------------------------------------------------------------------------
# The figure's mesh: boxes and jointed limbs, flat-shaded (each face its own vertices), one
# submesh a material.
class SkinMesh:
    def __init__(self, materials):
        self.vertices, self.normals, self.weights = [], [], []
        self.submeshes = {m: [] for m in materials}

    def quad(self, material, corners, normal, skin):
        base = len(self.vertices)
        for c, w in zip(corners, skin):
            self.vertices.append(c)
            self.normals.append(normal)
            self.weights.append(w)
        self.submeshes[material] += [base, base + 1, base + 2, base, base + 2, base + 3]

    def box(self, material, lo, hi, bone):
        w = rigid(bone)
        x0, y0, z0 = lo
        x1, y1, z1 = hi
        faces = [
            ((1, 0, 0), [(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)]),
            ((-1, 0, 0), [(x0, y0, z1), (x0, y1, z1), (x0, y1, z0), (x0, y0, z0)]),
            ((0, 1, 0), [(x0, y1, z0), (x0, y1, z1), (x1, y1, z1), (x1, y1, z0)]),
            ((0, -1, 0), [(x0, y0, z1), (x0, y0, z0), (x1, y0, z0), (x1, y0, z1)]),
            ((0, 0, 1), [(x1, y0, z1), (x1, y1, z1), (x0, y1, z1), (x0, y0, z1)]),
            ((0, 0, -1), [(x0, y0, z0), (x0, y1, z0), (x1, y1, z0), (x1, y0, z0)]),
        ]
        for n, corners in faces:
            self.quad(material, corners, n, [w] * 4)

    def limb(self, material, cx, cz, half, levels):
        """A square limb round (cx, cz) through rings at the given heights (top first), each ring
        with its skin weights; the ends are capped."""
        sides = [
            ((1, 0, 0), (half, -half), (half, half)),
            ((-1, 0, 0), (-half, half), (-half, -half)),
            ((0, 0, 1), (half, half), (-half, half)),
            ((0, 0, -1), (-half, -half), (half, -half)),
        ]
        for (ya, wa), (yb, wb) in zip(levels, levels[1:]):
            for n, (ax, az), (bx, bz) in sides:
                corners = [(cx + ax, yb, cz + az), (cx + ax, ya, cz + az), (cx + bx, ya, cz + bz), (cx + bx, yb, cz + bz)]
                self.quad(material, corners, n, [wb, wa, wa, wb])
        top, tw = levels[0]
        bottom, bw = levels[-1]
        self.quad(material, [(cx - half, top, cz - half), (cx - half, top, cz + half), (cx + half, top, cz + half),
                             (cx + half, top, cz - half)], (0, 1, 0), [tw] * 4)
        self.quad(material, [(cx - half, bottom, cz + half), (cx - half, bottom, cz - half), (cx + half, bottom, cz - half),
                             (cx + half, bottom, cz + half)], (0, -1, 0), [bw] * 4)


def rigid(bone):
    return [1, 0, 0, 0, BONE_INDEX[bone], 0, 0, 0]


def between(a, b, t=0.5):
    return [1 - t, t, 0, 0, BONE_INDEX[a], BONE_INDEX[b], 0, 0]


def figure_mesh():
    m = SkinMesh(["Shirt", "Trousers", "Skin", "Shoes"])
    # Pelvis and torso; the chest sways with the spine.
    m.box("Trousers", (-0.24, 0.86, -0.14), (0.24, 1.08, 0.14), "Hips")
    m.box("Shirt", (-0.26, 1.08, -0.15), (0.26, 1.6, 0.15), "Spine")
    # The head with a visor, so the way it faces reads from afar.
    m.box("Skin", (-0.06, 1.6, -0.06), (0.06, 1.66, 0.06), "Head")
    m.box("Skin", (-0.14, 1.66, -0.14), (0.14, 1.96, 0.14), "Head")
    m.box("Shoes", (-0.12, 1.76, 0.14), (0.12, 1.84, 0.18), "Head")
    for side, x in (("Left", -0.13), ("Right", 0.13)):
        upper, lower = side + "UpperLeg", side + "LowerLeg"
        m.limb("Trousers", x, 0.0, 0.085,
               [(0.95, rigid(upper)), (0.6, rigid(upper)), (0.52, between(upper, lower)), (0.44, rigid(lower)),
                (0.1, rigid(lower))])
        m.box("Shoes", (x - 0.08, 0.0, -0.08), (x + 0.08, 0.1, 0.2), lower)
    for side, x in (("Left", -0.34), ("Right", 0.34)):
        upper, lower = side + "UpperArm", side + "LowerArm"
        m.limb("Shirt", x, 0.0, 0.065,
               [(1.6, rigid(upper)), (1.32, rigid(upper)), (1.26, between(upper, lower)), (1.2, rigid(lower)),
                (1.02, rigid(lower))])
        m.box("Skin", (x - 0.05, 0.9, -0.05), (x + 0.05, 1.02, 0.05), lower)
    return m


# ---------------------------------------------------------------------------------------------
# The clips: nine keys over one second, every bone's local rotation, the spine's bob and the
# motion curves.
KEYS = 9


def pose_walk(t, turn):
    """Local rotations (quaternions) and the spine offset at cycle time t of a walk turning by
    `turn` (-1 left, 0 straight, 1 right)."""
    s = math.sin(2 * math.pi * t)
    stride = 32 - 6 * abs(turn)
    # Each knee bends while its leg swings forward (the lower leg trails, turning +x).
    knee_l = 8 + 50 * max(0.0, math.sin(2 * math.pi * t + 0.6))
    knee_r = 8 + 50 * max(0.0, math.sin(2 * math.pi * t + 0.6 + math.pi))
    rot = {
        "Hips": qy(8 * s),
        # Leaning into the turn (about z: a left turn leans left), a little forward.
        "Spine": qmul(qz(10 * turn), qx(6 - 3 * s * s)),
        "Head": qmul(qy(-18 * turn), qx(-4)),
        "LeftUpperLeg": qx(-stride * s),
        "LeftLowerLeg": qx(knee_l),
        "RightUpperLeg": qx(stride * s),
        "RightLowerLeg": qx(knee_r),
        "LeftUpperArm": qmul(qz(-6), qx(28 * s)),
        "LeftLowerArm": qx(-28 - 10 * max(0.0, -s)),
        "RightUpperArm": qmul(qz(6), qx(-28 * s)),
        "RightLowerArm": qx(-28 - 10 * max(0.0, s)),
    }
    bob = 0.04 * abs(math.cos(2 * math.pi * t)) - 0.02
    return rot, (0.0, local_pos("Spine")[1] + bob, 0.0)


def pose_idle(t):
    breath = math.sin(2 * math.pi * t)
    rot = {
        "Hips": (0.0, 0.0, 0.0, 1.0),
        "Spine": qx(2 + 2 * breath),
        "Head": qmul(qy(14 * math.sin(2 * math.pi * t)), qx(-2)),
        "LeftUpperLeg": qmul(qz(-3), qx(-4)),
        "LeftLowerLeg": qx(6),
        "RightUpperLeg": qmul(qz(3), qx(3)),
        "RightLowerLeg": qx(4),
        "LeftUpperArm": qmul(qz(-8 - 3 * breath), qx(4)),
        "LeftLowerArm": qx(-14),
        "RightUpperArm": qmul(qz(8 + 3 * breath), qx(4)),
        "RightLowerArm": qx(-14),
    }
    return rot, (0.0, local_pos("Spine")[1] + 0.012 * breath, 0.0)


WALK_SPEED = 1.4   # metres a cycle
TURN_RATE = 60.0   # degrees a cycle at Turn 1


def motion(t, turn):
    """The motion transform (position, rotation) of the clip at cycle time t: straight on +z, or an
    arc turning by TURN_RATE degrees a cycle (turn > 0 to the right, towards +x)."""
    if turn == 0:
        return (0.0, 0.0, WALK_SPEED * t), (0.0, 0.0, 0.0, 1.0)
    speed = WALK_SPEED * 0.85
    omega = math.radians(TURN_RATE)
    r = speed / omega
    a = omega * t
    x = turn * r * (1 - math.cos(a))
    z = r * math.sin(a)
    return (x, 0.0, z), qy(turn * TURN_RATE * t)


ANIMATED = [b[0] for b in BONES]


def clip_entry(cid, pose, motion_of):
    curves, bindings = [], []

    def add(values_at, count, binding):
        series = [[] for _ in range(count)]
        for k in range(KEYS):
            t = k / (KEYS - 1)
            v = values_at(t)
            for i in range(count):
                series[i].append([t, v[i]])
        curves.extend(series)
        bindings.append(binding)

    # The root motion bone holds its place; the motion curves carry the walk.
    add(lambda t: BONE_POS["Hips"], 3, {"path": "Hips", "attribute": "m_LocalPosition", "classID": 4})
    add(lambda t: pose(t)[1], 3, {"path": path_of("Spine"), "attribute": "m_LocalPosition", "classID": 4})
    for bone in ANIMATED:
        add(lambda t, b=bone: pose(t)[0][b], 4, {"path": path_of(bone), "attribute": "m_LocalRotation", "classID": 4})
    for i, axis in enumerate("xyz"):
        add(lambda t, i=i: (motion_of(t)[0][i],), 1, {"muscle": "MotionT." + axis})
    for i, axis in enumerate("xyzw"):
        add(lambda t, i=i: (motion_of(t)[1][i],), 1, {"muscle": "MotionQ." + axis})
    lines = ["  - class: AnimationClip", "    id: %s" % cid, "    fields: {m_Name: %s}" % cid, "    muscle:",
             "      streamed:"]
    for c in curves:
        lines.append("        - {keys: %s}" % fmt(c))
    lines.append("      loopTime: true")
    lines.append("      bindings:")
    for b in bindings:
        lines.append("        - {%s}" % ", ".join("%s: %s" % (k, v) for k, v in b.items()))
    return "\n".join(lines)


# ---------------------------------------------------------------------------------------------
# The legacy beacon: a diamond (an octahedron) above a plinth.
def octahedron(size):
    top, bottom = (0, size * 1.3, 0), (0, -size * 1.3, 0)
    ring = [(size, 0, 0), (0, 0, size), (-size, 0, 0), (0, 0, -size)]
    verts, norms, idx = [], [], []
    for i in range(4):
        a, b = ring[i], ring[(i + 1) % 4]
        for tri in ((a, top, b), (b, bottom, a)):
            u = [tri[1][j] - tri[0][j] for j in range(3)]
            v = [tri[2][j] - tri[0][j] for j in range(3)]
            n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
            ln = math.sqrt(sum(x * x for x in n))
            n = [x / ln for x in n]
            # Facing out: flip when the normal points at the centre.
            c = [sum(p[j] for p in tri) / 3 for j in range(3)]
            if sum(n[j] * c[j] for j in range(3)) < 0:
                n = [-x for x in n]
                tri = (tri[0], tri[2], tri[1])
            base = len(verts)
            verts += list(tri)
            norms += [n] * 3
            idx += [base, base + 1, base + 2]
    return verts, norms, idx


def box_mesh(lo, hi):
    m = SkinMesh(["Only"])
    m.box("Only", lo, hi, "Hips")
    return m.vertices, m.normals, m.submeshes["Only"]


def mesh_entry(mid, name, verts, norms, submeshes):
    lines = ["  - class: Mesh", "    id: %s" % mid, "    name: %s" % name,
             "    vertices: %s" % fmt([list(v) for v in verts]),
             "    normals: %s" % fmt([list(n) for n in norms]), "    submeshes:"]
    for s in submeshes:
        lines.append("      - {indices: %s}" % fmt(s))
    return "\n".join(lines)


def material(mid, colour):
    return ("  - class: Material\n    id: %s\n    fields:\n      m_Name: %s\n      m_Shader: Tests/Lit\n"
            "      m_SavedProperties: {m_Colors: [{first: {name: _Color}, second: %s}]}" % (mid, mid, fmt(list(colour))))


def floor_mesh(half):
    """A checkered floor of 1 m tiles from -half to half on x and z (x from -half+1 to half+3 so
    the beacon stands on it): two submeshes, light and dark tiles."""
    verts, norms, subs = [], [], [[], []]
    for i in range(-half, half + 3):
        for j in range(-half, half + 2):
            base = len(verts)
            verts += [(i, 0, j), (i, 0, j + 1), (i + 1, 0, j + 1), (i + 1, 0, j)]
            norms += [(0, 1, 0)] * 4
            subs[(i + j) % 2] += [base, base + 1, base + 2, base, base + 2, base + 3]
    return verts, norms, subs


def main():
    out = []
    out.append("""# Written by make_scene.py (edit that, then run it): the animation showcase. A limbed figure
# skinned to eleven bones walks a route of four posts by root motion, its animator cross-fading
# its states Idle and Walk by Speed and blending TurnLeft, Walk and TurnRight by Turn (both set by
# AnimationWalkDirector); beside it two beacons' legacy Animations play Hover (amber) and Spin
# (violet).
objects:
""" + showcase.settings_text("Animation", render={"m_AmbientLight": [0.36, 0.38, 0.45, 1]},
                               quality=showcase.quality_level("Shadows", shadowResolution=2, shadowDistance=30,
                                                              blendWeights=4)) + """
  - shader: ../../../tests/draw/shaders/Lit.shader
""")
    colours = {
        "Shirt": (0.1, 0.62, 0.6, 1), "Trousers": (0.2, 0.24, 0.5, 1), "Skin": (0.95, 0.72, 0.55, 1),
        "Shoes": (0.16, 0.1, 0.08, 1), "TileLight": (0.82, 0.8, 0.74, 1), "TileDark": (0.55, 0.6, 0.55, 1),
        "Post": (0.95, 0.78, 0.15, 1), "Plinth": (0.5, 0.45, 0.42, 1), "Beacon": (1, 1, 1, 1),
    }
    for k, c in colours.items():
        out.append(material(k, c))

    fig = figure_mesh()
    order = ["Shirt", "Trousers", "Skin", "Shoes"]
    lines = [mesh_entry("FigureMesh", "Figure", fig.vertices, fig.normals, [fig.submeshes[m] for m in order])]
    lines.append("    boneWeights:")
    for w in fig.weights:
        lines.append("      - %s" % fmt(w))
    lines.append("    bindposes:")
    for b in BONES:
        x, y, z = b[2]
        lines.append("      - %s" % fmt([1, 0, 0, -x, 0, 1, 0, -y, 0, 0, 1, -z, 0, 0, 0, 1]))
    lines.append("    boneNames: %s" % fmt([path_of(b[0]) for b in BONES]))
    out.append("\n".join(lines))

    # The generic avatar: the root, then every bone by path; root motion from Hips.
    lines = ["  - class: Avatar", "    id: FigureAvatar", "    fields: {m_Name: FigureAvatar}", "    skeleton:",
             '      - {path: ""}']
    for b in BONES:
        lines.append("      - {path: %s, position: %s}" % (path_of(b[0]), fmt(list(local_pos(b[0])))))
    lines.append("    rootMotionBone: Hips")
    out.append("\n".join(lines))

    out.append(clip_entry("Idle", pose_idle, lambda t: ((0.0, 0.0, 0.0), (0.0, 0.0, 0.0, 1.0))))
    out.append(clip_entry("Walk", lambda t: pose_walk(t, 0), lambda t: motion(t, 0)))
    out.append(clip_entry("TurnLeft", lambda t: pose_walk(t, -1), lambda t: motion(t, -1)))
    out.append(clip_entry("TurnRight", lambda t: pose_walk(t, 1), lambda t: motion(t, 1)))
    # The clip list follows the order in which the states' leaves name the clips (depth first);
    # any order would play the same, as each leaf names its clip by its place in the list.
    out.append("""  - class: AnimatorController
    id: Locomotion
    fields: {m_Name: Locomotion, m_AnimationClips: [Idle, TurnLeft, Walk, TurnRight]}
    parameters:
      - {name: Speed, type: float}
      - {name: Turn, type: float}
    layers:
      - name: Base
        defaultState: Idle
        states:
          - name: Idle
            motion: Idle
            transitions:
              - {to: Walk, duration: %(fade)s, conditions: [{mode: Greater, parameter: Speed, threshold: 0.5}]}
          - name: Walk
            motion:
              blend: 1D
              parameter: Turn
              children:
                - {motion: TurnLeft, threshold: -1}
                - {motion: Walk, threshold: 0}
                - {motion: TurnRight, threshold: 1}
            transitions:
              - {to: Idle, duration: %(fade)s, conditions: [{mode: Less, parameter: Speed, threshold: 0.5}]}""" % {"fade": fmt(FADE)})

    # Legacy clips of the beacon: Hover bobs it and glows amber; Spin turns it and glows violet.
    def hover_keys():
        pos = [[t / 8, 0, 1.55 + 0.25 * math.sin(2 * math.pi * t / 8), 0] for t in range(9)]
        return pos

    def spin_keys():
        rot = []
        for k in range(9):
            t = k / 8
            q = qmul(qy(360 * t), qz(18))
            rot.append([t * 2] + list(q))
        return rot

    def colour_curves(c):
        return "\n".join("      - {path: Diamond, attribute: _Color.%s, classID: 21, keys: [[0, %s], [1, %s]]}" % (ch, fmt(v), fmt(v))
                         for ch, v in zip("rgba", c))

    out.append("""  - class: AnimationClip
    id: Hover
    fields: {m_Name: Hover}
    wrapMode: 2
    position:
      - {path: Diamond, keys: %s}
    rotation:
      - {path: Diamond, keys: [[0, 0, 0, 0, 1], [1, 0, 0, 0, 1]]}
    float:
%s""" % (fmt(hover_keys()), colour_curves((1.0, 0.62, 0.1, 1))))
    out.append("""  - class: AnimationClip
    id: Spin
    fields: {m_Name: Spin}
    wrapMode: 2
    position:
      - {path: Diamond, keys: [[0, 0, 1.55, 0], [2, 0, 1.55, 0]]}
    rotation:
      - {path: Diamond, keys: %s}
    float:
%s""" % (fmt(spin_keys()), colour_curves((0.55, 0.25, 1.0, 1))))

    fv, fn, fs = floor_mesh(7)
    out.append(mesh_entry("FloorMesh", "Floor", fv, fn, fs))
    pv, pn, pi = box_mesh((-0.06, 0, -0.06), (0.06, 0.7, 0.06))
    out.append(mesh_entry("PostMesh", "Post", pv, pn, [pi]))
    bv, bn, bi = box_mesh((-0.45, 0, -0.45), (0.45, 0.6, 0.45))
    out.append(mesh_entry("PlinthMesh", "Plinth", bv, bn, [bi]))
    ov, on, oi = octahedron(0.42)
    out.append(mesh_entry("DiamondMesh", "Diamond", ov, on, [oi]))

    pitch = qx(CAMERA_PITCH)
    out.append(game_object("Main Camera", [
        "class: Camera\n        fields: {m_ClearFlags: 2, m_BackGroundColor: [0.42, 0.55, 0.72, 1], field of view: %s,"
        " near clip plane: 0.3, far clip plane: 60}" % fmt(CAMERA_FOV)], position=CAMERA_POS, rotation=pitch))
    # The sun: from the upper left behind the camera, shadows hard.
    sun = qmul(qy(35), qx(50))
    out.append(game_object("Sun", [
        "class: Light\n        fields: {m_Type: 1, m_Color: [1, 0.96, 0.88, 1], m_Intensity: 0.75, m_Shadows: {m_Type: 1, m_Strength: 0.6}}"],
        rotation=sun))
    out.append(game_object("Floor", ["class: MeshFilter\n        fields: {m_Mesh: FloorMesh}",
                                     "class: MeshRenderer\n        fields: {m_Materials: [TileLight, TileDark], m_ReceiveShadows: true}"]))
    for i, (x, z) in enumerate(ROUTE):
        out.append(game_object("Post%d" % i, ["class: MeshFilter\n        fields: {m_Mesh: PostMesh}",
                                              "class: MeshRenderer\n        fields: {m_Materials: [Post], m_CastShadows: true}"],
                               position=(x, 0, z)))

    # The beacons: each plinth holds an Animation playing one clip, which moves its child "Diamond".
    for clip, (x, z) in zip(["Hover", "Spin"], BEACONS):
        out.append(game_object(clip + "Beacon", [
            "class: MeshFilter\n        fields: {m_Mesh: PlinthMesh}",
            "class: MeshRenderer\n        fields: {m_Materials: [Plinth], m_CastShadows: true, m_ReceiveShadows: true}",
            "class: Animation\n        fields: {m_Animation: %s, m_Animations: [%s], m_PlayAutomatically: true, m_WrapMode: 2}"
            % (clip, clip)],
            oid=clip + "BeaconObject", tid=clip + "BeaconTransform", position=(x, 0, z)))
        out.append(game_object("Diamond", [
            "class: MeshFilter\n        fields: {m_Mesh: DiamondMesh}",
            "class: MeshRenderer\n        fields: {m_Materials: [Beacon], m_CastShadows: true}"],
            oid=clip + "DiamondObject", tid=clip + "DiamondTransform", parent=clip + "BeaconObject", position=(0, 1.55, 0)))

    # The walker: the animator on the root, the skinned figure on a child, the bones below the root.
    route = fmt([[x, 0, z] for x, z in ROUTE])
    out.append(game_object("Walker", [
        "class: Animator\n        fields: {m_Avatar: FigureAvatar, m_Controller: Locomotion, m_ApplyRootMotion: true}",
        "script: AnimationWalkDirector\n        fields: {route: %s}" % route],
        oid="WalkerObject", tid="WalkerTransform", position=(START[0], 0, START[1]), rotation=qy(150)))
    bone_ids = []
    for name, parent, _ in BONES:
        tid = name + "Transform"
        bone_ids.append(tid)
        out.append(game_object(name, [], oid=name + "Object", tid=tid,
                               parent=(parent + "Object" if parent else "WalkerObject"), position=local_pos(name)))
    out.append(game_object("Figure", [
        "class: SkinnedMeshRenderer\n        fields:\n          m_Materials: [Shirt, Trousers, Skin, Shoes]\n"
        "          m_Mesh: FigureMesh\n          m_Bones: [%s]\n          m_Quality: 4\n          m_CastShadows: true"
        % ", ".join(bone_ids)], parent="WalkerObject"))

    out.append(game_object("Readout", [
        "script: AnimationReadout\n        fields: {walker: WalkerObject/AnimationWalkDirector}"]))

    with open(os.path.join(HERE, "mainData.yaml"), "w") as f:
        f.write("\n\n".join(out) + "\n")


if __name__ == "__main__":
    main()
