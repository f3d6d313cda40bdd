#!/usr/bin/env python3
"""Writes mainData.yaml of the navigation showcase (run from anywhere; the output is committed):

- a field of 32 x 16 cells of 1 m in 4 x 2 tiles, baked into a navigation mesh, with two walls of
  blocked cells: one across the field at x 10 with a gap in its middle, one at x 20 with lanes
  round both its ends;
- twenty-four agents (coloured cylinders, a white nose on their front) in a block at the left,
  all sent to one goal at the right (below the middle, so the lower lane is the shorter way);
  every 20 s the goal moves to the other end and they all turn round;
- three carving obstacles (NavMeshObstacle with m_Carve) moving like sliding gates: one sweeps in
  front of the first wall's gap, two close the lanes round the second wall in turn; each stands
  over the darker footprint it cuts out of the mesh (its box grown by the agent radius);
- a directional light, a camera looking down on the field at 62 degrees and a read-out (the agents
  at the goal, the lanes' gates).
"""
import colorsys
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "common"))
import showcase
from showcase import game_object, qmul, qx, qy, rounded as fmt

HERE = os.path.dirname(os.path.abspath(__file__))

CELLS = (32, 16)
TILE = 8
# Blocked cells (x, z): the walls.
WALL1 = [(x, z) for x in (10, 11) for z in list(range(0, 6)) + list(range(10, 16))]
WALL2 = [(x, z) for x in (20, 21) for z in range(3, 13)]
BLOCKED = WALL1 + WALL2

# The camera: place, pitch (degrees down about x) and vertical field of view; Check.py projects
# with the same numbers.
CAMERA_PITCH = 62.0
CAMERA_FOV = 50.0
CAMERA_DISTANCE = 28.0
CAMERA_TARGET = (16.0, 0.0, 7.8)
CAMERA_POS = (CAMERA_TARGET[0],
              CAMERA_TARGET[1] + CAMERA_DISTANCE * math.sin(math.radians(CAMERA_PITCH)),
              CAMERA_TARGET[2] - CAMERA_DISTANCE * math.cos(math.radians(CAMERA_PITCH)))

GOAL_RIGHT = (29.5, 0.0, 4.5)
GOAL_LEFT = (2.5, 0.0, 8.0)
SWAP_EVERY = 20.0

AGENT_RADIUS = 0.4
AGENT_HEIGHT = 1.1
AGENTS = [(1.2 + 1.05 * i, 4.6 + 1.15 * j) for j in range(6) for i in range(4)]

# Carvers, moving like sliding gates: the stops (x, z) they move between, dwell and slide times
# (s), phase (0..1 of a round trip) and half extents of the box (x, y, z). The first sweeps in
# front of the gap of wall 1; the other two close the lanes round wall 2 in turn (each leaves the
# field when open), so the crowd takes the lane that is open: the lower one is the shorter way to
# the goal, but it starts closed.
CARVERS = [
    ((7.0, 4.8), (7.0, 11.2), 6.0, 1.5, 0.0, (0.8, 0.6, 0.8)),
    ((21.0, 1.5), (21.0, -1.6), 10.0, 1.2, 0.0, (1.1, 0.6, 1.1)),
    ((21.0, 14.5), (21.0, 17.6), 10.0, 1.2, 0.5, (1.1, 0.6, 1.1)),
]
# A carver carves again once it has moved this far (metres) from where it last carved.
MOVE_THRESHOLD = 0.8


class Mesh:
    def __init__(self, count=1):
        self.vertices, self.normals = [], []
        self.submeshes = [[] for _ in range(count)]

    def quad(self, corners, normal, sub=0):
        base = len(self.vertices)
        self.vertices += corners
        self.normals += [normal] * 4
        self.submeshes[sub] += [base, base + 1, base + 2, base, base + 2, base + 3]

    def box(self, lo, hi, sub=0, bottom=False):
        x0, y0, z0 = lo
        x1, y1, z1 = hi
        self.quad([(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)], (1, 0, 0), sub)
        self.quad([(x0, y0, z1), (x0, y1, z1), (x0, y1, z0), (x0, y0, z0)], (-1, 0, 0), sub)
        self.quad([(x0, y1, z0), (x0, y1, z1), (x1, y1, z1), (x1, y1, z0)], (0, 1, 0), sub)
        self.quad([(x1, y0, z1), (x1, y1, z1), (x0, y1, z1), (x0, y0, z1)], (0, 0, 1), sub)
        self.quad([(x0, y0, z0), (x0, y1, z0), (x1, y1, z0), (x1, y0, z0)], (0, 0, -1), sub)
        if bottom:
            self.quad([(x0, y0, z1), (x0, y0, z0), (x1, y0, z0), (x1, y0, z1)], (0, -1, 0), sub)

    def entry(self, mid):
        lines = ["  - class: Mesh", "    id: %s" % mid, "    name: %s" % mid,
                 "    vertices: %s" % fmt([list(v) for v in self.vertices]),
                 "    normals: %s" % fmt([list(n) for n in self.normals]), "    submeshes:"]
        for s in self.submeshes:
            lines.append("      - {indices: %s}" % fmt(s))
        return "\n".join(lines)


