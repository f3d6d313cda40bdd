#!/usr/bin/env python3
"""The shipped game in a real window on a 1920 x 1080 virtual screen, played with the mouse and the
keyboard as a person would.

  window_test.py --bundle DIR --runs DIR --shots DIR

From a fresh home (a linked copy of the bundle, a 320 x 480 point screen at scale 2): the window
opens at the game's 640 x 960 pixels; on the first launch's help Return presses Next and Space
Play; exactly vertical mouse drags down and up, then Left and D, each move the board (its LOG
lines, and the board's pixels change); Escape pauses (the pause panel is on the screen) and
Return resumes; a mouse click on the pause button and one on Resume do the same; resized to
1000 x 700 the picture is letterboxed (black bars left and right, its aspect kept) and a vertical
drag there still moves the board; moved to (123, 45) and closed, the window ends the player through
its will-terminate message with status 0, the first-launch preference kept; started again in the
same home, the window opens at that size and place, still letterboxed. The screenshots land in
--shots as PNG.
"""
import argparse
import os
import re
import subprocess
import sys
import time

import xwindow
from quarn_checks import player

# The game's screen: 320 x 480 points at scale 2; points are window pixels / 2 in a 640 x 960 window.
POINTS = (320, 480)
SCALE = 2


# Where the resized window is moved before it is closed (screen pixels, its top left).
CLOSED_AT = (123, 45)


def fail(message, out_path=None):
    text = ""
    if out_path and os.path.exists(out_path):
        with open(out_path, errors="replace") as f:
            lines = [l for l in f.read().splitlines() if not l.startswith("GL_")]
        text = "\n--- player output (last lines) ---\n" + "\n".join(lines[-60:])
    sys.exit("FAIL: " + message + text)


