#!/usr/bin/env python3
"""Two scenes of one game folder sharing what the first declares (CTest data.SharedScenes.*).

  CheckSharedScenes.py SOURCE BUILD FRAMES draws|mistakes

Copies data/examples/shared-scenes/ to a temporary folder outside the tree and runs it headless
with ./play --game. Its first scene declares the shader, two pictures and a material, and opens
the second at once; the second names the first's material, shader and green picture by their bare
ids (the builder finds them in the file built before it).

  draws     the second scene is drawn: on frame 30 (160 x 120, 20 pixels a unit, the middle at
            (80, 60)) the red quad of the first's material at (-2, 0), the green quad of the
            second's own material over the first's shader and picture at (2, 0), the second's
            background between them; no exception in the log.
  mistakes  the two mistakes a maker meets first, each in a copy of its own, stop the build with a
            line that says what to write: the shader declared again in the second scene names the
            scene that built it and the two ways to name it; a picture the first scene names but
            only the second declares gives the cross-file form.
The frame is copied to FRAMES.
"""
import os
import shutil
import sys
import tempfile

from quarn_checks import png
from quarn_checks.player import game_folder_player

EXAMPLE = os.path.join("data", "examples", "shared-scenes")
NAME = "shared-scenes-check"
SIZE = (160, 120)
RED = (208, 48, 48)        # "#d03030"
GREEN = (48, 192, 64)      # "#30c040"
BACKGROUND = (26, 26, 77)  # the second scene's [0.1, 0.1, 0.3]
TOLERANCE = 6
POINTS = [
    ("the red quad (the first scene's material)", (40, 60), RED),
    ("the red quad's top left corner", (21, 41), RED),
    ("the green quad (the first's shader and picture)", (120, 60), GREEN),
    ("the green quad's bottom right corner", (138, 78), GREEN),
    ("the second scene's background between them", (80, 60), BACKGROUND),
    ("the background above the quads", (40, 20), BACKGROUND),
]


def line_of(path, text):
    return next(i + 1 for i, l in enumerate(open(path).read().split("\n")) if text in l)


def main(argv):
    source, build, frames_out = (os.path.abspath(a) for a in argv[1:4])
    mode = argv[4]
    failures = 0

    def expect(ok, what):
        nonlocal failures
        print("%s: %s" % ("ok" if ok else "FAIL", what))
        failures += 0 if ok else 1
        return ok

    temp = tempfile.mkdtemp(prefix="shared-scenes-")
    play = game_folder_player(source, build)

    def copy(name, edits=()):
        folder = os.path.join(temp, name)
        shutil.copytree(os.path.join(source, EXAMPLE), folder)
        for file, old, new in edits:
            path = os.path.join(folder, file)
            with open(path) as f:
                text = f.read()
            expect(old in text, "%s holds %r to change" % (file, old))
            with open(path, "w") as f:
                f.write(text.replace(old, new, 1))
        return folder

    names = []
    try:
        if mode == "draws":
            names.append(NAME)
            folder = copy(NAME)
            frames = os.path.join(temp, "frames")
            run, lines = play(folder, "--frames", "30", "--frames-out", frames, "--frame-every", "30")
            if not expect(run.returncode == 0, "the two scenes build and run (%s)" % run.status):
                print("\n".join(lines[-60:]))
                return 1
            expect("Shared scenes: the first scene opens the second" in lines, "the first scene ran")
            bad = [l for l in lines if "Exception" in l or "Loading manager failed" in l]
            expect(not bad, "no exception in the log: %s" % bad[:4])
            frame = os.path.join(frames, "frame-%06d.png" % 30)
            if expect(os.path.isfile(frame), "frame 30 written"):
                os.makedirs(frames_out, exist_ok=True)
                shutil.copyfile(frame, os.path.join(frames_out, "shared-scenes-30.png"))
                pixel = png.open_frame(frame, SIZE)[2]
                for what, (x, y), colour in POINTS:
                    got = pixel(x, y)
                    expect(png.near(got, colour, TOLERANCE), "%s at (%d, %d) is %s (want %s)" % (what, x, y, got, colour))
        else:
            # The shader declared again in the second scene.
            names.append(NAME + "-shader-twice")
            folder = copy(names[-1], [("Second.yaml", "objects:\n", "objects:\n  - shader: Sprite.shader\n")])
            scene = os.path.join(folder, "Second.yaml")
            run, lines = play(folder, "--frames", "5")
            want = ('%s:%d: a shader named "Shared/Sprite" is built already, by First.yaml into mainData: declare it '
                    'in that scene only, and name it from this one as Shared/Sprite or {file: mainData, id: Shared/Sprite}'
                    % (scene, line_of(scene, "- shader: Sprite.shader")))
            expect(run.returncode == 1, "the shader declared twice ends ./play with status 1 (%s)" % run.status)
            expect(want in lines, "it says what to write: \"%s\": %s" % (want, lines[-2:]))

            # A picture the first scene names, declared only by the second (built after it).
            names.append(NAME + "-later-file")
            folder = copy(names[-1], [
                ("First.yaml", "m_Texture: RedPicture", "m_Texture: BluePicture"),
                ("Second.yaml", "objects:\n", "objects:\n  - class: Texture2D\n    id: BluePicture\n    image:\n"
                                              "      size: [4, 4]\n      layers: [{fill: \"#3030d0\"}]\n")])
            scene = os.path.join(folder, "First.yaml")
            run, lines = play(folder, "--frames", "5")
            want_start = "%s:%d: RedMaterial: " % (scene, line_of(scene, "m_Texture: BluePicture"))
            want_end = ('no object with id "BluePicture" in this file or a file built before it (an object of '
                        'another file is named as BluePicture or {file: <its output>, id: BluePicture} once that '
                        'file comes before this one in the build\'s files)')
            expect(run.returncode == 1, "a picture of a later scene ends ./play with status 1 (%s)" % run.status)
            expect(any(l.startswith(want_start) and l.endswith(want_end) for l in lines),
                   "it gives the cross-file form: \"%s...%s\": %s" % (want_start, want_end, lines[-2:]))
    finally:
        shutil.rmtree(temp, ignore_errors=True)
        for name in names:
            shutil.rmtree(os.path.join(build, "games", name), ignore_errors=True)
    print("%d failure(s)" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
