#!/usr/bin/env python3
"""Writes mainData.yaml, the 2D physics showcase scene, drawn with the sprite kit's sprites from
one generated atlas (40 pixels a metre, as the orthographic camera shows them on the 960 x 640
screen, so a sprite pixel is a screen pixel):
- left: a rope bridge of planks, each hinged to the next (HingeJoint2D), its ends hinged to the
  tops of two stone pillars, with slack; crates and a ball drop onto it and it sags under them;
- middle: a pendulum (one body: a rod's box and a bob's circle, hinged to the world at its top)
  let go from 70 degrees, swinging through a pyramid of crates on a ledge;
- right: a rain of crates and balls falling onto two static slopes that zig-zag down to the
  ground, between the screen's right wall and the ledge.

Run from anywhere: python3 make_scene.py (writes mainData.yaml beside it)."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "common"))
import showcase
from showcase import fmt, quat_z, vec

HERE = os.path.dirname(os.path.abspath(__file__))
PPM = 40  # atlas pixels a metre

# Colours the crates and balls are tinted with (the sprites are drawn light).
TINTS = ["#ff6b5e", "#ffb347", "#ffe156", "#7bd389", "#5fb4ff", "#b28dff", "#ff8fc7"]

# The bridge: pillar tops at y BRIDGE_Y, x from BRIDGE_LEFT to BRIDGE_RIGHT, PLANKS planks whose
# links add up to BRIDGE_SLACK times the span, laid on a circular arc sagging between the tops.
BRIDGE_LEFT, BRIDGE_RIGHT, BRIDGE_Y = -10.6, -3.4, -2.0
PLANKS = 9
BRIDGE_SLACK = 1.06

# The pendulum: pivot, rod length to the bob's centre, bob radius, start angle left of vertical.
PIVOT = (-0.2, 7.2)
ROD = 7.2
BOB = 0.55
START = 70.0

# The ledge the pyramid stands on (top at LEDGE_Y, from LEDGE_LEFT to LEDGE_RIGHT) and the crate size.
LEDGE_LEFT, LEDGE_RIGHT, LEDGE_Y = -1.2, 4.2, -1.0
CRATE = 0.8


IMAGES = []  # (name, yaml of the image)


def image(name, text):
    IMAGES.append((name, text))
    return len(IMAGES) - 1


CRATE_IMG = image("crate", """        size: [32, 32]
        layers:
          - {roundRect: [0, 0, 32, 32], radius: 4, color: '#fff8ee', frame: 3, frameColor: '#8a6a48'}
          - {roundRect: [5, 14, 22, 4], radius: 1, color: '#d8c4a8'}
""")
BALL_IMG = image("ball", """        size: [32, 32]
        layers:
          - {roundRect: [0, 0, 32, 32], radius: 16, color: '#6b4a3a'}
          - {roundRect: [2, 2, 28, 28], radius: 14, color: '#ffffff'}
          - {roundRect: [7, 6, 10, 8], radius: 4, color: '#ffffffcc'}
          - {roundRect: [14, 0, 4, 32], radius: 2, color: '#00000030'}
""")
PLANK_IMG = image("plank", """        size: [%d, 12]
        layers:
          - {roundRect: [0, 0, %d, 12], radius: 3, color: '#b07a45', frame: 2, frameColor: '#6e4624'}
          - {roundRect: [4, 5, %d, 2], radius: 1, color: '#8c5a2e'}
""" % ((0, 0, 0)))  # sized below
STONE_IMG = image("stone", """        size: [32, 32]
        layers:
          - {fill: '#7d7f8c'}
          - {roundRect: [1, 1, 30, 30], radius: 3, color: '#a3a6b4', frame: 2, frameColor: '#6a6c78'}
""")
PENDULUM_IMG = image("pendulum", "")  # drawn below from the pendulum's sizes
SKY_IMG = image("sky", """        size: [16, 64]
        layers:
          - {gradient: [0, 0, 16, 64], top: '#5aa9e6', bottom: '#fde7c6'}
""")
CLOUD_IMG = image("cloud", """        size: [160, 64]
        layers:
          - {roundRect: [0, 28, 160, 36], radius: 18, color: '#ffffffd8'}
          - {roundRect: [28, 8, 64, 52], radius: 26, color: '#ffffffd8'}
          - {roundRect: [72, 0, 60, 60], radius: 30, color: '#ffffffd8'}
""")
GRASS_IMG = image("grass", """        size: [32, 32]
        layers:
          - {fill: '#6b4f35'}
          - {roundRect: [0, 0, 32, 10], radius: 0, color: '#58b045'}
          - {roundRect: [0, 10, 32, 2], radius: 0, color: '#3f8a31'}
