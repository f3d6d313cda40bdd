#!/usr/bin/env python3
"""The game benchmark: the shipped game's headless frame, start-up and peak memory, each against a
baseline in the same run. Run by hand on a built tree (not part of ./test):

    python3 bench/game/run_gamebench.py [--build build] [--runs 3] [--keep DIR] [--only start]

With --only start, only part 2 runs; the replay then times its GL context at the size of a capture
of the title's first presented frame instead of the frame part's.

1. Frame. The full-AOT player plays from a full board (-game-board) with one swipe left that moves
   every row, in fresh homes (320 x 480 points at scale 2: 640 x 960 pixels), with
   libquarn_glcount.so preloaded. Per presented frame it records the time since the previous
   present (each present waiting for its frame, as the raw frames do) and the GL calls made; the frames of the move animating (from the accepted move to the
   unlock after the new tile, by the board's TIME lines) are taken from each run. One of those frames is captured (its draws, triangles and
   textures) and bench_gamequads draws it with raw GLES 2 in the same context size, once in each
   run (after the game in even runs, before it in odd ones). Goal: the game's median frame within
   1.1x the median of the raw runs' medians.
2. Start-up. From the process's start to the first presented title frame (a fresh home, no
   -start-game), against a bare full-AOT runtime start (quarn-aotprobe: the same modules registered,
   the runtime started, one managed call) plus the creation of a headless GL context, the three
   taking turns round by round. Goal: within 1.5x. The player's own start-up line (its summary's
   "host: startup ...") is shown beside it.
3. Peak memory. The seeded headless demo game (./play's: game/data/demo.txt, -game-seed 2048, 9000
   frames) to game over; the peak resident set from the kernel's accounting of the child (wait4), and
   the peak of the player's own anonymous memory (the heap and the unnamed anonymous mappings of
   /proc/<pid>/smaps, sampled every half second; the anonymous pages of the libraries' own mappings
   are left out).
"""
import argparse
import os
import re
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
# Fresh homes (a linked copy of the bundle, 320 x 480 points at scale 2) as the game's tests make them.
# Run by hand, not by CTest: the shared check helpers are found beside this tree's scripts/.
sys.path.insert(0, os.path.join(ROOT, "scripts"))
from quarn_checks.player import describe_status, fresh_home  # noqa: E402

# Every row holds a pair at its left end: a swipe left merges and slides all sixteen tiles' rows.
FULL_BOARD = [2, 2, 4, 8, 4, 4, 8, 16, 8, 8, 16, 32, 16, 16, 32, 64]
SWIPE_AT = 1.0       # seconds of game time
FRAMES = 120
CAPTURE_OFFSET = 3   # presents after the accepted move: the tiles are sliding


def own_anonymous_kib(pid):
    """The heap's and the unnamed mappings' anonymous KiB of a running process (0 once it is gone)."""
    total, own = 0, False
    try:
        with open("/proc/%d/smaps" % pid) as f:
            for line in f:
                w = line.split()
                if len(w) >= 5 and "-" in w[0] and ":" in w[3]:
                    own = len(w) == 5 or w[5] == "[heap]"
                elif own and w and w[0] == "Anonymous:":
                    total += int(w[1])
    except OSError:
        return 0
    return total


