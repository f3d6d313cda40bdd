#!/usr/bin/env python3
"""The shipped game's saved state survives a kill, and a save that fails or a key that is lost is told.

  check_saves.py --bundle DIR --inputs SRC --runs RUNS

Each case plays one short game on the real player headless from a fresh home: a stuck board with
one move left (-game-board), so the game is over a few seconds in and its score is a new best.

kill:     a temporary file a killed save left beside the store is gone once the player has started;
          the player is killed (SIGKILL) once the game-over panel has reported the score to the
          leaderboard and the store was written after it, while it would play on for minutes; the
          same game played again in that home finds the best stored (best = score, no new best).
readonly: the preferences folder cannot be made (a plain file stands in its place): the game plays
          to its end with status 0, the store's failure is logged once, naming the store, and the
          panel still shows the best of this run (the values stay in memory).
shortkey: after a game with a best, the key of the enciphered entries is cut to 8 bytes: the next
          run says once that the stored scores could not be read, keeps the cut key aside as it
          was, writes a new key, and does not claim a new best against the best it cannot read
          (the panel shows the score as the best, newBest=0).
wrongkey: the same with a key file of 16 other bytes (a key that is whole but not the scores').
lostkey:  the key file is deleted after a best; the next two runs neither claim a best they cannot
          read nor lose one they can: a run without a game over (told once), a game (no new best,
          nothing told), another game (the best of the game before, read back: no new best).
pipekey:  the key file is a named pipe: refused at once (told as such and kept aside), the game
          plays on with a new key.
twodamages: the store is damaged (cut) twice in a row: two copies, ".damaged" and ".damaged.1",
          each with its own bytes.
twoplayers: a second player started on the home of a running one (past its game over, its best
          stored) ends at once with status 2 and one line naming the home and the first one's
          process, and plays nothing; the first one, ended by SIGTERM, keeps its best: the next
          game in that home finds it (no new best).
pipestore, zerostore, folderstore: the store is a named pipe, a link to /dev/zero, a folder: each
          is refused at once with one line, kept aside, and the game plays as with a damaged store
          (empty: its score is a new best) and writes a regular store.
"""
import argparse
import os
import shutil
import signal
import stat
import subprocess
import time

from check_game import fail, lines, start_board
from quarn_checks.player import describe_status, fresh_home, headless_env, run_player

CELLS = [2, 4, 2, 4,
         4, 2, 4, 2,
         2, 4, 2, 8,
         4, 2, 8, 8]


def game_args(inputs, frames):
    return (["-start-game", "-game-seed", "9", "--input", os.path.join(inputs, "best.txt"), "--frames", str(frames)] +
            start_board(CELLS))


def play(player, args, expect=0):
    done = run_player([player, "--headless", "-game-log"] + args, env=headless_env(), capture_output=True, text=True, timeout=300)
    out = done.stdout + done.stderr
    if done.returncode != expect:
        fail("the player ended: %s, expected exit status %d" % (done.status, expect), out)
    return out


def panel(out):
    found = lines(out, "PANEL ")
    if len(found) != 1:
        fail("expected one PANEL line: %s" % found, out)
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
        process = subprocess.Popen([player, "--headless", "-game-log"] + game_args(args.inputs, 1000000), env=headless_env(),
                                   stdout=log, stderr=subprocess.STDOUT)
        store = os.path.join(preferences, "quarn.defaults")

        def reported_and_written():
            # The panel sets the best and reports both scores in one frame; the frame's end
            # writes the store: a store no older than the leaderboard's second line.
            if not os.path.isfile(board) or len(open(board).read().split("\n")) <= 2:
                return "the leaderboard holds no score yet"
            if not os.path.isfile(store) or os.stat(store).st_mtime_ns < os.stat(board).st_mtime_ns:
                return "the store was not written since the leaderboard"
            return None

        deadline = time.time() + 240
        while time.time() < deadline and process.poll() is None and reported_and_written() is not None:
            time.sleep(0.05)
        waited = reported_and_written()
        still_running = process.poll() is None
        if still_running:
            process.send_signal(signal.SIGKILL)
        process.wait()
    out = open(log_path).read()
    if not still_running:
        fail("the player ended by itself (%s) before it was killed" % describe_status(process.returncode), out)
    if waited is not None:
        fail("no store written after the score was reported within 240 s: %s" % waited, out)
    first = panel(out)
    if not first.endswith("newBest=1"):
        fail("the first game made no new best: %s" % first, out)
    if os.path.exists(stale):
        fail("the stale temporary file of the store is still there", out)
    score = first.split("score=")[1].split()[0]
    again = play(player, game_args(args.inputs, 600))
    if panel(again) != "PANEL best=%s score=%s newBest=0" % (score, score):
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
    if shown != "PANEL best=%s score=%s newBest=1" % (score, score):
        fail("the panel: %s" % shown, out)
    print("readonly: one line for the store, the game played on")


def key_path(player):
    return os.path.join(home_of(player), "Library", "Preferences", "quarn.game.secure-prefs.key")


