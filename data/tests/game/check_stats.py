#!/usr/bin/env python3
"""The frame statistics of a headless run of the shipped game's title screen.

  check_stats.py --bundle DIR --runs DIR

Three runs, each from a fresh home (the first launch's help over the title): 300 frames writing every 60th frame, once without statistics and
once with --stats (a line every 60th frame), then 120 frames with --stats-every 25. Each run has
one "stats frame=N ..." line for every Nth frame and no other; each line's figures are plausible
for a drawn frame: its time, the median and the worst of the last second above 0 (the worst at
least the last and the median), draw calls, GL calls (at least one a draw) and triangles above 0,
the mixer's voices playing (a count),
the managed heap's used bytes within its size, a resident set and allocators that hold something,
and the allocators' named bytes adding up to their total. The frames written with --stats are
byte for byte those written without it.
"""
import argparse
import os
import re
import shutil
import sys

from quarn_checks.player import fresh_home, headless_env, run_player

LINE = re.compile(r"^stats frame=(\d+) frameMs=([\d.]+) medianMs=([\d.]+) worstMs=([\d.]+) drawCalls=(-?\d+) "
                  r"glCalls=(-?\d+) triangles=(-?\d+) voices=(\d+) managed=(-?\d+) managedHeap=(-?\d+) resident=(-?\d+) "
                  r"total=(\d+)((?: \S+=\d+)*)$")


def fail(message, out=""):
    sys.exit("FAIL: " + message + ("\n--- player output (last lines) ---\n" + "\n".join(out.splitlines()[-40:])
                                   if out else ""))


def run(bundle, run_dir, args, frames_out=None):
    player = fresh_home(bundle, run_dir)
    command = [player, "--headless"] + args
    if frames_out:
        command += ["--frames-out", frames_out, "--frame-every", "60"]
    done = run_player(command, env=dict(headless_env(), MONO_CRASH_NOFILE="1"), capture_output=True,
                      text=True, timeout=300)
    out = done.stdout + done.stderr
    if done.returncode != 0:
        fail("%s failed: %s" % (" ".join(args), done.status), out)
    return done.stdout, out


def check_lines(stdout, out, every, frames):
    lines = [l for l in stdout.splitlines() if l.startswith("stats")]
    expected = list(range(every, frames + 1, every))
    parsed = [LINE.match(l) for l in lines]
    if not all(parsed):
        fail("a stats line is not in its form: %r" % lines[[p is None for p in parsed].index(True)], out)
    got = [int(m.group(1)) for m in parsed]
    if got != expected:
        fail("stats lines at frames %s, expected %s" % (got, expected), out)
    for line, m in zip(lines, parsed):
        ms, median, worst = (float(m.group(i)) for i in (2, 3, 4))
        draws, gl, triangles, _voices, used, heap, resident, total = (int(m.group(i)) for i in range(5, 13))
        named = dict(kv.split("=") for kv in m.group(13).split())
        problems = []
        if not (ms > 0 and median > 0 and worst > 0):
            problems.append("a frame time of 0")
        if worst < ms or worst < median:
            problems.append("the worst below the last or the median")
        if draws <= 0 or triangles <= 0 or gl < draws:
            problems.append("no draw calls, triangles or GL calls for the draws")
        if not 0 < used <= heap:
            problems.append("the managed heap's used bytes outside its size")
        if resident <= total or total <= 0:
            problems.append("no resident set above the allocators' bytes")
        if not named or sum(int(v) for v in named.values()) != total:
            problems.append("the allocators' bytes do not add up to their total")
        if problems:
            fail("%s: %s" % (line, ", ".join(problems)), out)
    print("%d lines every %d frames, e.g. %s" % (len(lines), every, lines[-1]))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bundle", required=True)
    ap.add_argument("--runs", required=True)
    args = ap.parse_args()
    plain_frames = os.path.join(args.runs, "frames-plain")
    stats_frames = os.path.join(args.runs, "frames-stats")
    for folder in (plain_frames, stats_frames):
        shutil.rmtree(folder, ignore_errors=True)

    plain, out = run(args.bundle, os.path.join(args.runs, "plain"), ["--frames", "300"], plain_frames)
    if any(l.startswith("stats") for l in plain.splitlines()):
        fail("a run without --stats printed stats lines", out)
    with_stats, out = run(args.bundle, os.path.join(args.runs, "stats"), ["--frames", "300", "--stats"], stats_frames)
    check_lines(with_stats, out, 60, 300)
    every, out = run(args.bundle, os.path.join(args.runs, "every"), ["--stats-every", "25", "--frames", "120"])
    check_lines(every, out, 25, 120)

    names = sorted(os.listdir(plain_frames))
    if len(names) != 5 or names != sorted(os.listdir(stats_frames)):
        fail("frames written: %s without --stats, %s with it" % (names, sorted(os.listdir(stats_frames))))
    for name in names:
        with open(os.path.join(plain_frames, name), "rb") as a, open(os.path.join(stats_frames, name), "rb") as b:
            if a.read() != b.read():
                fail("%s differs with --stats" % name)
    print("PASS")


if __name__ == "__main__":
    main()
