#!/usr/bin/env python3
"""The three-way bench: one board scene (640 x 1136: a background, sixteen tiles of their own
128 x 128 textures, 24 digits from one atlas; the tiles sliding and the counters ticking) drawn
by three programs back to back on this machine's GLES 2 (Mesa, llvmpipe):

  engine  the full-AOT player of the data set beside this script (mainData.yaml, its pictures
          drawn by the data builder, the sprites the sprite kit's plain sprites), headless, with
          libquarn_glcount.so preloaded so every present waits for its frame;
  floor   quarn-peers-floor (PeersFloor.cpp): one buffer a frame, one draw per texture run;
  godot   the Godot 3 project in godot/ (Debian godot3, GLES2) under xvfb-run.

    python3 bench/peers/run_peers.py [--build build] [--rounds 5] [--frames 600] [--warmup 60]
                                     [--no-godot]
    python3 bench/peers/run_peers.py --check [--out DIR]      # the pictures only (the CTest entry)

First the engine writes its pictures as PNG (the other two load them), then each program draws
the scene held at one frame (tiles 15.9 pixels into a slide) and the three frames are compared in
RGB. Then (not with --check) each round runs the three once each, in turn (every other round in
the reverse order), and prints each one's ms a frame (the wall time of the timed frames over their
number, every frame waited for) in the order they ran, with the engine's and the floor's main
thread's processor time a frame, and the ratios; the last line holds the medians' ratios:
"engine/floor <r>x, godot/engine <r>x".
godot3 is installed when missing (as scripts/setup installs packages: root or sudo without a
password); where it cannot be, the peer is skipped and the run says so.

Frames agree when no channel differs by more than TOLERANCE: the sprite kit insets its texture
coordinates by a thousandth of a texel and the engine places vertices through its camera's
matrices, so a linearly filtered texel straddling two grey levels may round to the other one.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
from quarn_checks import png  # noqa: E402
from quarn_checks.player import run_player  # noqa: E402

WIDTH, HEIGHT = 640, 1136
HOLD = 35            # turn 0, 15.9 pixels into the swing: fractional tile positions
TOLERANCE = 1        # per channel, 0-255 (see above)
TIMEOUT = 900


def fail(text):
    sys.exit("run_peers: " + text)


def run(argv, env, what):
    done = run_player(argv, env=env, capture_output=True, text=True, timeout=TIMEOUT)
    out = done.stdout + done.stderr
    if done.returncode != 0:
        fail("%s failed: %s:\n%s" % (what, done.status, "\n".join(out.splitlines()[-30:])))
    return out


def quiet_env(extra):
    env = dict(os.environ)
    env.update({"MESA_SHADER_CACHE_DISABLE": "true", "MONO_CRASH_NOFILE": "1"})
    env.update(extra)
    return env


class Engine:
    def __init__(self, build, scratch):
        self.player = os.path.join(build, "bench", "peers", "home", "Quarn.app", "Quarn")
        self.preload = os.path.join(build, "bin", "libquarn_glcount.so")
        self.scratch = scratch
        for path in (self.player, self.preload):
            if not os.path.exists(path):
                fail("%s is missing: build the tree first (cmake --build %s)" % (path, build))

    def env(self, extra):
        env = quiet_env(extra)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def picture(self, pictures, out_png):
        frames = os.path.join(self.scratch, "engine-frames")
        shutil.rmtree(frames, ignore_errors=True)
        out = run([self.player, "--headless", "--frames", "4", "--frames-out", frames, "--frame-every", "1"],
                  self.env({"QUARN_PEERS_PICTURES": pictures, "QUARN_PEERS_HOLD": str(HOLD)}), "the engine")
        if "PeerBoardScene 41 sprites" not in out:
            fail("the engine's scene did not start:\n" + out)
        if "Attempting to JIT compile method" in out:
            fail("the full-AOT player tried to compile a method:\n" + out)
        names = sorted(n for n in os.listdir(frames) if n.endswith(".png"))
        if not names:
            fail("the engine wrote no frame")
        shutil.copy(os.path.join(frames, names[-1]), out_png)

    def time(self, frames, warmup):
        counts = os.path.join(self.scratch, "glcount")
        shutil.rmtree(counts, ignore_errors=True)
        os.makedirs(counts)
        # The main thread's processor time is read only at the two presents the figure needs (a
        # system call each), as the floor reads its own once before and once after its frames.
        run([self.player, "--headless", "--frames", str(frames + warmup + 1)],
            self.env({"LD_PRELOAD": self.preload, "QUARN_GLCOUNT_OUT": counts, "QUARN_GLCOUNT_FINISH": "1",
                      "QUARN_GLCOUNT_THREAD_TIME_AT": "%d,%d" % (warmup + 1, warmup + frames + 1)}), "the engine")
        presents = []
        with open(os.path.join(counts, "frames.txt")) as f:
            for line in f:
                w = line.split()
                if w[0] != "first_present_ns":
                    presents.append((int(w[1]), int(w[2]), int(w[4])))
        timed = presents[warmup:warmup + frames + 1]
        if len(timed) < frames + 1 or timed[0][2] < 0 or timed[-1][2] < 0:
            fail("the engine presented too few frames")
        self.calls = statistics.median(c for _, c, _ in timed[1:])
        # The main thread's processor time from one present to the next (read as each present
        # starts, before its wait).
        self.main_ms = (timed[-1][2] - timed[0][2]) / 1e6 / (len(timed) - 1)
        return (timed[-1][0] - timed[0][0]) / 1e6 / (len(timed) - 1)


class Floor:
    def __init__(self, build, pictures):
        self.floor = os.path.join(build, "bin", "quarn-peers-floor")
        self.pictures = pictures
        if not os.path.exists(self.floor):
            fail("%s is missing: build the tree first" % self.floor)

    def picture(self, out_png):
        run([self.floor, "--pictures", self.pictures, "--hold", str(HOLD), "--frames", "3", "--warmup", "0", "--runs", "1",
             "--png", out_png], quiet_env({}), "the floor")

    def time(self, frames, warmup):
        out = run([self.floor, "--pictures", self.pictures, "--frames", str(frames), "--warmup", str(warmup), "--runs", "1"],
                  quiet_env({}), "the floor")
        self.main_ms = float(out.split("floor main_thread_ms_per_frame=")[1].split()[0])
        return float(out.split("floor median_ms_per_frame=")[1].split()[0])


def ensure_godot():
    """The path of godot3 and xvfb-run, installing godot3 when it is missing; None when it cannot be."""
    if shutil.which("godot3") is None:
        sudo = [] if os.geteuid() == 0 else ["sudo", "-n"]
        if sudo and shutil.which("sudo") is None:
            return None
        print("run_peers: installing godot3", flush=True)
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        argv = sudo + ["apt-get", "install", "-y", "-qq", "--no-install-recommends", "godot3"]
        try:
            if subprocess.run(argv, env=env, capture_output=True, timeout=120).returncode != 0:
                subprocess.run(sudo + ["apt-get", "update", "-qq"], env=env, capture_output=True, timeout=120)
                subprocess.run(argv, env=env, capture_output=True, timeout=120)
        except subprocess.TimeoutExpired:
            return None
    if shutil.which("godot3") is None or shutil.which("xvfb-run") is None:
        return None
    return shutil.which("godot3")


class Godot:
    def __init__(self, godot, pictures, scratch):
        self.godot = godot
        self.pictures = pictures
        self.home = os.path.join(scratch, "godot-home")
        os.makedirs(self.home, exist_ok=True)

    def go(self, extra):
        # A home of its own keeps the editor's user:// folder out of the user's.
        env = quiet_env({"HOME": self.home, "XDG_DATA_HOME": self.home, "XDG_CONFIG_HOME": self.home,
                         "XDG_CACHE_HOME": self.home, "PEERS_PICTURES": self.pictures})
        env.update(extra)
        return run(["xvfb-run", "-a", "-s", "-screen 0 1280x1280x24 -nolisten tcp", self.godot, "--path",
                    os.path.join(HERE, "godot"), "--video-driver", "GLES2", "--audio-driver", "Dummy", "--fixed-fps", "60"],
                   env, "godot")

    def picture(self, out_png):
        self.go({"PEERS_HOLD": str(HOLD), "PEERS_FRAMES": "3", "PEERS_WARMUP": "2", "PEERS_RUNS": "1", "PEERS_PNG": out_png})
        if not os.path.exists(out_png):
            fail("godot wrote no frame")

    def time(self, frames, warmup):
        out = self.go({"PEERS_FRAMES": str(frames), "PEERS_WARMUP": str(warmup), "PEERS_RUNS": "1"})
        return float(out.split("godot run 1 ms_per_frame=")[1].split()[0])


def compare(a_path, b_path):
    """(pixels differing at all, largest channel difference, pixels beyond TOLERANCE) in RGB."""
    wa, ha, a = png.read_rgb(a_path)
    wb, hb, b = png.read_rgb(b_path)
    if (wa, ha) != (WIDTH, HEIGHT) or (wb, hb) != (WIDTH, HEIGHT):
        return None
    differing, largest, beyond = 0, 0, 0
    for ra, rb in zip(a, b):
        for pa, pb in zip(ra, rb):
            if pa != pb:
                d = max(abs(x - y) for x, y in zip(pa, pb))
                differing += 1
                largest = max(largest, d)
                beyond += d > TOLERANCE
    return differing, largest, beyond


def load():
    return "%.1f" % os.getloadavg()[0]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--frames", type=int, default=600)
    parser.add_argument("--warmup", type=int, default=60)
    parser.add_argument("--check", action="store_true", help="compare the three frames only, no timing")
    parser.add_argument("--out", help="keep the pictures and frames here (default: a temporary folder)")
    parser.add_argument("--no-godot", action="store_true")
    args = parser.parse_args()
    scratch = args.out or tempfile.mkdtemp(prefix="peers-")
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    compare_and_time(args, scratch)
    # A failed run exits before this and keeps its folder to look at.
    if not args.out:
        shutil.rmtree(scratch, ignore_errors=True)


def compare_and_time(args, scratch):
    pictures = os.path.join(scratch, "pictures")

    engine = Engine(os.path.abspath(args.build), scratch)
    engine.picture(pictures, os.path.join(scratch, "engine.png"))
    floor = Floor(os.path.abspath(args.build), pictures)
    floor.picture(os.path.join(scratch, "floor.png"))
    programs = [("engine", engine), ("floor", floor)]
    godot_path = None if args.no_godot else ensure_godot()
    if godot_path:
        godot = Godot(godot_path, pictures, scratch)
        godot.picture(os.path.join(scratch, "godot.png"))
        programs.append(("godot", godot))
    elif args.no_godot:
        print("run_peers: godot skipped (--no-godot)")
    else:
        print("run_peers: godot skipped (godot3 or xvfb-run missing and not installable here)")

    problems = []
    pairs = [("engine", name) for name, _ in programs[1:]] + ([("floor", "godot")] if godot_path else [])
    for first, name in pairs:
        result = compare(os.path.join(scratch, first + ".png"), os.path.join(scratch, name + ".png"))
        if result is None:
            problems.append("%s's frame is not %d x %d" % (name, WIDTH, HEIGHT))
            continue
        differing, largest, beyond = result
        print("frame %s vs %s: %d pixels differ, by at most %d (tolerance %d): %s" % (
            first, name, differing, largest, TOLERANCE, "agree" if beyond == 0 else "%d pixels beyond" % beyond))
        if beyond:
            problems.append("the %s's and %s's frames differ (%s)" % (first, name, scratch))
    if problems:
        fail("; ".join(problems))
    if args.check:
        print("run_peers: the frames agree (%s)" % ", ".join(n for n, _ in programs))
        return

    times = {name: [] for name, _ in programs}
    mains = {name: [] for name, program in programs if not isinstance(program, Godot)}
    for r in range(args.rounds):
        parts = []
        # Every other round runs the programs in the reverse order, so that none always runs first
        # in its round or after the same program.
        for name, program in programs if r % 2 == 0 else programs[::-1]:
            before = load()
            ms = program.time(args.frames, args.warmup)
            times[name].append(ms)
            if name in mains:
                mains[name].append(program.main_ms)
                parts.append("%s %.3f ms (main thread %.3f; load %s)" % (name, ms, program.main_ms, before))
            else:
                parts.append("%s %.3f ms (load %s)" % (name, ms, before))
        line = "round %d: %s; engine/floor %.2fx" % (r + 1, ", ".join(parts), times["engine"][-1] / times["floor"][-1])
        if "godot" in times:
            line += ", godot/engine %.2fx" % (times["godot"][-1] / times["engine"][-1])
        print(line, flush=True)
    med = {name: statistics.median(v) for name, v in times.items()}
    paired = statistics.median(e / f for e, f in zip(times["engine"], times["floor"]))
    print("medians over %d rounds of %d frames: %s; the rounds' own engine/floor ratios' median %.2fx; the "
          "engine's GL calls a frame: %d" % (args.rounds, args.frames, ", ".join("%s %.3f ms" % (n, m) for n, m in
                                                                                med.items()), paired, engine.calls))
    # The main thread's own time a frame: the rasteriser threads wait for it before every frame.
    print("the main thread's processor time a frame, medians: %s" % ", ".join(
        "%s %.3f ms" % (n, statistics.median(v)) for n, v in mains.items()))
    last = "engine/floor %.2fx" % (med["engine"] / med["floor"])
    last += ", godot/engine %.2fx" % (med["godot"] / med["engine"]) if "godot" in med else ", godot/engine skipped"
    print(last)


if __name__ == "__main__":
    main()