""")


def bridge_points():
    """The plank joints on an arc of length BRIDGE_SLACK x span through both pillar tops."""
    chord = BRIDGE_RIGHT - BRIDGE_LEFT
    length = chord * BRIDGE_SLACK
    lo, hi = 1e-6, math.pi  # the arc's angle: chord = 2 R sin(t / 2), length = R t
    for _ in range(100):
        t = (lo + hi) / 2
        if length * 2 * math.sin(t / 2) / t > chord:
            lo = t
        else:
            hi = t
    radius = length / t
    cx, cy = (BRIDGE_LEFT + BRIDGE_RIGHT) / 2, BRIDGE_Y + radius * math.cos(t / 2)
    points = []
    for i in range(PLANKS + 1):
        a = -math.pi / 2 - t / 2 + t * i / PLANKS
        points.append((cx + radius * math.cos(a), cy + radius * math.sin(a)))
    points[0], points[-1] = (BRIDGE_LEFT, BRIDGE_Y), (BRIDGE_RIGHT, BRIDGE_Y)
    return points


def sprite(name, img, position, rotation=0.0, scale=(1, 1), color="#ffffff", z=0.0, extra="", order=0):
    r, g, b = (int(color[i:i + 2], 16) / 255 for i in (1, 3, 5))
    fields = "m_LocalPosition: %s" % vec([position[0], position[1], z])
    if rotation:
        fields += ", m_LocalRotation: %s" % vec(quat_z(rotation))
    return ("  - class: GameObject\n    name: %s\n    components:\n      - class: Transform\n" % name +
            "        fields: {%s}\n" % fields +
            "      - class: MeshFilter\n      - class: MeshRenderer\n"
            "      - script: SkPlainSprite\n        fields: {collection: Physics2DArt/SkSpriteCatalog, spriteIndex: %d, "
            "color: %s, scale: %s, sortingOrder: %d}\n" % (img, vec([r, g, b, 1]), vec([scale[0], scale[1], 1]), order) +
            extra)


def static_box(size, center=(0, 0)):
    return "      - class: BoxCollider2D\n        fields: {m_Size: %s, m_Center: %s}\n" % (vec(size), vec(center))


def body(mass, extra=""):
    return "      - class: Rigidbody2D\n        fields: {m_Mass: %s%s}\n" % (fmt(mass), extra)


def main():
    points = bridge_points()
    links = [math.hypot(points[i + 1][0] - points[i][0], points[i + 1][1] - points[i][1]) for i in range(PLANKS)]
    link = max(links)
    plank_px = int(round((link - 0.06) * PPM))
    IMAGES[PLANK_IMG] = ("plank", """        size: [%d, 12]
        layers:
          - {roundRect: [0, 0, %d, 12], radius: 3, color: '#c08850', frame: 2, frameColor: '#6e4624'}
          - {roundRect: [4, 5, %d, 2], radius: 1, color: '#8c5a2e'}
""" % (plank_px, plank_px, plank_px - 8))
    rod_px, bob_px = int(round(ROD * PPM)), int(round(BOB * PPM))
    width = 2 * bob_px + 4
    mid = width // 2
    IMAGES[PENDULUM_IMG] = ("pendulum", """        size: [%d, %d]
        anchor: [%d, 8]
        layers:
          - {roundRect: [%d, 4, 8, %d], radius: 3, color: '#5c6470'}
          - {roundRect: [%d, 0, 16, 16], radius: 8, color: '#30343c'}
          - {roundRect: [2, %d, %d, %d], radius: %d, color: '#3a3f4a'}
          - {roundRect: [6, %d, %d, %d], radius: %d, color: '#8e98a8'}
          - {roundRect: [%d, %d, 12, 10], radius: 5, color: '#ffffffa0'}