class Output:
    """The player's standard output, read as it grows."""

    def __init__(self, path, proc):
        self.path, self.proc = path, proc

    def lines(self):
        with open(self.path, errors="replace") as f:
            return f.read().splitlines()

    def find(self, pattern, after=0):
        """The index and match of the first line at or after index `after` matching `pattern`, or None."""
        regex = re.compile(pattern)
        for i, line in enumerate(self.lines()[after:], after):
            m = regex.search(line)
            if m:
                return i, m
        return None

    def wait_for(self, pattern, after=0, timeout=60):
        """The index and match of the first line at or after index `after` matching `pattern`."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            found = self.find(pattern, after)
            if found:
                return found
            if self.proc.poll() is not None:
                fail("the player ended (%s) before a line matching %r" % (player.describe_status(self.proc.returncode), pattern),
                     self.path)
            time.sleep(0.1)
        fail("no line matching %r within %d s" % (pattern, timeout), self.path)

    def press_until(self, press, pattern, after=0, every=1.0, timeout=60):
        """Runs press() until a line matching `pattern` shows at or after index `after`, again after
        each `every` seconds without it: for a button the game may not take yet (a tap button takes
        one press per 0.2 s of game time, and a loaded machine's frames come late), where a press it
        already took does nothing more. The `timeout` is a hang guard only."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            press()
            again = min(deadline, time.time() + every)
            while time.time() < again:
                found = self.find(pattern, after)
                if found:
                    return found
                if self.proc.poll() is not None:
                    fail("the player ended (%s) before a line matching %r" % (
                        player.describe_status(self.proc.returncode), pattern), self.path)
                time.sleep(0.1)
        fail("no line matching %r within %d s of pressing" % (pattern, timeout), self.path)


def fresh_home(bundle, run):
    """A fresh home in <run>/home at the game's screen, with a linked copy of the bundle; returns the home."""
    return os.path.dirname(os.path.dirname(player.fresh_home(bundle, run, "%dx%d@%d" % (POINTS[0], POINTS[1], SCALE))))


def differing(a, b, box):
    """How many pixels of box (x, y, w, h) differ by more than 24 in some channel."""
    x0, y0, w, h = box
    n = 0
    for y in range(y0, y0 + h, 2):
        for x in range(x0, x0 + w, 2):
            pa, pb = a.pixel(x, y), b.pixel(x, y)
            if max(abs(pa[i] - pb[i]) for i in range(3)) > 24:
                n += 1
    return n


def settled(win, ready, what, png_path, out_path=None, interval=0.7):
    """A screenshot once ready(image) is None (the awaited picture is drawn; else it names what is
    missing) and the next screenshot `interval` seconds later agrees with it in every pixel."""
    previous = [None]

    def problem(image):
        why = ready(image)
        before, previous[0] = previous[0], (image if why is None else None)
        if why is not None:
            return why
        if before is None:
            return "drawn, not yet held still for %.1f s" % interval
        changed = differing(before, image, (0, 0, image.width, image.height))
        return "%d pixels changed within %.1f s" % (changed, interval) if changed else None

    return win.wait_for_picture(problem, what, png_path, fail=lambda m: fail(m, out_path), every=interval)


def start_test():
    """The window tests' common start: their arguments (--bundle, --runs, --shots), the X tools
    they need, the screenshots' folder and a fresh home. Returns (args, home)."""
    ap = argparse.ArgumentParser()
    ap.add_argument("--bundle", required=True)
    ap.add_argument("--runs", required=True)
    ap.add_argument("--shots", required=True)
    args = ap.parse_args()
    missing = xwindow.missing_tools()
    if missing:
        fail("missing %s (scripts/setup installs xvfb, xdotool and x11-apps)" % ", ".join(missing))
    os.makedirs(args.shots, exist_ok=True)
    return args, fresh_home(args.bundle, args.runs)


def near(p, q, tolerance=12):
    return all(abs(p[i] - q[i]) <= tolerance for i in range(3))


def main():
    args, home = start_test()
    out_path = os.path.join(args.runs, "out.txt")

    with xwindow.VirtualScreen(1920, 1080) as screen:
        env = screen.env()
        env["MONO_CRASH_NOFILE"] = "1"
        with open(out_path, "w") as out:
            proc = subprocess.Popen([os.path.join(home, "Quarn.app", "Quarn"), "--home", home, "-game-log", "-game-seed", "7"],
                                    env=env, stdout=out, stderr=subprocess.STDOUT)
        try:
            run(screen, proc, Output(out_path, proc), home, args.shots)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        # Reopened in the same home: the window comes back at the size and place it was closed at.
        again_path = os.path.join(args.runs, "out-again.txt")
        with open(again_path, "w") as out:
            proc = subprocess.Popen([os.path.join(home, "Quarn.app", "Quarn"), "--home", home, "-game-log", "-game-seed", "7"],
                                    env=env, stdout=out, stderr=subprocess.STDOUT)
        try:
            reopen(screen, proc, Output(again_path, proc), args.shots)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
    print("PASS")


def run(screen, proc, out, home, shots):
    win = screen.find_window(proc.pid)
    _, _, w, h = win.geometry()
    if (w, h) != (POINTS[0] * SCALE, POINTS[1] * SCALE):
        fail("the window is %d x %d, expected the game's %d x %d pixels on a 1920 x 1080 screen"
             % (w, h, POINTS[0] * SCALE, POINTS[1] * SCALE))

    def point(x, y):
        """Game points to window pixels (640 x 960 window)."""
        return x * SCALE, y * SCALE

    def shot_path(name):
        return os.path.join(shots, name + ".png")

    # The first launch shows the help; wait until its first page is drawn (it stays put).
    out.wait_for(r"^-> applicationDidBecomeActive\(\)|^-> applicationDidFinishLaunching", timeout=60)
    black = xwindow.Image(w, h, bytes(w * h * 3))

    def drawn(image):
        lit = differing(image, black, (0, 0, w, h))
        return None if lit > 1000 else "only %d pixels drawn" % lit

    help1 = settled(win, drawn, "the help page settling on the screen", shot_path("1-help-page1"), out.path, 1.0)
    win.key("Return")

    def turned(image):
        changed = differing(help1, image, (0, 0, w, h))
        return None if changed >= 2000 else "%d pixels changed" % changed

    help2 = win.wait_for_picture(turned, "Return turning the help to its second page", shot_path("2-help-page2"),
                                 fail=lambda m: fail(m, out.path))
    win.key("space")
    start, _ = out.wait_for(r"^LOG n=0 dir=- result=start ", timeout=60)
    unlocked, _ = out.wait_for(r"^TIME unlock ", start)
    board_box = (60, 200, 520, 640)   # the board's cells in the 640 x 960 window

    def game_drawn(image):
        changed = differing(help2, image, (0, 0, w, h))
        return None if changed >= 2000 else "%d pixels changed from the help's second page" % changed

    before = settled(win, game_drawn, "the game's board on the screen", shot_path("3-game-start"), out.path, 0.5)

    moves = 0
    last = unlocked

    def expect_move(letter, what):
        nonlocal moves, last
        i, m = out.wait_for(r"^LOG n=(\d+) dir=(\w) result=moved ", last + 1)
        moves += 1
        if m.group(1) != str(moves) or m.group(2) != letter:
            fail("%s: expected move %d %s, logged %s" % (what, moves, letter, out.lines()[i]), out.path)
        last, _ = out.wait_for(r"^TIME unlock ", i)
        time.sleep(0.2)

    # Exactly vertical drags (dx = 0) in the board's middle column, then the keys.
    x = w // 2
    win.drag(x, 400, x, 700)
    expect_move("D", "a vertical drag down")
    win.drag(x, 700, x, 400)
    expect_move("U", "a vertical drag up")
    win.key("Left")
    expect_move("L", "the Left key")
    win.key("d")
    expect_move("R", "the D key")
    def board_changed(image):
        changed = differing(before, image, board_box)
        return None if changed >= 200 else "%d of the board's pixels changed" % changed

    moved = settled(win, board_changed, "the board's pixels changing after four moves", shot_path("4-after-moves"),
                    out.path, 0.5)

    # Escape: the pause panel (its paper covers the board's middle); Return: Resume.
    paper_at = point(160, 330)
    board_pixel = moved.pixel(*paper_at)
    win.key("Escape")
    i, _ = out.wait_for(r"^TIME pause ", last)

    def panel_shown(image):
        if near(image.pixel(*paper_at), board_pixel) or differing(moved, image, board_box) < 5000:
            return "%s at %s, %d of the board's pixels changed" % (image.pixel(*paper_at), paper_at,
                                                                   differing(moved, image, board_box))
        return None

    paused = settled(win, panel_shown, "Escape: the pause panel on the screen", shot_path("5-paused-by-escape"),
                     out.path, 0.5)
    paper = paused.pixel(*paper_at)
    win.key("Return")
    i, _ = out.wait_for(r"^TIME resume ", i)

    def at_paper(colour, what):
        return lambda image: None if near(image.pixel(*paper_at), colour) else "%s at %s, %s %s" % (
            image.pixel(*paper_at), paper_at, what, colour)

    win.wait_for_picture(at_paper(board_pixel, "the board's"), "Return: the pause panel leaving the screen",
                         shot_path("6-resumed-by-return"), fail=lambda m: fail(m, out.path))

    # The same with the mouse: the pause button (top right), then Resume on the panel. The pause
    # button takes a press 0.2 s of game time after the last one it took, so it is clicked until
    # the game pauses; a click on it while paused does nothing.
    i, _ = out.press_until(lambda: win.click(*point(295, 27)), r"^TIME pause ", i)
    win.wait_for_picture(at_paper(paper, "the panel's"), "a click on the pause button showing the pause panel",
                         shot_path("7-paused-by-click"), fail=lambda m: fail(m, out.path))
    win.click(*point(160, 125))
    i, _ = out.wait_for(r"^TIME resume ", i)
    last = i

    # Resized wider than the picture: black bars left and right, the picture 700 high and
    # 700 * 2 / 3 wide in the middle, and a vertical drag there moves the board.
    win.resize(1000, 700)
    _, _, rw, rh = win.wait_for_geometry(lambda g: g[2:] == (1000, 700), "the window resized to 1000 x 700",
                                         fail=lambda m: fail(m, out.path))
    pw = round(rh * POINTS[0] / POINTS[1])
    left = (rw - pw) // 2

    def letterboxed(image):
        for px, py in ((5, rh // 2), (left - 4, rh // 3), (rw - 5, rh // 2), (left + pw + 3, 2 * rh // 3)):
            if image.pixel(px, py) != (0, 0, 0):
                return "%s at (%d, %d), expected a black bar" % (image.pixel(px, py), px, py)
        # The picture's own background just inside its edges (the cream of the game's camera).
        for px, py in ((left + 3, 10), (left + pw - 4, 10)):
            if max(image.pixel(px, py)) < 200:
                return "the picture does not reach %d..%d (%s at (%d, %d))" % (left, left + pw, image.pixel(px, py),
                                                                                px, py)
        return None

    win.wait_for_picture(letterboxed, "resized to %d x %d: the picture letterboxed" % (rw, rh),
                         shot_path("8-resized-1000x700"), fail=lambda m: fail(m, out.path))
    win.drag(rw // 2, rh * 0.3, rw // 2, rh * 0.6)
    expect_move("D", "a vertical drag in the resized window")
    win.move(*CLOSED_AT)
    win.wait_for_geometry(lambda g: g == CLOSED_AT + (1000, 700), "the window moved to %s" % (CLOSED_AT,),
                          fail=lambda m: fail(m, out.path))

    # Closing the window: the normal shutdown, status 0, the preferences kept.
    win.close()
    try:
        status = proc.wait(60)
    except subprocess.TimeoutExpired:
        fail("the player did not end within 60 s of closing its window", out.path)
    if status != 0:
        fail("closing the window ended the player: %s" % player.describe_status(status), out.path)
    out.wait_for(r"^-> applicationWillTerminate\(\)$", last, timeout=1)
    prefs = os.path.join(home, "Library", "Preferences", "quarn.defaults")
    with open(prefs, "rb") as f:
        if b"purrloFirstRun" not in f.read():
            fail("the first-launch preference is not in %s" % prefs)
    print("window 640 x 960; %d moves by drags and keys; paused and resumed by keys and clicks; letterboxed at %d x %d"
          % (moves, rw, rh))


def reopen(screen, proc, out, shots):
    win = screen.find_window(proc.pid)
    out.wait_for(r"^-> applicationDidBecomeActive\(\)|^-> applicationDidFinishLaunching", timeout=60)
    win.wait_for_geometry(lambda g: g == CLOSED_AT + (1000, 700),
                          "reopened at the size and place it was closed at, %s" % (CLOSED_AT + (1000, 700),),
                          fail=lambda m: fail(m, out.path))
    # Still letterboxed: black bars beside the picture, the picture's cream inside its edges.
    pw = round(700 * POINTS[0] / POINTS[1])
    left = (1000 - pw) // 2

    def letterboxed(picture):
        for px, py in ((5, 350), (left - 4, 233), (995, 350)):
            if picture.pixel(px, py) != (0, 0, 0):
                return "%s at (%d, %d), expected a black bar" % (picture.pixel(px, py), px, py)
        if max(picture.pixel(left + 3, 10)) < 200:
            return "the picture does not start at %d (%s at (%d, 10))" % (left, picture.pixel(left + 3, 10), left + 3)
        return None

    win.wait_for_picture(letterboxed, "reopened: the picture letterboxed", os.path.join(shots, "9-reopened-1000x700.png"),
                         fail=lambda m: fail(m, out.path))
    win.close()
    try:
        status = proc.wait(60)
    except subprocess.TimeoutExpired:
        fail("the reopened player did not end within 60 s of closing its window", out.path)
    if status != 0:
        fail("closing the reopened window ended the player: %s" % player.describe_status(status), out.path)
    print("reopened at 1000 x 700 in %s, letterboxed" % (CLOSED_AT,))


if __name__ == "__main__":
    main()
