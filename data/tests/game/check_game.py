#!/usr/bin/env python3
"""Plays the shipped game headless on the full-AOT player and checks one case.

  check_game.py CASE --play ./play --bundle DIR --inputs SRC --runs RUNS --frames-out OUT

Each run starts from a fresh home (a linked copy of the bundle) with -start-game, so the game
scene opens at once. The board logs "LOG ..." after its start tiles and after each accepted move,
"FINAL ..." once the game-over bonus is in, "TIME <moment> t=<game time> frame=<n>" lines for
the moments of the turn flow and of pause and resume, and "PANEL ..." with the digits the game-over
panel's displays show; the cases check those against an independent model of the moves
(board_model.py) and the scripted input.

seeded:   the shipped demo (game/data/demo.txt) with one seed, twice: identical LOG lines, at least
          40 accepted moves to game over, every move as the model makes it, each dir the swipe given.
lock:     a swipe recognised during the input lock is taken when the lock clears only while the
          finger stays down; one lifted before is dropped.
stuck:    a full board without a move ends the game 2.1 s after the last spawn, with three times
          every tile added before FINAL; the game-over panel as drawn and its digits, its Share
          button (the screen as PNG data in Documents/scoreShare.jpg, handed to the share sheet),
          and the best score: new on the first game, not on a second with the same score, kept on
          a third, lower one, whose pause tap during the game-over sequence is refused; each game
          reports the best, then its score.
pausewait: a pause while the spawn after a move is due holds the spawn until the resume.
pauseshare: Share on the pause panel shows the share sheet within 2 s, the game still paused.
win:      two 1024 + 1024 merges in one move: the game ends with moves left, the win sound 0.5 s
          after the flip-in, and the game-over sequence (and its bonus) runs once.
keys:     the demo's swipes as arrow and W A S D key presses log the same LOG and FINAL lines as the
          swipes; Escape and P pause, Space and Return resume.
keyFrame: an arrow key moves the board in the frame it arrives (the frame of the resume key before
          it, which the pause screen reads itself, plus the keys' distance), also with the scene's
          swipe detector listed after the board: the detector's lower execution order makes it; the
          swapped scene built without that order moves the board a frame late.
screens:  pictures read at named points: the help on the first launch and after Next, the title on
          the second launch, tiles of known values in their colours, the pause panel; a swipe while
          paused moves nothing, one after Resume does.
GameOverScreen: the end of a game that ends in one move, as a player sees it: while playing the best
          beside the score (0, then the first game's score in a second game); at the end the cover
          over the whole view, every tile whole (both sides of each in its colour, dimmed), the
          banner over the header and the score and best boxes with their whole numbers; and a win
          (two 2048 tiles made in one move) whose 2048 tiles stay in front of the cover.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

import board_model
from quarn_checks import png
from quarn_checks.player import fresh_home, headless_env, run_player

HERE = os.path.dirname(os.path.abspath(__file__))

FRAME = 1.0 / 60.0   # headless at the 60 frames per second the screen set-up asks for


def fail(message, out=""):
    sys.exit(message + ("\n--- player output (last lines) ---\n" + "\n".join(out.splitlines()[-80:]) if out else ""))


def play(player, args, timeout=300):
    env = headless_env()
    done = run_player([player, "--headless", "-game-log"] + args, env=env, capture_output=True, text=True, timeout=timeout)
    out = done.stdout + done.stderr
    if done.returncode != 0:
        fail("the player failed: %s" % done.status, out)
    return out


def parse_cells(text):
    return [int(v) for v in text.split(",")]


LOG = re.compile(r"^LOG n=(\d+) dir=([URDL-]) result=(start|moved)(?: spawn=(\d),(\d),(\d+))? score=(\d+) state=(\d+) board=([-0-9,]+)$")
FINAL = re.compile(r"^FINAL state=(\d+) score=(\d+) board=([-0-9,]+)$")
TIME = re.compile(r"^TIME (.+) t=([0-9.]+) frame=(\d+)$")


def lines(out, prefix):
    return [line.strip() for line in out.splitlines() if line.startswith(prefix)]


def moments(out):
    found = []
    for line in lines(out, "TIME "):
        m = TIME.match(line)
        if m:
            found.append((m.group(1), float(m.group(2))))
    return found


def moment_frames(out, what):
    """The frames of the TIME lines of one moment (frames count on while game time stands still)."""
    return [int(m.group(3)) for m in (TIME.match(line) for line in lines(out, "TIME ")) if m and m.group(1) == what]


PANEL = re.compile(r"^PANEL best=(\S+) score=(\S+) newBest=([01])$")


def panel_shown(out):
    """(best digits, score digits, new-best marker) as the game-over panel's displays show them."""
    found = [PANEL.match(line) for line in lines(out, "PANEL ")]
    if len(found) != 1 or found[0] is None:
        fail("expected one PANEL line: %s" % lines(out, "PANEL "), out)
    return found[0].group(1), found[0].group(2), found[0].group(3)