def floor_mesh():
    """Walkable cells in two shades (a checker of 2 m squares), with a border strip round the
    field; blocked cells carry no floor (the walls stand there)."""
    m = Mesh(3)
    blocked = set(BLOCKED)
    for x in range(CELLS[0]):
        for z in range(CELLS[1]):
            if (x, z) in blocked:
                continue
            m.quad([(x, 0, z), (x, 0, z + 1), (x + 1, 0, z + 1), (x + 1, 0, z)], (0, 1, 0), ((x // 2) + (z // 2)) % 2)
    # The border, a little lower: the ground beyond the mesh.
    e = 3
    w, d = CELLS
    for lo, hi in (((-e, -e), (w + e, 0)), ((-e, d), (w + e, d + e)), ((-e, 0), (0, d)), ((w, 0), (w + e, d))):
        m.quad([(lo[0], -0.02, lo[1]), (lo[0], -0.02, hi[1]), (hi[0], -0.02, hi[1]), (hi[0], -0.02, lo[1])], (0, 1, 0), 2)
    return m


def wall_mesh():
    m = Mesh()
    for x, z in BLOCKED:
        m.box((x, 0, z), (x + 1, 1.0, z + 1))
    return m


def cylinder_mesh(radius, height, sides=16):
    m = Mesh(2)
    for i in range(sides):
        a0 = 2 * math.pi * i / sides
        a1 = 2 * math.pi * (i + 1) / sides
        p0 = (radius * math.sin(a0), radius * math.cos(a0))
        p1 = (radius * math.sin(a1), radius * math.cos(a1))
        am = (a0 + a1) / 2
        n = (math.sin(am), 0, math.cos(am))
        m.quad([(p0[0], 0, p0[1]), (p0[0], height, p0[1]), (p1[0], height, p1[1]), (p1[0], 0, p1[1])], n, 0)
    # The top: a fan drawn as quads from the centre.
    for i in range(sides):
        a0 = 2 * math.pi * i / sides
        a1 = 2 * math.pi * (i + 1) / sides
        p0 = (radius * math.sin(a0), radius * math.cos(a0))
        p1 = (radius * math.sin(a1), radius * math.cos(a1))
        c = (0, height, 0)
        m.quad([c, (p1[0], height, p1[1]), (p0[0], height, p0[1]), c], (0, 1, 0), 0)
    # A nose: a small box on the front, so the heading reads.
    m.box((-0.09, height * 0.55, radius - 0.04), (0.09, height * 0.8, radius + 0.14), 1)
    return m


def material(mid, colour):
    return ("  - class: Material\n    id: %s\n    fields:\n      m_Name: %s\n      m_Shader: Tests/Lit\n"
            "      m_SavedProperties: {m_Colors: [{first: {name: _Color}, second: %s}]}" % (mid, mid, fmt(list(colour))))


def agent_colour(i):
    # Hues from yellow-green round to crimson, leaving out the carvers' orange.
    r, g, b = colorsys.hsv_to_rgb(0.2 + 0.78 * i / (len(AGENTS) - 1), 0.72, 0.95)
    return (r, g, b, 1)


def main():
    out = ["""# Written by make_scene.py (edit that, then run it): the navigation showcase. Twenty-four agents cross
# a baked field of 32 x 16 cells, through the gap of one wall and round another, all to one goal
# (it changes ends every 20 s), while three carving obstacles slide like gates across their way
# and cut their footprints out of the mesh.
objects:
""" + showcase.settings_text("Navigation", managers=["NavMeshLayers"],
                                      render={"m_AmbientLight": [0.4, 0.42, 0.48, 1]}) + """
  - shader: ../../../tests/draw/shaders/Lit.shader
"""]
    out.append("""  - class: NavMesh
    id: FieldNav
    name: Field Nav
    bake:
      cells: %s
      tileCells: %d
      agentRadius: %s
      blocked: %s
  - class: NavMeshSettings
    fields:
      m_NavMesh: FieldNav""" % (fmt(list(CELLS)), TILE, fmt(AGENT_RADIUS), fmt([list(c) for c in BLOCKED])))

    colours = {"FloorA": (0.62, 0.68, 0.72, 1), "FloorB": (0.5, 0.56, 0.62, 1), "Ground": (0.3, 0.33, 0.3, 1),
               "Wall": (0.62, 0.34, 0.26, 1), "Carver": (0.98, 0.62, 0.12, 1), "Footprint": (0.28, 0.3, 0.36, 1),
               "Goal": (0.25, 0.95, 0.35, 1), "Cap": (0.95, 0.95, 0.92, 1)}
    for k, c in colours.items():
        out.append(material(k, c))
    for i in range(len(AGENTS)):
        out.append(material("AgentPaint%d" % i, agent_colour(i)))

    out.append(floor_mesh().entry("FloorMesh"))
    out.append(wall_mesh().entry("WallMesh"))
    out.append(cylinder_mesh(AGENT_RADIUS, AGENT_HEIGHT).entry("AgentMesh"))
    goal = Mesh()
    goal.box((-0.9, 0, -0.9), (0.9, 0.05, 0.9))
    goal.box((-0.08, 0, -0.08), (0.08, 2.2, 0.08))
    goal.box((0.08, 1.6, -0.04), (0.8, 2.15, 0.04))
    out.append(goal.entry("GoalMesh"))
    for i, (_, _, _, _, _, half) in enumerate(CARVERS):
        box = Mesh()
        hx, hy, hz = half
        box.box((-hx, -hy, -hz), (hx, hy, hz))
        out.append(box.entry("CarverMesh%d" % i))
        # The footprint cut out of the mesh: the box grown by the agent radius, on the floor.
        fp = Mesh()
        gx, gz = hx + AGENT_RADIUS, hz + AGENT_RADIUS
        fp.quad([(-gx, 0.015 - hy, -gz), (-gx, 0.015 - hy, gz), (gx, 0.015 - hy, gz), (gx, 0.015 - hy, -gz)], (0, 1, 0))
        out.append(fp.entry("FootprintMesh%d" % i))

    out.append(game_object("Main Camera", [
        "class: Camera\n        fields: {m_ClearFlags: 2, m_BackGroundColor: [0.16, 0.18, 0.22, 1], field of view: %s,"
        " near clip plane: 0.5, far clip plane: 80}" % fmt(CAMERA_FOV)],
        position=CAMERA_POS, rotation=qx(CAMERA_PITCH)))
    out.append(game_object("Sun", [
        "class: Light\n        fields: {m_Type: 1, m_Color: [1, 0.97, 0.9, 1], m_Intensity: 0.7}"],
        rotation=qmul(qy(-30), qx(55))))
    out.append(game_object("Floor", ["class: MeshFilter\n        fields: {m_Mesh: FloorMesh}",
                                     "class: MeshRenderer\n        fields: {m_Materials: [FloorA, FloorB, Ground]}"]))
    out.append(game_object("Walls", ["class: MeshFilter\n        fields: {m_Mesh: WallMesh}",
                                     "class: MeshRenderer\n        fields: {m_Materials: [Wall]}"]))
    out.append(game_object("Goal", [
        "class: MeshFilter\n        fields: {m_Mesh: GoalMesh}",
        "class: MeshRenderer\n        fields: {m_Materials: [Goal]}",
        "script: NavigationGoal\n        fields: {first: %s, second: %s, swapEvery: %s}"
        % (fmt(list(GOAL_RIGHT)), fmt(list(GOAL_LEFT)), fmt(SWAP_EVERY))],
        oid="GoalObject", position=GOAL_RIGHT))

    for i, ((ax, az), (bx, bz), dwell, slide, phase, half) in enumerate(CARVERS):
        hx, hy, hz = half
        out.append(game_object("Carver%d" % i, [
            "class: MeshFilter\n        fields: {m_Mesh: CarverMesh%d}" % i,
            "class: MeshRenderer\n        fields: {m_Materials: [Carver]}",
            "class: NavMeshObstacle\n        fields: {m_Radius: %s, m_Height: %s, m_MoveThreshold: %s, m_Carve: true}"
            % (fmt(hx), fmt(hy), fmt(MOVE_THRESHOLD)),
            "script: NavigationGateCarver\n        fields: {from: %s, to: %s, dwell: %s, slide: %s, phase: %s}"
            % (fmt([ax, hy, az]), fmt([bx, hy, bz]), fmt(dwell), fmt(slide), fmt(phase))],
            oid="Carver%dObject" % i, position=(ax, hy, az)))
        out.append(game_object("Footprint%d" % i, [
            "class: MeshFilter\n        fields: {m_Mesh: FootprintMesh%d}" % i,
            "class: MeshRenderer\n        fields: {m_Materials: [Footprint]}"], parent="Carver%dObject" % i))

    for i, (x, z) in enumerate(AGENTS):
        out.append(game_object("Agent%d" % i, [
            "class: MeshFilter\n        fields: {m_Mesh: AgentMesh}",
            "class: MeshRenderer\n        fields: {m_Materials: [AgentPaint%d, Cap]}" % i,
            "class: NavMeshAgent\n        fields: {m_Radius: %s, m_Height: %s, m_Speed: %s, m_Acceleration: 12, "
            "m_AngularSpeed: 400, m_StoppingDistance: 0.2}" % (fmt(AGENT_RADIUS), fmt(AGENT_HEIGHT), fmt(3.2 + 0.05 * (i % 5))),
            "script: NavigationSeeker\n        fields: {goal: GoalObject/NavigationGoal}"],
            position=(x, 0, z), rotation=qy(90)))

    out.append(game_object("Readout", [
        "script: NavigationReadout\n        fields: {goal: GoalObject/NavigationGoal, lowerGate: Carver1Object/NavigationGateCarver,"
        " upperGate: Carver2Object/NavigationGateCarver}"]))

    with open(os.path.join(HERE, "mainData.yaml"), "w") as f:
        f.write("\n\n".join(out) + "\n")


if __name__ == "__main__":
    main()
