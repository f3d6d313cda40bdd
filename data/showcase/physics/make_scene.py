#!/usr/bin/env python3
"""Writes mainData.yaml, the physics showcase scene: a tower of crates on a checkered floor, some
glued in pairs by fixed joints, knocked over by a wrecking ball (a rod hinged to a gantry, the ball
fixed to its end) while a capsule figure moved by its character controller walks through the
rubble, pushing crates aside. The meshes (box, sphere, capsule) are generated here with normals
and texture coordinates; the textures are drawn by the data builder.

Run from anywhere: python3 make_scene.py (writes mainData.yaml beside it)."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "common"))
import showcase
from showcase import box_mesh, fmt, look_rotation, mesh_entry, quat_z, vec

HERE = os.path.dirname(os.path.abspath(__file__))

# The tower: columns along x and rows along z of unit crates, LAYERS high, centred on x = 0.
COLUMNS, ROWS, LAYERS = 3, 2, 6
GAP = 0.02
# Crate colours, by layer (bright enough to read in shadow).
LAYER_COLOURS = [
    [0.90, 0.30, 0.25], [0.95, 0.60, 0.20], [0.95, 0.85, 0.30],
    [0.35, 0.75, 0.40], [0.30, 0.60, 0.90], [0.60, 0.45, 0.85],
]
# Crates glued into pairs by a fixed joint (layer, column, row) -> (layer, column, row): each pair
# flies as one piece, drawn in white-tinted gold so it reads as one.
GLUED = [((1, 0, 0), (1, 1, 0)), ((3, 1, 1), (3, 2, 1)), ((4, 0, 1), (5, 0, 1))]
GLUE_COLOUR = [1.0, 0.93, 0.70]
# Crates hinged to a neighbour about z along their shared top edge, drawn pale cyan: each pair
# flaps open and shut as it tumbles.
HINGED = [((2, 0, 1), (2, 1, 1)), ((5, 1, 0), (5, 2, 0))]
HINGE_COLOUR = [0.70, 0.97, 1.0]

# The wrecking ball: a rod hinged to the world about z at PIVOT, swung out to START_ANGLE degrees
# left of the vertical, its ball (fixed to the rod's lower end) meeting the tower's left face
# just before the bottom of the swing.
PIVOT = (-1.6, 10.0, 0.0)
ROD_LENGTH = 6.5
BALL_RADIUS = 0.9
START_ANGLE = 75.0


def sphere_mesh(name, radius, slices=24, stacks=16):
    vertices, normals, uvs, indices = [], [], [], []
    for i in range(stacks + 1):
        theta = math.pi * i / stacks
        for j in range(slices + 1):
            phi = 2 * math.pi * j / slices
            n = [math.sin(theta) * math.cos(phi), math.cos(theta), math.sin(theta) * math.sin(phi)]
            vertices.append([radius * c for c in n])
            normals.append(n)
            uvs.append([j / slices * 4, i / stacks * 2])
    for i in range(stacks):
        for j in range(slices):
            a = i * (slices + 1) + j
            b = a + slices + 1
            indices += [a, b, a + 1, a + 1, b, b + 1]
    return mesh_entry(name, vertices, normals, uvs, indices)


def capsule_mesh(name, radius, height, slices=20, cap_stacks=6):
    """A capsule along y, height tip to tip, centred on the origin."""
    half = height / 2 - radius
    rings = []  # (y of the ring's centre, ring radius, normal y, sin of the normal's tilt)
    for i in range(cap_stacks + 1):
        a = math.pi / 2 * i / cap_stacks
        rings.append((half + radius * math.cos(a), radius * math.sin(a), math.cos(a), math.sin(a)))
    for i in range(cap_stacks + 1):
        a = math.pi / 2 + math.pi / 2 * i / cap_stacks
        rings.append((-half + radius * math.cos(a), radius * math.sin(a), math.cos(a), math.sin(a)))
    vertices, normals, uvs, indices = [], [], [], []
    for k, (y, r, ny, s) in enumerate(rings):
        for j in range(slices + 1):
            phi = 2 * math.pi * j / slices
            vertices.append([r * math.cos(phi), y, r * math.sin(phi)])
            normals.append([s * math.cos(phi), ny, s * math.sin(phi)])
            uvs.append([j / slices, 1 - k / (len(rings) - 1)])
    for k in range(len(rings) - 1):
        for j in range(slices):
            a = k * (slices + 1) + j
            b = a + slices + 1
            indices += [a, b, a + 1, a + 1, b, b + 1]
    return mesh_entry(name, vertices, normals, uvs, indices)


def drawn(name, mesh, mat, position, rotation=None, extra="", parent=None, scale=None, casts=True):
    fields = "m_LocalPosition: %s" % vec(position)
    if rotation:
        fields += ", m_LocalRotation: %s" % vec(rotation)
    if scale:
        fields += ", m_LocalScale: %s" % vec(scale)
    return ("  - class: GameObject\n    name: %s\n    components:\n      - class: Transform\n" % name +
            ("        parent: %s\n" % parent if parent else "") +
            "        fields: {%s}\n" % fields +
            "      - class: MeshFilter\n        fields: {m_Mesh: %s}\n" % mesh +
            "      - class: MeshRenderer\n        fields: {m_Materials: [%sMaterial], m_CastShadows: %s, m_ReceiveShadows: true}\n" % (mat, "true" if casts else "false") +
            extra)


def crate_position(layer, column, row):
    return [(column - (COLUMNS - 1) / 2) * (1 + GAP), 0.5 + layer * (1 + GAP / 4), (row - (ROWS - 1) / 2) * (1 + GAP)]


def material(name, texture, colour):
    return showcase.textured_material(name, "Showcase/PhysicsLit", texture, colour)


def main():
    out = []
    out.append(HEADER)
    out.append(TEXTURES)
    out.append("  - shader: PhysicsLit.shader\n\n")
    out.append(box_mesh("CrateMesh", (1, 1, 1)))
    out.append(box_mesh("FloorMesh", (40, 1, 40), uv_scale=10))
    out.append(box_mesh("RodMesh", (0.22, ROD_LENGTH, 0.22)))
    out.append(box_mesh("PostMesh", (0.4, 11, 0.4)))
    out.append(box_mesh("BeamMesh", (0.5, 0.5, 2.7)))
    out.append(box_mesh("VisorMesh", (0.5, 0.2, 0.3)))
    out.append(sphere_mesh("BallMesh", BALL_RADIUS))
    out.append(capsule_mesh("WalkerMesh", 0.5, 2))
    out.append("\n")
    out.append(material("Floor", "Checker", [1, 1, 1]))
    for i, c in enumerate(LAYER_COLOURS):
        out.append(material("Crate%d" % i, "Crate", c))
    out.append(material("GluedCrate", "Crate", GLUE_COLOUR))
    out.append(material("HingedCrate", "Crate", HINGE_COLOUR))
    out.append(material("Steel", "Steel", [0.55, 0.58, 0.62]))
    out.append(material("Ball", "Steel", [0.25, 0.25, 0.3]))
    out.append(material("Gantry", "Crate", [0.45, 0.32, 0.22]))
    out.append(material("Walker", "Suit", [1, 1, 1]))
    out.append(material("Visor", "Steel", [0.1, 0.12, 0.16]))
    out.append(SCENE)

    out.append("  # The floor: a static 40 x 1 x 40 box whose top is at y 0.\n")
    out.append(drawn("Floor", "FloorMesh", "Floor", [0, -0.5, 0], casts=False,
                     extra="      - class: BoxCollider\n        fields: {m_Size: [40, 1, 40]}\n"))

    glued = {a: b for a, b in GLUED}
    glued_to = {b: a for a, b in GLUED}
    hinged = {a: b for a, b in HINGED}
    hinged_to = {b: a for a, b in HINGED}
    out.append("  # The tower: %d x %d crates a layer, %d layers; a glued pair is held by a fixed joint on\n"
               "  # its second crate, a hinged pair by a hinge along their shared top edge.\n" % (COLUMNS, ROWS, LAYERS))
    for layer in range(LAYERS):
        for column in range(COLUMNS):
            for row in range(ROWS):
                key = (layer, column, row)
                name = "Crate_%d_%d_%d" % key
                mat = ("GluedCrate" if key in glued or key in glued_to else
                       "HingedCrate" if key in hinged or key in hinged_to else "Crate%d" % layer)
                extra = ("      - class: BoxCollider\n"
                         "      - class: Rigidbody\n        fields: {m_Mass: 1}\n")
                if key in glued_to:
                    extra += ("      - class: FixedJoint\n        fields: {m_ConnectedBody: Crate_%d_%d_%d/Rigidbody}\n"
                              % glued_to[key])
                if key in hinged_to:
                    # The hinge runs along the pair's shared top edge (the second crate's top left).
                    extra += ("      - class: HingeJoint\n        fields: {m_ConnectedBody: Crate_%d_%d_%d/Rigidbody, "
                              "m_Anchor: [-0.5, 0.5, 0], m_Axis: [0, 0, 1]}\n" % hinged_to[key])
                out.append(drawn(name, "CrateMesh", mat, crate_position(*key), extra=extra))

    # The gantry the ball hangs from: a post behind the swing's plane and a beam out over the pivot.
    out.append("  # The gantry: a static post behind the swing and the beam from it over the pivot.\n")
    px, py, pz = PIVOT
    out.append(drawn("Post", "PostMesh", "Gantry", [px, 5.5, 1.9],
                     extra="      - class: BoxCollider\n        fields: {m_Size: [0.4, 11, 0.4]}\n"))
    out.append(drawn("Beam", "BeamMesh", "Gantry", [px, py + 0.35, 0.8]))

    # The rod, swung out: its -y axis points from the pivot to the ball.
    angle = -START_ANGLE
    a = math.radians(START_ANGLE)
    direction = (-math.sin(a), -math.cos(a))
    rod_centre = [px + direction[0] * ROD_LENGTH / 2, py + direction[1] * ROD_LENGTH / 2, 0]
    ball_centre = [px + direction[0] * (ROD_LENGTH + BALL_RADIUS * 0.6), py + direction[1] * (ROD_LENGTH + BALL_RADIUS * 0.6), 0]
    out.append("  # The wrecking ball: a rod hinged to the world at its top end (%s), about z, let go %g degrees\n"
               "  # out; the ball is fixed to the rod's lower end.\n" % (vec(PIVOT), START_ANGLE))
    out.append(drawn("Rod", "RodMesh", "Steel", rod_centre, quat_z(angle),
                     extra="      - class: BoxCollider\n        fields: {m_Size: [0.22, %s, 0.22]}\n" % fmt(ROD_LENGTH) +
                           "      - class: Rigidbody\n        fields: {m_Mass: 4, m_AngularDrag: 0.02}\n"
                           "      - class: HingeJoint\n        fields: {m_Anchor: [0, %s, 0], m_Axis: [0, 0, 1]}\n"
                           % fmt(ROD_LENGTH / 2)))
    out.append(drawn("Ball", "BallMesh", "Ball", ball_centre,
                     extra="      - class: SphereCollider\n        fields: {m_Radius: %s}\n" % fmt(BALL_RADIUS) +
                           "      - class: Rigidbody\n        fields: {m_Mass: 24, m_AngularDrag: 0.02}\n"
                           "      - class: FixedJoint\n        fields: {m_ConnectedBody: Rod/Rigidbody}\n"))

    out.append(WALKER)
    out.append(CAMERA_AND_LIGHT)
    with open(os.path.join(HERE, "mainData.yaml"), "w") as f:
        f.write("".join(out))


HEADER = """# Written by make_scene.py; edit that and run it again.
# The physics showcase: a tower of crates (some glued in pairs by fixed joints) on a checkered floor,
# knocked over by a wrecking ball swinging on a hinge, while a capsule figure moved by its character
# controller walks back and forth through the rubble, pushing crates aside. Lit by a low sun with
# shadows, seen by a fixed camera in front of the tower.
objects:
""" + showcase.settings_text("PhysicsShowcase", quality=showcase.quality_level(), fixed_timestep=True,
                                     physics=["PhysicsManager"], render={"m_AmbientLight": [0.42, 0.46, 0.55, 1]}) + """