def check_moves(out):
    """Checks every LOG line against the model; returns (logs, final) as parsed tuples."""
    logs = []
    for line in lines(out, "LOG "):
        m = LOG.match(line)
        if not m:
            fail("malformed line: " + line, out)
        logs.append(m)
    if not logs or logs[0].group(3) != "start" or logs[0].group(4) is not None:
        fail("the first LOG line is not the start line", out)
    for k, m in enumerate(logs):
        if int(m.group(1)) != k:
            fail("LOG line %d is numbered %s" % (k, m.group(1)), out)
    # The scene's start has the pause screen set the state to playing before the board starts.
    if logs[0].group(8) != "2":
        fail("the start line reports state %s, not 2 (playing)" % logs[0].group(8), out)
    for before, after in zip(logs, logs[1:]):
        cells, gained, changed = board_model.move(parse_cells(before.group(9)), board_model.LETTERS[after.group(2)])
        if not changed:
            fail("move %s: %s does not change the board" % (after.group(1), after.group(2)), out)
        x, y, v = int(after.group(4)), int(after.group(5)), int(after.group(6))
        if cells[y * 4 + x] != -1 or v not in (2, 4):
            fail("move %s: spawn %d,%d,%d lands on a taken cell or is no 2 or 4" % (after.group(1), x, y, v), out)
        cells[y * 4 + x] = v
        if cells != parse_cells(after.group(9)):
            fail("move %s (%s): the model gives %s, the game %s" % (after.group(1), after.group(2), cells, after.group(9)), out)
        if int(after.group(7)) != int(before.group(7)) + gained:
            fail("move %s: score %s, the model %d" % (after.group(1), after.group(7), int(before.group(7)) + gained), out)
    finals = lines(out, "FINAL ")
    final = FINAL.match(finals[0]) if len(finals) == 1 else None
    return logs, final, finals


def expect_near(what, got, want, out, slack=2 * FRAME):
    if abs(got - want) > slack:
        fail("%s at %.3f s, expected %.3f s (within %.3f)" % (what, got, want, slack), out)


def case_seeded(args):
    demo = os.path.join(args.data, "demo.txt")
    outs = []
    for run in ("first", "second"):
        player = fresh_home(args.bundle, os.path.join(args.runs, "seeded-" + run))
        extra = ["-start-game", "-game-seed", "1234", "--input", demo, "--frames", "9000"]
        if run == "first":
            frames = os.path.join(args.frames_out, "demo")
            shutil.rmtree(frames, ignore_errors=True)
            extra += ["--frames-out", frames, "--frame-every", "300"]
        outs.append(play(player, extra, timeout=600))
    first, second = outs
    if lines(first, "GameBoard seed ") != ["GameBoard seed 1234"]:
        fail("the board did not log its seed once", first)
    logs, final, finals = check_moves(first)
    if lines(first, "LOG ") + finals != lines(second, "LOG ") + lines(second, "FINAL "):
        fail("the two runs logged different LOG lines", first + "\n--- second ---\n" + second)
    moves = len(logs) - 1
    if moves < 40:
        fail("only %d accepted moves" % moves, first)
    if final is None:
        fail("no single FINAL line: %s" % finals, first)
    last = logs[-1]
    board = parse_cells(last.group(9))
    if not board_model.stuck(board) and 2048 not in board:
        fail("the game ended on a board with moves left and no 2048", first)
    bonus = 3 * sum(v for v in board if v > 0)
    if int(final.group(2)) != int(last.group(7)) + bonus or final.group(3) != last.group(9) or final.group(1) != "5":
        fail("FINAL %s: expected score %d (%s + 3 x the tiles), the last board, state 5" % (
            finals[0], int(last.group(7)) + bonus, last.group(7)), first)
    # Each accepted move's direction is the one of the swipe under way when it was taken.
    swipes = []
    with open(demo) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 7 and parts[1] == "swipe":
                t, x0, y0, x1, y1, d = (float(p) for p in parts[:1] + parts[2:])
                dx, dy = x1 - x0, -(y1 - y0)
                letter = ("R" if dx > 0 else "L") if abs(dx) >= abs(dy) else ("U" if dy > 0 else "D")
                swipes.append((t, t + d, letter))
    taken = [t for what, t in moments(first) if what == "move"]
    if len(taken) != moves:
        fail("%d move moments for %d moves" % (len(taken), moves), first)
    # The host's clock starts the scripted input with the first frame; game time runs behind it by
    # the start-up frames, so a move is matched to the swipe whose span (with a frame either side)
    # holds it.
    for k, t in enumerate(taken):
        under = [s for s in swipes if s[0] - 3 * FRAME <= t <= s[1] + 3 * FRAME]
        if not under or under[-1][2] != logs[k + 1].group(2):
            fail("move %d at %.3f s is %s, the swipe then was %s" % (k + 1, t, logs[k + 1].group(2), under), first)
    print("seeded: %d moves, final score %s, identical over two runs" % (moves, final.group(2)))


def start_board(cells):
    return ["-game-board", ",".join(str(v) for v in cells)]


def case_lock(args):
    cells = [-1] * 16
    cells[0] = 2          # (0, 0)
    cells[2 * 4 + 1] = 4  # (1, 2)
    player = fresh_home(args.bundle, os.path.join(args.runs, "lock"))
    out = play(player, ["-start-game", "-game-seed", "5", "--input", os.path.join(args.inputs, "lock.txt"), "--frames", "300"]
               + start_board(cells))
    logs, _, _ = check_moves(out)
    dirs = [m.group(2) for m in logs[1:]]
    times = moments(out)
    moved = [t for what, t in times if what == "move"]
    unlocks = [t for what, t in times if what == "unlock"]
    if dirs != ["R", "D", "U"] or len(moved) != 3:
        fail("expected the moves R, D, U (the lifted L dropped), got %s" % dirs, out)
    # The held swipe was recognised during the lock and is taken on the frame the lock clears.
    unlock = min(u for u in unlocks if u > moved[1])
    expect_near("the held swipe's move", moved[2], unlock, out, FRAME + 0.001)
    spawns = [t for what, t in times if what == "spawn"]
    for m, s in zip(moved, spawns):
        expect_near("the spawn after the move at %.3f" % m, s, m + 0.3, out)
    print("lock: moves %s at %s, the held one as the lock cleared at %.3f" % (dirs, moved, unlock))


