#!/usr/bin/env python3
"""Writes mainData.yaml of the audio showcase scene: five looping sounds mixed at build time (a
steady sine, square blips, noise bursts, a triangle arpeggio and a gliding saw), each played by a
3D audio source on a coloured ball that travels round the listener over a ring marking its path;
the listener's head on a floor, a light, the camera and the behaviour that draws the meters."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "common"))
import showcase

HERE = os.path.dirname(os.path.abspath(__file__))

# name, colour, the clip's notes, the path: (radius, height, degrees a second, start angle,
# radius swing, swing period in seconds).
SOURCES = [
    ("Sine 220 Hz", [1.0, 0.32, 0.3],
     [{"frequency": 220, "start": 0, "length": 1.0, "wave": "sine", "volume": 0.5, "attack": 0, "release": 0}],
     (3.0, 0.6, 40, 0, 0.0, 1)),
    ("Square blips", [0.35, 0.9, 0.4],
     [{"frequency": 660, "start": i * 0.25, "length": 0.1, "wave": "square", "volume": 0.22, "release": 0.04}
      for i in range(4)],
     (3.8, 0.9, -28, 90, 1.2, 6)),
    ("Noise bursts", [0.35, 0.6, 1.0],
     [{"start": i * 0.5, "length": 0.3, "wave": "noise", "volume": 0.45, "decay": 0.08} for i in range(2)],
     (4.6, 0.5, 22, 200, 0.8, 5)),
    ("Triangle arpeggio", [1.0, 0.82, 0.25],
     [{"frequency": f, "start": i * 0.25, "length": 0.24, "wave": "triangle", "volume": 0.45, "release": 0.06}
      for i, f in enumerate([261.63, 329.63, 392.0, 523.25])],
     (2.1, 1.3, 65, 300, 0.4, 3)),
    ("Saw glide", [0.8, 0.45, 1.0],
     [{"frequency": 110, "to": 165, "start": 0, "length": 1.0, "wave": "saw", "volume": 0.18, "attack": 0.05, "release": 0.05},
      {"frequency": 165, "to": 110, "start": 1.0, "length": 1.0, "wave": "saw", "volume": 0.18, "attack": 0.05, "release": 0.05}],
     (5.3, 1.0, -15, 140, 0.0, 1)),
]
CLIP_LENGTHS = [1.0, 1.0, 1.0, 1.0, 2.0]
PRIMITIVE = "{file: quarn default resources, id: %s}"


def flow(d):
    return "{" + ", ".join(f"{k}: {v}" for k, v in d.items()) + "}"


def material(mid, colour):
    return [
        "  - class: Material",
        f"    id: {mid}",
        "    fields:",
        f"      m_Name: {mid}",
        "      m_Shader: {file: Resources/quarn_builtin_extra, id: Diffuse}",
        "      m_SavedProperties:",
        f"        m_Colors: [{{first: {{name: _Color}}, second: {colour}}}]",
        "        m_TexEnvs: [{first: {name: _MainTex}, second: {m_Texture: White, m_Scale: [1, 1], m_Offset: [0, 0]}}]",
    ]


def ring_mesh(mid, radius, width=0.06, segments=96):
    """A flat ring on the floor: the circle a source travels on."""
    vertices, indices = [], []
    for i in range(segments):
        a = 2 * math.pi * i / segments
        for r in (radius - width, radius + width):
            vertices.append(f"[{math.cos(a) * r:.4f}, 0.012, {math.sin(a) * r:.4f}]")
        j, k = 2 * i, 2 * ((i + 1) % segments)
        indices += [j, k, j + 1, j + 1, k, k + 1]
    return [
        "  - class: Mesh",
        f"    id: {mid}",
        f"    name: {mid}",
        "    vertices: [" + ", ".join(vertices) + "]",
        "    normals: [" + ", ".join(["[0, 1, 0]"] * len(vertices)) + "]",
        "    submeshes:",
        "      - {indices: [" + ", ".join(str(v) for v in indices) + "]}",
    ]


def mesh_object(name, mesh, mat, position, scale, parent=None, extra=None):
    out = [
        "  - class: GameObject",
        f"    name: {name}",
        "    components:",
        "      - class: Transform",
    ]
    if parent:
        out.append(f"        parent: {parent}")
    out += [
        f"        fields: {{m_LocalPosition: {position}, m_LocalScale: {scale}}}",
        "      - class: MeshFilter",
        f"        fields: {{m_Mesh: {mesh}}}",
        "      - class: MeshRenderer",
        f"        fields: {{m_Materials: [{mat}]}}",
    ]
    return out + (extra or [])


def main():
    lines = [
        "# Written by make_scene.py: do not edit by hand.",
        "# The audio showcase: five 3D sources circling the listener, their levels metered by the",
        "# mixer's own output (a filter script on each source reads the block it mixed, after the",
        "# distance attenuation and the pan) and drawn as bars by AudioSceneMeters.",
        "objects:",
        *showcase.settings_lines(showcase.settings("Audio", managers=["AudioManager"], render={"m_AmbientLight": [0.16, 0.17, 0.22, 1]})),
        "",
        "  - class: Texture2D",
        "    id: White",
        "    name: White",
        "    image: {size: [4, 4], filter: point, layers: [{fill: '#ffffff'}]}",
    ]
    for i, (name, colour, notes, _) in enumerate(SOURCES):
        lines += [
            "  - class: AudioClip",
            f"    id: Clip{i}",
            f"    name: {name}",
            "    audio:",
            "      sampleRate: 44100",
            f"      length: {CLIP_LENGTHS[i]}",
            "      notes:",
        ] + [f"        - {flow(n)}" for n in notes]
        lines += material(f"Source{i}Material", colour + [1])
    lines += material("FloorMaterial", [0.2, 0.24, 0.34, 1])
    lines += material("HeadMaterial", [0.92, 0.92, 0.95, 1])
    lines += material("NoseMaterial", [1.0, 0.55, 0.2, 1])
    lines += [
        "",
        "  - class: GameObject",
        "    name: Main Camera",
        "    fields: {m_Tag: 5}",
        "    components:",
        "      - class: Transform",
        "        fields: {m_LocalPosition: [2.0, 8.2, -9.2], m_LocalRotation: [0.3826834, 0, 0, 0.9238795]}",
        "      - class: Camera",
        "        fields:",
        "          m_ClearFlags: 2",
        "          m_BackGroundColor: [0.05, 0.06, 0.1, 1]",
        "          field of view: 50",
        "          far clip plane: 100",
        "  - class: GameObject",
        "    name: Sun",
        "    components:",
        "      - class: Transform",
        "        fields: {m_LocalRotation: [0.4082483, -0.4082483, 0.0, 0.8164966]}",
        "      - class: Light",
        "        fields: {m_Type: 1, m_Color: [1, 0.97, 0.9, 1], m_Intensity: 0.42}",
    ]
    lines += mesh_object("Floor", PRIMITIVE % "Plane.fbx", "FloorMaterial", "[0, 0, 0]", "[1.25, 1, 1.25]")
    # The circles the sources travel on (at their mean radius), in their colours, dimmed.
    for i, (name, colour, _, path) in enumerate(SOURCES):
        lines += ring_mesh(f"Ring{i}", path[0])
        lines += material(f"Ring{i}Material", [round(c * 0.55, 3) for c in colour] + [1])
        lines += mesh_object(f"{name} path", f"Ring{i}", f"Ring{i}Material", "[0, 0, 0]", "[1, 1, 1]")
    # The listener: a head facing +z (its nose), with the meter behaviour of the whole mix.
    lines += [
        "  - class: GameObject",
        "    name: Listener",
        "    components:",
        "      - class: Transform",
        "        fields: {m_LocalPosition: [0, 0.7, 0]}",
        "      - class: AudioListener",
        "      - script: AudioSceneLevelMeter",
        "        id: ListenerMeter",
    ]
    lines += mesh_object("Head", PRIMITIVE % "Sphere.fbx", "HeadMaterial", "[0, 0, 0]", "[0.9, 0.9, 0.9]", parent="Listener")
    lines += mesh_object("Nose", PRIMITIVE % "Cube.fbx", "NoseMaterial", "[0, 0, 0.5]", "[0.22, 0.22, 0.45]", parent="Listener")
    lines += mesh_object("Left ear", PRIMITIVE % "Cube.fbx", "NoseMaterial", "[-0.48, 0, 0]", "[0.12, 0.3, 0.2]", parent="Listener")
    lines += mesh_object("Right ear", PRIMITIVE % "Cube.fbx", "NoseMaterial", "[0.48, 0, 0]", "[0.12, 0.3, 0.2]", parent="Listener")
    meters = []
    for i, (name, colour, _, path) in enumerate(SOURCES):
        radius, height, speed, start, swing, period = path
        lines += [
            "  - class: GameObject",
            f"    name: {name}",
            "    components:",
            "      - class: Transform",
            "        fields: {m_LocalScale: [0.8, 0.8, 0.8]}",
            "      - class: MeshFilter",
            "        fields: {m_Mesh: {file: quarn default resources, id: Sphere.fbx}}",
            "      - class: MeshRenderer",
            f"        fields: {{m_Materials: [Source{i}Material]}}",
            "      - class: AudioSource",
            f"        fields: {{m_audioClip: Clip{i}, m_PlayOnAwake: true, Loop: true, m_Volume: 1, MinDistance: 2, MaxDistance: 60}}",
        ]
        if swing:
            lines += [
                "      - script: AudioSceneWander",
                f"        fields: {{radius: {radius}, height: {height}, speed: {speed}, startAngle: {start}, swing: {swing}, swingPeriod: {period}}}",
            ]
        else:
            lines += [
                "      - script: CommonOrbit",
                f"        fields: {{radius: {radius}, height: {height}, speed: {speed}, startAngle: {start}, lookAtCentre: false}}",
            ]
        lines += [
            "      - script: AudioSceneLevelMeter",
            f"        id: Meter{i}",
        ]
        meters.append((name, colour, f"Meter{i}"))
    lines += [
        "  - class: GameObject",
        "    name: Meters",
        "    components:",
        "      - class: Transform",
        "      - script: AudioSceneMeters",
        "        fields:",
        "          listenerMeter: ListenerMeter",
        "          sourceMeters: [" + ", ".join(m for _, _, m in meters) + "]",
        "          names: [" + ", ".join(f'"{n}"' for n, _, _ in meters) + "]",
        "          colours:",
    ] + [f"            - {c + [1]}" for _, c, _ in meters]
    with open(os.path.join(HERE, "mainData.yaml"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
