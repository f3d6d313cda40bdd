#!/usr/bin/env python3
"""What a game folder gets built in without a file of its own (CTest data.Examples.DefaultResources).

  CheckDefaultResources.py SOURCE BUILD FRAMES

Copies data/examples/default-resources/ to a temporary folder outside the tree, builds and runs it
headless with ./play --game for 10 frames, and reads the last frame (160 x 120, one pixel a world
unit, the middle at (80, 60)) at named points: the burst particle of the default particle material
in its red, the quad of the default sprite material in the folder's own Sprite.shader's blue (not
the engine's white), the GUIText's full block glyph in the built-in font's white, and the clear
colour around each. The log may hold no exception and no built-in resource that could not be
loaded. The frame is copied to FRAMES.
"""
import os
import shutil
import subprocess
import sys
import tempfile

from quarn_checks import png
from quarn_checks.player import headless_env, run_player

EXAMPLE = os.path.join("data", "examples", "default-resources")
NAME = "default-resources-check"
SIZE = (160, 120)
CLEAR = (20, 20, 20)
RED = (255, 0, 0)
BLUE = (0, 0, 255)
WHITE = (255, 255, 255)
TOLERANCE = 6

# (what, point, colour). The particle is 24 pixels wide around (40, 30), its texture full within
# 0.6 of its radius and fading out to its edge; the quad covers 108..131 x 18..41; the glyph's block
# is 74..85 x 80..98 (the font's full block at 16 px, anchored in its middle at (80, 90)).
POINTS = [
    ("the particle's middle", (40, 30), RED),
    ("the particle, 5 pixels left of its middle", (35, 30), RED),
    ("the particle, 5 pixels below its middle", (40, 35), RED),
    ("clear left of the particle", (26, 30), CLEAR),
    ("clear above the particle", (40, 15), CLEAR),
    ("clear between the particle and the quad", (80, 30), CLEAR),
    ("the quad's middle", (120, 30), BLUE),
    ("the quad's top left corner", (109, 19), BLUE),
    ("the quad's bottom right corner", (130, 40), BLUE),
    ("clear right of the quad", (134, 30), CLEAR),
    ("the glyph's middle", (80, 89), WHITE),
    ("the glyph's top left", (75, 81), WHITE),
    ("the glyph's bottom right", (84, 97), WHITE),
    ("clear left of the glyph", (70, 89), CLEAR),
    ("clear below the glyph", (80, 102), CLEAR),
]
BAD_LOG = ("Exception", "could not be loaded from the resource file")


def main(argv):
    source, build, frames_out = (os.path.abspath(a) for a in argv[1:4])
    failures = 0

    def expect(ok, what):
        nonlocal failures
        print("%s: %s" % ("ok" if ok else "FAIL", what))
        failures += 0 if ok else 1
        return ok

    temp = tempfile.mkdtemp(prefix="default-resources-")
    folder = os.path.join(temp, NAME)
    shutil.copytree(os.path.join(source, EXAMPLE), folder)
    frames = os.path.join(temp, "frames")
    env = headless_env()
    if os.path.realpath(build) != os.path.realpath(os.path.join(source, "build")):
        env["QUARN_BUILD_DIR"] = build
    env.setdefault("MONO_CRASH_NOFILE", "1")
    try:
        command = [os.path.join(source, "play"), "--game", folder, "--headless", "--frames", "10",
                   "--frames-out", frames, "--frame-every", "10"]
        print("$ " + " ".join(command), flush=True)
        run = run_player(command, cwd=source, env=env, capture_output=True, text=True, errors="replace",
                         timeout=900)
        lines = [l.rstrip() for l in (run.stdout + run.stderr).splitlines()]
        if not expect(run.returncode == 0, "the folder builds and runs (%s)" % run.status):
            print("\n".join(lines[-60:]))
            return 1
        bad = [l for l in lines if any(b in l for b in BAD_LOG)]
        expect(not bad, "no exception or missing built-in resource in the log: %s" % bad[:4])
        frame = os.path.join(frames, "frame-000010.png")
        if expect(os.path.isfile(frame), "frame 10 written"):
            _, _, pixel = png.open_frame(frame, SIZE)
            for what, (x, y), colour in POINTS:
                got = pixel(x, y)
                expect(png.near(got, colour, TOLERANCE), "%s at (%d, %d) is %s (want %s)" % (what, x, y, got, colour))
            os.makedirs(frames_out, exist_ok=True)
            shutil.copyfile(frame, os.path.join(frames_out, "default-resources.png"))
    finally:
        shutil.rmtree(temp, ignore_errors=True)
        shutil.rmtree(os.path.join(build, "games", NAME), ignore_errors=True)
    print("%d failure(s)" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
