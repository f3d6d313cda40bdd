#!/usr/bin/env python3
"""CheckGallery.py PLAY BUILD OUT: the gallery's commands on a built tree (./play --no-build, BUILD
as the build folder, headless).

--scenes       lists every scene of the catalogue data/scenes.txt in its order (the showcase scenes
               as BUILD/showcase-scenes.tsv has them, then the test scenes), each name with what its
               line says it shows
--scene NAME   an unknown name: status 2 and one line naming the nearest and ./play --scenes; no name:
               status 2; tests/tilemap runs headless and writes the frames asked for; tests/uilayout/drag,
               a home of its own, runs in that home (its Device.cfg's 128 x 128 frame); neither run prints a line
               that reads as an error (a settings manager made from code, a default resource missing)
"""
import importlib.util
import os
import shutil
import struct
import subprocess
import sys

from quarn_checks.player import run_player


SEEMS_AN_ERROR = ("Loading manager failed", "could not be loaded from the resource file")


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24]) if head[12:16] == b"IHDR" else None


def main(play, build, out):
    source = os.path.dirname(os.path.abspath(play))
    spec = importlib.util.spec_from_file_location("gallery", os.path.join(source, "scripts", "gallery.py"))
    gallery = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(gallery)
    env = dict(os.environ, QUARN_BUILD_DIR=build)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    problems = []

    told = [None]  # how the last run ended, in words

    def play_run(*arguments):
        run = run_player([play, "--no-build"] + list(arguments), env=env, capture_output=True, text=True,
                         errors="replace", timeout=240)
        told[0] = run.status
        return run.returncode, run.stdout, run.stderr

    # The list: every name in the catalogues' order, each with its line.
    status, listed, _ = play_run("--scenes")
    scenes = (gallery.showcase_scenes(build, source) or []) + gallery.test_scenes(build, source)
    names = [line.split()[0] for line in listed.splitlines() if line.startswith("  ") and not line.startswith("  (")]
    print("--scenes: %s, %d names listed, %d catalogued" % (told[0], len(names), len(scenes)))
    if status != 0 or names != [s.name for s in scenes]:
        problems.append("--scenes does not list the catalogues' names in order")
    for s in scenes:
        if "  %s" % s.about not in listed:
            problems.append("--scenes shows no line of what %s shows" % s.name)
    # A showcase scene's line is what its catalogue line says it shows, whole (commas, semicolons
    # and all), and the build holds the catalogue's showcase scenes in its order.
    catalogued = [(fields[0], fields[3]) for _, fields in gallery.catalogue_lines(source)
                  if len(fields) == 4 and not gallery.is_test_scene(fields[0])]
    built = [(s.name, s.about) for s in gallery.showcase_scenes(build, source) or []]
    if built != catalogued:
        problems.append("the build's showcase scenes %r are not the catalogue's %r" % (built, catalogued))

    # Unknown names and a missing one.
    status, stdout, stderr = play_run("--scene", "tests/hallo")
    print("--scene tests/hallo: %s: %s" % (told[0], stderr.strip()))
    if status != 2 or len(stderr.strip().splitlines()) != 1 or "tests/halo" not in stderr or \
            "./play --scenes" not in stderr:
        problems.append("an unknown name does not get one line naming tests/halo and ./play --scenes, status 2")
    status, _, stderr = play_run("--scene")
    print("--scene alone: %s: %s" % (told[0], stderr.strip()))
    if status != 2:
        problems.append("--scene without a name does not end with status 2")

    # A test scene run headless with the frames asked for, and one in a home of its own.
    for name, frames, size in [("tests/tilemap", 4, (64, 64)), ("tests/uilayout/drag", 2, (128, 128))]:
        folder = os.path.join(out, name.replace("/", "-"))
        shutil.rmtree(folder, ignore_errors=True)
        status, stdout, stderr = play_run("--scene", name, "--frames", str(frames), "--frames-out", folder,
                                          "--frame-every", str(frames))
        frame = os.path.join(folder, "frame-%06d.png" % frames)
        got = png_size(frame) if os.path.isfile(frame) else None
        print("--scene %s: %s, %s %s" % (name, told[0], frame, got))
        if status != 0 or got != size:
            problems.append("%s: %s, frame %s, want %dx%d" % (name, told[0], got, size[0], size[1]))
            print(stdout[-2000:] + stderr[-2000:])
        # What a newcomer sees on the terminal: no line that reads as an error for a scene that
        # runs as meant (a settings manager its data left out, the engine's font in a scene
        # without text).
        for line in (stdout + stderr).splitlines():
            if any(bad in line for bad in SEEMS_AN_ERROR):
                problems.append("%s: the terminal says %r" % (name, line.strip()))
    for p in problems:
        print("wrong: " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
