#!/usr/bin/env python3
"""Runs the sprite UI test bundle headless on the full-AOT player with one scripted touch file
and checks the logged values and the frames written as PNGs.

  check_spriteui.py --scenario pull|repeat --play ./play --build-dir DIR --input FILE --frames-out OUT

The scene (scripts/SpriteUISceneBehaviour.cs): a scroll area over x -2..1 whose content is a
layout stack (10 high, margins 1, spacing 1, three bands of 2: red, blue, red) and its
scrollbar on the right, x 1..2, with a yellow thumb. 16 pixels per unit; the clear is green.
At rest the window shows 16 green rows (the top margin), 32 red rows and 16 green rows.

pull: a drag one unit past the start, held and released. While held the content shows 0.875
units (14 pixels) past the start; after the release it springs back to exactly 0.
repeat: the forward button held for 1.7 s. The value steps 0.1 at the press and again 0.55,
1.0 and 1.45 s after it (real time), the content following by 0.6 units a step and the thumb by
0.15.
drag: the thumb pressed and dragged one unit down its travel of 1.5: the value goes to 2/3 and
the content to 4 units; while the thumb is held both step buttons show their hovered (cyan)
face, and white again after the release.
"""
import argparse
import os
import re
import shutil
import sys

from quarn_checks import png
from quarn_checks.player import headless_env, run_player

GREEN, RED, BLUE, YELLOW = (0, 255, 0), (255, 0, 0), (0, 0, 255), (255, 255, 0)
WHITE, CYAN = (255, 255, 255), (0, 255, 255)
FRAME_LINE = re.compile(r"SpriteUI frame (\d+) content y (-?[0-9.]+) bar (-?[0-9.]+) time ([0-9.]+)")


def pixel(path, x, y):
    return png.open_frame(path, 64)[2](x, y)


def shows(path, expected):
    """True when every (x, y) -> colour of `expected` holds in the frame."""
    return all(png.near(pixel(path, x, y), colour, 1) for (x, y), colour in expected.items())


def check_scene(out, fail):
    if "SpriteUI stack -1.000..-3.000 -4.000..-6.000 -7.000..-9.000 contentSize.y 10.000" not in out:
        fail("the stack did not place its bands at -1..-3, -4..-6, -7..-9 with content size 10")
    if "SpriteUI ready, content 10.000, scrollbar shown True" not in out:
        fail("the scroll area did not take content 10 from the stack, or hid its scrollbar")


def check_pull(rows, paths, fail):
    ys = [y for _, y, _, _ in rows]
    if -0.875 not in ys:
        fail("the held pull never showed 0.875 past the start: %s" % ys)
    pulled = ys.index(-0.875)
    if ys[-1] != 0.0 or ys[:pulled].count(0.0) != pulled:
        fail("expected 0 before the drag and exactly 0 after the spring-back: %s" % ys)
    back = pulled + ys[pulled:].index(0.0)
    if back - pulled < 3 or any(not -0.875 <= y <= 0.0 for y in ys[pulled:back]):
        fail("the spring-back should take several frames between -0.875 and 0: %s" % ys[pulled:back + 1])
    at_rest = {(24, 8): GREEN, (24, 24): RED, (24, 44): RED, (24, 56): GREEN}
    held = [p for p in paths if shows(p, {(24, 24): GREEN, (24, 40): RED, (24, 60): RED})]
    if not held:
        fail("no frame shows the content pulled 14 pixels down")
    if not shows(paths[0], at_rest) or not shows(paths[-1], at_rest):
        fail("the first and last frames should show the content at rest: %s" % [pixel(paths[-1], 24, y) for y in (8, 24, 44, 56)])
    return "held at -0.875 (%d frames pulled in the PNGs), back at 0 after %d frames" % (len(held), back - pulled)