def run_child(argv, env, cwd=None, anonymous_peak=None):
    """Runs argv; returns (stdout+stderr, start ns on the monotonic clock, wall s, peak RSS KiB). With
    anonymous_peak (a list), its first element becomes the peak of own_anonymous_kib over the run."""
    start = time.monotonic_ns()
    proc = subprocess.Popen(argv, env=env, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    sampler, done = None, threading.Event()
    if anonymous_peak is not None:
        anonymous_peak[:] = [0]

        def sample():
            # Not proc.poll(): that would reap the child before wait4 below takes its usage.
            while not done.wait(0.5):
                anonymous_peak[0] = max(anonymous_peak[0], own_anonymous_kib(proc.pid))

        sampler = threading.Thread(target=sample, daemon=True)
        sampler.start()
    out = proc.stdout.read()
    done.set()
    if sampler is not None:
        sampler.join()
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    wall = (time.monotonic_ns() - start) / 1e9
    if proc.returncode != 0:
        sys.exit("%s failed: %s\n%s" % (argv[0], describe_status(proc.returncode), "\n".join(out.splitlines()[-40:])))
    return out, start, wall, usage.ru_maxrss


def headless_env(extra):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    env["MONO_CRASH_NOFILE"] = "1"
    env.update(extra)
    return env


def read_frames(path):
    first, frames = None, []
    with open(path) as f:
        for line in f:
            w = line.split()
            if w[0] == "first_present_ns":
                first = int(w[1])
            else:
                frames.append((int(w[0]), int(w[1]), int(w[2])))
    return first, frames


def write_png_from_ppm(ppm, png):
    """The replay's picture as a PNG (rows flipped to top first), to compare with the game's frame."""
    with open(ppm, "rb") as f:
        data = f.read()
    parts = data.split(b"\n", 3)
    width, height = map(int, parts[1].split())
    pixels = parts[3]
    row = width * 3
    raw = b"".join(b"\x00" + pixels[(height - 1 - y) * row:(height - y) * row] for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(png, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def median(values):
    return statistics.median(values) if values else float("nan")


def measure_frame(args, work, bundle, preload, replay):
    """Part 1; returns the folder of its captured frame."""
    with open(os.path.join(work, "swipe.txt"), "w") as f:
        f.write("%.2f swipe 220 240 100 240 0.1\n" % SWIPE_AT)
    game_ms, game_calls, capture, raws = [], [], None, []

    def replay_once():
        raw, _, _, _ = run_child([replay, capture, "600", os.path.join(capture, "raw.ppm")], headless_env({}))
        raws.append(dict(line.split() for line in raw.splitlines() if len(line.split()) == 2))

    for r in range(args.runs):
        # The replay takes its turn in each run, after the game in even ones and before it in odd
        # ones (it needs run 0's capture), so that a machine that speeds up or slows down during
        # the part moves both.
        if r % 2 == 1:
            replay_once()
        run = os.path.join(work, "frame-%d" % r)
        player = fresh_home(bundle, run)
        out_dir = os.path.join(run, "glcount")
        os.makedirs(out_dir)
        # Presents count from the first drawn frame; the swipe's present is found from the game's
        # own log below, so the capture is set by a first pass only in run 0.
        env = headless_env({"LD_PRELOAD": preload, "QUARN_GLCOUNT_OUT": out_dir, "QUARN_GLCOUNT_FINISH": "1"})
        argv = [player, "--headless", "-game-log", "-start-game", "-game-board", ",".join(map(str, FULL_BOARD)),
                "--input", os.path.join(work, "swipe.txt"), "--frames", str(FRAMES)]
        out, _, _, _ = run_child(argv, env)
        _, frames = read_frames(os.path.join(out_dir, "frames.txt"))
        # The move's window from the board's own TIME lines (player frames): from the accepted
        # move to the unlock after its new tile flipped in. The host presents once per frame; the
        # presents run ahead of the player's frame count by the difference at the end.
        moved = re.search(r"TIME move t=\S+ frame=(\d+)", out)
        unlock = moved and re.search(r"TIME unlock t=\S+ frame=(\d+)", out[moved.end():])
        if not unlock:
            sys.exit("the swipe did not move the board:\n" + out[-3000:])
        offset = len(frames) - FRAMES
        first, last = int(moved.group(1)) + offset, int(unlock.group(1)) + offset
        window = [f for f in frames if first <= f[0] <= last]
        for (n, t, calls) in window:
            prev = frames[n - 2][1]
            game_ms.append((t - prev) / 1e6)
            game_calls.append(calls)
        if r == 0:
            capture = os.path.join(run, "capture")
            os.makedirs(capture)
            env["QUARN_GLCOUNT_OUT"] = capture
            env["QUARN_GLCOUNT_CAPTURE"] = str(first + CAPTURE_OFFSET)
            run_child(argv, env)
        if r % 2 == 0:
            replay_once()
    write_png_from_ppm(os.path.join(capture, "raw.ppm"), os.path.join(capture, "raw.png"))
    rawv = raws[-1]
    raw_ms = median([float(v["raw_frame_ms"]) for v in raws])
    g_ms = median(game_ms)
    print("frame: game %.3f ms (median of %d animating frames over %d runs), %d GL calls; raw %.3f ms (median of "
          "%d runs' medians), %s GL calls (%s draws in %s runs, %s triangles); ratio %.2fx (goal 1.1x)"
          % (g_ms, len(game_ms), args.runs, median(game_calls), raw_ms, len(raws), rawv["raw_gl_calls"],
             rawv["draws"], rawv["runs"], rawv["triangles"], g_ms / raw_ms))
    with open(os.path.join(capture, "calls.txt")) as f:
        calls = sorted((line.split() for line in f), key=lambda w: -int(w[0]))
    print("frame: the captured game frame's GL calls: " + ", ".join("%s %s" % (w[1], w[0]) for w in calls))
    return capture


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--keep", help="keep the runs' homes and captures here")
    parser.add_argument("--only", choices=["start"], help="run only this part")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    bundle = os.path.join(build, "home", "Quarn.app")
    preload = os.path.join(build, "bin", "libquarn_glcount.so")
    replay = os.path.join(build, "bin", "bench_gamequads")
    probe = os.path.join(build, "bin", "quarn-aotprobe")
    work = args.keep or tempfile.mkdtemp(prefix="gamebench-")
    os.makedirs(work, exist_ok=True)

    # 1. The frame (its capture also gives the replay's context its size in part 2).
    if args.only is None:
        capture = measure_frame(args, work, bundle, preload, replay)
    else:
        run = os.path.join(work, "title")
        player = fresh_home(bundle, run)
        capture = os.path.join(run, "capture")
        os.makedirs(capture)
        run_child([player, "--headless", "--frames", "1"],
                  headless_env({"LD_PRELOAD": preload, "QUARN_GLCOUNT_OUT": capture, "QUARN_GLCOUNT_CAPTURE": "1"}))

    # 2. Start-up to the first presented title frame. The player, the bare runtime and the context take
    # turns round by round, so a machine that speeds up or slows down during the part moves all three.
    starts, own_starts, probes, contexts = [], [], [], []
    for r in range(args.runs):
        run = os.path.join(work, "start-%d" % r)
        player = fresh_home(bundle, run)
        out_dir = os.path.join(run, "glcount")
        os.makedirs(out_dir)
        out, start, _, _ = run_child([player, "--headless", "--frames", "1"],
                                     headless_env({"LD_PRELOAD": preload, "QUARN_GLCOUNT_OUT": out_dir}))
        first, _ = read_frames(os.path.join(out_dir, "frames.txt"))
        starts.append((first - start) / 1e6)
        own = re.search(r"host: startup ([0-9.]+) ms", out)
        if own:
            own_starts.append(float(own.group(1)))
        probes.append(run_child([probe], headless_env({}))[2] * 1000)
        out, _, _, _ = run_child([replay, capture, "1"], headless_env({}))
        contexts.append(float(dict(l.split() for l in out.splitlines() if len(l.split()) == 2)["context_ms"]))
    base = median(probes) + median(contexts)
    print("start: first title frame %.1f ms (median of %d); bare full-AOT runtime %.1f ms + GL context %.1f ms = "
          "%.1f ms; ratio %.2fx (goal 1.5x)" % (median(starts), args.runs, median(probes), median(contexts), base,
                                              median(starts) / base))
    print("start: the player's own start-up line: %.1f ms from the process start (median of %d)"
          % (median(own_starts), len(own_starts)))

    if args.only == "start":
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
        return

    # 3. Peak memory of the headless demo game.
    run = os.path.join(work, "demo")
    player = fresh_home(bundle, run)
    anonymous = []
    out, _, wall, rss = run_child([player, "--headless", "-game-log", "-start-game", "-game-seed", "2048", "--input",
                                   os.path.join(ROOT, "game", "data", "demo.txt"), "--frames", "9000"],
                                  headless_env({}), anonymous_peak=anonymous)
    final = next((l for l in out.splitlines() if l.startswith("FINAL ")), "no FINAL line")
    print("memory: demo game peak RSS %.1f MiB over %.1f s wall (%s); the player's own anonymous memory "
          "(heap and unnamed mappings) at most %.1f MiB" % (rss / 1024.0, wall, final.split(" board=")[0],
                                                             anonymous[0] / 1024.0))
    probe_rss = run_child([probe], headless_env({}))[3]
    print("memory: bare full-AOT runtime peak RSS %.1f MiB" % (probe_rss / 1024.0))
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
