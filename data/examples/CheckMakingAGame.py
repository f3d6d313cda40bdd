#!/usr/bin/env python3
"""The guide docs/making-a-game.md, run as its reader runs it (CTest data.Examples.MakingAGame).

  CheckMakingAGame.py SOURCE BUILD FRAMES

Takes the commands of the ```sh blocks of the guide's first game (up to its second game, which
CheckBreakout.py runs) and runs them in order from the tree's top folder,
headless, with "your folder" (~/mygame, and the home named after it, games/mygame) replaced by a
folder of its own under a temporary folder, so the commands are proven on a game outside data/.
When BUILD is not the tree's build/, the guide's "build/" means BUILD. The commands must be the
ones of COMMANDS below, in order: a change to the guide's commands fails here until this table
(and what is checked after each) follows it.

After the commands it checks: the example was copied and built into its home; the run with the
scripted keys of walk.txt logged the walker's steps and the sound played with each, and its last
frame has the walker where the steps put it and the script's OnGUI label with the steps taken in
the built-in font at the top left (pixels at named points), with no exception and no built-in
resource missing in either run's log; the dump lists the script's
fields; the broken source gave the guide's "<file>:<line>: <what is wrong>" line with status 1 and
left Data/ as it was; the mended one builds again. Then the changes of the guide's section 7 (the
blocks marked "<!-- your folder: ... -->": a door script, a second scene, the build list's files
and the scenes' names) are made to the copy as the guide says, and a run that presses Return twice
goes into the cave and back. The frames are copied to FRAMES.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from quarn_checks import png
from quarn_checks.player import headless_env, run_player

GUIDE = os.path.join("docs", "making-a-game.md")
# The heading the guide's second game starts with.
SECOND_GAME = "\n## 9. A second game: breakout\n"
EXAMPLE = os.path.join("data", "examples", "first-game")
# The name of the test's folder: its home is build/games/<name>, beside a reader's own mygame.
NAME = "guide-mygame"

# The guide's commands, in order, each with what its run must show: "ok" (status 0) or "broken"
# (the build stops on the source's mistake: status 1 and the data builder's line).
COMMANDS = [
    ("cp -r data/examples/first-game ~/mygame", "ok"),
    ("./play --game ~/mygame", "ok"),
    ("./play --game ~/mygame --headless --input ~/mygame/walk.txt --frames 120 --frames-out ~/mygame/frames "
     "--frame-every 120", "ok"),
    ("build/bin/quarn-dump build/games/mygame/home/Quarn.app/Data/mainData", "ok"),
    ("build/bin/databuild ~/mygame/build.yaml build/games/mygame/home/Quarn.app/Data", "ok"),
    ("sed -i 's/step: 1$/step: one/' ~/mygame/Meadow.yaml", "ok"),
    ("./play --game ~/mygame", "broken"),
    ("sed -i 's/step: one$/step: 1/' ~/mygame/Meadow.yaml", "ok"),
    ("./play --game ~/mygame", "ok"),
]

# The walker's log after walk.txt (Right, Right, D, Up, W), one step a unit.
WALK_LOG = [
    "Walker ready at (0, 0), step 1",
    "Walker stepped right to (1, 0) and played Step",
    "Walker stepped right to (2, 0) and played Step",
    "Walker stepped right to (3, 0) and played Step",
    "Walker stepped up to (3, 1) and played Step",
    "Walker stepped up to (3, 2) and played Step",
]
# The frame is 640 x 480 (Device.cfg: 320x240@2), 32 pixels a unit (orthographic size 7.5). The
# walker is a 64-pixel quad whose picture has a 4-pixel clear border, a 4-pixel dark frame and an
# orange body; its middle starts at (320, 240) and goes 3 units right and 2 up: (416, 176).
SIZE = (640, 480)
GRASS = (92, 158, 84)       # the camera's clear colour [0.36, 0.62, 0.33]
BODY = (255, 177, 59)       # "#ffb13b"
FRAME = (122, 74, 0)        # "#7a4a00"
EYE = (43, 43, 43)          # "#2b2b2b"
TOLERANCE = 6


def walker_points(cx, cy):
    """Named points of a frame whose walker's middle is at (cx, cy), and the colour each must have."""
    return [
        ("walker's body, below the eyes", (cx, cy + 12), BODY),
        ("walker's left eye", (cx - 11, cy - 7), EYE),
        ("walker's right eye", (cx + 11, cy - 7), EYE),
        ("walker's body between the eyes", (cx, cy - 7), BODY),
        ("walker's frame, left edge", (cx - 27, cy), FRAME),
        ("walker's frame, bottom edge", (cx, cy + 27), FRAME),
        ("grass in the picture's clear border, left", (cx - 31, cy), GRASS),
        ("grass right of the walker", (cx + 36, cy), GRASS),
        ("grass above the walker", (cx, cy - 36), GRASS),
    ]