"""

TEXTURES = """  # The floor's checker (repeated ten times over the floor), the crates' planks and frame, the
  # ball's and rod's brushed steel, the figure's suit (a belt and a collar on white).
  - class: Texture2D
    name: Checker
    id: Checker
    image:
      size: [64, 64]
      mipmaps: true
      filter: trilinear
      wrap: repeat
      layers:
        - {fill: '#c8c3b8'}
        - {roundRect: [0, 0, 32, 32], radius: 0, color: '#7d8a80'}
        - {roundRect: [32, 32, 32, 32], radius: 0, color: '#7d8a80'}
  - class: Texture2D
    name: Crate
    id: Crate
    image:
      size: [64, 64]
      mipmaps: true
      filter: trilinear
      layers:
        - {fill: '#6b5538'}
        - {roundRect: [4, 4, 56, 56], radius: 3, color: '#f4efe6', frame: 3, frameColor: '#c9bda8'}
        - {roundRect: [4, 20, 56, 2], radius: 0, color: '#d8ccb8'}
        - {roundRect: [4, 42, 56, 2], radius: 0, color: '#d8ccb8'}
  - class: Texture2D
    name: Steel
    id: Steel
    image:
      size: [32, 32]
      mipmaps: true
      filter: trilinear
      wrap: repeat
      layers:
        - {gradient: [0, 0, 32, 32], top: '#ffffff', bottom: '#b8bcc4'}
        - {roundRect: [0, 15, 32, 2], radius: 0, color: '#9aa0aa'}
  - class: Texture2D
    name: Suit
    id: Suit
    image:
      size: [64, 64]
      mipmaps: true
      filter: trilinear
      layers:
        - {fill: '#2f7fd8'}
        - {roundRect: [0, 0, 64, 14], radius: 0, color: '#f2c9a0'}
        - {roundRect: [0, 14, 64, 4], radius: 0, color: '#ffd23f'}
        - {roundRect: [0, 38, 64, 5], radius: 0, color: '#203050'}

