#!/usr/bin/env python3
"""Every command of scripts/ ends a file it cannot read or write in one line (scripts/entry_point.py).

  entry_point_cases.py ROOT

Each command is run on a path that does not exist or runs through a file: it must end with status
1 and one line on standard error, "<name>: <path>: <reason>", and no Python traceback. Then
entry_point.run itself: an error naming two paths names both, one without a path gives its reason,
and a command's own status passes through. Exits 1 when any case goes otherwise.
"""
import os
import subprocess
import sys
import tempfile

FAILURES = []


def check(what, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + what + (": " + detail if detail and not ok else ""))
    if not ok:
        FAILURES.append(what)


def main():
    root = os.path.abspath(sys.argv[1])
    scripts = os.path.join(root, "scripts")
    with tempfile.TemporaryDirectory() as work:
        missing = os.path.join(work, "missing")
        a_file = os.path.join(work, "a-file")
        with open(a_file, "w") as f:
            f.write("not a folder\n")
        game = os.path.join(work, "game")
        os.makedirs(game)
        with open(os.path.join(game, "build.yaml"), "w") as f:
            f.write("files: []\n")
        # (script and arguments, the line's beginning: its name and the path it names)
        cases = [
            (["game.py", "prepare", missing, game], "play: %s/games/kit.txt: " % missing),
            (["game.py", "scripts", missing], "play: %s/games/kit.txt: " % missing),
            (["game.py", "export", a_file, game, os.path.join(work, "out")], "play: %s/games/kit.txt: " % a_file),
            (["quiet_build.py", "the test", missing, "all"], "play: %s/play-build.log: " % missing),
            (["check_shipped_player.py", missing], "check_shipped_player: %s/build.ninja: " % missing),
            (["check_layout.py", missing, "layers"], "check_layout: %s/layers.txt: " % missing),
        ]
        for command, start in cases:
            run = subprocess.run([sys.executable, os.path.join(scripts, command[0])] + command[1:], cwd=work,
                                 capture_output=True, text=True)
            lines = run.stderr.splitlines()
            what = " ".join(command).replace(work, "WORK")
            check(what, run.returncode == 1 and len(lines) == 1 and lines[0].startswith(start) and
                  "Traceback" not in run.stdout, "status %d, %r" % (run.returncode, run.stderr[-800:]))

        # entry_point.run on its own.
        program = ("import os, sys\nsys.path.insert(0, %r)\nimport entry_point\n"
                   "def main(kind):\n"
                   "    if kind == 'two': os.replace(%r, %r)\n"
                   "    if kind == 'none': raise OSError(28, 'No space left on device')\n"
                   "    return 3\n"
                   "entry_point.run('tool', main, sys.argv[1])\n" % (scripts, missing, work + "/moved"))
        for kind, status, line in (
                ("two", 1, "tool: %s -> %s/moved: No such file or directory" % (missing, work)),
                ("none", 1, "tool: No space left on device"),
                ("own", 3, None)):
            run = subprocess.run([sys.executable, "-c", program, kind], capture_output=True, text=True)
            check("entry_point.run, %s" % kind, run.returncode == status and
                  run.stderr.splitlines() == ([line] if line else []), "status %d, %r" % (run.returncode, run.stderr))
    if FAILURES:
        print("%d failed" % len(FAILURES))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
