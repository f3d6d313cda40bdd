#!/usr/bin/env python3
"""The shared check helpers' own cases (scripts/quarn_checks/), run with PYTHONPATH holding scripts/.

  quarn_checks_cases.py [CMAKE]

The PNG reader against pictures written here with every row filter the format has, in RGB and
RGBA, the frame opener's refusals, the command-line form the CMake checks read, the camera
projection, the fresh home's layout, and the words a run's end is told in (an exit status, a
signal, a signal through a shell, a run killed for outliving its time), by the Python helper and, given
CMAKE, by cmake/QuarnStatus.cmake in the same words. Exits 1 when any case goes otherwise.
"""
import os
import random
import struct
import subprocess
import sys
import tempfile
import zlib

from quarn_checks import camera, png
from quarn_checks import player as players
from quarn_checks.player import fresh_home, headless_env

FAILURES = []


def check(what, ok, detail=""):
    if ok:
        print("ok   " + what)
    else:
        FAILURES.append(what + (": " + detail if detail else ""))
        print("FAIL " + what + (": " + detail if detail else ""))


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def write_png(path, width, height, channels, pixel, filters):
    """A PNG of pixel(x, y) (a tuple of `channels` values), row y filtered with filters[y % len]."""
    stride = width * channels
    raw, previous = bytearray(), bytearray(stride)
    for y in range(height):
        line = bytearray(v for x in range(width) for v in pixel(x, y))
        kind = filters[y % len(filters)]
        out = bytearray(stride)
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            predictor = [0, a, b, (a + b) // 2, paeth(a, b, c)][kind]
            out[i] = (line[i] - predictor) & 255
        raw += bytes([kind]) + out
        previous = line

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2 if channels == 3 else 6, 0, 0, 0)
    # The image data in two chunks: the reader joins them.
    data = zlib.compress(bytes(raw))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data[:7]) + chunk(b"IDAT", data[7:])
                + chunk(b"IEND", b""))


# Seeded noise: predictors that wrap around 255, and ties between the paeth candidates, which the
# format breaks in a fixed order.
NOISE = random.Random(2048)
PICTURE = [[tuple(NOISE.randrange(256) for _ in range(4)) for x in range(16)] for y in range(15)]


def colour(x, y, channels):
    return PICTURE[y][x][:channels]


