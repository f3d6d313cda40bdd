#!/usr/bin/env python3
"""CheckTour.py PLAY BUILD OUT PYTHONPATH: runs the showcase tour (PLAY --no-build --tour OUT, with
BUILD as the build folder, headless) and checks what it left: a PNG for every scene of the
catalogue (BUILD/showcase-scenes.tsv), each read back by its scene's own Check.py (the catalogue's
source folder; quarn_checks from PYTHONPATH), OUT/index.png, the contact sheet, of the grid's
size for that many scenes, and OUT/captions.txt, every scene's caption drawn whole on it. Exits 1
when the tour or any check failed."""
import importlib.util
import os
import struct
import subprocess
import sys

from quarn_checks.player import run_player


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def check_captions(path, scenes):
    """The contact sheet's captions as drawn (captions.txt: a line of text a line, the tile's name,
    the part, its size, its place, whole or cut, the text): each scene's name and what the
    catalogue says it shows, whole, none of it cut to fit its tile."""
    if not os.path.isfile(path):
        return ["no %s" % path]
    drawn = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if line.startswith("#") or len(fields) != 9:
                continue
            drawn.setdefault((fields[0], fields[1]), []).append((int(fields[2]), fields[7], fields[8]))
    problems = []
    for scene in scenes:
        for part, want in (("name", scene.name), ("about", " ".join(scene.about.split()))):
            lines = drawn.get((scene.name, part), [])
            text = " ".join(l[2] for l in lines)
            print("caption %s %s: %s px, %d line%s%s" % (scene.name, part, lines[0][0] if lines else "-", len(lines),
                                                        "" if len(lines) == 1 else "s",
                                                        ", cut" if any(l[1] == "cut" for l in lines) else ""))
            if any(l[1] != "whole" for l in lines) or text != want:
                problems.append("%s: its %s is cut on the contact sheet (%r)" % (scene.name, part, text[-40:]))
    return problems


def main(play, build, out, pythonpath):
    source = os.path.dirname(os.path.abspath(play))
    spec = importlib.util.spec_from_file_location("gallery", os.path.join(source, "scripts", "gallery.py"))
    gallery = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(gallery)

    env = dict(os.environ, QUARN_BUILD_DIR=build)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    tour = run_player([play, "--no-build", "--tour", out], env=env, timeout=1740)
    problems = [] if tour.returncode == 0 else ["the tour failed: %s" % tour.status]

    scenes = gallery.showcase_scenes(build, source) or []
    for scene in scenes:
        picture = os.path.join(out, scene.name + ".png")
        if not os.path.isfile(picture):
            problems.append("%s: no %s" % (scene.name, picture))
            continue
        check = os.path.join(scene.source, "Check.py")
        run = subprocess.run([sys.executable, check, picture], env=dict(os.environ, PYTHONPATH=pythonpath),
                             capture_output=True, text=True)
        print("%s (%s):\n%s%s" % (scene.name, check, run.stdout, run.stderr), end="")
        if run.returncode != 0:
            problems.append("%s: %s refused %s" % (scene.name, check, picture))
    index = os.path.join(out, "index.png")
    want = gallery.sheet_size(len(scenes))
    got = png_size(index) if os.path.isfile(index) else None
    print("index.png: %s, want %dx%d for %d scenes" % ("%dx%d" % got if got else "missing", want[0], want[1], len(scenes)))
    if got != want:
        problems.append("index.png is %s, not %dx%d" % ("%dx%d" % got if got else "missing", want[0], want[1]))
    problems += check_captions(os.path.join(out, "captions.txt"), scenes)
    for p in problems:
        print("wrong: " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