"""

SCENE = """
  # The scene.
"""

WALKER = """  # The walker: a character controller 2 high, radius 0.5, at its capsule's centre, moved by
  # PhysicsWalker (CharacterController.Move, gravity, turning round at the ends of its path), which
  # pushes the crates its moves touch. Its capsule and visor are drawn by child objects.
  - class: GameObject
    id: Walker
    name: Walker
    components:
      - class: Transform
        fields: {m_LocalPosition: [7, 1.02, -0.8]}
      - class: CharacterController
        fields: {m_Height: 2, m_Radius: 0.5, m_StepOffset: 0.3, m_SkinWidth: 0.02}
      - script: PhysicsWalker
        fields: {speed: 1.8, left: -7, right: 7, push: 2.5}
  - class: GameObject
    name: WalkerBody
    components:
      - class: Transform
        parent: Walker
      - class: MeshFilter
        fields: {m_Mesh: WalkerMesh}
      - class: MeshRenderer
        fields: {m_Materials: [WalkerMaterial], m_CastShadows: true, m_ReceiveShadows: true}
  - class: GameObject
    name: WalkerVisor
    components:
      - class: Transform
        parent: Walker
        fields: {m_LocalPosition: [0, 0.55, 0.4]}
      - class: MeshFilter
        fields: {m_Mesh: VisorMesh}
      - class: MeshRenderer
        fields: {m_Materials: [VisorMaterial], m_CastShadows: true, m_ReceiveShadows: true}
