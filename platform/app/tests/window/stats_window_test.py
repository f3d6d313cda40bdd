#!/usr/bin/env python3
"""The frame statistics' overlay in a real window, shown and hidden with F3 as a person would.

  stats_window_test.py --bundle DIR --runs DIR --shots DIR

A fresh home whose first launch (headless, 60 frames) has passed the help, so the window opens on
the title screen: a bright cream picture with the yellow title box. F3 (a real key event through
xdotool) shows the overlay: at the named pixels in its top left corner, where the title picture is
bright, a dark box, and light text pixels inside it; the title below the box is untouched. F3 again
hides it: those pixels are the title's again. The window run without --stats prints no statistics
lines. Then a window run with --stats 30 starts with the overlay shown and prints its lines. The
screenshots land in --shots as PNG.
"""
import os
import subprocess

import xwindow
from quarn_checks.player import run_player
from window_test import POINTS, SCALE, Output, differing, fail, start_test

# Window pixels (640 x 960) inside the overlay's box where no text is: its left padding at three
# heights and its top padding; the title picture is cream there.
BOX_PIXELS = [(14, 14), (14, 80), (14, 150), (120, 13), (300, 13)]
# Where the box's text lines are (the first four lines' left part).
TEXT_AREA = (18, 18, 300, 90)
# The title box's yellow, below the overlay.
TITLE_PIXEL = (320, 240)


def bright(p):
    return min(p) > 200


def dark(p):
    return max(p) < 110


def light_text(image):
    x0, y0, w, h = TEXT_AREA
    return sum(1 for y in range(y0, y0 + h) for x in range(x0, x0 + w) if bright(image.pixel(x, y)))


def title_problem(image):
    """None when the title screen is drawn (cream corner, yellow title box), else what is not."""
    r, g, b = image.pixel(*TITLE_PIXEL)
    if all(bright(image.pixel(x, y)) for x, y in BOX_PIXELS) and r > 200 and g > 180 and b < 90:
        return None
    return "%s at %s, %s at %s" % ([image.pixel(x, y) for x, y in BOX_PIXELS], BOX_PIXELS, (r, g, b), TITLE_PIXEL)


def overlay_problem(title):
    """None when the overlay is drawn over the title, else what is not."""
    def problem(image):
        corners = [image.pixel(x, y) for x, y in BOX_PIXELS]
        if not all(dark(p) for p in corners):
            return "no dark box at %s: %s" % (BOX_PIXELS, corners)
        text = light_text(image)
        if text < 300:
            return "only %d light text pixels in the box's text area %s" % (text, TEXT_AREA)
        if image.pixel(*TITLE_PIXEL) != title.pixel(*TITLE_PIXEL):
            return "the title below the box changed: %s at %s" % (image.pixel(*TITLE_PIXEL), TITLE_PIXEL)
        return None
    return problem


def wait_for_overlay(win, title, what, png_path, path):
    image = win.wait_for_picture(overlay_problem(title), what + ": the overlay over the title", png_path,
                                 fail=lambda m: fail(m, path))
    return light_text(image)


def start(screen, home, extra, out_path):
    env = screen.env(dict(os.environ, MONO_CRASH_NOFILE="1"))
    with open(out_path, "w") as out:
        return subprocess.Popen([os.path.join(home, "Quarn.app", "Quarn"), "--home", home] + extra, env=env,
                                stdout=out, stderr=subprocess.STDOUT)


def stop(proc):
    if proc.poll() is None:
        proc.kill()
        proc.wait()


def main():
    args, home = start_test()
    player = os.path.join(home, "Quarn.app", "Quarn")
    first = run_player([player, "--headless", "--home", home, "--frames", "60"],
                       env=dict(os.environ, MONO_CRASH_NOFILE="1"), capture_output=True, text=True, timeout=300)
    if first.returncode != 0:
        fail("the first (headless) launch failed: %s" % first.status)

    with xwindow.VirtualScreen(1920, 1080) as screen:
        out_path = os.path.join(args.runs, "out.txt")
        proc = start(screen, home, [], out_path)
        try:
            win = screen.find_window(proc.pid)
            _, _, w, h = win.geometry()
            if (w, h) != (POINTS[0] * SCALE, POINTS[1] * SCALE):
                fail("the window is %d x %d, expected %d x %d" % (w, h, POINTS[0] * SCALE, POINTS[1] * SCALE))
            title = win.wait_for_picture(title_problem, "the title screen", os.path.join(args.shots, "1-title.png"),
                                         fail=lambda m: fail(m, out_path))

            win.key("F3")
            text = wait_for_overlay(win, title, "after F3", os.path.join(args.shots, "2-overlay.png"), out_path)

            win.key("F3")

            def hidden(image):
                corners = [image.pixel(x, y) for x, y in BOX_PIXELS]
                changed = differing(title, image, (0, 0, w, 200))
                if not all(bright(p) for p in corners) or changed > 0:
                    return "%s at %s, %d pixels of the title's top unlike it" % (corners, BOX_PIXELS, changed)
                return None

            win.wait_for_picture(hidden, "after F3 again: the box gone", os.path.join(args.shots, "3-hidden.png"),
                                 fail=lambda m: fail(m, out_path))
            if any(l.startswith("stats ") for l in Output(out_path, proc).lines()):
                fail("a window run without --stats printed statistics lines", out_path)
            print("overlay: dark at %s, %d light text pixels; gone after F3 again" % (BOX_PIXELS, text))
        finally:
            stop(proc)

        # --stats: the overlay from the start, and the lines.
        out_path = os.path.join(args.runs, "out-stats.txt")
        proc = start(screen, home, ["--stats", "30"], out_path)
        try:
            out = Output(out_path, proc)
            win = screen.find_window(proc.pid)
            out.wait_for(r"^stats frame=60 ", timeout=60)
            wait_for_overlay(win, title, "with --stats", os.path.join(args.shots, "4-stats-from-start.png"), out_path)
        finally:
            stop(proc)
    print("PASS")


if __name__ == "__main__":
    main()