def cases(scratch):
    width, height = 16, 15
    for channels in (3, 4):
        path = os.path.join(scratch, "filters-%d.png" % channels)
        write_png(path, width, height, channels, lambda x, y: colour(x, y, channels), [0, 1, 2, 3, 4])
        got_width, got_height, got_channels, rows = png.read_png(path)
        check("%d channels: size and channels read" % channels, (got_width, got_height, got_channels) == (width, height, channels),
              "%r" % ((got_width, got_height, got_channels),))
        wrong = [(x, y) for y in range(height) for x in range(width)
                 if tuple(rows[y][x * channels:(x + 1) * channels]) != colour(x, y, channels)]
        check("%d channels: every pixel of rows filtered none, sub, up, average and paeth" % channels, not wrong,
              "wrong at %s" % wrong[:5])
        _, _, rgb = png.read_rgb(path)
        check("%d channels: read_rgb gives (r, g, b) rows from the top" % channels,
              rgb[9][6] == colour(6, 9, 3) and rgb[0][0] == colour(0, 0, 3), "%r" % (rgb[9][6],))
        _, _, pixel = png.open_frame(path, (width, height))
        check("%d channels: open_frame's pixel(x, y), x from the left" % channels, pixel(5, 2) == colour(5, 2, 3))

    path = os.path.join(scratch, "filters-3.png")
    for size in (64, (15, 16)):
        try:
            png.open_frame(path, size)
            check("open_frame refuses a frame of another size (%r)" % (size,), False, "accepted")
        except SystemExit as e:
            check("open_frame refuses a frame of another size (%r)" % (size,), path in str(e) and "16 x 15" in str(e), str(e))
    bad = os.path.join(scratch, "not.png")
    with open(bad, "w") as f:
        f.write("text")
    for name in (bad, os.path.join(scratch, "missing.png")):
        try:
            png.open_frame(name)
            check("open_frame ends on a file it cannot read (%s)" % os.path.basename(name), False, "read")
        except SystemExit as e:
            check("open_frame ends on a file it cannot read (%s)" % os.path.basename(name), name in str(e), str(e))

    check("near: within the tolerance on every channel", png.near((10, 20, 30), (12, 18, 30), 2))
    check("near: one channel beyond it", not png.near((10, 20, 30), (10, 20, 33), 2))

    # A 90-degree camera over a 200 x 100 frame: tan(45) = 1, so x moves half the width per unit of
    # x/z times the aspect, y half the height per unit of y/z.
    wide = lambda p, eye=(0, 0, 0), forward=(0, 0, 1): camera.project(p, eye, forward, 90.0, (200, 100))
    check("project: straight ahead is the middle", wide((0, 0, 10)) == (100, 50), wide((0, 0, 10)))
    check("project: right and up go right and up", wide((10, 0, 10)) == (150, 50) and wide((0, 10, 10)) == (100, 0),
          (wide((10, 0, 10)), wide((0, 10, 10))))
    check("project: a camera turned to +x has -z on its right", wide((10, 0, -5), forward=(1, 0, 0)) == (125, 50),
          wide((10, 0, -5), forward=(1, 0, 0)))
    check("project: a camera pitched 45 degrees down from (0, 10, -10) sees the origin in the middle",
          wide((0, 0, 0), eye=(0, 10, -10), forward=camera.pitched(45)) == (100, 50),
          wide((0, 0, 0), eye=(0, 10, -10), forward=camera.pitched(45)))

    program = os.path.join(os.path.dirname(os.path.abspath(png.__file__)), "png.py")
    done = subprocess.run([sys.executable, program, path, "0,0", "6,9"], capture_output=True, text=True)
    want = "0,0 %d %d %d\n6,9 %d %d %d\n" % (colour(0, 0, 3) + colour(6, 9, 3))
    check("png.py FILE X,Y...: one \"X,Y R G B\" line a point", done.returncode == 0 and done.stdout == want,
          "status %d, %r" % (done.returncode, done.stdout))
    done = subprocess.run([sys.executable, program, path, "16,0"], capture_output=True, text=True)
    check("png.py: a point outside the picture is status 1", done.returncode == 1 and "outside 16x15" in done.stderr,
          "status %d, %r" % (done.returncode, done.stderr))

    bundle = os.path.join(scratch, "bundle", "Quarn.app")
    os.makedirs(os.path.join(bundle, "Data"))
    with open(os.path.join(bundle, "Quarn"), "w") as f:
        f.write("player")
    run = os.path.join(scratch, "run")
    os.makedirs(os.path.join(run, "home", "stale"))
    player = fresh_home(bundle, run, "64x64@1")
    home = os.path.join(run, "home")
    check("fresh_home: the copied player's path", player == os.path.join(home, "Quarn.app", "Quarn") and os.path.isfile(player))
    check("fresh_home: Documents, Library/Caches, Library/Preferences, nothing left of the last run",
          all(os.path.isdir(os.path.join(home, d)) for d in ("Documents", "Library/Caches", "Library/Preferences"))
          and not os.path.exists(os.path.join(home, "stale")))
    with open(os.path.join(home, "Device.cfg")) as f:
        check("fresh_home: Device.cfg names the screen", f.read() == "screen = 64x64@1\n")
    check("fresh_home: the bundle's files are linked, not copied",
          os.stat(player).st_ino == os.stat(os.path.join(bundle, "Quarn")).st_ino)
    os.makedirs(os.path.join(home, "Documents", "kept"))
    fresh_home(bundle, run, keep=True)
    check("fresh_home with keep: the home as it was", os.path.isdir(os.path.join(home, "Documents", "kept")))

    os.environ["DISPLAY"], os.environ["WAYLAND_DISPLAY"] = ":9", "wayland-9"
    os.environ.pop("QUARN_BUILD_DIR", None)
    env = headless_env("/some/build")
    check("headless_env: no display, the build folder given",
          "DISPLAY" not in env and "WAYLAND_DISPLAY" not in env and env.get("QUARN_BUILD_DIR") == "/some/build")
    check("headless_env: without a build folder none is set", "QUARN_BUILD_DIR" not in headless_env())
    check("headless_env: this process's environment is left as it was", os.environ.get("DISPLAY") == ":9")


