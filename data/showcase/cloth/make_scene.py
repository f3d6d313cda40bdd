#!/usr/bin/env python3
"""Writes mainData.yaml, the cloth showcase scene: three flags on poles over a lawn, each an
interactive cloth held along its hoist by a static box collider on its pole, blown out by a steady
wind (the cloth's external acceleration) with gusts (its random acceleration), drawn by its cloth
renderer with a printed texture and lit so its folds show. The meshes are generated here with
normals and texture coordinates; the textures are drawn by the data builder.

Run from anywhere: python3 make_scene.py (writes mainData.yaml beside it)."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "common"))
import showcase
from showcase import box_mesh, fmt, look_rotation, mesh_entry, vec

HERE = os.path.dirname(os.path.abspath(__file__))

# The steady wind (along +x, a little away from the camera) and the gusts' reach, in m/s^2.
WIND = [11.0, 0.0, 1.5]
GUSTS = [4.0, 8.0, 24.0]

# The flags: name, texture, pole foot, pole height, flag size (fly x hoist), cells along each side.
FLAGS = [
    ("Main", "MainPrint", (0.0, 0.0, 0.0), 6.0, (3.0, 2.0), (30, 20)),
    ("Left", "LeftPrint", (-5.0, 0.0, 5.0), 4.6, (2.1, 1.4), (21, 14)),
    ("Right", "RightPrint", (7.4, 0.0, 7.0), 5.2, (2.4, 1.6), (24, 16)),
]
POLE_RADIUS = 0.07


def flag_mesh(name, size, cells):
    """The flag in its own frame: the hoist (x 0) from y 0 down to -height, the fly towards +x, with
    a slight ripple across z so the first gust has folds to catch. Texture v 1 at the top."""
    width, height = size
    nx, ny = cells
    vertices, normals, uvs, indices = [], [], [], []
    for j in range(ny + 1):
        for i in range(nx + 1):
            u, v = i / nx, j / ny
            x = u * width
            vertices.append([x, -v * height, -0.06 * math.sin(u * math.pi * 3) * u])
            normals.append([0, 0, 1])
            uvs.append([u, 1 - v])
    for j in range(ny):
        for i in range(nx):
            a = j * (nx + 1) + i
            b = a + nx + 1
            indices += [a, b, a + 1, a + 1, b, b + 1]
    return mesh_entry(name, vertices, normals, uvs, indices)


def cylinder_mesh(name, radius, height, slices=16):
    """A closed cylinder standing on the origin, up to y height."""
    vertices, normals, uvs, indices = [], [], [], []
    for k in (0, 1):
        for j in range(slices + 1):
            phi = 2 * math.pi * j / slices
            vertices.append([radius * math.cos(phi), k * height, radius * math.sin(phi)])
            normals.append([math.cos(phi), 0, math.sin(phi)])
            uvs.append([j / slices, k])
    for j in range(slices):
        indices += [j, j + slices + 1, j + 1, j + 1, j + slices + 1, j + slices + 2]
    top = len(vertices)
    vertices.append([0, height, 0])
    normals.append([0, 1, 0])
    uvs.append([0.5, 1])
    for j in range(slices + 1):
        phi = 2 * math.pi * j / slices
        vertices.append([radius * math.cos(phi), height, radius * math.sin(phi)])
        normals.append([0, 1, 0])
        uvs.append([0.5, 1])
    for j in range(slices):
        indices += [top, top + 1 + j, top + 2 + j]
    return mesh_entry(name, vertices, normals, uvs, indices)


def sphere_mesh(name, radius, slices=16, stacks=10):
    vertices, normals, uvs, indices = [], [], [], []
    for i in range(stacks + 1):
        theta = math.pi * i / stacks
        for j in range(slices + 1):
            phi = 2 * math.pi * j / slices
            n = [math.sin(theta) * math.cos(phi), math.cos(theta), math.sin(theta) * math.sin(phi)]
            vertices.append([radius * c for c in n])
            normals.append(n)
            uvs.append([j / slices, 1 - i / stacks])
    for i in range(stacks):
        for j in range(slices):
            a = i * (slices + 1) + j
            b = a + slices + 1
            indices += [a, b, a + 1, a + 1, b, b + 1]
    return mesh_entry(name, vertices, normals, uvs, indices)


def drawn(name, mesh, mat, position, extra="", casts=True):
    return ("  - class: GameObject\n    name: %s\n    components:\n      - class: Transform\n" % name +
            "        fields: {m_LocalPosition: %s}\n" % vec(position) +
            "      - class: MeshFilter\n        fields: {m_Mesh: %s}\n" % mesh +
            "      - class: MeshRenderer\n        fields: {m_Materials: [%sMaterial], m_CastShadows: %s, m_ReceiveShadows: true}\n" % (mat, "true" if casts else "false") +
            extra)


def material(name, texture, colour):
    return showcase.textured_material(name, "Showcase/ClothLit", texture, colour)


def main():
    out = [HEADER, TEXTURES, "  - shader: ClothLit.shader\n\n"]
    out.append(box_mesh("LawnMesh", (80, 0.2, 80)))
    out.append(box_mesh("PlinthMesh", (0.7, 0.3, 0.7)))
    out.append(sphere_mesh("FinialMesh", 0.13))
    for name, texture, foot, pole_height, size, cells in FLAGS:
        out.append(cylinder_mesh(name + "PoleMesh", POLE_RADIUS, pole_height))
        out.append(flag_mesh(name + "FlagMesh", size, cells))
    out.append("\n")
    out.append(material("Lawn", "Grass", [1, 1, 1]))
    out.append(material("Stone", "Stone", [1, 1, 1]))
    out.append(material("Pole", "Metal", [0.92, 0.92, 0.95]))
    out.append(material("Gold", "Metal", [1.0, 0.78, 0.25]))
    for name, texture, *_ in FLAGS:
        out.append(material(name + "Cloth", texture, [1, 1, 1]))
    out.append("\n  # The scene.\n")
    out.append(drawn("Lawn", "LawnMesh", "Lawn", [0, -0.1, 0], casts=False))
    for name, texture, foot, pole_height, size, cells in FLAGS:
        fx, fy, fz = foot
        top = fy + pole_height - 0.12
        width, height = size
        out.append("  # The %s flag: a %g x %g cloth of %d x %d cells on a %g m pole at %s, held by the static box\n"
                   "  # Hoist along its edge.\n" % (name.lower(), width, height, cells[0], cells[1], pole_height, vec(foot)))
        out.append(drawn(name + "Pole", name + "PoleMesh", "Pole", [fx, fy, fz]))
        out.append(drawn(name + "Plinth", "PlinthMesh", "Stone", [fx, fy + 0.15, fz]))
        out.append(drawn(name + "Finial", "FinialMesh", "Gold", [fx, fy + pole_height + 0.1, fz]))
        out.append("  - class: GameObject\n    name: %sHoist\n    components:\n      - class: Transform\n"
                   "        fields: {m_LocalPosition: %s}\n      - class: BoxCollider\n"
                   "        fields: {m_Size: [0.16, %s, 0.16]}\n"
                   % (name, vec([fx, top - height / 2, fz]), fmt(height + 0.1)))
        out.append("  - class: GameObject\n    name: %sFlag\n    components:\n      - class: Transform\n"
                   "        fields: {m_LocalPosition: %s}\n" % (name, vec([fx, top, fz])) +
                   "      - class: InteractiveCloth\n        fields:\n"
                   "          m_Mesh: %sFlagMesh\n" % name +
                   "          m_Thickness: 0.04\n          m_BendingStiffness: 0.3\n          m_StretchingStiffness: 1\n"
                   "          m_Damping: 0.15\n          m_Density: 0.4\n"
                   "          m_ExternalAcceleration: %s\n          m_RandomAcceleration: %s\n" % (vec(WIND), vec(GUSTS)) +
                   "          m_AttachedColliders:\n"
                   "            - {m_Collider: %sHoist/BoxCollider, m_TwoWayInteraction: false, m_Tearable: false}\n" % name +
                   "      - class: ClothRenderer\n        fields: {m_Materials: [%sClothMaterial]}\n" % name)
    out.append(CAMERA_AND_LIGHT % (vec(look_rotation((-0.6, 1.0, 9.0))), vec(look_rotation((0.45, -0.6, 0.65)))))
    with open(os.path.join(HERE, "mainData.yaml"), "w") as f:
        f.write("".join(out))


HEADER = """# Written by make_scene.py; edit that and run it again.
# The cloth showcase: three flags on poles over a lawn, each an interactive cloth held along its
# hoist by a static box collider, blown out by a steady wind (external acceleration) with gusts
# (random acceleration), drawn by its cloth renderer with a printed texture and lit by a low sun.
objects:
""" + showcase.settings_text("ClothShowcase", quality=showcase.quality_level(), fixed_timestep=True,
                                     physics=["PhysicsManager"], render={"m_AmbientLight": [0.45, 0.48, 0.56, 1]}) + """
