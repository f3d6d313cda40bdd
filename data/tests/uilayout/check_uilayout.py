#!/usr/bin/env python3
"""Runs one scene of the UI layout test bundle headless on the full-AOT player and checks it.

  check_uilayout.py SCENE --play ./play --build-dir DIR --home HOME --input SWIPE --frames-out OUT

picture    (64 x 64) the textured quad's own material shows the middle half of a four-column
           picture: green over columns 24-31, blue over 32-39, rows 24-39, black around it.
drag       (128 x 128) the swipe drags the window by exactly the finger's movement once the
           finger is past the 40-px drag distance, clicks nothing, and after the release the
           window glides, springs back and rests with its right edge on the clip's (x 40), where
           the last frame shows it.
placement  (640 x 1136) the anchored objects stand at their points, leave the animated object
           alone while its animation plays and pin it again the frame after; the fitted objects
           have their scales, and an unchanged area writes no scale.
"""
import argparse
import os
import re
import shutil
import sys

from quarn_checks import png
from quarn_checks.player import headless_env, run_player

BLACK, RED, GREEN, BLUE, WHITE = (0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)
FRAMES = {"picture": 10, "drag": 240, "placement": 60}


def run(args, folder, with_input):
    shutil.rmtree(folder, ignore_errors=True)
    env = headless_env(args.build_dir)
    command = [args.play, "--no-build", "--home", args.home, "--frames", str(FRAMES[args.scene])]
    if with_input:
        command += ["--input", args.input]
    if folder:
        command += ["--frames-out", folder, "--frame-every", "1" if args.scene == "picture" else "10"]
    done = run_player(command, env=env, capture_output=True, text=True, timeout=200)
    return done, done.stdout + done.stderr


def once_per_frame(rows):
    """The logged rows in frame order, one per frame (the player's log may repeat a line)."""
    seen = {}
    for row in rows:
        seen.setdefault(int(row[0]), row)
    return [seen[k] for k in sorted(seen)]


def pixel(path, x, y, size):
    return png.open_frame(path, size)[2](x, y)


def check_picture(args, out, fail):
    m = re.search(r"UILayout picture quad (\S+) at (\S+)\n", out)
    if not m or m.groups() != ("16x16x1", "-8,8"):
        fail("the quad was not snapped to 16 x 16 at (-8, 8): %s" % (m.groups() if m else "no line",))
    if "UILayout picture own material Quarn/UI texture Columns" not in out:
        fail("the quad made no material of its own for its texture")
    folder = os.path.join(args.frames_out, "picture")
    last = os.path.join(folder, sorted(f for f in os.listdir(folder) if f.endswith(".png"))[-1])
    want = {(24, 24): GREEN, (31, 24): GREEN, (24, 39): GREEN, (31, 39): GREEN,
            (32, 24): BLUE, (39, 24): BLUE, (32, 39): BLUE, (39, 39): BLUE,
            (23, 30): BLACK, (40, 30): BLACK, (30, 23): BLACK, (30, 40): BLACK, (0, 0): BLACK, (63, 63): BLACK}
    for (x, y), colour in sorted(want.items()):
        got = pixel(last, x, y, 64)
        if got != colour:
            fail("%s: pixel (%d, %d) is %s, not %s" % (last, x, y, got, colour))


