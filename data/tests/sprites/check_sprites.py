#!/usr/bin/env python3
"""Runs the sprite test bundle headless on the full-AOT player and checks one case.

  check_sprites.py CASE --play ./play --build-dir DIR --inputs SRC --frames-out OUT

picture: frames 1 to 9 are written as PNGs (OUT/picture); the first shows the untinted sprite,
and the sprite's frames are untinted, then tinted, until the button replaces it, each read at three
named points. tap, off-and-on, release-off: the
scripted presses of <SRC>/<CASE>.txt on the button, checked against the lines it logs.
"""
import argparse
import os
import re
import shutil
import sys

from quarn_checks import png
from quarn_checks import player


def run_player(args, extra):
    env = player.headless_env(args.build_dir)
    done = player.run_player([args.play, "--no-build"] + extra, env=env, capture_output=True, text=True, timeout=200)
    if done.returncode != 0:
        sys.exit("the player failed: %s:\n%s\n%s" % (done.status, done.stdout, done.stderr))
    return done.stdout


def scene_lines(out):
    return [line.strip() for line in out.splitlines() if line.startswith("SpriteScene")]


def fail(message, out):
    sys.exit(message + "\n--- player output ---\n" + out)


UNTINTED = {(20, 32): (255, 0, 0), (44, 32): (0, 0, 255), (4, 4): (0, 255, 0)}
TINTED = {(20, 32): (127, 0, 0), (44, 32): (0, 0, 127), (4, 4): (0, 255, 0)}


def matches(rows, points):
    return all(all(abs(a - b) <= 1 for a, b in zip(rows[y][x], want)) for (x, y), want in points.items())


def check_picture(args):
    folder = os.path.join(args.frames_out, "picture")
    shutil.rmtree(folder, ignore_errors=True)
    out = run_player(args, ["--frames", "9", "--frames-out", folder, "--frame-every", "1"])
    names = sorted(name for name in os.listdir(folder) if name.endswith(".png"))
    frames = []
    for name in names:
        width, height, rows = png.read_rgb(os.path.join(folder, name))
        if (width, height) != (64, 64):
            fail("%s is %d x %d, not 64 x 64" % (name, width, height), out)
        frames.append((name, rows))
    if not frames or not matches(frames[0][1], UNTINTED):
        fail("the first frame does not show the untinted sprite: %s" % (
            {p: frames[0][1][p[1]][p[0]] for p in UNTINTED} if frames else "no frames"), out)
    # The frames before the button replaces the sprite: untinted, then tinted for good.
    picture = [(name, rows) for name, rows in frames if rows[32][20] != (255, 255, 255)]
    tinted = [name for name, rows in picture if matches(rows, TINTED)]
    untinted = [name for name, rows in picture if matches(rows, UNTINTED)]
    if not tinted or len(tinted) + len(untinted) != len(picture) or max(untinted) > min(tinted):
        fail("expected untinted frames, then tinted ones: untinted %s, tinted %s, of %s" % (untinted, tinted, [n for n, _ in picture]), out)
    print("picture: %s untinted, %s tinted (%s)" % (" ".join(untinted), " ".join(tinted), folder))


EXPECTED = {
    "tap": ["shows button_down", "button down", "shows button_pressed", "target got the click", "button up", "button click",
            "shows button_up"],
    "off-and-on": ["shows button_down", "button down", "shows button_up", "button up", "shows button_down", "button down",
                   "shows button_pressed", "target got the click", "button up", "button click", "shows button_up"],
    "release-off": ["shows button_down", "button down", "shows button_up", "button up"],
}


def check_presses(args):
    out = run_player(args, ["--frames", "120", "--input", os.path.join(args.inputs, args.case + ".txt")])
    lines = scene_lines(out)
    if "SpriteScene button ready" not in lines:
        fail("the button was not made", out)
    after = lines[lines.index("SpriteScene button ready") + 1:]
    got = [re.sub(r" at [0-9.]+$", "", line[len("SpriteScene "):]) for line in after]
    if got != EXPECTED[args.case]:
        fail("%s: expected\n  %s\nlogged\n  %s" % (args.case, "\n  ".join(EXPECTED[args.case]), "\n  ".join(got)), out)
    if args.case != "release-off":
        times = {}
        for line in after:
            m = re.match(r"SpriteScene shows (\S+) at ([0-9.]+)$", line)
            if m:
                times[m.group(1)] = float(m.group(2))
        held = times["button_up"] - times["button_pressed"]
        if not 0.3 <= held <= 0.3 + 2.5 / 60:
            fail("the pressed sprite stayed %.3f s, not 0.3 s" % held, out)
    print("%s: %d lines as expected" % (args.case, len(got)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=["picture", "tap", "off-and-on", "release-off"])
    parser.add_argument("--play", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--inputs", required=True)
    parser.add_argument("--frames-out", required=True)
    args = parser.parse_args()
    if args.case == "picture":
        check_picture(args)
    else:
        check_presses(args)


if __name__ == "__main__":
    main()