def case_stuck(args):
    cells = [2, 4, 2, 4,
             4, 2, 4, 2,
             2, 4, 2, 8,
             4, 2, 8, 8]
    player = fresh_home(args.bundle, os.path.join(args.runs, "stuck"))
    frames = os.path.join(args.frames_out, "stuck")
    shutil.rmtree(frames, ignore_errors=True)
    run_args = ["-start-game", "-game-seed", "9", "--input", os.path.join(args.inputs, "stuck.txt"), "--frames", "600"] + start_board(cells)
    out = play(player, run_args + ["--frames-out", frames, "--frame-every", "540"])
    logs, final, finals = check_moves(out)
    if [m.group(2) for m in logs[1:]] != ["L"]:
        fail("expected one move left", out)
    board = parse_cells(logs[-1].group(9))
    if not board_model.stuck(board):
        fail("the board after the move is not stuck: %s" % board, out)
    times = moments(out)
    spawn = [t for what, t in times if what == "spawn"][-1]
    over = [t for what, t in times if what == "gameover"]
    if len(over) != 1:
        fail("the game-over sequence started %d times" % len(over), out)
    # The tile-appear routine: one frame, 0.1 s, then 2.0 s before the game-over test.
    expect_near("game over", over[0], spawn + FRAME + 2.1, out)
    if final is None or int(final.group(2)) != int(logs[-1].group(7)) + 3 * sum(board):
        fail("FINAL %s: expected the score plus 3 x %d" % (finals, sum(board)), out)
    final_at = out.index(finals[0])
    panel = [t for what, t in times if what == "panel"]
    if not panel or out.index("TIME panel") < final_at:
        fail("the panel is not shown after FINAL", out)
    expect_near("the game-over panel", panel[0], over[0] + 1.7, out)
    # The panel, slid in: the banner on top, the score and best boxes side by side below it.
    rows = read_rgb(os.path.join(frames, "frame-000540.png"))
    expect_pixels("the game-over panel", rows, {"banner": ((110, 70), (250, 214, 26)), "score box": ((85, 190), PAPER),
                                                "best box": ((355, 190), PAPER)}, out)
    # Share: the whole screen as PNG data in Documents/scoreShare.jpg, then (1 s later) the sheet
    # hands over the text, that picture and the address.
    home = os.path.dirname(os.path.dirname(player))
    shot = os.path.join(home, "Documents", "scoreShare.jpg")
    if not os.path.isfile(shot):
        fail("no screenshot in Documents", out)
    width, height, _, _ = png.read_png(shot)
    if (width, height) != (640, 960):
        fail("the screenshot is %d x %d, not the 640 x 960 screen" % (width, height), out)
    shared = sorted(os.listdir(os.path.join(home, "Share", "1"))) if os.path.isdir(os.path.join(home, "Share", "1")) else []
    if shared != ["1-text.txt", "2-image.png", "3-url.txt"]:
        fail("the share sheet handed over %s" % shared, out)
    # The leaderboard got two reports, the best first, then the game's score.
    board_file = os.path.join(home, "Library", "Leaderboard.txt")
    reports = [line.split()[-1] for line in open(board_file)] if os.path.isfile(board_file) else []
    if reports != [final.group(2), final.group(2)]:
        fail("the leaderboard reports: %s" % reports, out)
    best = lines(out, "PANEL ")
    if best != ["PANEL best=%s score=%s newBest=1" % (final.group(2), final.group(2))]:
        fail("the first game's panel: %s" % best, out)
    # The panel's digits as its displays show them.
    if panel_shown(out) != (final.group(2), final.group(2), "1"):
        fail("the first game's panel shows %s, expected best and score %s with the new-best marker" % (
            panel_shown(out), final.group(2)), out)
    # The same game again in the same home: an equal score is no new best.
    again = play(player, run_args)
    if lines(again, "PANEL ") != ["PANEL best=%s score=%s newBest=0" % (final.group(2), final.group(2))]:
        fail("the second game's panel: %s" % lines(again, "PANEL "), again)
    if panel_shown(again) != (final.group(2), final.group(2), "0"):
        fail("the second game's panel shows %s" % (panel_shown(again),), again)
    # A third, lower game in the same home, with the pause button tapped during its game-over
    # sequence: the pause is refused, so the sequence runs on to the panel, which shows the stored
    # best and this score; the leaderboard gets the best, then the score.
    lower_cells = [2, 4, 2, 4,
                   4, 2, 4, 2,
                   2, 4, 2, 8,
                   4, 2, 4, 4]
    lower = play(player, ["-start-game", "-game-seed", "9", "--input", os.path.join(args.inputs, "over-pause.txt"),
                          "--frames", "600"] + start_board(lower_cells))
    lower_logs, lower_final, lower_finals = check_moves(lower)
    lower_board = parse_cells(lower_logs[-1].group(9))
    if [m.group(2) for m in lower_logs[1:]] != ["L"] or not board_model.stuck(lower_board) or lower_final is None:
        fail("the lower game: expected one move left to a stuck board and a FINAL line", lower)
    score, first_best = int(lower_final.group(2)), int(final.group(2))
    if score >= first_best:
        fail("the lower game scored %d, not below the best %d" % (score, first_best), lower)
    if lower_final.group(1) != "5":
        fail("FINAL %s: the game-over sequence is not in state 5" % lower_finals[0], lower)
    over_frames, panel_frames = moment_frames(lower, "gameover"), moment_frames(lower, "panel")
    if len(over_frames) != 1 or len(panel_frames) != 1:
        fail("the lower game: game over at %s, panel at %s (once each)" % (over_frames, panel_frames), lower)
    tap = 5.35 * 60  # the pause button's release, in frames of the input's clock
    if not over_frames[0] < tap < panel_frames[0] - 30:
        fail("the pause tap at frame %d does not fall into the game-over sequence (%d to %d)" % (
            tap, over_frames[0], panel_frames[0]), lower)
    if moment_frames(lower, "pause"):
        fail("the game paused during its game-over sequence", lower)
    if abs(panel_frames[0] - over_frames[0] - 1.7 * 60) > 2:
        fail("the panel %d frames after game over, expected %d: the sequence was held up" % (
            panel_frames[0] - over_frames[0], 1.7 * 60), lower)
    if lines(lower, "PANEL ") != ["PANEL best=%d score=%d newBest=0" % (first_best, score)]:
        fail("the lower game's panel: %s" % lines(lower, "PANEL "), lower)
    if panel_shown(lower) != (str(first_best), str(score), "0"):
        fail("the lower game's panel shows %s, expected best %d and score %d" % (panel_shown(lower), first_best, score), lower)
    reports = [line.split()[-1] for line in open(board_file)]
    want = [str(first_best)] * 5 + [str(score)]
    if reports != want:
        fail("the leaderboard reports after three games: %s, expected %s (the best first each time)" % (reports, want), lower)
    print("stuck: game over %.3f s after the last spawn, bonus %d, panel after %.3f s; a lower game %d under the best %d" % (
        over[0] - spawn, 3 * sum(board), panel[0] - over[0], score, first_best))


