#!/usr/bin/env python3
"""Counts that stop a regression: the GL calls and draws of one frame and the engine's allocators'
bytes after the first level, held to the figures in bench/counts.txt (CTest bench.CountsWithinFigures).

    python3 bench/check_counts.py --build build [--figures bench/counts.txt] [--scenes game,peers]
                                  [--peers-bundle DIR] [--expect-over NAME] [--keep DIR]

Two scenes, each run headless with libquarn_glcount.so preloaded and -memory-report:
  game   the shipped game from a full board with one swipe left (as bench/game/run_gamebench.py
         plays it); the frame counted is the third present after the accepted move, the tiles
         sliding. A first run finds that present from the board's TIME lines, a second counts it.
  peers  the bench scene of bench/peers/ (41 sprites), held at one frame; the fourth present.

Per scene the check reads the counted frame's calls of every GL entry, their sum (`calls`), the draws
(`draws`: glDrawElements and glDrawArrays) and, from the line after the first level load, the bytes
of every allocator and their sum (`allocators`). A count above its figure fails, and so does a count
without a figure; the output names each one, its count, its figure and the difference. A count
below its figure passes and is listed, so the figure can be lowered in a commit that says why.
The managed heap's live bytes are printed and not held to a figure: the collector scans the stacks
conservatively, and what a stale stack word keeps moves from run to run.

Everything repeats exactly run to run: the player's frames run on a virtual clock, the home is a
folder of one fixed length under /tmp (the engine keeps the home's path in its default allocator),
the player's environment is the same few variables every time, and it runs on 4 processors (the job
scheduler's workers, each with memory of its own, follow the processors a process may use).

--expect-over NAME turns the check around (CTest bench.CountsCatchExtraDraw, with --peers-bundle a
data set that draws one more sprite): it passes only when the check fails and NAME ("peers draws")
is among the counts above their figures. --without-figure NAME --expect-missing NAME (CTest
bench.CountsNeedAFigure) leaves one figure out and passes only when that count fails for want of it.
"""
import argparse
import os
import re
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "scripts"))
from quarn_checks.player import fresh_home, run_player  # noqa: E402

# Every row holds a pair at its left end: a swipe left merges and slides all sixteen tiles' rows.
FULL_BOARD = [2, 2, 4, 8, 4, 4, 8, 16, 8, 8, 16, 32, 16, 16, 32, 64]
# The players run on this many of the processors the check may use: the job scheduler starts a worker
# for each but one, and each worker holds memory of its own in the default allocator, so the
# allocators' bytes are the same on any machine with at least this many.
PROCESSORS = 4
GAME_FRAMES = 120
GAME_OFFSET = 3      # presents after the accepted move: the tiles are sliding
PEERS_HOLD = 35      # the frame run_peers.py compares: 15.9 pixels into a slide
PEERS_FRAMES = 6
PEERS_FRAME = 4
TIMEOUT = 300
MEMORY = re.compile(r"memory after level \d+: total=(\d+) managed=(-?\d+) managedHeap=(-?\d+) resident=\d+(.*)$")
DRAWS = ("glDrawElements", "glDrawArrays")


def fail(text):
    sys.exit("check_counts: " + text)