def store_path(player):
    return os.path.join(home_of(player), "Library", "Preferences", "quarn.defaults")


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def told(out):
    return [line for line in out.splitlines() if line.startswith("The stored scores could not be read")]


def score_of(out):
    return panel(out).split("score=")[1].split()[0]


def first_game(args, name):
    """A fresh home with one game played: its best is stored. Returns the player and the score."""
    player = fresh_home(args.bundle, os.path.join(args.runs, name))
    out = play(player, game_args(args.inputs, 600))
    if not panel(out).endswith("newBest=1"):
        fail("the first game made no new best: %s" % panel(out), out)
    if len(read_bytes(key_path(player))) != 16:
        fail("the key file does not hold 16 bytes", out)
    return player, score_of(out)


def expect_replaced_key(player, out, score, what, kept):
    """The run after the key was made unusable: told once, kept aside, a new key, no claim."""
    key = key_path(player)
    said = told(out)
    if len(said) != 1:
        fail("expected the game to say once that the stored scores could not be read: %s" % said, out)
    if what not in said[0] or ("; kept as %s.damaged;" % key) not in said[0]:
        fail("the line does not say what was wrong and where the key was kept: %s" % said[0], out)
    if not kept(key + ".damaged"):
        fail("the old key was not kept aside as it was", out)
    if not os.path.isfile(key) or len(read_bytes(key)) != 16:
        fail("no new key was written", out)
    if panel(out) != "PANEL best=%s score=%s newBest=0" % (score, score):
        fail("the run without its key claimed a best it cannot read: %s" % panel(out), out)


def expect_best_kept(player, score, inputs):
    """A later run reads the best the run after the loss stored, says nothing, claims nothing."""
    again = play(player, game_args(inputs, 600))
    if told(again):
        fail("the new key was not taken as the key: %s" % told(again), again)
    if panel(again) != "PANEL best=%s score=%s newBest=0" % (score, score):
        fail("the best stored after the loss was not read back: %s" % panel(again), again)


def case_shortkey(args):
    player, score = first_game(args, "shortkey")
    secret = read_bytes(key_path(player))
    with open(key_path(player), "wb") as f:
        f.write(secret[:8])
    out = play(player, game_args(args.inputs, 600))
    expect_replaced_key(player, out, score, " is damaged (not 16 bytes)", lambda p: read_bytes(p) == secret[:8])
    expect_best_kept(player, score, args.inputs)
    print("shortkey: told once, the cut key kept aside, a new key, no new best claimed")


def case_wrongkey(args):
    player, score = first_game(args, "wrongkey")
    secret = read_bytes(key_path(player))
    other = bytes(b ^ 0x5a for b in secret)
    with open(key_path(player), "wb") as f:
        f.write(other)
    out = play(player, game_args(args.inputs, 600))
    expect_replaced_key(player, out, score, " holds another key than the stored values'", lambda p: read_bytes(p) == other)
    if read_bytes(key_path(player)) in (secret, other):
        fail("the new key is not new", out)
    expect_best_kept(player, score, args.inputs)
    print("wrongkey: 16 other bytes told, kept aside, a new key, no new best claimed")


def case_lostkey(args):
    player, score = first_game(args, "lostkey")
    os.unlink(key_path(player))
    # A run that ends before its game is over: told once, nothing to claim yet.
    short = play(player, ["-start-game", "-game-seed", "9", "--frames", "30"] + start_board(CELLS))
    said = told(short)
    if len(said) != 1 or " is missing; a new key is used from now on" not in said[0]:
        fail("expected one line saying the key is missing: %s" % said, short)
    if lines(short, "PANEL "):
        fail("the short run reached its game over", short)
    # The first game after the loss: the old best is unknown, so no new best, and nothing told.
    first = play(player, game_args(args.inputs, 600))
    if told(first):
        fail("the loss was told again: %s" % told(first), first)
    if panel(first) != "PANEL best=%s score=%s newBest=0" % (score, score):
        fail("a best was claimed against the lost one: %s" % panel(first), first)
    expect_best_kept(player, score, args.inputs)
    print("lostkey: two runs after the loss neither claimed an unreadable best nor lost a readable one")


def case_pipekey(args):
    player, score = first_game(args, "pipekey")
    key = key_path(player)
    os.unlink(key)
    os.mkfifo(key)
    started = time.time()
    out = play(player, game_args(args.inputs, 600))
    expect_replaced_key(player, out, score, " is a named pipe", lambda p: stat.S_ISFIFO(os.lstat(p).st_mode))
    print("pipekey: refused at once (%.1f s for the whole run), kept aside, a new key" % (time.time() - started))