"""

CAMERA_AND_LIGHT = """  # The camera: in front of the tower and a little to the right, looking down at its middle; it
  # replays the scene every ten seconds.
  - class: GameObject
    name: Main Camera
    fields: {m_Tag: 5}
    components:
      - class: Transform
        fields: {m_LocalPosition: [2.5, 6.5, -17], m_LocalRotation: %s}
      - class: Camera
        fields:
          m_ClearFlags: 2
          m_BackGroundColor: [0.56, 0.71, 0.86, 1]
          field of view: 45
          near clip plane: 0.3
          far clip plane: 100
          m_RenderingPath: 1
      - script: PhysicsReplay
        fields: {seconds: 10}
  # The sun: warm white, low from the front left, with hard shadows.
  - class: GameObject
    name: Sun
    components:
      - class: Transform
        fields: {m_LocalPosition: [0, 10, 0], m_LocalRotation: %s}
      - class: Light
        fields: {m_Type: 1, m_Color: [1, 0.95, 0.85, 1], m_Intensity: 1, m_Shadows: {m_Type: 1, m_Strength: 0.7}}
"""


CAMERA_AND_LIGHT = CAMERA_AND_LIGHT % (vec(look_rotation((-2.5, -2.7, 17))), vec(look_rotation((0.55, -0.75, 0.45))))

if __name__ == "__main__":
    main()