class Runner:
    def __init__(self, build, scratch):
        self.preload = os.path.join(build, "bin", "libquarn_glcount.so")
        self.scratch = scratch
        if not os.path.exists(self.preload):
            fail("%s is missing: build the target quarn_glcount" % self.preload)

    def env(self, out_dir, capture):
        # Only what the player needs, the same every run: the environment's strings are read at start.
        env = {"PATH": "/usr/bin:/bin", "HOME": os.path.join(self.scratch, "user"), "LC_ALL": "C",
               "MONO_CRASH_NOFILE": "1", "MESA_SHADER_CACHE_DISABLE": "true", "LD_PRELOAD": self.preload,
               "QUARN_GLCOUNT_OUT": out_dir}
        if capture:
            env["QUARN_GLCOUNT_CAPTURE"] = str(capture)
        return env

    def run(self, name, bundle, screen, argv, capture=0, extra=None):
        """Runs a fresh home's player; returns (its output, the presents' calls, the captured frame's
        calls per entry)."""
        if not os.path.exists(os.path.join(bundle, "Quarn")):
            fail("%s/Quarn is missing: build the tree first" % bundle)
        run = os.path.join(self.scratch, name)
        player = fresh_home(bundle, run, screen=screen)
        out_dir = os.path.join(run, "glcount")
        os.makedirs(out_dir)
        os.makedirs(os.path.join(self.scratch, "user"), exist_ok=True)
        env = self.env(out_dir, capture)
        env.update(extra or {})
        done = run_player([player, "--headless", "-memory-report"] + argv, env=env, capture_output=True, text=True,
                          timeout=TIMEOUT)
        out = done.stdout + done.stderr
        if done.returncode != 0:
            fail("the %s player failed: %s\n%s" % (name, done.status, "\n".join(out.splitlines()[-40:])))
        presents = []
        with open(os.path.join(out_dir, "frames.txt")) as f:
            for line in f:
                w = line.split()
                if w[0] != "first_present_ns":
                    presents.append(int(w[2]))
        entries = {}
        if capture:
            path = os.path.join(out_dir, "calls.txt")
            if not os.path.exists(path):
                fail("the %s player presented %d frames, fewer than the %d to count" % (name, len(presents), capture))
            with open(path) as f:
                for line in f:
                    count, entry = line.split()
                    entries[entry] = int(count)
        return out, presents, entries


def memory_counts(name, out):
    """The allocators' bytes and their sum after the first level load, and the managed heap's live bytes;
    ({}, None) for a scene that loads no level after the one it starts in (the start's load prints none)."""
    for line in out.splitlines():
        m = MEMORY.search(line)
        if m:
            counts = {"allocators": int(m.group(1))}
            # An allocator's name may hold a space ("IOS new_delete"): the figures write it with "_".
            for key, value in re.findall(r"([A-Za-z_][\w ]*?)=(\d+)", m.group(4)):
                counts[key.replace(" ", "_")] = int(value)
            return counts, int(m.group(2))
    if name == "game":
        fail("the game's player printed no line after its first level load (-memory-report)")
    return {}, None


def frame_counts(entries):
    counts = dict(entries)
    counts["calls"] = sum(entries.values())
    counts["draws"] = sum(entries.get(e, 0) for e in DRAWS)
    return counts


def count_game(runner, build):
    bundle = os.path.join(build, "home", "Quarn.app")
    swipe = os.path.join(runner.scratch, "swipe.txt")
    with open(swipe, "w") as f:
        f.write("1.00 swipe 220 240 100 240 0.1\n")
    argv = ["-start-game", "-game-log", "-game-board", ",".join(map(str, FULL_BOARD)), "--input", swipe, "--frames",
            str(GAME_FRAMES)]
    out, presents, _ = runner.run("game", bundle, "320x480@2", argv)
    moved = re.search(r"TIME move t=\S+ frame=(\d+)", out)
    if not moved:
        fail("the swipe did not move the game's board:\n" + out[-3000:])
    # The host presents once a frame; the presents run ahead of the player's frames by the difference.
    frame = int(moved.group(1)) + len(presents) - GAME_FRAMES + GAME_OFFSET
    out, _, entries = runner.run("game", bundle, "320x480@2", argv, capture=frame)
    memory, managed = memory_counts("game", out)
    counts = frame_counts(entries)
    counts.update(memory)
    return counts, managed, "present %d" % frame


def count_peers(runner, build, bundle):
    bundle = bundle or os.path.join(build, "bench", "peers", "home", "Quarn.app")
    out, _, entries = runner.run("peers", bundle, "640x1136@1", ["--frames", str(PEERS_FRAMES)], capture=PEERS_FRAME,
                                 extra={"QUARN_PEERS_HOLD": str(PEERS_HOLD)})
    sprites = re.search(r"PeerBoardScene (\d+) sprites", out)
    if not sprites:
        fail("the bench scene did not start:\n" + out[-3000:])
    memory, managed = memory_counts("peers", out)
    counts = frame_counts(entries)
    counts.update(memory)
    return counts, managed, "present %d, %s sprites" % (PEERS_FRAME, sprites.group(1))