def check_repeat(rows, paths, fail):
    changes = [(t, v) for i, (_, _, v, t) in enumerate(rows) if v != (rows[i - 1][2] if i else 0.0)]
    values = [round(v, 4) for _, v in changes]
    if values != [0.1, 0.2, 0.3, 0.4]:
        fail("expected the scrollbar at 0.1, 0.2, 0.3, 0.4: %s" % changes)
    pressed = changes[0][0]
    times = [t for _, _, _, t in rows]
    frame = times[-1] - times[-2]
    for (t, _), delay in zip(changes[1:], (0.55, 1.0, 1.45)):
        elapsed = t - pressed
        if not delay - 1e-3 < elapsed <= delay + frame + 1e-3:
            fail("a repeat %.4f s after the press, expected on the first frame after %.2f s: %s" % (elapsed, delay, changes))
    last = rows[-1]
    if abs(last[1] - 2.4) > 1e-4:
        fail("the content should follow the scrollbar to 0.4 of its range of 6: %s" % (last,))
    start = {(24, 8): GREEN, (24, 24): RED, (56, 20): YELLOW, (56, 29): GREEN}
    # Value 0.4: the content 2.4 units (38.4 pixels) up, the thumb 0.6 units (9.6 pixels) down.
    end = {(24, 4): RED, (24, 16): GREEN, (24, 40): BLUE, (24, 60): GREEN, (56, 20): GREEN, (56, 29): YELLOW}
    if not shows(paths[0], start):
        fail("the first frame should show the content at rest and the thumb at the top")
    if not shows(paths[-1], end):
        fail("the last frame should show the content 38 pixels up and the thumb 10 down: %s" % [pixel(paths[-1], x, y) for x, y in end])
    return "steps at %s s after the press" % ", ".join("%.4f" % (t - pressed) for t, _ in changes[1:])


def check_drag(rows, paths, fail):
    values = [v for _, _, v, _ in rows]
    if abs(values[-1] - 2.0 / 3.0) > 1e-3 or abs(rows[-1][1] - 4.0) > 1e-2:
        fail("the thumb dragged one unit of 1.5 should give 2/3 and the content 4: %s" % (rows[-1],))
    if values[0] != 0.0:
        fail("the scrollbar should start at 0: %s" % values[:5])
    hovered = {(56, 8): CYAN, (56, 56): CYAN}
    held = [p for p in paths if shows(p, hovered)]
    if not held:
        fail("no frame shows the step buttons hovered while the thumb is held")
    # Value 2/3: the thumb 1 unit down its track (rows 32..40), the content 4 units up: the blue
    # band over rows 0..32, a gap, the last red band from row 48.
    end = {(56, 8): WHITE, (56, 56): WHITE, (56, 36): YELLOW, (56, 20): GREEN, (24, 16): BLUE, (24, 40): GREEN, (24, 56): RED}
    if not shows(paths[-1], end):
        fail("the last frame should show white buttons, the thumb 16 pixels down and the last band: %s" % [pixel(paths[-1], x, y) for x, y in end])
    return "value %.4f, %d frames with the buttons hovered" % (values[-1], len(held))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scenario", required=True, choices=["pull", "repeat", "drag"])
    parser.add_argument("--play", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--input", required=True)
    parser.add_argument("--frames", default="100")
    parser.add_argument("--frames-out", required=True)
    args = parser.parse_args()

    folder = os.path.join(args.frames_out, args.scenario)
    shutil.rmtree(folder, ignore_errors=True)
    env = headless_env(args.build_dir)
    done = run_player([args.play, "--no-build", "--frames", args.frames, "--input", args.input, "--frames-out", folder,
                       "--frame-every", "1"], env=env, capture_output=True, text=True, timeout=200)
    out = done.stdout + done.stderr

    def fail(message):
        sys.exit(message + "\n--- player output ---\n" + out)

    if done.returncode != 0:
        fail("the player failed: %s" % done.status)
    if "Attempting to JIT compile method" in out:
        fail("a method was not compiled ahead of time")
    check_scene(out, fail)
    # The player writes its log to both streams: one row per frame.
    rows = sorted(dict((int(f), (int(f), float(y), float(v), float(t))) for f, y, v, t in FRAME_LINE.findall(out)).values())
    if not rows:
        fail("no frames logged")
    names = sorted(name for name in os.listdir(folder) if name.endswith(".png"))
    if not names:
        fail("no frames written")
    paths = [os.path.join(folder, name) for name in names]
    summary = {"pull": check_pull, "repeat": check_repeat, "drag": check_drag}[args.scenario](rows, paths, fail)
    print("%s: %s (%s)" % (args.scenario, summary, folder))


if __name__ == "__main__":
    main()