# The walker's OnGUI label, "Steps: <count>" in the default skin's label colour (0.9 grey) and the
# built-in font at 16 px, its rectangle's top left at (10, 10): points fully inside the glyphs of
# "Steps:", those of the count's digit, and grass in the rectangle around the text.
LABEL = (230, 230, 230)
LABEL_POINTS = [
    ("the label's S, bottom bar", (14, 27)),
    ("the label's t, stem", (22, 20)),
    ("the label's e, middle bar", (30, 23)),
    ("the label's p, stem", (38, 22)),
    ("the label's s, bottom bar", (49, 27)),
    ("the label's colon, upper dot", (56, 20)),
    ("the label's colon, lower dot", (56, 26)),
]
DIGIT_POINTS = {
    "0": [("the label's 0, left side", (66, 25)), ("the label's 0, right side", (72, 21))],
    "5": [("the label's 5, upper stem", (66, 19)), ("the label's 5, bottom bar", (67, 27))],
}
LABEL_GRASS = [
    ("grass in the label's rectangle, left of the text", (9, 20)),
    ("grass in the label's rectangle, above the text", (30, 12)),
    ("grass in the label's rectangle, right of the text", (100, 20)),
    ("grass in the label's rectangle, below the text", (40, 35)),
]
# Lines no run of the example may log: a script's exception (OnGUI's label without the built-in
# font or skin threw one twice a frame), a built-in resource that is not there, and a global
# manager the main data lacks (the player makes it from code, and says so at every start).
BAD_LOG = ("Exception", "could not be loaded from the resource file", "Loading manager failed")

# The guide's marked blocks, each a change to your folder: (marker, file, what is done with it).
CHANGES = [
    ("scripts/Door.cs", "scripts/Door.cs", "write"),
    ("Meadow.yaml, after the walker's fields", "Meadow.yaml", "after-walker"),
    ("Cave.yaml", "Cave.yaml", "write"),
    ("build.yaml, the files", "build.yaml", "files"),
    ("Meadow.yaml, the levels", "Meadow.yaml", "levels"),
]
# Return at 0.5 s opens the cave, Return at 2 s the meadow again (30 frames a second).
DOOR_INPUT = "0.5 key Return\n2.0 key Return\n"
DOOR_LOG = ["Door in Meadow leads to Cave", "Door in Cave leads to Meadow", "Door in Meadow leads to Cave"]
CAVE = (51, 51, 64)         # [0.2, 0.2, 0.25]


def marked_blocks(text):
    """(marker, block text) of every fenced block after a "<!-- your folder: MARKER -->" line."""
    return re.findall(r"^<!-- your folder: (.*?) -->\n```[a-z]*\n(.*?)^```", text, re.S | re.M)


