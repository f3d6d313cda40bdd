#!/usr/bin/env python3
"""./play --game DIR on a home a player holds (scripts/game.py prepare).

  game_home_cases.py ROOT

The game's home BUILD/games/<name>/home is held the way a running player holds it (an exclusive
flock on Library/Quarn.lock, its process ID inside) by a process of this test: a prepare, with
the build or without it (--no-build, which ./play --game DIR --watch runs the same way), ends
before anything is built with "play: the home HOME is in use by the player with process N" and
status 2. Once that process has ended, its lock file left behind, a prepare goes on (here to the
missing build's kit, one line of its own). Exits 1 when any case goes otherwise.
"""
import os
import subprocess
import sys
import tempfile

FAILURES = []

HOLDER = """import fcntl, os, sys
f = open(sys.argv[1], "a+")
fcntl.flock(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
f.truncate(0)
f.write("%d\\n" % os.getpid())
f.flush()
print("held", flush=True)
sys.stdin.read()
"""


def check(what, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + what + (": " + detail if detail and not ok else ""))
    if not ok:
        FAILURES.append(what)


def main():
    root = os.path.abspath(sys.argv[1])
    game_py = os.path.join(root, "scripts", "game.py")
    with tempfile.TemporaryDirectory() as work:
        build = os.path.join(work, "build")
        folder = os.path.join(work, "held-game")
        os.makedirs(folder)
        with open(os.path.join(folder, "build.yaml"), "w") as f:
            f.write("files: []\n")
        home = os.path.join(build, "games", "held-game", "home")
        os.makedirs(os.path.join(home, "Library"))
        lock = os.path.join(home, "Library", "Quarn.lock")

        def prepare(*extra):
            return subprocess.run([sys.executable, game_py, "prepare", build, folder] + list(extra),
                                  capture_output=True, text=True)

        holder = subprocess.Popen([sys.executable, "-c", HOLDER, lock], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True)
        try:
            check("the holder took the home", holder.stdout.readline().strip() == "held")
            line = "play: the home %s is in use by the player with process %d" % (home, holder.pid)
            for extra in ([], ["--no-build"]):
                run = prepare(*extra)
                check("prepare %s on a held home" % " ".join(extra or ["(build)"]),
                      run.returncode == 2 and run.stderr.splitlines() == [line] and not run.stdout,
                      "status %d, %r" % (run.returncode, run.stderr[-600:]))
            check("the refused prepares built nothing", sorted(os.listdir(os.path.join(build, "games"))) == ["held-game"]
                  and sorted(os.listdir(home)) == ["Library"])
        finally:
            holder.stdin.close()
            holder.wait()
        # The holder ended, its lock file (and process ID) left: nobody holds the home.
        run = prepare()
        check("prepare after the holder ended goes on",
              run.returncode == 1 and run.stderr.startswith("play: %s: " % os.path.join(build, "games", "kit.txt")),
              "status %d, %r" % (run.returncode, run.stderr[-600:]))
    if FAILURES:
        print("%d failed" % len(FAILURES))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