"""

TEXTURES = """  # The flags' prints, the mown lawn (stripes 10 m wide), the plinths' stone and the poles' metal.
  - class: Texture2D
    name: MainPrint
    id: MainPrint
    image:
      size: [240, 160]
      mipmaps: true
      filter: trilinear
      layers:
        - {fill: '#f4f1e8'}
        - {roundRect: [0, 0, 240, 48], radius: 0, color: '#1f4e96'}
        - {roundRect: [0, 112, 240, 48], radius: 0, color: '#c8323c'}
        - {roundRect: [0, 0, 96, 160], radius: 0, color: '#16305a'}
        - {roundRect: [18, 50, 60, 60], radius: 30, color: '#ffcc33'}
        - {text: '★', font: /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf, size: 44, color: '#16305a', rect: [18, 50, 60, 60]}
  - class: Texture2D
    name: LeftPrint
    id: LeftPrint
    image:
      size: [168, 112]
      mipmaps: true
      filter: trilinear
      layers:
        - {fill: '#2e9e5b'}
        - {roundRect: [84, 0, 84, 112], radius: 0, color: '#f6d54a'}
        - {roundRect: [60, 32, 48, 48], radius: 24, color: '#ffffff'}
  - class: Texture2D
    name: RightPrint
    id: RightPrint
    image:
      size: [192, 128]
      mipmaps: true
      filter: trilinear
      layers:
        - {fill: '#f07c22'}
        - {roundRect: [56, 0, 24, 128], radius: 0, color: '#ffffff'}
        - {roundRect: [0, 52, 192, 24], radius: 0, color: '#ffffff'}
        - {roundRect: [62, 0, 12, 128], radius: 0, color: '#5a2a82'}
        - {roundRect: [0, 58, 192, 12], radius: 0, color: '#5a2a82'}
  - class: Texture2D
    name: Grass
    id: Grass
    image:
      size: [64, 64]
      mipmaps: true
      filter: trilinear
      wrap: repeat
      layers:
        - {fill: '#62a048'}
        - {roundRect: [0, 0, 4, 64], radius: 0, color: '#6baa51'}
        - {roundRect: [8, 0, 4, 64], radius: 0, color: '#6baa51'}
        - {roundRect: [16, 0, 4, 64], radius: 0, color: '#6baa51'}
        - {roundRect: [24, 0, 4, 64], radius: 0, color: '#6baa51'}
        - {roundRect: [32, 0, 4, 64], radius: 0, color: '#6baa51'}
        - {roundRect: [40, 0, 4, 64], radius: 0, color: '#6baa51'}
        - {roundRect: [48, 0, 4, 64], radius: 0, color: '#6baa51'}
        - {roundRect: [56, 0, 4, 64], radius: 0, color: '#6baa51'}
  - class: Texture2D
    name: Stone
    id: Stone
    image:
      size: [32, 32]
      mipmaps: true
      filter: trilinear
      layers:
        - {fill: '#b9b3a6'}
        - {roundRect: [2, 2, 28, 28], radius: 3, color: '#d6d0c2'}
  - class: Texture2D
    name: Metal
    id: Metal
    image:
      size: [16, 16]
      filter: bilinear
      layers:
        - {fill: '#ffffff'}

"""

CAMERA_AND_LIGHT = """  # The camera: in front of the main flag, a little below its middle, looking up at it.
  - class: GameObject
    name: Main Camera
    fields: {m_Tag: 5}
    components:
      - class: Transform
        fields: {m_LocalPosition: [1.8, 3.6, -9.5], m_LocalRotation: %s}
      - class: Camera
        fields:
          m_ClearFlags: 2
          m_BackGroundColor: [0.55, 0.72, 0.9, 1]
          field of view: 45
          near clip plane: 0.3
          far clip plane: 120
          m_RenderingPath: 1
  # The sun: warm white, from the front left and above, with hard shadows.
  - class: GameObject
    name: Sun
    components:
      - class: Transform
        fields: {m_LocalPosition: [0, 10, 0], m_LocalRotation: %s}
      - class: Light
        fields: {m_Type: 1, m_Color: [1, 0.96, 0.88, 1], m_Intensity: 1, m_Shadows: {m_Type: 1, m_Strength: 0.6}}
"""

if __name__ == "__main__":
    main()
