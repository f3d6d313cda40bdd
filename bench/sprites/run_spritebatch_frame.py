#!/usr/bin/env python3
"""The static batcher's frame benchmark (a harness, not Google Benchmark: it runs the real
full-AOT player of the static-batch test data set). Run by hand on a built tree:

    python3 bench/sprites/run_spritebatch_frame.py [--build build] [--frames 300] [--runs 3]

The player plays its scene headless on the 64 x 64 screen, with libquarn_glcount.so preloaded
(each present waits for its frame), once with 1,000 one-pixel sprites in one static batch and once
with the same sprites as 1,000 plain sprites of their own (the scene's SpriteBatchBenchScene,
chosen by QUARN_SPRITEBATCH_BENCH). Per mode: the median time between presents over the frames
after the first 30, the fastest of the runs, and the GL calls of a frame. Goal: the batched frame
at most the separate one.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
from quarn_checks.player import run_player  # noqa: E402

WARM_UP = 30


def run(player, preload, mode, frames):
    out_dir = tempfile.mkdtemp(prefix="spritebatch-bench-")
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    env.update({"MONO_CRASH_NOFILE": "1", "LD_PRELOAD": preload, "QUARN_GLCOUNT_OUT": out_dir, "QUARN_GLCOUNT_FINISH": "1",
                "QUARN_SPRITEBATCH_BENCH": mode})
    done = run_player([player, "--headless", "--frames", str(frames)], env=env, capture_output=True, text=True, timeout=600)
    out = done.stdout + done.stderr
    if done.returncode != 0 or ("SpriteBatchBench %s with 1000 sprites" % mode) not in out:
        sys.exit("the %s run failed (%s):\n%s" % (mode, done.status, "\n".join(out.splitlines()[-30:])))
    times, calls = [], []
    previous = None
    with open(os.path.join(out_dir, "frames.txt")) as f:
        for line in f:
            w = line.split()
            if w[0] == "first_present_ns":
                continue
            ns, count = int(w[1]), int(w[2])
            if previous is not None:
                times.append(ns - previous)
                calls.append(count)
            previous = ns
    subprocess.run(["rm", "-rf", out_dir])
    times, calls = times[WARM_UP:], calls[WARM_UP:]
    if not times:
        sys.exit("the %s run presented too few frames" % mode)
    return statistics.median(times) / 1e6, statistics.median(calls)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--frames", type=int, default=300)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    player = os.path.join(args.build, "shell", "spritebatch-test", "home", "Quarn.app", "Quarn")
    preload = os.path.join(args.build, "bin", "libquarn_glcount.so")
    results = {}
    for mode in ("batched", "separate"):
        runs = [run(player, preload, mode, args.frames) for _ in range(args.runs)]
        results[mode] = min(runs)
        print("SpriteBatchFrame %-8s median frame %.3f ms, %d GL calls a frame (fastest of %d runs)" % (
            mode, results[mode][0], results[mode][1], args.runs))
    print("SpriteBatchFrame ratio batched/separate: %.2f (goal at most 1)" % (results["batched"][0] / results["separate"][0]))


if __name__ == "__main__":
    main()
