#!/usr/bin/env python3
"""The shell's services on the screen of a real window, answered with the mouse as a person would.

  alert_window_test.py --bundle DIR --runs DIR --shots DIR

A fresh home whose online parameters announce a newer version, so the game's shell shows its
"Update" alert at launch (button 0 "YES", button 1 "NO"), and whose leaderboard file holds three
scores of the player. Both runs pass --verbose, which puts the service stand-ins' lines ("host
alert: ...") on standard output. First headless with --alert-button 1: the host answers the alert at once. Then in a window
on a 1920 x 1080 virtual screen: the alert is drawn over the title screen (the game dimmed around
its box); a click on the Rank button below the box reaches nothing; a click on the "NO" label,
found on the screen by its colour, answers the alert, and the run's "host alert:" lines are those
of the headless run. Resized to 1000 x 700 (letterboxed): Rank shows the leaderboard over the
picture, the player once with the best of the stored scores, and its Done label closes it; a game is started, paused and shared
(the sheet shows while the game stays paused), then resumed; the share sheet shows the screenshot
between its text and address until its Close label closes it, and Review shows the store's address on a
sheet of its own until its Close label closes it. Closing the window ends the player with status 0. The screenshots land in
--shots as PNG.
"""
import os
import subprocess
import time

import xwindow
from quarn_checks.player import describe_status, run_player
from window_test import POINTS, SCALE, Output, fail, near, settled, start_test

CATEGORY = "com.quarn.purrlo2048.bestscore"
EXPECTED_ALERT = ['host alert: shown: "Update" "NEW GAME!" buttons [0 "YES", 1 "NO"]',
                  'host alert: "Update" answered with button 1 "NO"']


def alert_lines(lines):
    return [l for l in lines if l.startswith("host alert: ")]


def is_label(p):
    """The overlays' button labels: a strong blue nothing of the game's own screens has."""
    r, g, b = p
    return b > 170 and r < 90 and 60 < g < 160


def labels(image, box):
    """The label pixels inside box (x, y, w, h)."""
    x0, y0, w, h = box
    return [(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w) if is_label(image.pixel(x, y))]


def centre(points):
    return (sum(p[0] for p in points) / len(points), sum(p[1] for p in points) / len(points))


def shown_labels(box, least=30):
    """A settled() readiness: at least `least` label pixels in box (x, y, w, h)."""
    def ready(image):
        n = len(labels(image, box))
        return None if n >= least else "%d label pixels in %s" % (n, box)
    return ready


def no_labels(image):
    n = len(labels(image, (0, 0, image.width, image.height)))
    return "%d label pixels on the screen" % n if n else None


def main():
    args, home = start_test()
    with open(os.path.join(home, "Library", "OnlineConfig.cfg"), "w") as f:
        f.write("version = 99.0\n")
    with open(os.path.join(home, "Library", "Leaderboard.txt"), "w") as f:
        f.write("%s 1536\n%s 4096\n%s 768\n" % (CATEGORY, CATEGORY, CATEGORY))
    player = os.path.join(home, "Quarn.app", "Quarn")
    env = dict(os.environ, MONO_CRASH_NOFILE="1")

    # The reference: headless, answered by --alert-button 1 (this first launch also passes the help).
    done = run_player([player, "--headless", "--home", home, "--frames", "120", "--alert-button", "1", "--verbose"],
                      env=env, capture_output=True, text=True, timeout=300)
    reference = alert_lines(done.stdout.splitlines())
    if done.returncode != 0 or reference != EXPECTED_ALERT:
        fail("headless --alert-button 1: %s, alert lines %r" % (done.status, reference))

    out_path = os.path.join(args.runs, "out.txt")
    with xwindow.VirtualScreen(1920, 1080) as screen:
        env = screen.env(env)
        with open(out_path, "w") as out:
            proc = subprocess.Popen([player, "--home", home, "-game-log", "-game-seed", "7", "--verbose"], env=env, stdout=out,
                                    stderr=subprocess.STDOUT)
        try:
            run(screen, proc, Output(out_path, proc), reference, args.shots)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
    print("PASS")


