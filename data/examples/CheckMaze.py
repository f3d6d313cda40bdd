#!/usr/bin/env python3
"""The maze of docs/making-a-game.md, a tile map that collides (CTest data.Examples.Maze).

  CheckMaze.py SOURCE BUILD FRAMES

Copies data/examples/maze/ to a temporary folder outside the tree and runs it headless with
./play --game for 150 frames with its keys.txt: the right arrow held from 1 s to 5 s (120 frames).
The gem's script logs where it is every 30 frames: it moves right, then stops against the wall
tile at the right edge (its left side at x 3, the gem's radius 0.35) and stays there however long
the key is held; the frames (256 x 192, 32 pixels a unit, the middle at (128, 96)) show the gem
beside the wall and the floor where it started. The log has no exception and no "Loading manager
failed" line. Then a copy whose wall has no collider: the build stops at the walls layer's
generateCollider line with the data builder's message, status 1. The frames are copied to FRAMES.
"""
import os
import re
import shutil
import sys
import tempfile

from quarn_checks import png
from quarn_checks.player import game_folder_player

EXAMPLE = os.path.join("data", "examples", "maze")
NAME = "maze-check"
SIZE = (256, 192)
GEM = (235, 203, 139)      # "#ebcb8b"
WALL = (129, 161, 193)     # the wall's inner "#81a1c1"
FLOOR = (46, 52, 64)       # "#2e3440"
TOLERANCE = 6
# The wall tile's left side, and the gem's radius: a gem that passes the wall goes past this.
WALL_LEFT = 3.0
RADIUS = 0.35


def pixel_of(x, y):
    return (round(128 + 32 * x), round(96 - 32 * y))


# (frame, what, world point, colour)
POINTS = [
    (30, "the gem where it starts, at tile (2, 1)", (-1.5, -1.5), GEM),
    (150, "floor where the gem started", (-1.5, -1.5), FLOOR),
    (150, "the gem against the wall", (2.65, -1.5), GEM),
    (150, "the wall tile right of it, tile (7, 1)", (3.5, -1.5), WALL),
    (150, "the wall tile above the rows, tile (3, 5)", (-0.5, 2.5), WALL),
]
BAD_LOG = ("Exception", "Loading manager failed")


def main(argv):
    source, build, frames_out = (os.path.abspath(a) for a in argv[1:4])
    failures = 0

    def expect(ok, what):
        nonlocal failures
        print("%s: %s" % ("ok" if ok else "FAIL", what))
        failures += 0 if ok else 1
        return ok

    temp = tempfile.mkdtemp(prefix="maze-")
    play = game_folder_player(source, build)

    names = [NAME, NAME + "-no-collider"]
    try:
        folder = os.path.join(temp, names[0])
        shutil.copytree(os.path.join(source, EXAMPLE), folder)
        frames = os.path.join(temp, "frames")
        run, lines = play(folder, "--input", os.path.join(folder, "keys.txt"), "--frames", "150", "--frames-out",
                          frames, "--frame-every", "30")
        if not expect(run.returncode == 0, "the maze builds and runs (%s)" % run.status):
            print("\n".join(lines[-60:]))
            return 1
        expect("Maze built: 26 walls" in lines, "the rows of text set 26 wall tiles")
        bad = [l for l in lines if any(b in l for b in BAD_LOG)]
        expect(not bad, "no exception and no manager made from code in the log: %s" % bad[:4])
        at = {}
        for line in lines:
            m = re.match(r"Maze gem at \((-?[0-9.]+), (-?[0-9.]+)\) on frame (\d+)$", line)
            if m:
                at[int(m.group(3))] = (float(m.group(1)), float(m.group(2)))
        print("the gem: %s" % sorted(at.items()))
        if expect(all(f in at for f in (30, 60, 90, 120, 150)), "the gem's place logged every 30 frames"):
            expect(abs(at[30][0] + 1.5) < 0.01, "before the key the gem is at its start, x -1.5: %s" % (at[30],))
            expect(at[60][0] > at[30][0] + 0.5, "with the key held it moves right: %s" % (at[60],))
            for f in (90, 120, 150):
                x, y = at[f]
                expect(x + RADIUS <= WALL_LEFT + 0.02 and x + RADIUS >= WALL_LEFT - 0.1,
                       "frame %d: the gem stops against the wall (its right side %.2f, the wall's left %.2f)" %
                       (f, x + RADIUS, WALL_LEFT))
                expect(abs(y + 1.5) < 0.02, "frame %d: it stays in its row (y %.2f)" % (f, y))
            expect(at[150] == at[120] == at[90], "held against the wall, it stays put: %s" %
                   [at[90], at[120], at[150]])
        read = {}
        for number in (30, 150):
            frame = os.path.join(frames, "frame-%06d.png" % number)
            if expect(os.path.isfile(frame), "frame %d written" % number):
                read[number] = png.open_frame(frame, SIZE)[2]
                os.makedirs(frames_out, exist_ok=True)
                shutil.copyfile(frame, os.path.join(frames_out, "maze-%d.png" % number))
        for number, what, (x, y), colour in POINTS:
            if number in read:
                px, py = pixel_of(x, y)
                got = read[number](px, py)
                expect(png.near(got, colour, TOLERANCE),
                       "frame %d: %s at (%d, %d) is %s (want %s)" % (number, what, px, py, got, colour))

        # A wall without a collider: the walls layer would build none; the build stops at its line.
        folder = os.path.join(temp, names[1])
        shutil.copytree(os.path.join(source, EXAMPLE), folder)
        scene = os.path.join(folder, "Maze.yaml")
        with open(scene) as f:
            text = f.read()
        expect("        collider: box\n" in text, "the wall's collider line is in Maze.yaml")
        with open(scene, "w") as f:
            f.write(text.replace("        collider: box\n", ""))
        line = next(i + 1 for i, l in enumerate(open(scene).read().split("\n"))
                    if "name: walls" in l and "generateCollider: true" in l)
        run, lines = play(folder, "--frames", "5")
        want = ('%s:%d: MazeData: the layer "walls" has generateCollider: true, but no sprite of '
                '"MazeArt/SkSpriteCatalog" (the tile map MazeMap\'s collection) has a collider: give the atlas '
                'images its tiles use "collider: box" or "collider: outline", or set generateCollider: false'
                % (scene, line))
        expect(run.returncode == 1, "a wall without a collider ends ./play with status 1 (%s)" % run.status)
        expect(want in lines, "the build stops at the layer's line: \"%s\": %s" % (want, lines[-3:]))
        expect(not any(l.startswith("Maze ") for l in lines), "the maze without colliders does not run")
    finally:
        shutil.rmtree(temp, ignore_errors=True)
        for name in names:
            shutil.rmtree(os.path.join(build, "games", name), ignore_errors=True)
    print("%d failure(s)" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
