#!/usr/bin/env python3
"""The data builder's cost as a scene grows: a generated game folder whose one scene holds N plain
game objects with a transform each (tools/databuild/tests/large_scene.py, write_game_folder: a
hundred roots, the rest their children), built by a fresh databuild process for N = 1,000, 10,000,
50,000 and 200,000.

    python3 bench/databuild_scaling.py [--build build] [--sizes 1000,10000,50000,200000] [--runs 1] [--markdown]

Each row: the source's size, the wall time and the peak memory (the process's maximum resident
set) of the build, and both per object. Baseline: the smallest scene, whose cost per object the
larger ones are compared with (goal: the cost per object flat from 1,000 to 200,000, and 200,000
objects in under 10 s and 1 GB). With --runs above 1 a row is the fastest run. The load average as
each row started is printed beside it.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "databuild", "tests"))
sys.dont_write_bytecode = True   # no bytecode beside the tree's scripts
from large_scene import write_game_folder  # noqa: E402


def build_once(databuild, manifest, data):
    start = time.monotonic()
    process = subprocess.Popen([databuild, manifest, data], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    output = process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.monotonic() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit("databuild failed (status %d): %s" % (process.returncode, output.decode(errors="replace")[-2000:]))
    return seconds, usage.ru_maxrss * 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--sizes", default="1000,10000,50000,200000")
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--markdown", action="store_true")
    args = parser.parse_args()
    databuild = os.path.join(args.build, "bin", "databuild")
    sizes = [int(n) for n in args.sizes.split(",")]
    rows = []
    with tempfile.TemporaryDirectory() as work:
        for objects in sizes:
            folder = os.path.join(work, str(objects))
            manifest = write_game_folder(folder, objects)
            source_bytes = os.path.getsize(os.path.join(folder, "Scene.yaml"))
            load = os.getloadavg()[0]
            runs = [build_once(databuild, manifest, os.path.join(folder, "Data")) for _ in range(args.runs)]
            seconds = min(r[0] for r in runs)
            peak = min(r[1] for r in runs)
            rows.append((objects, source_bytes, seconds, peak, load))
    base_time = rows[0][2] / rows[0][0]
    base_memory = rows[0][3] / rows[0][0]
    if args.markdown:
        print("| objects | source | time | peak memory | per object: time, memory | against the smallest | load |")
        print("|---|---|---|---|---|---|---|")
    for objects, source_bytes, seconds, peak, load in rows:
        per_time = seconds / objects
        per_memory = peak / objects
        cells = ("{:,}".format(objects), "%.1f MB" % (source_bytes / 1e6), "%.2f s" % seconds, "%.0f MB" % (peak / 1e6),
                 "%.0f µs, %.1f KB" % (per_time * 1e6, per_memory / 1e3),
                 "%.2fx, %.2fx" % (per_time / base_time, per_memory / base_memory), "%.1f" % load)
        if args.markdown:
            print("| " + " | ".join(cells) + " |")
        else:
            print("%9s objects  %8s  %9s  %8s  per object %-18s  %-13s  load %s" % cells)


if __name__ == "__main__":
    main()