def read_figures(path):
    figures = {}
    with open(path) as f:
        for n, line in enumerate(f, 1):
            w = line.split("#")[0].split()
            if not w:
                continue
            if len(w) != 3 or not w[2].isdigit():
                fail("%s:%d: not '<scene> <count> <figure>': %s" % (path, n, line.strip()))
            figures[(w[0], w[1])] = int(w[2])
    return figures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--figures", default=os.path.join(HERE, "counts.txt"))
    parser.add_argument("--scenes", default="game,peers")
    parser.add_argument("--peers-bundle")
    parser.add_argument("--expect-over")
    parser.add_argument("--expect-missing")
    parser.add_argument("--without-figure", help="leave this figure out (\"peers glClear\"), as a tree without it would")
    parser.add_argument("--keep", help="keep the runs' homes and counts here (its path's length moves the bytes)")
    args = parser.parse_args()
    allowed = sorted(os.sched_getaffinity(0))
    if len(allowed) < PROCESSORS:
        # Fewer processors mean fewer job workers and other figures: not a regression to report.
        fail("the figures are counted on %d processors, and this process may run on %d" % (PROCESSORS, len(allowed)))
    os.sched_setaffinity(0, allowed[:PROCESSORS])
    build = os.path.abspath(args.build)
    figures = read_figures(args.figures)
    if args.without_figure is not None:
        key = tuple(args.without_figure.split(" ", 1))
        if figures.pop(key, None) is None:
            fail("no figure '%s' in %s" % (args.without_figure, args.figures))
    # One length of folder every run: mkdtemp's name has a fixed number of random letters.
    scratch = args.keep or tempfile.mkdtemp(prefix="quarn-counts-", dir="/tmp")
    os.makedirs(scratch, exist_ok=True)
    runner = Runner(build, scratch)
    over, missing, below = [], [], []
    try:
        for scene in args.scenes.split(","):
            if scene == "game":
                counts, managed, frame = count_game(runner, build)
            elif scene == "peers":
                counts, managed, frame = count_peers(runner, build, args.peers_bundle)
            else:
                fail("no scene '%s' (game, peers)" % scene)
            line = "%s (%s): %d GL calls, %d draws" % (scene, frame, counts["calls"], counts["draws"])
            if managed is not None:
                line += ("; allocators %d bytes after the first level; managed heap %d bytes live (not held to a figure)"
                         % (counts["allocators"], managed))
            print(line)
            for name in sorted(counts):
                figure = figures.get((scene, name))
                value = counts[name]
                if figure is None:
                    missing.append("%s %s %d" % (scene, name, value))
                elif value > figure:
                    over.append("%s %s: %d, its figure %d (+%d)" % (scene, name, value, figure, value - figure))
                elif value < figure:
                    below.append("%s %s: %d, its figure %d (%d)" % (scene, name, value, figure, value - figure))
            for (s, name), figure in sorted(figures.items()):
                # An entry the frame no longer calls is at a figure of 0 (kept so a call coming
                # back fails), below any other.
                if s == scene and name not in counts and figure > 0:
                    below.append("%s %s: 0, its figure %d (-%d)" % (scene, name, figure, figure))
    finally:
        if not args.keep:
            shutil.rmtree(scratch, ignore_errors=True)
    failed = bool(over or missing)
    if args.expect_over is not None:
        # The planted data set: counts above their figures are what it is for, not a fault.
        for line in over:
            print("above its figure, as planted: " + line)
        for line in missing:
            print("without a figure: " + line)
        caught = any(line.startswith(args.expect_over + ":") for line in over)
        if not caught:
            fail("expected '%s' above its figure; the check %s" % (
                args.expect_over, "failed on other counts only" if failed else "passed"))
        print("check_counts: '%s' is above its figure, as expected of this data set" % args.expect_over)
        return
    if args.expect_missing is not None:
        if not any(line.rsplit(" ", 1)[0] == args.expect_missing for line in missing):
            fail("expected '%s' without a figure to fail the check; it %s" % (
                args.expect_missing, "failed on other counts only" if failed else "passed"))
        print("check_counts: '%s' has no figure and fails the check, as expected" % args.expect_missing)
        return
    for line in below:
        print("below its figure (lower it in bench/counts.txt, saying why): " + line)
    for line in over:
        print("ABOVE ITS FIGURE: " + line)
    for line in missing:
        print("NO FIGURE (add it to bench/counts.txt, saying why): " + line)
    if failed:
        fail("%d counts above their figures, %d without one (bench/counts.txt)" % (len(over), len(missing)))
    print("check_counts: every count within its figure (%d figures)" % len(figures))


if __name__ == "__main__":
    main()