def case_twodamages(args):
    player, _ = first_game(args, "twodamages")
    store = store_path(player)
    copies = []
    for number in range(2):
        whole = read_bytes(store)
        with open(store, "wb") as f:
            f.write(whole[:-2])
        copies.append(whole[:-2])
        out = play(player, ["--frames", "30"])
        aside = store + (".damaged" if number == 0 else ".damaged.%d" % number)
        said = [line for line in out.splitlines() if line.startswith("HostUserDefaults: %s is damaged; " % store)]
        if said != ["HostUserDefaults: %s is damaged; kept as %s, starting with no entries" % (store, aside)]:
            fail("damage %d: expected one line keeping it as %s: %s" % (number + 1, aside, said), out)
        if not os.path.isfile(store):
            fail("damage %d: no fresh store was written" % (number + 1), out)
    for number, copy in enumerate(copies):
        aside = store + (".damaged" if number == 0 else ".damaged.%d" % number)
        if read_bytes(aside) != copy:
            fail("%s does not hold the bytes of damage %d" % (aside, number + 1))
    print("twodamages: two copies kept, neither over the other")


def store_refused(args, name, make, what, kept):
    player = fresh_home(args.bundle, os.path.join(args.runs, name))
    store = store_path(player)
    make(store)
    out = play(player, game_args(args.inputs, 600))
    said = [line for line in out.splitlines() if line.startswith("HostUserDefaults: %s " % store)]
    want = "HostUserDefaults: %s is %s, not a regular file; kept as %s.damaged, starting with no entries" % (store, what, store)
    if said != [want]:
        fail("expected one line: %s\ngot: %s" % (want, said), out)
    if not kept(store + ".damaged"):
        fail("what stood in the store's place was not kept aside", out)
    score = score_of(out)
    if panel(out) != "PANEL best=%s score=%s newBest=1" % (score, score):
        fail("the game did not play on as with an empty store: %s" % panel(out), out)
    if not stat.S_ISREG(os.lstat(store).st_mode):
        fail("no regular store was written", out)
    print("%s: %s refused at once, kept aside, the game played on" % (name, what))


def case_pipestore(args):
    store_refused(args, "pipestore", os.mkfifo, "a named pipe", lambda p: stat.S_ISFIFO(os.lstat(p).st_mode))


def case_zerostore(args):
    store_refused(args, "zerostore", lambda p: os.symlink("/dev/zero", p), "a device",
                  lambda p: os.path.islink(p) and os.readlink(p) == "/dev/zero")


def case_folderstore(args):
    store_refused(args, "folderstore", os.mkdir, "a folder", os.path.isdir)


def case_twoplayers(args):
    player = fresh_home(args.bundle, os.path.join(args.runs, "twoplayers"))
    home = home_of(player)
    board = os.path.join(home, "Library", "Leaderboard.txt")
    store = store_path(player)
    log_path = os.path.join(args.runs, "twoplayers", "first.log")
    with open(log_path, "w") as log:
        first = subprocess.Popen([player, "--headless", "-game-log"] + game_args(args.inputs, 1000000),
                                 env=headless_env(), stdout=log, stderr=subprocess.STDOUT)
        try:
            # Past the game over: the best reported and the store written after it (as in kill).
            deadline = time.time() + 240
            while time.time() < deadline and first.poll() is None and not (
                    os.path.isfile(board) and len(open(board).read().split("\n")) > 2 and os.path.isfile(store) and
                    os.stat(store).st_mtime_ns >= os.stat(board).st_mtime_ns):
                time.sleep(0.05)
            if first.poll() is not None:
                fail("the first player ended by itself (%s)" % describe_status(first.returncode), open(log_path).read())
            second = run_player([player, "--headless", "-game-log"] + game_args(args.inputs, 600), env=headless_env(),
                                capture_output=True, text=True, timeout=120)
            still_running = first.poll() is None
        finally:
            if first.poll() is None:
                first.send_signal(signal.SIGTERM)
            status = first.wait(timeout=60)
    out = open(log_path).read()
    line = "host: the home %s is in use by the player with process %d" % (os.path.realpath(home), first.pid)
    if second.returncode != 2 or second.stderr.splitlines() != [line] or second.stdout:
        fail("the second player: %s, %r (expected status 2 and %r)" % (second.status, second.stdout + second.stderr,
                                                                       line), out)
    if not still_running or status != 128 + signal.SIGTERM:
        fail("the first player did not play on until its SIGTERM (%s)" % describe_status(status), out)
    score = score_of(out)
    again = play(player, game_args(args.inputs, 600))
    if panel(again) != "PANEL best=%s score=%s newBest=0" % (score, score):
        fail("the first player's best %s was not kept: %s" % (score, panel(again)), again)
    print("twoplayers: the second player ended with its line, the first one's best %s kept" % score)


CASES = {"kill": case_kill, "readonly": case_readonly, "shortkey": case_shortkey, "wrongkey": case_wrongkey,
         "lostkey": case_lostkey, "pipekey": case_pipekey, "twodamages": case_twodamages, "pipestore": case_pipestore,
         "zerostore": case_zerostore, "folderstore": case_folderstore, "twoplayers": case_twoplayers}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--bundle", required=True)
    parser.add_argument("--inputs", required=True)
    parser.add_argument("--runs", required=True)
    args = parser.parse_args()
    CASES[args.case](args)


if __name__ == "__main__":
    main()
