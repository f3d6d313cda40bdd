#!/usr/bin/env python3
"""A game folder using the engine's kits (CTest data.Examples.Kits).

  CheckKits.py SOURCE BUILD FRAMES

Copies data/examples/kits/ to a temporary folder outside the tree and runs it headless with
./play --game for 60 frames. Its build.yaml names the sprite kit and the tweens (kits: [sprites,
tweens]): its script makes a 16 x 16 orange sprite with the sprite kit at (-40, 0) and slides it by
(60, 20) over 1.5 s with a linear tween. The frames (160 x 120, one pixel a world unit, the middle
at (80, 60)) are read at named points: on frame 30 the sprite is on its way, two thirds along; on
frame 60, after the tween, it covers 92..107 x 32..47 and nothing is left where it started. The
log shows the sprite made and the tween done at (20, 20), and no exception. Then two copies with a
mistake: a kit name that is not one ("tween") stops ./play before anything is built with the data
builder's "<build.yaml>:<line>: ..." line, status 1; without the kits line the scripts do not
compile, the C# compiler naming the kit's class. The frames are copied to FRAMES.
"""
import os
import shutil
import subprocess
import sys
import tempfile

from quarn_checks import png
from quarn_checks.player import game_folder_player

EXAMPLE = os.path.join("data", "examples", "kits")
NAME = "kits-check"
SIZE = (160, 120)
CLEAR = (20, 20, 20)
ORANGE = (255, 128, 0)
TOLERANCE = 6

# (frame, what, point, colour). World (x, y) is pixel (80 + x, 60 - y). Frame 30 comes a second in,
# two thirds of the way: the sprite's middle near world (0, 13), pixel (80, 47), within a few pixels
# of the frame the tween started on; the 16-pixel sprite covers the point a frame either way.
POINTS = [
    (30, "the sprite on its way, two thirds along", (80, 47), ORANGE),
    (30, "clear where the sprite started", (40, 60), CLEAR),
    (30, "clear where the sprite ends", (100, 40), CLEAR),
    (60, "the sprite's middle at the tween's end", (100, 40), ORANGE),
    (60, "the sprite's top left corner", (92, 32), ORANGE),
    (60, "the sprite's bottom right corner", (107, 47), ORANGE),
    (60, "clear left of the sprite", (90, 40), CLEAR),
    (60, "clear right of the sprite", (109, 40), CLEAR),
    (60, "clear above the sprite", (100, 30), CLEAR),
    (60, "clear below the sprite", (100, 49), CLEAR),
    (60, "clear where the sprite started", (40, 60), CLEAR),
    (60, "clear where it was on frame 30", (80, 47), CLEAR),
]
LOG = ["Kits sprite made at (-40, 0)", "Kits tween done at (20, 20) on frame "]


def main(argv):
    source, build, frames_out = (os.path.abspath(a) for a in argv[1:4])
    failures = 0

    def expect(ok, what):
        nonlocal failures
        print("%s: %s" % ("ok" if ok else "FAIL", what))
        failures += 0 if ok else 1
        return ok

    temp = tempfile.mkdtemp(prefix="kits-")
    play = game_folder_player(source, build)

    def copy(name, edit=None):
        folder = os.path.join(temp, name)
        shutil.copytree(os.path.join(source, EXAMPLE), folder)
        if edit:
            manifest = os.path.join(folder, "build.yaml")
            with open(manifest) as f:
                text = f.read()
            with open(manifest, "w") as f:
                f.write(edit(text))
        return folder

    names = [NAME, NAME + "-bad-name", NAME + "-no-kits"]
    try:
        folder = copy(NAME)
        frames = os.path.join(temp, "frames")
        run, lines = play(folder, "--frames", "60", "--frames-out", frames, "--frame-every", "30")
        if not expect(run.returncode == 0, "the folder builds and runs (%s)" % run.status):
            print("\n".join(lines[-60:]))
            return 1
        for want in LOG:
            expect(any(l.startswith(want) for l in lines), "the log has \"%s\"" % want)
        bad = [l for l in lines if "Exception" in l]
        expect(not bad, "no exception in the log: %s" % bad[:4])
        read = {}
        for number in (30, 60):
            frame = os.path.join(frames, "frame-%06d.png" % number)
            if expect(os.path.isfile(frame), "frame %d written" % number):
                read[number] = png.open_frame(frame, SIZE)[2]
                os.makedirs(frames_out, exist_ok=True)
                shutil.copyfile(frame, os.path.join(frames_out, "kits-%d.png" % number))
        for number, what, (x, y), colour in POINTS:
            if number in read:
                got = read[number](x, y)
                expect(png.near(got, colour, TOLERANCE),
                       "frame %d: %s at (%d, %d) is %s (want %s)" % (number, what, x, y, got, colour))

        # A name that is not a kit: told with its line before anything is built.
        folder = copy(names[1], lambda text: text.replace("kits: [sprites, tweens]", "kits: [sprites, tween]"))
        run, lines = play(folder, "--frames", "5")
        manifest = os.path.join(folder, "build.yaml")
        line = next(i + 1 for i, l in enumerate(open(manifest).read().split("\n")) if l.startswith("kits:"))
        want = '%s:%d: "tween" is not a kit: the kits are sprites, ui and tweens' % (manifest, line)
        expect(run.returncode == 1, "an unknown kit ends ./play with status 1 (%s)" % run.status)
        expect(want in lines, "the unknown kit is told as \"%s\": %s" % (want, lines[-3:]))
        expect(not any(l.startswith("Kits ") for l in lines), "the game with an unknown kit does not run")

        # Without the kits the scripts do not compile: the kit's class is not there.
        folder = copy(names[2], lambda text: text.replace("kits: [sprites, tweens]\n", ""))
        run, lines = play(folder, "--frames", "5")
        expect(run.returncode == 1, "a game using a kit it does not name does not build (%s)" % run.status)
        expect(any("KitsDemo.cs" in l and "SkPlainSprite" in l for l in lines),
               "the C# compiler names the kit's class: %s" % [l for l in lines if "error" in l][:2])
    finally:
        shutil.rmtree(temp, ignore_errors=True)
        for name in names:
            shutil.rmtree(os.path.join(build, "games", name), ignore_errors=True)
    print("%d failure(s)" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
