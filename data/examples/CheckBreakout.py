#!/usr/bin/env python3
"""The guide's second game, the breakout of docs/making-a-game.md, built as its reader builds it
(CTest data.Examples.Breakout).

  CheckBreakout.py SOURCE BUILD FRAMES

Walks the guide's second game (from its heading "## 9. A second game: breakout" to the next part)
in order: each block marked "<!-- breakout: write|append|change FILE -->" is made to "your folder"
(~/breakout, here a folder of its own under a temporary folder) as the guide says, and each
command of a ```sh block is run from the tree's top folder, headless, when the guide reaches it.
The commands must be the ones of COMMANDS below, in order: a change to the guide's commands fails
here until this table (and what is checked after each) follows it.

After each run it checks the log lines the guide names and the frames it names at named pixels:
the ball where its launch puts it and the paddle where the held keys slid it; the bricks laid out
and the one the ball hit gone, the score and lives labels' digits; the sparks of the burst where
the brick was, and gone after; the game over scene with its labels. No run may log an exception
or a missing built-in resource, the last command (a diff of your folder against
data/examples/breakout/) shows the steps made the finished game, and nothing is written into the
tree. The named frames are copied to FRAMES.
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

# The first game's check shares its helpers; no bytecode of it is left in the tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from CheckMakingAGame import BAD_LOG, SECOND_GAME, Check, tree_files_newer  # noqa: E402

GUIDE = os.path.join("docs", "making-a-game.md")
# Where the second game's part ends.
NEXT_PART = "\n## 15. The engine's kits: sprites, UI, tweens\n"
# The test's folder name: its home is build/games/<name>, beside a reader's own breakout.
NAME = "guide-breakout"

RUN = ("./play --game ~/breakout --headless --input ~/breakout/keys.txt --frames %d --frames-out ~/breakout/frames "
       "--frame-every %d")
# The guide's commands, in order, each with the name of what is checked after it.
COMMANDS = [
    ("mkdir -p ~/breakout/scripts ~/breakout/shaders", "folder"),
    ("cp data/examples/first-game/Device.cfg ~/breakout/", "device"),
    (RUN % (90, 15), "paddle and ball"),
    (RUN % (90, 15), "bricks"),
    (RUN % (60, 3), "effects"),
    (RUN % (300, 30), "game over"),
    ("diff -r -x frames data/examples/breakout ~/breakout", "finished"),
]

# 640 x 480 (Device.cfg 320x240@2), 32 pixels a unit, the world's (0, 0) at (320, 240).
SIZE = (640, 480)
BACKGROUND = (26, 26, 46)   # the camera's [0.1, 0.1, 0.18]
PADDLE = (232, 232, 240)    # "#e8e8f0"
BALL = (255, 255, 255)
BRICK = (217, 83, 79)       # "#d9534f"
SPARK = (255, 224, 64)      # the packed 4282441983, the default particle texture's full middle
GAME_OVER = (76, 20, 20)    # [0.3, 0.08, 0.08]
LABEL = (230, 230, 230)     # the default skin's label colour
TOLERANCE = 6
# A label's strokes are a pixel or two wide at 16 px, antialiased: a point of ink is one whose
# channels are all within this of the label's colour.
INK_TOLERANCE = 40


def brick_middle(row, column):
    """Brick row,column of Game.cs (first (-7, 5.5), spacing (2, 0.8)) as a frame pixel."""
    return (320 + 32 * (-7 + 2 * column), round(240 - 32 * (5.5 - 0.8 * row)))


# Points of the labels: ink fully inside the glyphs, and background where a glyph of the other
# value would have ink. "Score: " is the same whatever the score; its digits tell 0 from 10.
SCORE_TEXT = [("S", (18, 24)), ("c", (21, 23)), ("o", (30, 23)), ("r", (41, 22)), ("colon, upper dot", (58, 20)),
              ("colon, lower dot", (58, 27))]
SCORE_DIGITS = {
    "0": {"ink": [("0, right side", (74, 22)), ("0, lower left", (68, 25))],
          "clear": [("no 1's stem", (71, 21)), ("no second digit", (84, 22))]},
    "10": {"ink": [("1, stem", (71, 21)), ("0, right side", (84, 22))],
           "clear": [("a gap between 1 and 0", (74, 22)), ("nothing under the 1's foot", (68, 25))]},
}
LIVES_TEXT = [("L", (552, 20)), ("colon, upper dot", (592, 20)), ("colon, lower dot", (592, 27)), ("digit's foot", (604, 27))]
LIVES_DIGITS = {
    "3": {"ink": [("3, middle bar", (604, 21)), ("3, lower bowl", (607, 25))],
          "clear": [("no 2's stroke", (604, 24)), ("no 2's stroke, lower", (603, 25))]},
    "2": {"ink": [("2, stroke", (604, 24)), ("2, lower stroke", (603, 25))],
          "clear": [("no 3's middle bar", (604, 21)), ("no 3's bowl", (607, 25))]},
}
GAME_OVER_TEXT = [("G, left side", (271, 222)), ("G, bar", (278, 222)), ("a, foot", (285, 227)), ("o, left side", (324, 223)),
                  ("S of Score", (278, 254)), ("5, stem", (328, 249)), ("5, foot", (330, 257)), ("0, right side", (344, 253))]

# What each run must log (each line once as it is; the console repeats it after "Quarn[pid] ").
LOGS = {
    "paddle and ball": ["Ball launched from (0, -5)"],
    "bricks": ["Game laid out 32 bricks, 3 lives", "Game: Brick 3,5 hit, score 10, 31 bricks left",
               "Game: ball lost, lives left: 2"],
    "effects": ["Game: Brick 3,5 hit, score 10, 31 bricks left", "Sparks at Brick 3,5, sound Hit"],
    "game over": ["Game: ball lost, lives left: 0", "Game over, score 50", "Game over screen, score 50"],
}


def guide_steps(part):
    """The part's marked blocks and commands in the guide's order: ("block", action, path, text)
    and ("command", line) (a command's lines ending in \\ joined with the next)."""
    steps = []
    pattern = re.compile(r"^<!-- breakout: (write|append|change) (\S+) -->\n```[a-z]*\n(.*?)^```|^```sh\n(.*?)^```",
                         re.S | re.M)
    for match in pattern.finditer(part):
        if match.group(1):
            steps.append(("block", match.group(1), match.group(2), match.group(3)))
            continue
        pending = ""
        for line in match.group(4).splitlines():
            line = line.rstrip()
            if line.endswith("\\"):
                pending += line[:-1].rstrip() + " "
                continue
            line = (pending + line).strip()
            pending = ""
            if line and not line.startswith("#"):
                steps.append(("command", line))
    return steps


def make_change(folder, action, path, block):
    """One of the guide's changes to the folder; a message when the file lacks what it names."""
    path = os.path.join(folder, path)
    if action == "write":
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(block)
        return None
    if not os.path.isfile(path):
        return "%s is not there" % path
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if action == "append":
        text += block
    else:
        # "change": the one line whose key (up to its ":") is the block's, given the block's value.
        key = block.strip().split(":", 1)[0] + ":"
        lines = text.splitlines(True)
        at = [i for i, l in enumerate(lines) if l.strip().startswith(key)]
        if len(at) != 1:
            return "%s has %d lines of %s" % (path, len(at), key)
        lines[at[0]] = block
        text = "".join(lines)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return None


def near(colour, want, tolerance):
    return png.near(colour, want, tolerance)


class Frames:
    """The frames of one run, read at named points."""

    def __init__(self, check, folder, what, frames_out):
        self.check, self.folder, self.what, self.frames_out = check, folder, what, frames_out

    def open(self, number):
        path = os.path.join(self.folder, "frame-%06d.png" % number)
        if not self.check.expect(os.path.isfile(path), "%s: frame %d written" % (self.what, number)):
            return None
        shutil.copyfile(path, os.path.join(self.frames_out, "%s-%d.png" % (self.what.replace(" ", "-"), number)))
        return png.open_frame(path, SIZE)[2]

    def expect(self, pixel, number, name, point, want, tolerance=TOLERANCE):
        got = pixel(*point)
        self.check.expect(near(got, want, tolerance), "%s, frame %d: %s at %s is %s (want %s)" %
                          (self.what, number, name, point, got, want))

    def label(self, pixel, number, text, digits, value, background):
        for name, point in text:
            self.expect(pixel, number, "the label's %s" % name, point, LABEL, INK_TOLERANCE)
        for name, point in digits[value]["ink"]:
            self.expect(pixel, number, "the label's %s (%s)" % (name, value), point, LABEL, INK_TOLERANCE)
        for name, point in digits[value]["clear"]:
            self.expect(pixel, number, "%s (%s)" % (name, value), point, background)


def check_run(check, what, lines, frames, frames_out):
    """What the guide says of the run `what`: its log lines and its frames at named points."""
    for line in LOGS.get(what, []):
        check.expect(line in lines, "%s: the log says %s" % (what, line))
    bad = [l for l in lines if any(b in l for b in BAD_LOG)]
    check.expect(not bad, "%s: no exception or missing built-in resource in the log: %s" % (what, bad[:4]))
    shot = Frames(check, frames, what, frames_out)
    if what == "paddle and ball":
        pixel = shot.open(30)
        if pixel:
            # 8 units a second along (1, 2) from (0, -5) for a second: (3.58, 2.16).
            shot.expect(pixel, 30, "the ball", (434, 171), BALL)
            shot.expect(pixel, 30, "no ball at its start", (320, 400), BACKGROUND)
        pixel = shot.open(45)
        if pixel:
            shot.expect(pixel, 45, "the paddle's middle, 6 units left", (128, 432), PADDLE)
            shot.expect(pixel, 45, "the paddle's left end", (83, 432), PADDLE)
            shot.expect(pixel, 45, "no paddle at the middle", (320, 432), BACKGROUND)
        pixel = shot.open(90)
        if pixel:
            shot.expect(pixel, 90, "the paddle's middle, 6 units right", (512, 432), PADDLE)
            shot.expect(pixel, 90, "no paddle where it was", (128, 432), BACKGROUND)
    elif what == "bricks":
        pixel = shot.open(30)
        if pixel:
            for row, column in [(0, 0), (0, 7), (3, 0), (3, 5), (3, 7)]:
                shot.expect(pixel, 30, "brick %d,%d" % (row, column), brick_middle(row, column), BRICK)
            shot.expect(pixel, 30, "between the rows", (416, 128), BACKGROUND)
            shot.label(pixel, 30, SCORE_TEXT, SCORE_DIGITS, "0", BACKGROUND)
            shot.label(pixel, 30, LIVES_TEXT, LIVES_DIGITS, "3", BACKGROUND)
        pixel = shot.open(45)
        if pixel:
            shot.expect(pixel, 45, "brick 3,5 gone", brick_middle(3, 5), BACKGROUND)
            shot.expect(pixel, 45, "brick 3,4 still there", brick_middle(3, 4), BRICK)
            shot.expect(pixel, 45, "brick 2,5 still there", brick_middle(2, 5), BRICK)
            shot.label(pixel, 45, SCORE_TEXT, SCORE_DIGITS, "10", BACKGROUND)
        pixel = shot.open(90)
        if pixel:
            shot.label(pixel, 90, LIVES_TEXT, LIVES_DIGITS, "2", BACKGROUND)
    elif what == "effects":
        pixel = shot.open(33)
        if pixel:
            shot.expect(pixel, 33, "the sparks where brick 3,5 was", brick_middle(3, 5), SPARK)
        pixel = shot.open(60)
        if pixel:
            x, y = brick_middle(3, 5)
            for dx, dy in [(0, 0), (-16, 0), (16, 0), (0, 10), (0, -10)]:
                shot.expect(pixel, 60, "no sparks left at brick 3,5's place", (x + dx, y + dy), BACKGROUND)
    elif what == "game over":
        pixel = shot.open(300)
        if pixel:
            shot.expect(pixel, 300, "the game over scene's colour", (320, 400), GAME_OVER)
            for name, point in GAME_OVER_TEXT:
                shot.expect(pixel, 300, "the label's %s" % name, point, LABEL, INK_TOLERANCE)
            shot.expect(pixel, 300, "inside the 0 of 50", (340, 252), GAME_OVER)


def main(argv):
    source, build, frames_out = (os.path.abspath(a) for a in argv[1:4])
    check = Check()
    with open(os.path.join(source, GUIDE), encoding="utf-8") as f:
        guide = f.read()
    if not check.expect(SECOND_GAME in guide and NEXT_PART in guide, "the guide has its second game's part"):
        return 1
    start = guide.index(SECOND_GAME)
    part = guide[start:guide.index(NEXT_PART, start)]
    steps = guide_steps(part)
    commands = [s[1] for s in steps if s[0] == "command"]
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

    temp = tempfile.mkdtemp(prefix="breakout-")
    folder = os.path.join(temp, NAME)
    shutil.rmtree(os.path.join(build, "games", NAME), ignore_errors=True)
    os.makedirs(frames_out, exist_ok=True)
    env = headless_env()
    if os.path.realpath(build) != os.path.realpath(os.path.join(source, "build")):
        env["QUARN_BUILD_DIR"] = build
    env.setdefault("MONO_CRASH_NOFILE", "1")
    started = time.time()
    try:
        number = 0
        for step in steps:
            if step[0] == "block":
                _, action, path, block = step
                trouble = make_change(folder, action, path, block)
                check.expect(trouble is None, "made the change '%s %s'%s" % (action, path, ": " + trouble if trouble else ""))
                continue
            command, what = COMMANDS[number]
            number += 1
            run_command = step[1].replace("~/breakout", folder)
            if "--frames-out" in run_command:
                # Each run's frames on their own: none left from the run before may pass for its.
                shutil.rmtree(os.path.join(folder, "frames"), ignore_errors=True)
            print("$ " + run_command, flush=True)
            run = run_player(["bash", "-c", run_command], cwd=source, env=env, capture_output=True, text=True,
                             errors="replace", timeout=900)
            log = run.stdout + run.stderr
            if not check.expect(run.returncode == 0, "command %d (%s) ends with status 0 (%s)" % (number, what, run.status)):
                print(log[-6000:])
                return 1
            lines = [l.rstrip() for l in log.splitlines()]
            if what == "folder":
                check.expect(os.path.isdir(os.path.join(folder, "scripts")), "the folder is made")
            elif what == "device":
                check.expect(os.path.isfile(os.path.join(folder, "Device.cfg")), "the screen is copied")
            elif what == "finished":
                check.expect(True, "the folder made by the steps is data/examples/breakout/")
            else:
                check_run(check, what, lines, os.path.join(folder, "frames"), frames_out)
        written = tree_files_newer(source, build, started)
        check.expect(not written, "nothing written into the tree: %s" % written[:5])
    finally:
        shutil.rmtree(temp, ignore_errors=True)
        shutil.rmtree(os.path.join(build, "games", NAME), ignore_errors=True)
    print("%d failure(s)" % check.failures)
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
