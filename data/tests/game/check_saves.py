#!/usr/bin/env python3
"""The shipped game's saved state survives a kill, and a save that fails or a key that is lost is told.

  check_saves.py --bundle DIR --inputs SRC --runs RUNS

Each case plays one short game on the real player headless from a fresh home: a stuck board with
one move left (-game-board), so the game is over a few seconds in and its score is a new best.

kill:     a temporary file a killed save left beside the store is gone once the player has started;
          the player is killed (SIGKILL) about a second after the game-over panel reported the score
          to the leaderboard, while it would play on for minutes; the same game played again in
          that home finds the best stored (best = score, no new best).
readonly: the preferences folder cannot be made (a plain file stands in its place): the game plays
          to its end with status 0, the store's failure is logged once, naming the store, and the
          panel still shows the best of this run (the values stay in memory).
shortkey: after a game with a best, the key of the enciphered entries is cut to 8 bytes: the next
          run says the stored scores could not be read, keeps the cut key aside as it was, writes
          no new key over it, and plays on.
"""
import argparse
import os
import shutil
import signal
import subprocess
import time

from check_game import fail, lines, start_board
from quarn_checks.player import fresh_home, headless_env

CELLS = [2, 4, 2, 4,
         4, 2, 4, 2,
         2, 4, 2, 8,
         4, 2, 8, 8]


def game_args(inputs, frames):
    return (["-start-game", "-game-seed", "9", "--input", os.path.join(inputs, "best.txt"), "--frames", str(frames)] +
            start_board(CELLS))


def play(player, args, expect=0):
    done = subprocess.run([player, "--headless"] + args, env=headless_env(), capture_output=True, text=True, timeout=300)
    out = done.stdout + done.stderr
    if done.returncode != expect:
        fail("the player ended with %d, expected %d" % (done.returncode, expect), out)
    return out


def panel(out):
    found = lines(out, "GameOverPanel ")
    if len(found) != 1:
        fail("expected one GameOverPanel line: %s" % found, out)
    return found[0]


def home_of(player):
    return os.path.dirname(os.path.dirname(player))


def case_kill(args):
    player = fresh_home(args.bundle, os.path.join(args.runs, "kill"))
    home = home_of(player)
    preferences = os.path.join(home, "Library", "Preferences")
    stale = os.path.join(preferences, "quarn.defaults.tmpAb12Cd")
    with open(stale, "w") as f:
        f.write("QuarnDefaults 2\nni 1 1\n")
    board = os.path.join(home, "Library", "Leaderboard.txt")
    log_path = os.path.join(args.runs, "kill", "player.log")
    with open(log_path, "w") as log:
        process = subprocess.Popen([player, "--headless"] + game_args(args.inputs, 1000000), env=headless_env(),
                                   stdout=log, stderr=subprocess.STDOUT)
        deadline = time.time() + 240
        while time.time() < deadline and process.poll() is None:
            if os.path.isfile(board) and len(open(board).read().split("\n")) > 2:
                break
            time.sleep(0.05)
        time.sleep(1.0)
        still_running = process.poll() is None
        if still_running:
            process.send_signal(signal.SIGKILL)
        process.wait()
    out = open(log_path).read()
    if not still_running:
        fail("the player ended by itself (%s) before it was killed" % process.returncode, out)
    first = panel(out)
    if not first.endswith("newBest=1"):
        fail("the first game made no new best: %s" % first, out)
    if os.path.exists(stale):
        fail("the stale temporary file of the store is still there", out)
    score = first.split("score=")[1].split()[0]
    again = play(player, game_args(args.inputs, 600))
    if panel(again) != "GameOverPanel best=%s score=%s newBest=0" % (score, score):
        fail("after the kill the best was not stored: %s" % panel(again), again)
    print("kill: the best %s was on disk when the player was killed" % score)


def case_readonly(args):
    player = fresh_home(args.bundle, os.path.join(args.runs, "readonly"))
    preferences = os.path.join(home_of(player), "Library", "Preferences")
    shutil.rmtree(preferences)
    with open(preferences, "w") as f:
        f.write("not a folder\n")
    out = play(player, game_args(args.inputs, 600))
    store = os.path.join(preferences, "quarn.defaults")
    failures = [line for line in out.splitlines() if line.startswith("Could not write the preferences to '%s' (" % store)]
    if len(failures) != 1 or not failures[0].endswith("); the values are kept in memory"):
        fail("expected one line saying the store cannot be written: %s" % failures, out)
    shown = panel(out)
    score = shown.split("score=")[1].split()[0]
    if shown != "GameOverPanel best=%s score=%s newBest=1" % (score, score):
        fail("the panel: %s" % shown, out)
    print("readonly: one line for the store, the game played on")


def case_shortkey(args):
    player = fresh_home(args.bundle, os.path.join(args.runs, "shortkey"))
    out = play(player, game_args(args.inputs, 600))
    score = panel(out).split("score=")[1].split()[0]
    key = os.path.join(home_of(player), "Library", "Preferences", "quarn.game.secure-prefs.key")
    with open(key, "rb") as f:
        secret = f.read()
    if len(secret) != 16:
        fail("the key file holds %d bytes" % len(secret), out)
    with open(key, "wb") as f:
        f.write(secret[:8])
    again = play(player, game_args(args.inputs, 600))
    said = [line for line in again.splitlines() if line.startswith("The stored scores could not be read")]
    if len(said) != 1:
        fail("expected the game to say once that the stored scores could not be read: %s" % said, again)
    kept = key + ".damaged"
    if not os.path.isfile(kept) or open(kept, "rb").read() != secret[:8]:
        fail("the cut key was not kept aside as it was", again)
    if os.path.exists(key):
        fail("a new key was written over the lost one", again)
    if panel(again) != "GameOverPanel best=%s score=%s newBest=1" % (score, score):
        fail("the panel of the run without its key: %s" % panel(again), again)
    print("shortkey: told, the cut key kept aside, no new key")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=["kill", "readonly", "shortkey"])
    parser.add_argument("--bundle", required=True)
    parser.add_argument("--inputs", required=True)
    parser.add_argument("--runs", required=True)
    args = parser.parse_args()
    {"kill": case_kill, "readonly": case_readonly, "shortkey": case_shortkey}[args.case](args)


if __name__ == "__main__":
    main()
