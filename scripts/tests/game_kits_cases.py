#!/usr/bin/env python3
"""The kits a game folder's build.yaml names, as scripts/game.py reads them (read_kits) and as the
data builder does (CTest play.GameKits).

  game_kits_cases.py ROOT DATABUILD

game.py reads the "kits" key without a YAML library, to compile the kits' sources before the data
is built; the data builder reads the same manifest. For each manifest of the table both must agree:
the same names, or the same "<manifest>:<line>: <what is wrong>" line. Exits 1 when any case goes
otherwise.
"""
import os
import subprocess
import sys
import tempfile

FAILURES = []

# (what, the manifest's first lines, the names, or the error after "<manifest>:").
CASES = [
    ("a flow list", "kits: [sprites, ui, tweens]\n", ["sprites", "ui", "tweens"], None),
    ("a flow list with a comment", "kits: [tweens]   # the tween library\n", ["tweens"], None),
    ("quoted names", "kits: ['ui', \"sprites\"]\n", ["ui", "sprites"], None),
    ("an empty list", "kits: []\n", [], None),
    ("no kits key", "# kits: [sprites]\n", [], None),
    ("a block list", "kits:\n  - sprites\n  # a comment\n\n  - ui\n", ["sprites", "ui"], None),
    ("a block list at the key's column", "kits:\n- tweens\n", ["tweens"], None),
    ("a misspelt kit", "kits: [sprites, tween]\n", None, '1: "tween" is not a kit: the kits are sprites, ui and tweens'),
    ("a kit in capitals", "kits:\n  - ui\n  - UI\n", None, '3: "UI" is not a kit: the kits are sprites, ui and tweens'),
    ("a kit named twice", "kits: [ui, sprites, ui]\n", None, '1: the kit "ui" is named twice'),
    ("a single name", "kits: sprites\n", None, '1: "kits" is a list of kit names, as in kits: [sprites, ui, tweens]'),
]


def check(what, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + what + (": " + detail if detail and not ok else ""))
    if not ok:
        FAILURES.append(what)


def main():
    root = os.path.abspath(sys.argv[1])
    databuild = sys.argv[2]
    sys.path.insert(0, os.path.join(root, "scripts"))
    sys.dont_write_bytecode = True   # no bytecode beside the tree's scripts
    import game

    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "main.yaml"), "w") as f:
            f.write("objects:\n  - {class: TagManager}\n")
        for what, head, names, error in CASES:
            manifest = os.path.join(work, "build.yaml")
            with open(manifest, "w") as f:
                f.write(head + "files:\n  - {source: main.yaml, output: mainData}\n")
            got, told = game.read_kits(manifest)
            want = None if error is None else manifest + ":" + error
            check(what + ": game.py", (got, told) == ((names if names is not None else []), want),
                  "%s, %s" % (got, told))
            run = subprocess.run([databuild, manifest, os.path.join(work, "Data")], capture_output=True, text=True)
            lines = (run.stdout + run.stderr).strip().splitlines()
            if error is None:
                check(what + ": the data builder builds it", run.returncode == 0, "\n".join(lines[-3:]))
            else:
                check(what + ": the data builder says the same", run.returncode == 1 and want in lines,
                      "status %d: %s" % (run.returncode, lines[-3:]))
    print("%d failure(s)" % len(FAILURES))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
