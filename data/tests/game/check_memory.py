#!/usr/bin/env python3
"""Memory over many games in one run of the shipped game: the engine's allocators return to the same
level after each game.

  check_memory.py --bundle DIR --inputs SRC --runs RUNS [--games N (16)] [--sanitized 0|1]

One run of the real player headless with -memory-report plays N games (again.txt, up to 20: a
board with one move left, a swipe, the game over, the panel's Again button, which loads the game
scene anew).
After each load of the game scene the player prints the bytes every allocator holds and their sum,
the managed heap's live bytes and size, and the resident set. From the third load on (the first
two warm caches that live for the run) the sum of the allocators must be the same after every
game, byte for byte. The managed heap's live bytes after a full collection must not rise: at most
512 bytes a game on average from the third load (a tween left in the registry by a replaced scene
once kept about 1.2 KiB a game: 16 games put that 16 KiB above the line, the bound 7 KiB), and
never more than 32 KiB above that line. The collector scans the threads' stacks conservatively, so
now and then one collection keeps some 80 KiB that a stale stack word pointed at, and the next
game's collection frees it again: a reading counts as its lower of it and its neighbour's, so what
stays is measured and a one-collection rise is not (the line itself is the lower of the third and
fourth loads). The resident set must stay within 4 MiB of the third load's.

A player built with AddressSanitizer (--sanitized 1) runs without the sanitizer's quarantine of freed
blocks: it holds up to 256 MiB of them back from reuse, which would read as a growing resident set.
Its other checks, the leak check at exit among them, stay on.
"""
import argparse
import os
import re

from check_game import fail, start_board
from check_saves import CELLS
from quarn_checks.player import fresh_home, headless_env, run_player

REPORT = re.compile(r"memory after level 1: total=(\d+) managed=(\d+) managedHeap=(\d+) resident=(\d+)(.*)$")
PERIOD = 9.0   # seconds of one game in again.txt


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bundle", required=True)
    parser.add_argument("--inputs", required=True)
    parser.add_argument("--runs", required=True)
    parser.add_argument("--games", type=int, default=16)
    parser.add_argument("--sanitized", type=int, default=0)
    args = parser.parse_args()
    env = headless_env()
    if args.sanitized:
        options = env.get("ASAN_OPTIONS", "")
        env["ASAN_OPTIONS"] = (options + ":" if options else "") + "quarantine_size_mb=0"
    player = fresh_home(args.bundle, os.path.join(args.runs, "memory"))
    frames = int(args.games * PERIOD * 60) + 30
    run = run_player([player, "--headless", "-game-log", "-start-game", "-game-seed", "9", "-memory-report",
                      "--input", os.path.join(args.inputs, "again.txt"), "--frames", str(frames)] +
                     start_board(CELLS), env=env, capture_output=True, text=True, timeout=600)
    out = run.stdout + run.stderr
    if run.returncode != 0:
        fail("the player failed: %s" % run.status, out)
    reports = [m for m in (REPORT.search(line) for line in run.stdout.splitlines()) if m]
    panels = [line for line in run.stdout.splitlines() if line.startswith("PANEL best=")]
    if len(panels) != args.games or len(reports) != args.games + 1:
        fail("expected %d games and %d loads of the game scene, got %d and %d" % (
            args.games, args.games + 1, len(panels), len(reports)), out)
    totals = [int(m.group(1)) for m in reports]
    managed = [int(m.group(2)) for m in reports]
    resident = [int(m.group(4)) for m in reports]
    for n, m in enumerate(reports):
        print("load %d: allocators %d, managed live %s of %s, resident %s" % (
            n + 1, totals[n], m.group(2), m.group(3), m.group(4)))
    if len(set(totals[2:])) != 1:
        fail("the allocators do not return to one level after each game: %s\n%s" % (
            totals, "\n".join(m.group(0) for m in reports)), out)
    per_game = 512
    kept = [min(a, b) for a, b in zip(managed[2:], managed[3:])]
    line = kept[0]
    if any(m - line > per_game * n + 32 * 1024 for n, m in enumerate(kept)) or \
            kept[-1] - line > per_game * (len(managed) - 3):
        fail("the managed heap's live bytes grow by more than %d bytes a game: %s" % (per_game, managed), out)
    if max(resident[2:]) - resident[2] > 4 * 1024 * 1024:
        fail("the resident set grows over the games: %s" % resident, out)
    print("memory: the allocators hold %d bytes after each game from the third on" % totals[2])


if __name__ == "__main__":
    main()
