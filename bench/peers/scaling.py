#!/usr/bin/env python3
"""Cost as the work grows: one table, each row the engine beside the bare library (or the floor) in
the same run, at 10x, 100x and 1,000x a base size, and the same as one chart (cost per item against
size, log scales). Run by hand on a built release tree:

    python3 bench/peers/scaling.py [--build build] [--chart bench/peers/scaling.png] [--markdown]

Rows (benchmark pairs, both sides in one process, one after the other):
  sprites drawn a frame   bench_spritebatch BM_SpriteScaling/Engine/N vs /Raw/N: 20, 200, 2,000 quads
                          through the camera path and dynamic batching vs one raw buffer (wall time a
                          frame, glFinish included)
  2D bodies settling      bench_physics2d BM_EngineBodies2DScaling/N vs BM_BareBox2DBodiesScaling/N:
                          10, 100, 1,000 boxes, seconds a step
  3D bodies settling      bench_physics BM_EngineBodiesSettleScaling/N vs BM_BareBulletBodiesSettleScaling/N
  navigation agents       bench_crowd BM_CrowdScaling/members:N/workers:7 vs workers:0 (the same update
                          inline): 10, 100, 1,000 members, wall time an update
  particles               bench_particles BM_ParticlePassScaling/systems:S vs BM_PlainArrayOfStructsScaling:
                          1, 10, 100 systems of 1,000 particles, seconds a frame

Goal: the engine's cost per item within 1.5x from the smallest size to the largest, and its ratio
to the baseline not growing. The load (one-minute average) is printed as each row starts.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# (row, executable, engine name, baseline name, metric, sizes as (benchmark argument, items), item word)
ROWS = [
    ("sprites drawn a frame", "bench_spritebatch", "BM_SpriteScaling/Engine/{}", "BM_SpriteScaling/Raw/{}", "real_time",
     [(20, 20), (200, 200), (2000, 2000)], "quad"),
    ("2D bodies settling", "bench_physics2d", "BM_EngineBodies2DScaling/{}/iterations:1",
     "BM_BareBox2DBodiesScaling/{}/iterations:1", "seconds_per_step", [(10, 10), (100, 100), (1000, 1000)], "body"),
    ("3D bodies settling", "bench_physics", "BM_EngineBodiesSettleScaling/{}/iterations:1",
     "BM_BareBulletBodiesSettleScaling/{}/iterations:1", "seconds_per_step", [(10, 10), (100, 100), (1000, 1000)], "body"),
    ("navigation agents, 7 vs 0 workers", "bench_crowd", "BM_CrowdScaling/members:{}/workers:7/iterations:480",
     "BM_CrowdScaling/members:{}/workers:0/iterations:480", "real_time", [(10, 10), (100, 100), (1000, 1000)], "member"),
    ("particles", "bench_particles", "BM_ParticlePassScaling/systems:{}/iterations:1",
     "BM_PlainArrayOfStructsScaling/systems:{}/iterations:1", "s_per_frame", [(1, 1000), (10, 10000), (100, 100000)],
     "particle"),
]
UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def run_pair(build, row):
    name, exe, engine, base, metric, sizes, _ = row
    wanted = [p.format(a) for a, _ in sizes for p in (engine, base)]
    with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as out:
        path = out.name
    pattern = "^(" + "|".join(w.split("/iterations")[0].replace("/", "/") for w in wanted) + ")"
    done = subprocess.run([os.path.join(build, "bin", exe), "--benchmark_filter=" + pattern, "--benchmark_out=" + path,
                           "--benchmark_out_format=json"], capture_output=True, text=True, timeout=1800)
    if done.returncode != 0:
        sys.exit("%s failed:\n%s" % (exe, done.stdout[-2000:] + done.stderr[-2000:]))
    with open(path) as f:
        results = {b["name"]: b for b in json.load(f)["benchmarks"]}
    os.unlink(path)
    seconds = {}
    for w in wanted:
        b = results.get(w)
        if b is None or b.get("error_occurred"):
            sys.exit("%s: no result for %s (%s)" % (exe, w, b.get("error_message") if b else "not run"))
        seconds[w] = b[metric] * (1.0 if metric != "real_time" else UNIT[b["time_unit"]])
    return [(items, seconds[engine.format(a)] / items, seconds[base.format(a)] / items) for a, items in sizes]


def fmt(seconds):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6), ("ns", 1e-9)):
        if seconds >= scale:
            return "%.3g %s" % (seconds / scale, unit)
    return "%.3g ns" % (seconds / 1e-9)


def draw_chart(table, path):
    script = r'''
import json, sys
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
table = json.load(open(sys.argv[1]))
fig, axes = plt.subplots(1, len(table), figsize=(4 * len(table), 4), squeeze=False)
for ax, row in zip(axes[0], table):
    sizes = [p[0] for p in row["points"]]
    ax.plot(sizes, [p[1] * 1e9 for p in row["points"]], "o-", label="engine")
    ax.plot(sizes, [p[2] * 1e9 for p in row["points"]], "s--", label=row["baseline"])
    ax.set_xscale("log"); ax.set_yscale("log")
    ax.set_title(row["name"], fontsize=10)
    ax.set_xlabel(row["items"]); ax.set_ylabel("ns per " + row["item"])
    ax.grid(True, which="both", alpha=0.3); ax.legend(fontsize=8)
fig.suptitle("Cost per item as the work grows (" + table[0]["load"] + ")", fontsize=11)
fig.tight_layout()
fig.savefig(sys.argv[2], dpi=80)
'''
    with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as f:
        json.dump(table, f)
        data = f.name
    # matplotlib from Debian's python3-matplotlib: this interpreter, or the system's.
    for python in (sys.executable, "/usr/bin/python3"):
        if subprocess.run([python, "-c", "import matplotlib"], capture_output=True).returncode == 0:
            done = subprocess.run([python, "-c", script, data, path], capture_output=True, text=True)
            os.unlink(data)
            if done.returncode != 0:
                sys.exit("the chart failed:\n" + done.stderr)
            return True
    os.unlink(data)
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--chart", default=os.path.join(HERE, "scaling.png"))
    parser.add_argument("--markdown", action="store_true")
    parser.add_argument("--only", help="rows whose name holds this text")
    args = parser.parse_args()
    baselines = {"bench_spritebatch": "raw GLES 2 buffer", "bench_physics2d": "bare Box2D", "bench_physics": "bare Bullet",
                 "bench_crowd": "0 workers", "bench_particles": "plain array of structs"}
    table = []
    for row in ROWS:
        if args.only and args.only not in row[0]:
            continue
        load = "load %.1f" % os.getloadavg()[0]
        points = run_pair(args.build, row)
        table.append({"name": row[0], "item": row[6], "items": "bodies" if row[6] == "body" else row[6] + "s", "baseline": baselines[row[1]], "points": points, "load": load})
    header = ["row", "baseline"] + ["%s" % "10x / 100x / 1,000x: per item, engine vs baseline (ratio)"] + [
        "engine largest/smallest", "ratio grows", "load"]
    lines = []
    if args.markdown:
        lines.append("| " + " | ".join(header) + " |")
        lines.append("|" + "---|" * len(header))
    for row in table:
        cells = ["%d: %s vs %s (%.2fx)" % (n, fmt(e), fmt(b), e / b) for n, e, b in row["points"]]
        first, last = row["points"][0], row["points"][-1]
        spread = last[1] / first[1]
        grows = (last[1] / last[2]) / (first[1] / first[2])
        verdict = ["%.2fx (goal <= 1.5x)" % spread, "%.2fx" % grows, row["load"]]
        if args.markdown:
            lines.append("| %s | %s | %s | %s |" % (row["name"], row["baseline"], "; ".join(cells), " | ".join(verdict)))
        else:
            lines.append("%s (vs %s): %s; largest/smallest %s; ratio largest/smallest %s; %s" % (
                row["name"], row["baseline"], "; ".join(cells), *verdict))
    print("\n".join(lines))
    if draw_chart(table, args.chart):
        print("chart: " + args.chart)
    else:
        print("chart skipped: no matplotlib (Debian python3-matplotlib)")


if __name__ == "__main__":
    main()