def make_change(folder, path, action, block):
    """Makes one of the guide's section 7 changes to the copy; False when the file does not have
    the place the guide names."""
    path = os.path.join(folder, path)
    if action == "write":
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(block)
        return True
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines(True)
    if action == "after-walker":
        # After the walker's script entry and the lines indented below it.
        at = next((i for i, l in enumerate(lines) if l.strip() == "- script: Walker"), None)
        if at is None:
            return False
        indent = len(lines[at]) - len(lines[at].lstrip())
        end = at + 1
        while end < len(lines) and len(lines[end]) - len(lines[end].lstrip()) > indent:
            end += 1
        lines[end:end] = [block]
    elif action == "files":
        at = next((i for i, l in enumerate(lines) if l.rstrip() == "files:"), None)
        if at is None:
            return False
        lines[at:] = [block]
    elif action == "levels":
        at = next((i for i, l in enumerate(lines) if l.strip().startswith("levels: [")), None)
        if at is None:
            return False
        lines[at] = block
    with open(path, "w", encoding="utf-8") as f:
        f.writelines(lines)
    return True


def tree_files_newer(source, build, since):
    """The files of the tree (its build folders, .git, Python's caches and the build lock ./play and
    ./test take aside) changed after `since`."""
    skip = {os.path.realpath(build), os.path.realpath(os.path.join(source, ".git"))}
    newer = []
    for root, dirs, files in os.walk(source):
        dirs[:] = [d for d in dirs if d != "__pycache__" and not d.startswith("build")
                   and os.path.realpath(os.path.join(root, d)) not in skip]
        for f in files:
            path = os.path.join(root, f)
            if root == source and f == ".build.lock":
                continue
            try:
                if os.lstat(path).st_mtime > since:
                    newer.append(os.path.relpath(path, source))
            except OSError:
                pass
    return newer


def guide_commands(text):
    """The commands of the ```sh blocks, a line each (a line ending in \\ joined with the next)."""
    commands = []
    for block in re.findall(r"^```sh\n(.*?)^```", text, re.S | re.M):
        pending = ""
        for line in block.splitlines():
            line = line.rstrip()
            if line.endswith("\\"):
                pending += line[:-1].rstrip() + " "
                continue
            line = (pending + line).strip()
            pending = ""
            if line and not line.startswith("#"):
                commands.append(line)
    return commands


class Check:
    def __init__(self):
        self.failures = 0

    def expect(self, ok, what):
        print("%s: %s" % ("ok" if ok else "FAIL", what))
        if not ok:
            self.failures += 1
        return ok


def check_frame(check, path, cx, cy, what):
    if not check.expect(os.path.isfile(path), "%s: frame %s written" % (what, path)):
        return
    width, height, pixel = png.open_frame(path, SIZE)
    for name, (x, y), colour in walker_points(cx, cy):
        got = pixel(x, y)
        check.expect(png.near(got, colour, TOLERANCE), "%s: %s at (%d, %d) is %s (want %s)" %
                     (what, name, x, y, got, colour))


def check_label(check, path, digit, what):
    """The walker's label "Steps: <digit>" at its named points of the frame at path."""
    if not os.path.isfile(path):
        return
    width, height, pixel = png.open_frame(path, SIZE)
    for name, (x, y) in LABEL_POINTS + DIGIT_POINTS[digit]:
        got = pixel(x, y)
        check.expect(png.near(got, LABEL, TOLERANCE), "%s: %s (\"Steps: %s\") at (%d, %d) is %s (want %s)" %
                     (what, name, digit, x, y, got, LABEL))
    for name, (x, y) in LABEL_GRASS:
        got = pixel(x, y)
        check.expect(png.near(got, GRASS, TOLERANCE), "%s: %s at (%d, %d) is %s (want %s)" % (what, name, x, y, got, GRASS))


def check_clean_log(check, lines, what):
    bad = [l for l in lines if any(b in l for b in BAD_LOG)]
    check.expect(not bad, "%s: no exception or missing built-in resource in the log: %s" % (what, bad[:4]))