def case_pausewait(args):
    cells = [-1] * 16
    cells[0] = 2          # (0, 0)
    cells[2 * 4 + 1] = 4  # (1, 2)
    player = fresh_home(args.bundle, os.path.join(args.runs, "pausewait"))
    out = play(player, ["-start-game", "-game-seed", "5", "--input", os.path.join(args.inputs, "pausewait.txt"),
                        "--frames", "240"] + start_board(cells))
    logs, _, _ = check_moves(out)
    if [m.group(2) for m in logs[1:]] != ["R"]:
        fail("expected one move right: %s" % [m.group(2) for m in logs[1:]], out)
    move, pause, resume, spawn = (moment_frames(out, what) for what in ("move", "pause", "resume", "spawn"))
    if len(move) != 1 or len(pause) != 1 or len(resume) != 1 or len(spawn) != 1:
        fail("expected one move, pause, resume and spawn: %s %s %s %s" % (move, pause, resume, spawn), out)
    # Paused while the spawn after the move was due: it comes only after the resume, 0.3 s of game
    # time after the move.
    if not move[0] < pause[0] < move[0] + 0.3 * 60 - 2:
        fail("the pause (frame %d) is not within the 0.3 s after the move (frame %d)" % (pause[0], move[0]), out)
    if not resume[0] < spawn[0]:
        fail("the spawn came at frame %d, while paused (frames %d to %d)" % (spawn[0], pause[0], resume[0]), out)
    expect_near("the spawn after the move (game time)", dict(moments(out))["spawn"], dict(moments(out))["move"] + 0.3, out)
    left = 0.3 * 60 - (pause[0] - move[0])
    if abs(spawn[0] - resume[0] - left) > 2:
        fail("the spawn %d frames after the resume, expected about %d (what was left of the wait)" % (
            spawn[0] - resume[0], left), out)
    print("pausewait: move at frame %d, paused %d to %d, spawn at %d" % (move[0], pause[0], resume[0], spawn[0]))


def case_win(args):
    cells = [1024, 1024, -1, -1,
             1024, 1024, -1, -1,
             2, -1, -1, -1,
             -1, -1, -1, 4]
    player = fresh_home(args.bundle, os.path.join(args.runs, "win"))
    out = play(player, ["-start-game", "-game-seed", "3", "--input", os.path.join(args.inputs, "stuck.txt"), "--frames", "520"]
               + start_board(cells))
    logs, final, finals = check_moves(out)
    board = parse_cells(logs[-1].group(9))
    if board.count(2048) != 2:
        fail("expected two 2048 tiles after the move: %s" % board, out)
    if board_model.stuck(board):
        fail("the board has no move left; the case needs moves left", out)
    times = moments(out)
    over = [t for what, t in times if what == "gameover"]
    wins = [t for what, t in times if what == "win"]
    flips = [t for what, t in times if what.startswith("flipin") and what.endswith(",2048")]
    if len(over) != 1 or len(finals) != 1:
        fail("the game-over sequence ran %d times, FINAL %d times (once each)" % (len(over), len(finals)), out)
    if len(flips) != 2 or not wins:
        fail("expected two 2048 flip-ins and the win sound: %s" % times, out)
    expect_near("the win sound", wins[0], flips[0] + 0.5, out)
    expect_near("game over", over[0], wins[0], out, 0.001)
    want = int(logs[-1].group(7)) + 3 * sum(v for v in board if v > 0)
    if final is None or int(final.group(2)) != want:
        fail("FINAL %s: expected score %d (one bonus)" % (finals, want), out)
    print("win: flip-ins at %s, win sound %.3f s later, one game over, final score %d" % (flips, wins[0] - flips[0], want))


