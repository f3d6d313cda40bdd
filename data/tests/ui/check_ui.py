#!/usr/bin/env python3
"""Runs the UI kit test bundle headless on the full-AOT player with a scripted tap on the button
and a drag of the scroll window past its top.

  check_ui.py --play ./play --build-dir DIR --input TAP_AND_PULL --frames-out OUT

Every frame is written as a PNG (OUT/tap-and-pull). The tap gives the button
OnPressStateChanged(true), (false), OnSelectionChanged(true) and OnClicked, in that order. The drag
moves the content 6 px while it is inside, then half of the next 8 px: it is held 10 px past the
top (the window's top 10 rows show the green clear colour) and springs back to exactly 0; the
drag clicks nothing. The button is drawn on exact pixel edges: white border, red inside.
"""
import argparse
import os
import re
import shutil
import sys

from quarn_checks import png
from quarn_checks.player import headless_env, run_player

GREEN, RED, BLUE, WHITE = (0, 255, 0), (255, 0, 0), (0, 0, 255), (255, 255, 255)


def pixel(path, x, y):
    return png.open_frame(path, 64)[2](x, y)


def column(path, x, ys):
    return [pixel(path, x, y) for y in ys]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--play", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--input", required=True)
    parser.add_argument("--frames-out", required=True)
    args = parser.parse_args()

    folder = os.path.join(args.frames_out, "tap-and-pull")
    shutil.rmtree(folder, ignore_errors=True)
    env = headless_env(args.build_dir)
    done = run_player([args.play, "--no-build", "--frames", "150", "--input", args.input, "--frames-out", folder,
                       "--frame-every", "1"], env=env, capture_output=True, text=True, timeout=200)
    out = done.stdout + done.stderr

    def fail(message):
        sys.exit(message + "\n--- player output ---\n" + out)

    if done.returncode != 0:
        fail("the player failed: %s" % done.status)
    if "UI ready, root height 64" not in out:
        fail("the scene was not made")
    if "JIT compile" in out:
        fail("a method was compiled at run time")
    events = re.findall(r"UI event (\S+) (\S+(?: \S+)?)\n", out)
    want = [("ok", "OnPressStateChanged True"), ("ok", "OnPressStateChanged False"),
            ("ok", "OnSelectionChanged True"), ("ok", "OnClicked")]
    if events[:4] != want:
        fail("the tap's messages: %s" % events[:4])
    if ("content", "OnClicked") in events:
        fail("the drag clicked: %s" % events)

    ys = [float(v) for v in re.findall(r"UI frame \d+ content y (-?[0-9.]+)", out)]
    if not ys:
        fail("no content positions logged")
    if -6.0 not in ys or -10.0 not in ys:
        fail("expected the content at -6 (inside) and then -10 (half of 8 past the top): %s" % ys)
    pulled = ys.index(-10.0)
    if ys[:ys.index(-6.0)].count(0.0) != ys.index(-6.0) or ys[-1] != 0.0:
        fail("expected 0 before the drag and exactly 0 after the spring-back: %s" % ys)
    back = pulled + ys[pulled:].index(0.0)
    if back - pulled < 5:
        fail("the spring-back should take several frames: %s" % ys[pulled:back + 1])

    names = sorted(name for name in os.listdir(folder) if name.endswith(".png"))
    if not names:
        fail("no frames written")
    paths = [os.path.join(folder, name) for name in names]
    first, last = paths[0], paths[-1]
    # The button spans columns 8..55 and rows 4..27 (from the top); its border is 8 px wide.
    got = [pixel(first, x, 16) for x in (7, 8, 15, 16, 47, 48, 55, 56)]
    if got != [GREEN, WHITE, WHITE, RED, RED, WHITE, WHITE, GREEN]:
        fail("the button's middle row: %s" % got)
    got = column(first, 32, (3, 4, 11, 12, 19, 20, 27, 28))
    if got != [GREEN, WHITE, WHITE, RED, RED, WHITE, WHITE, GREEN]:
        fail("the button's middle column: %s" % got)
    # The window covers rows 36..59; at rest it shows the blue stripe, the yellow one is clipped.
    rest = column(last, 32, (35, 36, 59, 60))
    if rest != [GREEN, BLUE, BLUE, GREEN]:
        fail("the window at rest (last frame): %s" % rest)
    held = [p for p in paths if column(p, 32, (35, 36, 45, 46, 59, 60)) == [GREEN, GREEN, GREEN, BLUE, BLUE, GREEN]]
    if not held:
        fail("no frame shows the content held 10 px down")
    print("tap-and-pull: tap %s; held at -10 in %d frames, back at 0 after %d frames (%s)" % (
        " ".join(m for _, m in events[:4]), len(held), back - pulled, folder))


if __name__ == "__main__":
    main()