""" % (width, rod_px + bob_px + 10, mid, mid - 4, rod_px, mid - 8,
       8 + rod_px - bob_px, 2 * bob_px, 2 * bob_px, bob_px,
       12 + rod_px - bob_px, 2 * bob_px - 8, 2 * bob_px - 8, bob_px - 4,
       mid - 12, 8 + rod_px - bob_px + 10))

    out = [HEADER]
    out.append("  - atlas: Physics2DArt\n    pixelsPerMeter: %d\n    images:\n" % PPM)
    for name, text in IMAGES:
        out.append("      - name: %s\n%s" % (name, text))
    out.append(CAMERA)
    out.append("  # The slopes' surface: slick, so crates slide down them as the balls roll.\n"
               "  - class: PhysicsMaterial2D\n    id: Slick\n    name: Slick\n    fields: {friction: 0.08, bounciness: 0}\n\n")

    out.append("  # The backdrop: the sky (stretched) and three clouds behind everything.\n")
    out.append(sprite("Sky", SKY_IMG, (0, 0), scale=(24 * PPM / 16 + 0.5, 16 * PPM / 64 + 0.2), z=5, order=-10))
    for i, (x, y, s) in enumerate([(-7.5, 5.8, 1.0), (2.5, 6.6, 0.7), (8.5, 5.2, 0.85)]):
        out.append(sprite("Cloud%d" % i, CLOUD_IMG, (x, y), scale=(s, s), z=4, order=-5))

    out.append("  # The ground: a static 26 x 1 box whose top is at y -7, drawn as a strip of turf.\n")
    out.append(sprite("Ground", GRASS_IMG, (0, -7.5), scale=(26 * PPM / 32, PPM / 32), extra=static_box((26, 1))))

    # The bridge's pillars, from the ground to the bridge's ends.
    out.append("  # The bridge's pillars: static boxes from the ground up to y %g.\n" % BRIDGE_Y)
    height = BRIDGE_Y + 7
    for name, x in (("PillarLeft", BRIDGE_LEFT - 0.4), ("PillarRight", BRIDGE_RIGHT + 0.4)):
        out.append(sprite(name, STONE_IMG, (x, -7 + height / 2), scale=(0.8 * PPM / 32, height * PPM / 32),
                          extra=static_box((0.8, height))))
    out.append("  # The bridge: %d planks, each hinged to the one before at their shared end; the first and the\n"
               "  # last hinged to the world at the pillar tops.\n" % PLANKS)
    for i in range(PLANKS):
        (x0, y0), (x1, y1) = points[i], points[i + 1]
        angle = math.degrees(math.atan2(y1 - y0, x1 - x0))
        half = links[i] / 2
        extra = static_box((links[i] - 0.04, 0.26)) + body(0.5)
        if i == 0:
            extra += ("      - class: HingeJoint2D\n        fields: {m_Anchor: [%s, 0], m_ConnectedAnchor: %s}\n"
                      % (fmt(-half), vec(points[0])))
        else:
            extra += ("      - class: HingeJoint2D\n        fields: {m_ConnectedRigidBody: Plank%d/Rigidbody2D, "
                      "m_Anchor: [%s, 0], m_ConnectedAnchor: [%s, 0]}\n" % (i - 1, fmt(-half), fmt(links[i - 1] / 2)))
        if i == PLANKS - 1:
            extra += ("      - class: HingeJoint2D\n        fields: {m_Anchor: [%s, 0], m_ConnectedAnchor: %s}\n"
                      % (fmt(half), vec(points[-1])))
        out.append(sprite("Plank%d" % i, PLANK_IMG, ((x0 + x1) / 2, (y0 + y1) / 2), angle, extra=extra))
    out.append("  # Dropped onto the bridge: three crates and a ball.\n")
    for i, (x, y, kind) in enumerate([(-8.9, 1.5, "crate"), (-7.0, 3.6, "ball"), (-5.3, 2.4, "crate"), (-7.4, 6.0, "crate")]):
        out.append(falling("BridgeLoad%d" % i, kind, x, y, 1.0 if kind == "crate" else 0.9, TINTS[(i * 3) % len(TINTS)], 12 * i))

    # The pendulum, let go from START degrees left of the vertical.
    out.append("  # The pendulum: one body at the pivot, its rod a box and its bob a circle offset below it,\n"
               "  # hinged to the world at %s, let go %g degrees out.\n" % (vec(PIVOT), START))
    out.append(sprite("Pendulum", PENDULUM_IMG, PIVOT, -START, z=-0.1, order=2,
                      extra="      - class: BoxCollider2D\n        fields: {m_Size: [0.2, %s], m_Center: [0, %s]}\n"
                            % (fmt(ROD - 2 * BOB), fmt(-(ROD - 2 * BOB) / 2 - 0.2)) +
                            "      - class: CircleCollider2D\n        fields: {m_Radius: %s, m_Center: [0, %s]}\n"
                            % (fmt(BOB), fmt(-ROD)) + body(12, ", m_AngularDrag: 0") +
                            "      - class: HingeJoint2D\n        fields: {m_Anchor: [0, 0], m_ConnectedAnchor: %s}\n"
                            % vec(PIVOT)))
    out.append("  # The ledge (static, top at y %g) and the pyramid of crates on it.\n" % LEDGE_Y)
    out.append(sprite("Ledge", STONE_IMG, ((LEDGE_LEFT + LEDGE_RIGHT) / 2, LEDGE_Y - 0.2),
                      scale=((LEDGE_RIGHT - LEDGE_LEFT) * PPM / 32, 0.4 * PPM / 32),
                      extra=static_box((LEDGE_RIGHT - LEDGE_LEFT, 0.4))))
    n = 0
    for row, count in enumerate((4, 3, 2, 1)):
        for k in range(count):
            x = 0.9 + (row * 0.5 + k) * (CRATE + 0.02) * 1.0 + row * 0.01
            y = LEDGE_Y + CRATE / 2 + row * (CRATE + 0.005)
            out.append(falling("Pyramid%d" % n, "crate", x, y, CRATE, TINTS[(row + k) % len(TINTS)], 0))
            n += 1

    out.append("  # The slopes: two static bars zig-zagging down on the right (a gap between the high one and the\n  # wall lets the rain through to the low one), and the right wall.\n")
    for name, centre, length, angle in (("SlopeHigh", (6.9, 3.6), 4.8, -18), ("SlopeLow", (8.45, -1.4), 6.2, 18)):
        out.append(sprite(name, STONE_IMG, centre, angle, scale=(length * PPM / 32, 0.4 * PPM / 32),
                          extra="      - class: BoxCollider2D\n        fields: {m_Size: [%s, 0.4], m_Material: Slick}\n"
                                % fmt(length)))
    out.append(sprite("Wall", STONE_IMG, (11.6, 0), scale=(0.4 * PPM / 32, 14 * PPM / 32), extra=static_box((0.4, 14))))
    out.append("  # The rain: crates and balls above the screen, falling in turn onto the high slope.\n")
    for i in range(22):
        x = 6.6 + ((i * 37) % 41) / 41 * 3.8
        y = 9.0 + i * 1.15
        kind = "ball" if i % 3 == 1 else "crate"
        size = (0.7 if i % 2 else 0.9) if kind == "crate" else (0.6 if i % 4 == 1 else 0.8)
        out.append(falling("Rain%d" % i, kind, x, y, size, TINTS[i % len(TINTS)], (i * 29) % 40))
    with open(os.path.join(HERE, "mainData.yaml"), "w") as f:
        f.write("".join(out))


def falling(name, kind, x, y, size, tint, angle):
    scale = size * PPM / 32
    if kind == "crate":
        extra = "      - class: BoxCollider2D\n        fields: {m_Size: [%s, %s]}\n" % (fmt(size), fmt(size))
        img = CRATE_IMG
    else:
        extra = ("      - class: CircleCollider2D\n        fields: {m_Radius: %s}\n" % fmt(size / 2) +
                 "      - class: Rigidbody2D\n        fields: {m_Mass: %s, m_AngularDrag: 0.05}\n" % fmt(size * size))
        return sprite(name, BALL_IMG, (x, y), angle, (scale, scale), tint, order=1, extra=extra)
    extra += body(size * size)
    return sprite(name, img, (x, y), angle, (scale, scale), tint, order=1, extra=extra)


HEADER = """# Written by make_scene.py; edit that and run it again.
# The 2D physics showcase: a rope bridge of hinged planks sagging under what drops on it, a
# pendulum swinging through a pyramid of crates, and a rain of crates and balls tumbling down two
# slopes; every body a Rigidbody2D with a box or circle collider, drawn by a sprite of the
# generated atlas Physics2DArt (40 pixels a metre, one screen pixel each).
objects:
""" + showcase.settings_text("Physics2DShowcase", fixed_timestep=True,
                                     physics=["PhysicsManager", "Physics2DSettings"]) + """
"""

CAMERA = """  # The camera: orthographic, 8 metres half-height (40 pixels a metre on the 640-pixel-high
  # screen), centred on the origin; it replays the scene every ten seconds.
  - class: GameObject
    name: Main Camera
    fields: {m_Tag: 5}
    components:
      - class: Transform
        fields: {m_LocalPosition: [0, 0, -10]}
      - class: Camera
        fields:
          m_ClearFlags: 2
          m_BackGroundColor: [0.35, 0.6, 0.85, 1]
          orthographic: true
          orthographic size: 8
          near clip plane: 0.3
          far clip plane: 50
      - script: Physics2DReplay
        fields: {seconds: 10}

"""

if __name__ == "__main__":
    main()