PAPER = (246, 243, 234)


def read_rgb(path):
    return png.read_rgb(path)[2]


def expect_pixels(what, rows, points, out, slack=8):
    for name, ((x, y), want) in points.items():
        got = rows[y][x]
        if any(abs(a - b) > slack for a, b in zip(got, want)):
            fail("%s: %s at (%d, %d) is %s, expected %s" % (what, name, x, y, got, want), out)


def hex_rgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


TILE_RGB = {2: "#cfe6fa", 4: "#9fd0f5", 8: "#72cbc6", 16: "#66c780", 32: "#9ccc4d", 64: "#e6cc40",
            128: "#fba640", 256: "#f5784d", 512: "#e65973", 1024: "#b359bf", 2048: "#fad61a"}


def cell_pixel(x, y):
    """A point in the lower left of cell (x, y)'s tile, on a 640 x 960 screen: the board sits 120
    layout units below the middle, two layout units a pixel."""
    lx = -1.5 * 222.6 + x * 222.6
    ly = 1.5 * 290.7 - y * 290.7 - 120
    return int(320 + lx / 2) - 30, int(480 - ly / 2) + 40


def case_screens(args):
    run = os.path.join(args.runs, "screens")
    # The first launch: the help, page 1 centred; the Next button slides both pages one width.
    player = fresh_home(args.bundle, os.path.join(run, "title"))
    frames = os.path.join(args.frames_out, "title-first")
    shutil.rmtree(frames, ignore_errors=True)
    out = play(player, ["--frames", "150", "--frames-out", frames, "--frame-every", "50", "--input", os.path.join(args.inputs, "next.txt")])
    first, later = read_rgb(os.path.join(frames, "frame-000050.png")), read_rgb(os.path.join(frames, "frame-000150.png"))
    expect_pixels("the first launch", first, {"page 1": ((120, 700), hex_rgb("#cfe6fa")), "dimmed margin": ((15, 900), (102, 103, 108))}, out, 12)
    expect_pixels("after Next", later, {"page 2": ((120, 700), hex_rgb("#fde9a6"))}, out)
    # The second launch in the same home: no help, the title itself.
    frames = os.path.join(args.frames_out, "title")
    shutil.rmtree(frames, ignore_errors=True)
    out = play(player, ["--frames", "30", "--frames-out", frames, "--frame-every", "30"])
    expect_pixels("the title", read_rgb(os.path.join(frames, "frame-000030.png")),
                  {"logo": ((100, 200), (250, 214, 26)), "start button": ((200, 540), hex_rgb("#f5784d")),
                   "background": ((20, 900), PAPER)}, out)
    # Known tiles at known cells, each in its colour; then the pause button shows the pause panel.
    cells = [2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, -1, -1, -1, -1, -1]
    player = fresh_home(args.bundle, os.path.join(run, "tiles"))
    frames = os.path.join(args.frames_out, "tiles")
    shutil.rmtree(frames, ignore_errors=True)
    out = play(player, ["-start-game", "-game-seed", "1", "--frames", "330", "--frames-out", frames, "--frame-every", "90",
                        "--input", os.path.join(args.inputs, "pause.txt")] + start_board(cells))
    tiles = read_rgb(os.path.join(frames, "frame-000090.png"))
    expect_pixels("the tiles", tiles, {"%d at (%d, %d)" % (v, i % 4, i // 4): (cell_pixel(i % 4, i // 4), hex_rgb(TILE_RGB[v]))
                                       for i, v in enumerate(cells) if v > 0}, out)
    paused = read_rgb(os.path.join(frames, "frame-000180.png"))
    expect_pixels("the pause panel", paused, {"dimmed margin": ((15, 900), (102, 103, 108)), "box": ((150, 200), PAPER)}, out, 12)
    # Paused, the swipe moves nothing; after Resume the next one does.
    logs, _, _ = check_moves(out)
    # Game time stands still while paused: the move is placed by its frame (60 a second, the
    # resume tapped at 3.4 s of input time).
    moved = [int(TIME.match(line).group(3)) for line in lines(out, "TIME move ")]
    if [m.group(2) for m in logs[1:]] != ["R"] or len(moved) != 1 or moved[0] < 3.4 * 60:
        fail("expected one move right, after the resume: %s at %s" % ([m.group(2) for m in logs[1:]], moved), out)
    print("screens: help pages, title, tiles and pause panel as drawn, no move while paused (%s)" % args.frames_out)


# The game's end as a player sees it (640 x 960): the board shrunk to 0.7 about its middle, 120
# layout units (60 pixels) below the screen's; a layout unit is half a pixel.
SHRUNK = 0.7
INK = hex_rgb("#36404f")


def shrunk_cell(x, y):
    """The pixel of cell (x, y)'s middle once the game-over routine has shrunk the board."""
    lx = -1.5 * 222.6 + x * 222.6
    ly = 1.5 * 290.7 - y * 290.7
    return int(round(320 + SHRUNK * lx / 2)), int(round(540 - SHRUNK * ly / 2))


def dimmed(rgb):
    """A colour under the cover: its dim sheet is (0.05, 0.07, 0.12) at 62 % over it."""
    return tuple(int(round(c * 0.38 + d * 255 * 0.62)) for c, d in zip(rgb, (0.05, 0.07, 0.12)))


def ink_span(rows, y, x0, x1, tolerance=40):
    """(leftmost, rightmost) x in [x0, x1) of the rows y - 10 to y + 10 whose pixel is near the
    digits' ink, or None."""
    xs = [x for x in range(x0, x1) for r in range(y - 10, y + 11)
          if all(abs(a - b) <= tolerance for a, b in zip(rows[r][x], INK))]
    return (min(xs), max(xs)) if xs else None


def expect_digits(what, rows, y, x0, x1, count, pitch, out):
    """The digits of a number display about row y: `count` digits `pitch` pixels apart, each a
    little narrower than the pitch, so the ink spans from more than (count - 1) pitches and a half
    to at most `count` pitches."""
    span = ink_span(rows, y, x0, x1)
    width = span[1] - span[0] + 1 if span else 0
    low, high = (count - 1) * pitch + pitch // 2, count * pitch + 4
    if not low <= width <= high:
        fail("%s: the digits' ink about row %d spans %s (%d pixels), expected %d digit(s): %d to %d pixels" % (
            what, y, span, width, count, low, high), out)


def expect_cover_and_tiles(what, rows, board, out, lifted=()):
    """The cover over the whole view (points of each edge and between the panels dimmed) and every
    tile whole: both sides of it, near the cell's edges, in the tile's colour (dimmed, unless
    lifted in front of the cover)."""
    paper = dimmed(PAPER)
    expect_pixels(what + ": the cover", rows, {
        "top left corner": ((8, 8), paper), "top right corner": ((632, 8), paper), "left edge": ((8, 480), paper),
        "right edge": ((632, 480), paper), "bottom left corner": ((8, 952), paper), "bottom right corner": ((632, 952), paper),
        "between the boxes and the board": ((320, 320), paper), "between the board and the buttons": ((320, 762), paper),
        "bottom edge": ((320, 952), paper)}, out, 10)
    points = {}
    for i, v in enumerate(board):
        if v <= 0:
            continue
        x, y = i % 4, i // 4
        cx, cy = shrunk_cell(x, y)
        colour = hex_rgb(TILE_RGB[v]) if v in lifted else dimmed(hex_rgb(TILE_RGB[v]))
        # A tile is 100 x 131 pixels, 70 x 92 shrunk: 26 pixels either side of its middle is within
        # it, and outside it when it is turned more than about 40 degrees.
        points["%d at (%d, %d), left side" % (v, x, y)] = ((cx - 26, cy + 24), colour)
        points["%d at (%d, %d), right side" % (v, x, y)] = ((cx + 26, cy + 24), colour)
    expect_pixels(what + ": every tile whole", rows, points, out, 10)


def expect_panel(what, rows, score, best, out):
    """The game-over panel: the banner over the header (no digit of it beside the banner), the
    score and best boxes side by side, each with its whole number and clear around it."""
    paper, yellow = dimmed(PAPER), hex_rgb("#fad61a")
    expect_pixels(what + ": the banner and the new best's marker", rows, {
        "banner left": ((110, 70), yellow), "banner right": ((530, 70), yellow),
        "new best's marker, right of the best's label": ((516, 150), hex_rgb("#e65973"))}, out)
    # Below the banner, down to the boxes: the cover only (the header lies under the banner whole).
    for y in (130, 140, 150):
        for x in range(20, 470, 10):
            if any(abs(a - b) > 10 for a, b in zip(rows[y][x], paper)):
                fail("%s: %s at (%d, %d) between the banner and the boxes, expected the cover %s" % (
                    what, rows[y][x], x, y, paper), out)
    for name, bx, number in (("score", 185, score), ("best", 455, best)):
        expect_pixels(what + ": the %s box" % name, rows, {
            "top left": ((bx - 100, 190), PAPER), "left of the digits": ((bx - 105, 247), PAPER),
            "right of the digits": ((bx + 105, 247), PAPER), "bottom": ((bx, 297), PAPER)}, out)
        expect_digits("%s: the %s box's number %d" % (what, name, number), rows, 247, bx - 120, bx + 120, len(str(number)), 36, out)


def expect_header(what, rows, score, best, out):
    """The board screen's header while playing: the score's box on the left, the best's beside it."""
    box = hex_rgb("#e6e0d1")
    for name, bx, number in (("score", 197, score), ("best", 423, best)):
        expect_pixels(what + ": the %s header" % name, rows, {"box": ((bx - 95, 60), box)}, out)
        expect_digits("%s: the %s header's number %d" % (what, name, number), rows, 84, bx - 104, bx + 104, len(str(number)), 30, out)


def case_game_over_screen(args):
    # A board that ends in one move (a swipe left, then no move is left), in a fresh home: the
    # header while playing (best 0), then the end. Game over comes at frame 300, the panel's parts
    # are in place by frame 470 and the bonus numbers gone by frame 510.
    cells = [2, 4, 2, 4,
             4, 2, 4, 2,
             2, 4, 2, 8,
             4, 2, 8, 8]
    player = fresh_home(args.bundle, os.path.join(args.runs, "gameover-screen"))
    results = []
    for run in ("first", "second"):
        frames = os.path.join(args.frames_out, "gameover-screen-" + run)
        shutil.rmtree(frames, ignore_errors=True)
        out = play(player, ["-start-game", "-game-seed", "9", "--input", os.path.join(args.inputs, "best.txt"), "--frames", "600",
                            "--frames-out", frames, "--frame-every", "120"] + start_board(cells))
        logs, final, finals = check_moves(out)
        if final is None or not board_model.stuck(parse_cells(final.group(3))):
            fail("%s game: expected a game over on a stuck board: %s" % (run, finals), out)
        results.append((out, frames, int(final.group(2)), parse_cells(final.group(3))))
    (out, frames, score, board), (again, again_frames, again_score, _) = results
    if again_score != score:
        fail("the second game scored %d, the first %d" % (again_score, score), again)
    # Playing: the score and the best side by side; the best is 0 in the fresh home, then the first
    # game's score in the second game.
    expect_header("the first game, playing", read_rgb(os.path.join(frames, "frame-000120.png")), 0, 0, out)
    expect_header("the second game, playing", read_rgb(os.path.join(again_frames, "frame-000120.png")), 0, score, again)
    # The end.
    end = read_rgb(os.path.join(frames, "frame-000600.png"))
    expect_cover_and_tiles("the game over", end, board, out)
    expect_panel("the game over", end, score, score, out)
    # The win: two 2048 tiles made in one move (game over at frame 204); they stay in front of the
    # cover, whole.
    win_cells = [1024, 1024, -1, -1,
                 1024, 1024, -1, -1,
                 2, -1, -1, -1,
                 -1, -1, -1, 4]
    player = fresh_home(args.bundle, os.path.join(args.runs, "gameover-screen-win"))
    frames = os.path.join(args.frames_out, "gameover-screen-win")
    shutil.rmtree(frames, ignore_errors=True)
    out = play(player, ["-start-game", "-game-seed", "3", "--input", os.path.join(args.inputs, "best.txt"), "--frames", "540",
                        "--frames-out", frames, "--frame-every", "540"] + start_board(win_cells))
    logs, final, finals = check_moves(out)
    if final is None or parse_cells(final.group(3)).count(2048) != 2:
        fail("the win: expected a game over with two 2048 tiles: %s" % finals, out)
    win = read_rgb(os.path.join(frames, "frame-000540.png"))
    expect_cover_and_tiles("the win", win, parse_cells(final.group(3)), out, lifted=(2048,))
    expect_panel("the win", win, int(final.group(2)), int(final.group(2)), out)
    print("GameOverScreen: the cover over the whole view, every tile whole, the panel's numbers clear, the best beside "
          "the score while playing, the winning tiles in front (%s)" % args.frames_out)


def case_pauseshare(args):
    # Share pressed on the pause panel: the screenshot is taken and, one second of real time later,
    # the share sheet shows while the game stays paused (game time stands still meanwhile). The run
    # ends 2 s after the tap.
    player = fresh_home(args.bundle, os.path.join(args.runs, "pauseshare"))
    frames = os.path.join(args.frames_out, "pauseshare")
    shutil.rmtree(frames, ignore_errors=True)
    out = play(player, ["-start-game", "-game-seed", "3", "--input", os.path.join(args.inputs, "pauseshare.txt"),
                        "--frames", "300", "--frames-out", frames, "--frame-every", "300"])
    pauses = [what for what, _ in moments(out) if what in ("pause", "resume")]
    if pauses != ["pause"]:
        fail("expected one pause and no resume: %s" % pauses, out)
    home = os.path.dirname(os.path.dirname(player))
    shared = sorted(os.listdir(os.path.join(home, "Share", "1"))) if os.path.isdir(os.path.join(home, "Share", "1")) else []
    if shared != ["1-text.txt", "2-image.png", "3-url.txt"]:
        fail("2 s after Share while paused the share sheet handed over %s" % shared, out)
    expect_pixels("still paused", read_rgb(os.path.join(frames, "frame-000300.png")),
                  {"dimmed margin": ((15, 900), (102, 103, 108)), "box": ((150, 200), PAPER)}, out, 12)
    print("pauseshare: the share sheet showed within 2 s of Share while paused, and the game stayed paused")


def case_keys(args):
    demo = os.path.join(args.data, "demo.txt")
    # The demo's swipes as key presses at the swipes' times, the arrows and W A S D by turns; before
    # the first, Escape pauses and Space resumes, P pauses and Return resumes (the pause button
    # takes a press 0.2 s of game time after its last, as a tap).
    names = {"U": ("Up", "W"), "D": ("Down", "S"), "L": ("Left", "A"), "R": ("Right", "D")}
    script = ["0.20 key Escape", "0.25 key Space", "0.50 key P", "0.55 key Return"]
    with open(demo) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 7 and parts[1] == "swipe":
                x0, y0, x1, y1 = (float(p) for p in parts[2:6])
                dx, dy = x1 - x0, -(y1 - y0)
                letter = ("R" if dx > 0 else "L") if abs(dx) >= abs(dy) else ("U" if dy > 0 else "D")
                script.append("%s key %s" % (parts[0], names[letter][len(script) % 2]))
    keys = os.path.join(args.runs, "keys.txt")
    os.makedirs(args.runs, exist_ok=True)
    with open(keys, "w") as f:
        f.write("\n".join(script) + "\n")
    outs = []
    for run, script_file in (("swipes", demo), ("keys", keys)):
        player = fresh_home(args.bundle, os.path.join(args.runs, "keys-" + run))
        outs.append(play(player, ["-start-game", "-game-seed", "2048", "--input", script_file, "--frames", "9000"],
                         timeout=600))
    swiped, keyed = outs
    check_moves(keyed)
    if len(lines(swiped, "LOG ")) < 40:
        fail("the swiped game made only %d moves" % (len(lines(swiped, "LOG ")) - 1), swiped)
    if lines(swiped, "LOG ") != lines(keyed, "LOG ") or lines(swiped, "FINAL ") != lines(keyed, "FINAL "):
        fail("the keys logged other LOG lines than the swipes", "--- swipes ---\n" + "\n".join(lines(swiped, "LOG ")) +
             "\n--- keys ---\n" + keyed)
    pauses = [(what, round(t, 2)) for what, t in moments(keyed) if what in ("pause", "resume")]
    if [what for what, _ in pauses] != ["pause", "resume", "pause", "resume"] or pauses[0][1] > 0.25:
        fail("Escape, Space, P, Return: expected pause, resume, pause, resume from 0.2 s: %s" % pauses, keyed)
    print("keys: %d moves by keys log as the swipes do; Escape and P paused, Space and Return resumed"
          % (len(lines(keyed, "LOG ")) - 1))


def swapped_data(args, run, with_order):
    """A source folder like game/data/ whose game scene lists the Swipe object after the Board, with
    the shipped manifest, or the manifest without its executionOrder; links stand for the rest."""
    folder = os.path.join(args.runs, run + "-sources")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name in os.listdir(args.data):
        if name not in ("build.yaml", "Game.yaml"):
            os.symlink(os.path.join(args.data, name), os.path.join(folder, name))
    with open(os.path.join(args.data, "build.yaml")) as f:
        # Its sources outside the folder (the engine's built-in extra resources) by their full paths.
        manifest = re.sub(r"(source: )(\.\./[^,}\s]+)",
                          lambda m: m.group(1) + os.path.normpath(os.path.join(args.data, m.group(2))), f.read())
    order = re.compile(r"^executionOrder: \{SwipeInput: -100\}\n", re.M)
    if not order.search(manifest):
        fail("game/data/build.yaml gives SwipeInput no executionOrder of -100")
    with open(os.path.join(folder, "build.yaml"), "w") as f:
        f.write(manifest if with_order else order.sub("", manifest))
    # The scene's objects are the "  - class: ..." blocks; the Swipe block moves to after the Board's.
    with open(os.path.join(args.data, "Game.yaml")) as f:
        head, *blocks = re.split(r"(?m)^(?=  - )", f.read())
    names = [re.search(r"(?m)^    name: (\S+)$", block) for block in blocks]
    names = [m.group(1) if m else None for m in names]
    swipe, board = names.index("Swipe"), names.index("Board")
    if swipe > board:
        fail("the game scene already lists Swipe after Board")
    blocks.insert(board, blocks.pop(swipe))
    with open(os.path.join(folder, "Game.yaml"), "w") as f:
        f.write(head + "".join(blocks))
    return os.path.join(folder, "build.yaml")


def case_key_frame(args):
    # The pause screen reads Escape and Space in its own Update, so its TIME lines carry the keys'
    # frames whatever the order of the other behaviours; the arrow comes 0.5 s (30 frames) after
    # Space.
    cells = [-1] * 16
    cells[0] = 2          # (0, 0)
    cells[2 * 4 + 1] = 4  # (1, 2)
    script = os.path.join(args.runs, "keyframe.txt")
    os.makedirs(args.runs, exist_ok=True)
    with open(script, "w") as f:
        f.write("1.00 key Escape\n1.50 key Space\n2.00 key Right\n")
    moved = {}
    for run, with_order in (("shipped", None), ("swapped", True), ("swapped-unordered", False)):
        player = fresh_home(args.bundle, os.path.join(args.runs, "keyframe-" + run))
        if with_order is not None:
            data = os.path.join(os.path.dirname(player), "Data")
            done = subprocess.run([args.databuild, swapped_data(args, "keyframe-" + run, with_order), data],
                                  capture_output=True, text=True, timeout=300)
            if done.returncode != 0:
                fail("the swapped scene's data did not build (%d)" % done.returncode, done.stdout + done.stderr)
        out = play(player, ["-start-game", "-game-seed", "5", "--input", script, "--frames", "200"] + start_board(cells))
        logs, _, _ = check_moves(out)
        if [m.group(2) for m in logs[1:]] != ["R"]:
            fail("%s: expected one move right: %s" % (run, [m.group(2) for m in logs[1:]]), out)
        resume, move = moment_frames(out, "resume"), moment_frames(out, "move")
        if len(resume) != 1 or len(move) != 1:
            fail("%s: expected one resume and one move: %s %s" % (run, resume, move), out)
        moved[run] = move[0] - (resume[0] + 30)
    if moved != {"shipped": 0, "swapped": 0, "swapped-unordered": 1}:
        fail("frames from the arrow key to the move (shipped, Swipe after Board, the same without the execution "
             "order): %s, expected 0, 0 and 1" % moved)
    print("keyFrame: the arrow key moves the board in its own frame, also with Swipe listed after Board; "
          "without the execution order a frame late")


CASES = {"seeded": case_seeded, "lock": case_lock, "stuck": case_stuck, "win": case_win, "screens": case_screens,
         "pausewait": case_pausewait, "keys": case_keys, "keyFrame": case_key_frame, "pauseshare": case_pauseshare, "GameOverScreen": case_game_over_screen}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--bundle", required=True)
    parser.add_argument("--data", required=True, help="the game's data folder, game/data/ (the shipped demo input)")
    parser.add_argument("--inputs", default=HERE)
    parser.add_argument("--runs", required=True)
    parser.add_argument("--frames-out", required=True)
    parser.add_argument("--databuild", help="the data builder (keyFrame builds a variant of the game's data)")
    args = parser.parse_args()
    CASES[args.case](args)


if __name__ == "__main__":
    main()