# (what, command, timeout, words the status must be, output the result must keep)
ENDINGS = [
    ("an exit status", [sys.executable, "-c", "print('three'); raise SystemExit(3)"], 60, "exit status 3", "three"),
    ("a signal", [sys.executable, "-c", "import os, signal; print('frame 4391', flush=True); os.kill(os.getpid(), signal.SIGSEGV)"],
     60, "ended by signal 11 (SIGSEGV)", "frame 4391"),
    ("a signal through a shell's 128+N", ["sh", "-c", "echo inner; sh -c 'kill -SEGV $$'"], 60,
     "ended by signal 11 (SIGSEGV) (status 139 from the shell)", "inner"),
    # The shell's own child holds the output open: only killing the whole group lets the run end.
    # MARKER is written once "started" is out: a loaded machine may kill the shell before its echo,
    # and what must be kept is only what came before the kill.
    ("a run that outlives its time", ["sh", "-c", 'echo started; : > "$1"; sleep 300; echo never', "sh", "MARKER"], 1,
     "did not end within 1 s; killed", "started"),
]


CMAKE_ENDING = """include(%s)
execute_process(COMMAND [[%s]] %s RESULT_VARIABLE rc OUTPUT_VARIABLE out TIMEOUT %d)
quarn_describe_status(words "${rc}" TIMEOUT %d %s)
message("told: ${words}|${out}")
"""


def status_cases(cmake, scratch):
    module = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake", "QuarnStatus.cmake")
    marker = os.path.join(scratch, "started")

    def kept(output, text, killed):
        # The output written before the end, and nothing of what would have come after a kill;
        # of a killed run only what it wrote (the marker says it wrote it).
        return (output in text or (killed and not os.path.exists(marker))) and "never" not in text

    for what, command, timeout, words, output in ENDINGS:
        killed = "MARKER" in command
        command = [marker if a == "MARKER" else a for a in command]
        if os.path.exists(marker):
            os.remove(marker)
        if cmake:
            script = os.path.join(scratch, "ending.cmake")
            with open(script, "w") as f:
                f.write(CMAKE_ENDING % (module.replace("\\", "/"), command[0], " ".join("[[%s]]" % a for a in command[1:]),
                                        timeout, timeout, "VIA_SHELL" if command[0] == "sh" else ""))
            told = subprocess.run([cmake, "-P", script], capture_output=True, text=True).stderr
            said, _, kept_out = told.partition("told: ")[2].partition("|")
            check("QuarnStatus.cmake: %s reads %r" % (what, words), said == words and kept(output, kept_out, killed), told)
            if os.path.exists(marker):
                os.remove(marker)
        done = players.run_player(command, timeout=timeout, capture_output=True, text=True)
        check("run_player: %s reads %r and keeps the output" % (what, words), done.status == words and
              kept(output, done.stdout, killed), "%r, %r" % (done.status, done.stdout))
    check("run_player: a killed run is marked and is not a success", done.timed_out and done.returncode != 0, done.returncode)
    # stop_player: a player that ends through its shutdown on SIGTERM, and one that will not end. Each says
    # "up" on standard error once its handler is in place, so the signal never comes before it.
    stops = [("a shutdown on SIGTERM", "import signal, sys, time\n"
              "signal.signal(signal.SIGTERM, lambda *_: (print('shutdown'), sys.exit(143)))\n"
              "print('up', file=sys.stderr, flush=True)\ntime.sleep(300)", "exit status 143", "shutdown"),
             ("a player that ignores SIGTERM", "import signal, sys, time\nsignal.signal(signal.SIGTERM, signal.SIG_IGN)\n"
              "print('still here', flush=True)\nprint('up', file=sys.stderr, flush=True)\ntime.sleep(300)",
              "did not end within 1 s of SIGTERM; killed", "still here")]
    for what, program, words, output in stops:
        proc = subprocess.Popen([sys.executable, "-c", program], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                text=True, start_new_session=True)
        proc.stderr.readline()
        out, told = players.stop_player(proc, 1 if "ignores" in what else 60)
        check("stop_player: %s reads %r and keeps the output" % (what, words), told == words and output in out,
              "%r, %r" % (told, out))
    check("describe_status: 128+N is a status unless it came through a shell",
          players.describe_status(139) == "exit status 139" and players.describe_status(0) == "exit status 0",
          players.describe_status(139))
    check("describe_status: a signal Python has no name for", players.describe_status(-99) == "ended by signal 99 (unknown signal)",
          players.describe_status(-99))


def main():
    with tempfile.TemporaryDirectory() as scratch:
        cases(scratch)
        status_cases(sys.argv[1] if len(sys.argv) > 1 else None, scratch)
    print("quarn_checks cases: %d failure(s)" % len(FAILURES))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