def main(argv):
    source, build, frames_out = (os.path.abspath(a) for a in argv[1:4])
    check = Check()
    with open(os.path.join(source, GUIDE), encoding="utf-8") as f:
        guide = f.read()
    # The guide's first game only: the second (from SECOND_GAME on) is CheckBreakout.py's.
    if SECOND_GAME in guide:
        guide = guide[:guide.index(SECOND_GAME)]
    commands = guide_commands(guide)
    expected = [c for c, _ in COMMANDS]
    if commands != expected:
        print("FAIL: the guide's commands are not the ones this check knows; the guide has:")
        for c in commands:
            print("  " + c)
        print("and this check expects:")
        for c in expected:
            print("  " + c)
        return 1
    check.expect(True, "the guide's %d commands are the ones this check runs" % len(commands))

    # The scripted keys the guide shows are walk.txt's.
    shown = re.search(r"^```\n(0\.5 key Right\n.*?)^```", guide, re.S | re.M)
    with open(os.path.join(source, EXAMPLE, "walk.txt"), encoding="utf-8") as f:
        walk = [l.strip() for l in f if l.strip() and not l.startswith("#")]
    check.expect(shown is not None and shown.group(1).split("\n")[:-1] == walk,
                 "the guide shows walk.txt's key presses")

    temp = tempfile.mkdtemp(prefix="making-a-game-")
    folder = os.path.join(temp, NAME)
    home = os.path.join(build, "games", NAME, "home")
    data = os.path.join(home, "Quarn.app", "Data")
    shutil.rmtree(os.path.join(build, "games", NAME), ignore_errors=True)
    env = headless_env()
    default_build = os.path.realpath(build) == os.path.realpath(os.path.join(source, "build"))
    if not default_build:
        env["QUARN_BUILD_DIR"] = build
    env.setdefault("MONO_CRASH_NOFILE", "1")

    def substitute(command):
        command = command.replace("~/mygame", folder).replace("games/mygame/", "games/%s/" % NAME)
        if not default_build:
            command = re.sub(r"(^| )build/", lambda m: m.group(1) + build + "/", command)
        return command

    started = time.time()
    good_data = None
    try:
        for number, ((command, expect), given) in enumerate(zip(COMMANDS, commands), 1):
            run_command = substitute(given)
            print("$ " + run_command, flush=True)
            if expect == "broken":
                with open(os.path.join(data, "mainData"), "rb") as f:
                    good_data = f.read()
            run = run_player(["bash", "-c", run_command], cwd=source, env=env, capture_output=True,
                             text=True, errors="replace", timeout=900)
            log = run.stdout + run.stderr
            if expect == "ok":
                if not check.expect(run.returncode == 0, "command %d ends with status 0 (%s)" % (number, run.status)):
                    print(log[-6000:])
                    return 1
            else:
                check.expect(run.returncode == 1, "command %d ends with status 1 (%s)" % (number, run.status))
            lines = [l.rstrip() for l in log.splitlines()]

            if number == 1:
                check.expect(os.path.isfile(os.path.join(folder, "build.yaml")), "the example is copied to %s" % folder)
            elif number == 2:
                check.expect(os.access(os.path.join(home, "Quarn.app", "Quarn"), os.X_OK),
                             "the game's player is in its home %s" % home)
                check.expect(os.path.isfile(os.path.join(data, "mainData")), "its data is built")
                check.expect("Walker ready at (0, 0), step 1" in lines, "the walker's script starts")
                frame = os.path.join(build, "games", NAME, "frames", "frame-000300.png")
                check_frame(check, frame, 320, 240, "the untouched game's frame 300")
                check_label(check, frame, "0", "the untouched game's frame 300")
                check_clean_log(check, lines, "the untouched game")
                os.makedirs(frames_out, exist_ok=True)
                if os.path.isfile(frame):
                    shutil.copyfile(frame, os.path.join(frames_out, "first-game-start.png"))
            elif number == 3:
                # Each log line comes once as it is (and once more after the console's "Quarn[pid] ").
                seen = [l for l in lines if l.startswith("Walker ")]
                check.expect(seen == WALK_LOG, "the walker's log after walk.txt: %s" % seen)
                frame = os.path.join(folder, "frames", "frame-000120.png")
                check_frame(check, frame, 416, 176, "after three steps right and two up, frame 120")
                check_label(check, frame, "5", "after five steps, frame 120")
                check_clean_log(check, lines, "the walk")
                if os.path.isfile(frame):
                    shutil.copyfile(frame, os.path.join(frames_out, "first-game-walked.png"))
            elif number == 4:
                stripped = [l.strip() for l in lines]
                check.expect("step (float) = 1" in stripped and "bounds (Vector2f)" in stripped,
                             "the dump lists the Walker's fields step and bounds")
            elif number == 7:
                with open(os.path.join(folder, "Meadow.yaml"), encoding="utf-8") as f:
                    line = next(i for i, l in enumerate(f, 1) if l.strip() == "step: one")
                want = '%s:%d: Walker/Walker: step: expected a number, found "one"' % (
                    os.path.join(folder, "Meadow.yaml"), line)
                check.expect(want in lines, "the broken source is told as %s" % want)
                shown = want.replace(folder, "/home/you/mygame")
                check.expect(re.search(r"^```\n%s\n```" % re.escape(shown), guide, re.M) is not None,
                             "the guide shows that line as %s" % shown)
                check.expect(not any("Walker ready" in l for l in lines), "the broken game does not start")
                with open(os.path.join(data, "mainData"), "rb") as f:
                    check.expect(f.read() == good_data, "Data/ is left as it was")
            elif number == 9:
                check.expect("Walker ready at (0, 0), step 1" in lines, "the mended game starts again")

        # Section 7: the door and the cave, as the guide's marked blocks say.
        blocks = marked_blocks(guide)
        if not check.expect([m for m, _ in blocks] == [m for m, _, _ in CHANGES],
                            "the guide's marked blocks are the changes this check makes: %s" % [m for m, _ in blocks]):
            return 1
        for (marker, block), (_, path, action) in zip(blocks, CHANGES):
            check.expect(make_change(folder, path, action, block), "made the change '%s'" % marker)
        door = os.path.join(folder, "door.txt")
        with open(door, "w") as f:
            f.write(DOOR_INPUT)
        door_frames = os.path.join(folder, "door-frames")
        command = [os.path.join(source, "play"), "--game", folder, "--headless", "--input", door, "--frames", "90",
                   "--frames-out", door_frames, "--frame-every", "45"]
        print("$ " + " ".join(command), flush=True)
        run = run_player(command, cwd=source, env=env, capture_output=True, text=True, errors="replace", timeout=900)
        lines = [l.rstrip() for l in (run.stdout + run.stderr).splitlines()]
        if not check.expect(run.returncode == 0, "the game with a door and a cave ends with status 0 (%s)" % run.status):
            print("\n".join(lines[-60:]))
        doors = [l for l in lines if l.startswith("Door in ")]
        check.expect(doors == DOOR_LOG, "the doors' log after Return, Return: %s" % doors)
        cave = os.path.join(door_frames, "frame-000045.png")
        if check.expect(os.path.isfile(cave), "frame 45, in the cave, written"):
            _, _, pixel = png.open_frame(cave, SIZE)
            check.expect(png.near(pixel(320, 240), CAVE, TOLERANCE), "the cave's frame is the cave's colour at (320, 240): %s" %
                         (pixel(320, 240),))
            shutil.copyfile(cave, os.path.join(frames_out, "first-game-cave.png"))
        check_frame(check, os.path.join(door_frames, "frame-000090.png"), 320, 240, "back in the meadow, frame 90")
        check_label(check, os.path.join(door_frames, "frame-000090.png"), "0", "back in the meadow, frame 90")
        check_clean_log(check, lines, "the game with a door and a cave")
        # A game's build and runs write into the build folder and where the commands say, never
        # into the tree.
        written = tree_files_newer(source, build, started)
        check.expect(not written, "nothing written into the tree: %s" % written[:5])
    finally:
        shutil.rmtree(temp, ignore_errors=True)
        shutil.rmtree(os.path.join(build, "games", NAME), ignore_errors=True)
    print("%d failure(s)" % check.failures)
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