def check_drag(args, out, fail):
    if "UILayout drag ready, window 16 wide at 0" not in out:
        fail("the drag scene was not made")
    events = re.findall(r"UILayout event (\S+) (\S+(?: \S+)?)\n", out)
    if ("Handle", "OnClicked") in events:
        fail("the drag clicked: %s" % events)
    if ("Handle", "OnPressStateChanged True") not in events or ("Handle", "OnPressStateChanged False") not in events:
        fail("the handle was not pressed and released: %s" % events)
    # (time, finger x or None, window x); the frame that lifts the finger (phase 3) counts as up.
    rows = [(float(t), None if f == "none" or p == "3" else float(f), float(w))
            for _, t, f, p, w in once_per_frame(re.findall(
                r"UILayout drag frame (\d+) time (\S+) finger (none|\S+) (?:phase (\d) )?window (\S+)\n", out))]
    pressed = [r for r in rows if r[1] is not None]
    if len(pressed) < 25:
        fail("the finger was down in %d frames only" % len(pressed))
    start = pressed[0][1]
    followed = 0
    for t, finger, window in pressed:
        if finger - start > 41.0:
            followed += 1
            if abs(window - (finger - start)) > 0.01:
                fail("at %.3f s the finger moved %.3f px but the window stands at %.3f" % (t, finger - start, window))
    if followed < 5:
        fail("the finger was past the drag distance in %d frames only" % followed)
    released = rows.index(pressed[-1]) + 1
    release_time = rows[released][0]
    after = [r for r in rows[released:] if r[0] >= release_time + 2.0]
    if not after:
        fail("the run ended before 2 s after the release")
    rest = after[0][2]
    if abs(rest - 40.0) > 0.5:
        fail("2 s after the release the window stands at %.3f, not 40 +- 0.5" % rest)
    if max(r[2] for r in rows) <= 48.0:
        fail("the window never went past the clip while dragged")
    # At rest the 16-px window covers columns 96-111 (its red handle over rows 56-71), the clip
    # ends at 112.
    folder = os.path.join(args.frames_out, "drag")
    last = os.path.join(folder, sorted(f for f in os.listdir(folder) if f.endswith(".png"))[-1])
    want = {(95, 64): BLACK, (96, 64): RED, (111, 64): RED, (112, 64): BLACK, (100, 44): WHITE, (100, 80): WHITE,
            (100, 39): BLACK, (100, 88): BLACK}
    for (x, y), colour in sorted(want.items()):
        got = pixel(last, x, y, 128)
        if got != colour:
            fail("%s: pixel (%d, %d) is %s, not %s" % (last, x, y, got, colour))


def check_placement(args, out, fail):
    rows = once_per_frame(re.findall(r"UILayout placement frame (\d+) topLeft (\S+) centred (\S+) animated (\S+) "
                                     r"playing (\S+) half (\S+) halfWritten (\S+) cover (\S+) contain (\S+)\n", out))
    if len(rows) < 40:
        fail("only %d placement lines" % len(rows))
    last = rows[-1]
    expect = {"topLeft": (1, "-203.00,360.00"), "centred": (2, "80.00,-100.00"), "animated": (3, "0.00,0.00"),
              "half": (5, "320.00,1136.00"), "cover": (7, "1600.00,1200.00"), "contain": (8, "1200.00,900.00")}
    for name, (index, value) in expect.items():
        if last[index] != value:
            fail("%s stands at %s, not %s" % (name, last[index], value))
    playing = [r for r in rows if r[4] == "True"]
    if len(playing) < 10:
        fail("the animation played in %d frames only" % len(playing))
    for r in playing:
        x, y = (float(v) for v in r[3].split(","))
        if y != 50.0 or not 100.0 <= x <= 200.0:
            fail("frame %s: the anchor moved the animated object while it played: %s" % (r[0], r[3]))
    # The animation ends after the behaviours' update of its last frame, so that frame still shows
    # its end; the frame after stands on the anchor.
    ended = rows.index(playing[-1]) + 1
    if rows[ended][3] != "200.00,50.00":
        fail("the frame the animation ended the object stands at %s, not at the animation's end" % rows[ended][3])
    if rows[ended + 1][3] != "0.00,0.00":
        fail("the frame after the animation the object stands at %s, not on its anchor" % rows[ended + 1][3])
    # The first frames fit and load; from then on nothing writes the unchanged scale.
    written = [r[0] for r in rows[2:] if r[6] == "True"]
    if written:
        fail("an unchanged area wrote the scale in frames %s" % written)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scene", choices=sorted(FRAMES))
    parser.add_argument("--play", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--home", required=True)
    parser.add_argument("--input", required=True)
    parser.add_argument("--frames-out", required=True)
    args = parser.parse_args()
    folder = os.path.join(args.frames_out, args.scene) if args.scene != "placement" else None
    done, out = run(args, folder, args.scene == "drag")

    def fail(message):
        sys.exit(message + "\n--- player output ---\n" + out)

    if done.returncode != 0:
        fail("the player failed: %s" % done.status)
    if "JIT compile" in out:
        fail("a method was compiled at run time")
    level = {"picture": 1, "drag": 2, "placement": 3}[args.scene]
    if ("level %d" % level) not in out:
        fail("the scene for this screen was not picked")
    {"picture": check_picture, "drag": check_drag, "placement": check_placement}[args.scene](args, out, fail)
    print("data.UILayout.%s: ok" % args.scene)


if __name__ == "__main__":
    main()