def run(screen, proc, out, reference, shots):
    win = screen.find_window(proc.pid)

    def shot(name):
        return os.path.join(shots, name + ".png")

    _, _, w, h = win.geometry()
    if (w, h) != (POINTS[0] * SCALE, POINTS[1] * SCALE):
        fail("the window is %d x %d, expected %d x %d" % (w, h, POINTS[0] * SCALE, POINTS[1] * SCALE))
    shown, _ = out.wait_for(r'^host alert: shown: "Update"', timeout=60)

    def both_labels(image):
        found = labels(image, (0, 0, w, h))
        yes, no = sum(1 for p in found if p[0] < w // 2), sum(1 for p in found if p[0] >= w // 2)
        return None if yes >= 30 and no >= 30 else "%d and %d label pixels left and right" % (yes, no)

    alert = settled(win, both_labels, "the update alert on the screen", shot("1-update-alert"), out.path)

    # The two labels, side by side on one row: YES left of the window's middle, NO right of it.
    found = labels(alert, (0, 0, w, h))
    yes = [p for p in found if p[0] < w // 2]
    no = [p for p in found if p[0] >= w // 2]
    if len(yes) < 30 or len(no) < 30:
        fail("the alert's labels are not on the screen (%d and %d label pixels)" % (len(yes), len(no)), out.path)
    (yes_x, yes_y), (no_x, no_y) = centre(yes), centre(no)
    if abs(yes_y - no_y) > 4 or not yes_x < w // 2 < no_x:
        fail("the labels are not side by side: YES at (%.0f, %.0f), NO at (%.0f, %.0f)" % (yes_x, yes_y, no_x, no_y))
    # The box's colour beside the YES label (inside its button), the game dimmed in the corner.
    box_pixel = alert.pixel(int(min(p[0] for p in yes)) - 20, int(yes_y))
    if min(box_pixel) < 238:
        fail("no alert box around the labels: %s beside YES" % (box_pixel,))

    # A click on the Rank button below the box: blocked, nothing answered, no leaderboard. What
    # did not happen has no line to wait for: a second to answer, and the leaderboard looked for
    # again once the screen has settled after NO (the game's frames went on).
    win.click(109 * SCALE, 322 * SCALE)
    time.sleep(1.0)
    if alert_lines(out.lines()[shown + 1:]) or any("leaderboard" in l for l in out.lines()):
        fail("a click beside the box got through to the game", out.path)

    win.click(no_x, no_y)
    answered, _ = out.wait_for(r'^host alert: "Update" answered', shown)
    lines = alert_lines(out.lines())
    if lines != reference:
        fail("the click answered with %r, --alert-button 1 with %r" % (lines, reference), out.path)
    after = settled(win, no_labels, "the alert leaving the screen", shot("2-after-no"), out.path)
    if any("leaderboard" in l for l in out.lines()):
        fail("a click beside the box got through to the game", out.path)
    corner, dimmed = after.pixel(6, 6), alert.pixel(6, 6)
    if not all(abs(dimmed[i] - corner[i] * 145 // 255) <= 8 for i in range(3)):
        fail("the game around the box was not dimmed: %s under the alert, %s after" % (dimmed, corner))

    # Resized and letterboxed, Rank: the leaderboard over the picture, its rows drawn, Done at
    # the bottom; the overlay and its buttons follow the picture's fit as the touches do.
    win.resize(1000, 700)
    _, _, w, h = win.wait_for_geometry(lambda g: g[2:] == (1000, 700), "the window resized to 1000 x 700",
                                       fail=lambda m: fail(m, out.path))
    scale = min(w / POINTS[0], h / POINTS[1])
    left, top = (w - POINTS[0] * scale) / 2, (h - POINTS[1] * scale) / 2

    def at(x, y):
        return left + x * scale, top + y * scale

    win.click(*at(109, 322))
    presented, _ = out.wait_for(r"^host view: leaderboard presented", answered)
    board = settled(win, shown_labels((0, h // 2, w, h // 2)), "the leaderboard on the screen",
                    shot("3-leaderboard-letterboxed"), out.path)
    if board.pixel(5, h // 2) != (0, 0, 0) or board.pixel(w - 5, h // 2) != (0, 0, 0):
        fail("the resized window has no black bars beside the picture")
    done = labels(board, (0, h // 2, w, h // 2))
    if len(done) < 30:
        fail("no Done label on the leaderboard", out.path)
    done_x, done_y = centre(done)
    if abs(done_x - at(160, 0)[0]) > 4 or not at(0, 408)[1] < done_y < at(0, 452)[1]:
        fail("the Done label is at (%.0f, %.0f), not at the bottom middle of the picture" % (done_x, done_y))
    x0, y0 = at(32, 100)
    x1, y1 = at(288, 210)
    ink = sum(1 for y in range(int(y0), int(y1), 2) for x in range(int(x0), int(x1), 2) if max(board.pixel(x, y)) < 60)
    if ink < 50:
        fail("the leaderboard shows no scores (%d dark pixels where its rows are)" % ink)
    # The file holds the player's score three times; the board lists the player once, with
    # the best: nothing is drawn where a second row would be.
    x0, y0 = at(40, 140)
    x1, y1 = at(280, 160)
    second = sum(1 for y in range(int(y0), int(y1), 2) for x in range(int(x0), int(x1), 2) if max(board.pixel(x, y)) < 60)
    if second:
        fail("the leaderboard lists the player more than once (%d dark pixels in its second row)" % second)
    win.click(*centre(done))
    out.wait_for(r"^host gamekit: leaderboard Done pressed", presented)
    out.wait_for(r"^host view: leaderboard dismissed", presented)
    settled(win, no_labels, "the leaderboard leaving the screen", shot("4-leaderboard-closed"), out.path)

    # Sharing from the pause menu: Start, pause, Share; the sheet shows while the game stays paused
    # (the share routine waits one second of real time; a wait in game time would never end with
    # the game paused, and the line's wait below would fail), with the screenshot between its text
    # and address, and Close ends it; then Resume.
    win.click(*at(160, 270))
    started, _ = out.wait_for(r"^TIME unlock ", presented, timeout=60)
    playing = settled(win, lambda image: None, "the game's board held still", shot("5-playing"), out.path)
    # The pause button may not take a press yet on a loaded machine: it is clicked until the game
    # pauses (a click on it while paused does nothing). The panel's buttons take presses once the
    # panel is up: its paper over the board, held still.
    paused, _ = out.press_until(lambda: win.click(*at(295, 27)), r"^TIME pause ", started)
    paper_at = tuple(int(v) for v in at(160, 330))

    def panel_up(image):
        if near(image.pixel(*paper_at), playing.pixel(*paper_at)):
            return "%s at %s, as before the pause" % (image.pixel(*paper_at), paper_at)
        return None

    settled(win, panel_up, "the pause panel on the screen", shot("5-pause-panel"), out.path)
    win.click(*at(160, 253))
    sheet, _ = out.wait_for(r"^host view: activity sheet presented", paused)
    if any(line.startswith("TIME resume ") for line in out.lines()[paused:]):
        fail("the game resumed before the share sheet showed", out.path)
    out.wait_for(r"^host share: items handed over in ", sheet)
    shared = settled(win, shown_labels((0, int(at(0, 410)[1]), w, h - int(at(0, 410)[1]))), "the share sheet on the screen",
                     shot("5-share-sheet"), out.path)
    # The sheet's button row (its address above is drawn in the labels' blue too).
    close = labels(shared, (0, int(at(0, 410)[1]), w, h - int(at(0, 410)[1])))
    if len(close) < 30:
        fail("no Close label on the share sheet", out.path)
    # The screenshot in the sheet's middle: the game's own colours, not the sheet's.
    x0, y0 = at(80, 140)
    x1, y1 = at(240, 320)
    picture = sum(1 for y in range(int(y0), int(y1), 3) for x in range(int(x0), int(x1), 3)
                  if min(shared.pixel(x, y)) < 200)
    if picture < 500:
        fail("the share sheet shows no picture (%d pixels of it)" % picture)
    win.click(*centre(close))
    out.wait_for(r"^host view: activity sheet dismissed", sheet)
    settled(win, no_labels, "the share sheet leaving the screen", shot("6-share-closed"), out.path)

    # Review on the same pause panel: a sheet with the store's address (in the labels' blue, in
    # the sheet's upper part) and its Close label at the bottom, which closes it.
    win.click(*at(215, 295))
    review, _ = out.wait_for(r"^host view: review page sheet presented", sheet)
    bottom = (0, int(at(0, 410)[1]), w, h - int(at(0, 410)[1]))
    reviewed = settled(win, shown_labels(bottom), "the review sheet on the screen", shot("7-review-sheet"), out.path)
    address = labels(reviewed, (0, int(at(0, 60)[1]), w, int(at(0, 200)[1] - at(0, 60)[1])))
    if len(address) < 100:
        fail("the review sheet shows no address (%d label pixels in its upper part)" % len(address), out.path)
    win.click(*centre(labels(reviewed, bottom)))
    out.wait_for(r"^host view: review page sheet dismissed", review)
    settled(win, no_labels, "the review sheet leaving the screen", shot("8-review-closed"), out.path)

    win.click(*at(160, 125))
    out.wait_for(r"^TIME resume ", review)
    print("the share sheet and the review sheet showed while paused")

    win.close()
    try:
        status = proc.wait(60)
    except subprocess.TimeoutExpired:
        fail("the player did not end within 60 s of closing its window", out.path)
    if status != 0:
        fail("closing the window ended the player: %s" % describe_status(status), out.path)
    print("alert answered by a click as by --alert-button 1: %s" % lines[-1])


if __name__ == "__main__":
    main()
