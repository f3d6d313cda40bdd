#!/usr/bin/env python3
"""The frame statistics' overlay in a real window, shown and hidden with F3 as a person would.

  stats_window_test.py --bundle DIR --runs DIR --shots DIR

A fresh home whose first launch (headless, 60 frames) has passed the help, so the window opens on
the title screen: a bright cream picture with the yellow title box. F3 (a real key event through
xdotool) shows the overlay in the band at the bottom of the screen: at the named pixels of its
left padding, where the title picture is cream, a dark box, and light text pixels inside it; every
pixel above the band is the title's. F3 again hides it: the band is the title's again. Return
starts a game; F3 over the board shows the box in the band and leaves every pixel above it (the
score, the best, the pause button, the board) as the game drew them. The window run without
--stats prints no statistics lines. Then a window run with --stats 30 starts with the overlay
shown and prints its lines. The screenshots land in --shots as PNG.
"""
import os
import subprocess

import xwindow
from quarn_checks.player import run_player
from window_test import POINTS, SCALE, Output, differing, fail, settled, start_test

# The band the overlay keeps to: the window's (640 x 960) rows from BAND_TOP down, below the
# game's board, which ends at row 837.
BAND_TOP = 845
# Window pixels inside the overlay's box where no text is: its left padding at three heights; the
# title picture is cream there.
BOX_PIXELS = [(8, 870), (8, 905), (8, 940)]
# Where the box's text lines are (the first four lines' left part).
TEXT_AREA = (12, 852, 200, 56)
# The title box's yellow, above the band.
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


def unlike_above_band(a, b):
    """The pixels above the band that differ between a and b in any channel, and the first of them."""
    n, first = 0, None
    for y in range(BAND_TOP):
        for x in range(a.width):
            if a.pixel(x, y) != b.pixel(x, y):
                n += 1
                first = first or (x, y)
    return n, first


def overlay_problem(under):
    """None when the overlay is drawn in the band with every pixel above it as in `under`."""
    def problem(image):
        corners = [image.pixel(x, y) for x, y in BOX_PIXELS]
        if not all(dark(p) for p in corners):
            return "no dark box at %s: %s" % (BOX_PIXELS, corners)
        text = light_text(image)
        if text < 150:
            return "only %d light text pixels in the box's text area %s" % (text, TEXT_AREA)
        changed, first = unlike_above_band(under, image)
        if changed:
            return "%d pixels above the band (row %d) changed, the first at %s" % (changed, BAND_TOP, first)
        return None
    return problem


def wait_for_overlay(win, under, what, png_path, path):
    image = win.wait_for_picture(overlay_problem(under), what + ": the overlay in the band", png_path,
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
            title = settled(win, title_problem, "the title screen", os.path.join(args.shots, "1-title.png"), out_path)

            win.key("F3")
            text = wait_for_overlay(win, title, "after F3", os.path.join(args.shots, "2-overlay.png"), out_path)

            win.key("F3")

            def hidden(image):
                corners = [image.pixel(x, y) for x, y in BOX_PIXELS]
                changed = differing(title, image, (0, BAND_TOP, w, h - BAND_TOP))
                if not all(bright(p) for p in corners) or changed > 0:
                    return "%s at %s, %d pixels of the title's band unlike it" % (corners, BOX_PIXELS, changed)
                return None

            win.wait_for_picture(hidden, "after F3 again: the box gone", os.path.join(args.shots, "3-hidden.png"),
                                 fail=lambda m: fail(m, out_path))

            # A game: its score, best and board stay uncovered.
            win.key("Return")

            def game_drawn(image):
                changed = differing(title, image, (0, 0, w, BAND_TOP))
                return None if changed >= 2000 else "%d pixels changed from the title" % changed

            game = settled(win, game_drawn, "Return: the game's board on the screen",
                           os.path.join(args.shots, "4-game.png"), out_path)
            win.key("F3")
            wait_for_overlay(win, game, "F3 over the game", os.path.join(args.shots, "5-game-overlay.png"), out_path)
            if any(l.startswith("stats ") for l in Output(out_path, proc).lines()):
                fail("a window run without --stats printed statistics lines", out_path)
            print("overlay: dark at %s, %d light text pixels; gone after F3 again; over the game nothing above row %d "
                  "changed" % (BOX_PIXELS, text, BAND_TOP))
        finally:
            stop(proc)

        # --stats: the overlay from the start, and the lines.
        out_path = os.path.join(args.runs, "out-stats.txt")
        proc = start(screen, home, ["--stats", "30"], out_path)
        try:
            out = Output(out_path, proc)
            win = screen.find_window(proc.pid)
            out.wait_for(r"^stats frame=60 ", timeout=60)
            wait_for_overlay(win, title, "with --stats", os.path.join(args.shots, "6-stats-from-start.png"), out_path)
        finally:
            stop(proc)
    print("PASS")


if __name__ == "__main__":
    main()
