#!/usr/bin/env python3
"""Runs the engine's hot-path benchmark pairs once each and prints them as one table.

Each row is one process of a bench binary with a filter that picks both sides of the pair (ours
and its baseline), their repetitions taking turns, so both sides share the machine's state of
that moment. The figure of a side
is the median over --repetitions of its CPU time, its real time for rows marked wall, or the
named counter for rows that time a step or a frame inside the benchmark.

    python3 bench/run_hotpaths.py [--build build] [--repetitions 3] [--markdown] [--only NAME]

The table reads: ours, baseline, the ratio as the goal reads it ("within" goals: ours /
baseline; "faster" goals: baseline / ours), the goal, whether it holds, and the one-minute load
average as the row started.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile

# name, binary, ours, baseline, goal kind, goal, figure ("cpu", "real" or a counter name)
ROWS = [
    ("particle pass", "bench_particles", "BM_ParticlePassInline", "BM_PlainArrayOfStructs", "within", 1.2, "s_per_frame"),
    ("curve fast form", "bench_particles", "BM_CurveFastForm", "BM_CurveKeyed", "faster", 3.0, "cpu"),
    ("terrain patches", "bench_terrain", "BM_TerrainSelectEnforceSubmit", "BM_TerrainDistanceWalk", "within", 2.0, "cpu"),
    ("detail build", "bench_details", "BM_DetailBuildPatchMesh", "BM_DetailWritePrecomputed", "within", 4.0, "cpu"),
    ("detail draw", "bench_details", "BM_DetailRenderCached", "BM_DetailDrawMeshIntermediate", "within", 1.2, "cpu"),
    ("navigation", "bench_navigation", "BM_PathSearchAndStraightPath", "BM_DijkstraPriorityQueue", "faster", 1.0, "cpu"),
    ("animators, 4 workers", "bench_animator", "BM_EvaluateAnimators/256/4/real_time", "BM_SerialLoop/256/real_time", "faster", 3.0, "real"),
    ("legacy animation", "bench_legacyanimation", "BM_ComponentFrame", "BM_PlainCurveLoop", "within", 1.5, "cpu"),
    ("1,000 bodies", "bench_physics", "BM_EngineBodiesSettle", "BM_BareBulletBodiesSettle", "within", 1.15, "seconds_per_step"),
    ("halos", "bench_halos", "BM_HaloVertices", "BM_BareVertexLoop", "within", 1.5, "cpu"),
    ("default heap, 8 threads", "bench_alloc", "BM_Default/real_time/threads:8", "BM_Malloc/real_time/threads:8", "faster", 0.5, "real"),
    ("serialized load, 50 MB", "bench_serialize", "BM_LoadObjectByObject", "BM_RawFread", "faster", 0.5, "cpu"),
    ("temporary allocation, 1 thread", "bench_alloc", "BM_TempAlloc/real_time/threads:1", "BM_Malloc/real_time/threads:1", "faster", 3.0, "cpu"),
]


def load_average():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def exact(name):
    # A benchmark filter is a regular expression; anchor each name so that no longer name matches
    # (a run's name may go on with its own arguments, such as "/iterations:1").
    return "^" + name.replace(".", r"\.") + "(/|$)"


def side(run_name, names):
    for name in names:
        if run_name == name or run_name.startswith(name + "/"):
            return name
    return None


def run_row(build, row, repetitions):
    _, binary, ours, base, _, _, figure = row
    cmd = [
        os.path.join(build, "bin", binary),
        "--benchmark_filter=" + exact(ours) + "|" + exact(base),
        "--benchmark_repetitions=%d" % repetitions,
        "--benchmark_report_aggregates_only=true",
        # The two sides take turns, one repetition each, so that both meet the same moments of
        # the machine: run one after the other, a change of load between them (another job
        # starting on the cores, a processor changing speed) went into the ratio whole.
        "--benchmark_enable_random_interleaving=true",
    ]
    # Some binaries print a line of their own first, so the figures go to a file of their own.
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        cmd += ["--benchmark_out=" + out.name, "--benchmark_out_format=json"]
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        report = json.load(open(out.name))
    medians = {}
    for b in report["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        name = side(b["run_name"], (ours, base))
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b.get("time_unit", "ns")]
        if figure == "cpu":
            value = b["cpu_time"] * scale
        elif figure == "real":
            value = b["real_time"] * scale
        else:
            value = b[figure]
        medians[name] = value
    missing = [n for n in (ours, base) if n not in medians]
    if missing:
        raise SystemExit("%s: no median for %s (names: %s)" % (binary, ", ".join(missing), ", ".join(sorted(medians))))
    return medians[ours], medians[base]


def show(seconds):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("us", 1e-6), ("ns", 1e-9)):
        if seconds >= scale:
            return "%.3g %s" % (seconds / scale, unit)
    return "%.3g ns" % (seconds / 1e-9)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(os.path.dirname(here), "build"))
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--markdown", action="store_true")
    parser.add_argument("--only", action="append", help="a row's name (may repeat)")
    args = parser.parse_args()

    rows = [r for r in ROWS if not args.only or r[0] in args.only]
    if args.markdown:
        print("| what | ours | baseline | ratio | goal | met? | load |")
        print("|---|---|---|---|---|---|---|")
    met_count = 0
    for row in rows:
        name, binary, ours_name, base_name, kind, goal, _ = row
        load = load_average()
        ours, base = run_row(args.build, row, args.repetitions)
        if kind == "within":
            ratio = ours / base
            met = ratio <= goal
            text = "%.2fx" % ratio
            goal_text = "<= %gx" % goal
        else:
            ratio = base / ours
            met = ratio >= goal
            if name.startswith("serialized load"):
                # Read as the share of the raw read's speed the load reaches.
                text, goal_text = "%.1f %%" % (ratio * 100), ">= %g %%" % (goal * 100)
            elif goal >= 1:
                text, goal_text = "%.2fx faster" % ratio, ">= %gx faster" % goal
            else:
                text, goal_text = "%.2fx" % ratio, ">= %gx" % goal
        met_count += met
        cells = ["%s (`%s` vs `%s`)" % (name, ours_name, base_name), show(ours), show(base), text, goal_text,
                 "yes" if met else "no", "%.1f" % load]
        if args.markdown:
            print("| " + " | ".join(cells) + " |")
        else:
            print("  ".join(cells))
        sys.stdout.flush()
    print("%d of %d goals held" % (met_count, len(rows)))


if __name__ == "__main__":
    main()
