#!/usr/bin/env python3
"""The scene gallery and the showcase tour behind ./play --scenes, --scene NAME and --tour DIR.

  gallery.py list BUILD SOURCE           the showcase scenes, then the test scenes, one line each
  gallery.py find BUILD SOURCE NAME      the scene's targets, its player, its home when it is one
                                         of its own (else empty) and its frames (empty for a test
                                         scene), one a line; an
                                         unknown name: one line naming the nearest, status 2
  gallery.py tour BUILD SOURCE PLAY DIR  every showcase scene headless for its frames, its last frame
                                         as DIR/<name>.png, then the contact sheet DIR/index.png
                                         and its captions as drawn, DIR/captions.txt;
                                         status 1 when a scene failed
  gallery.py check-catalogue SOURCE BUILD TARGETS
                                         the catalogue against the showcase's folders, the data
                                         sets under data/tests/, the build's targets (TARGETS: one
                                         a line) and its folders (a CTest)

BUILD is the build folder, SOURCE the source tree. Every scene is a line of the one catalogue,
data/scenes.txt (its head says the format): the showcase scenes, then the test scenes. What a
showcase scene's build holds (its folder, its frames) comes from the list the configure step
writes from the catalogue, BUILD/showcase-scenes.tsv.
"""
import difflib
import os
import re
import signal
import shutil
import subprocess
import sys
import time

from quarn_checks.player import run_player

SHOWCASE_BUILT = "showcase-scenes.tsv"
CATALOGUE = os.path.join("data", "scenes.txt")
# The source tree this script belongs to (scripts/ is at its top).
SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The contact sheet's grid (tools/contactsheet/README.md).
SHEET_COLUMNS, SHEET_TILE = 4, (320, 213)
SHEET_GAP, SHEET_TITLE, SHEET_CAPTION = 16, 48, 104


class Scene:
    def __init__(self, name, targets, folder, home, about, frames=None, source=None):
        self.name, self.targets, self.folder, self.home = name, targets, folder, home
        self.about, self.frames, self.source = about, frames, source


def is_test_scene(name):
    return name.startswith("tests/")


def catalogue_lines(source):
    """(line number, fields) of data/scenes.txt, comments and blank lines left out."""
    lines = []
    with open(os.path.join(source, CATALOGUE), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if line and not line.startswith("#"):
                lines.append((number, [field.strip() for field in line.split(" | ")]))
    return lines


def showcase_scenes(build, source=SOURCE):
    """The showcase scenes the build folder holds, in the catalogue's order, each with what the
    catalogue says it shows; None when the build was never configured."""
    path = os.path.join(build, SHOWCASE_BUILT)
    if not os.path.isfile(path):
        return None
    about = {fields[0]: fields[3] for _, fields in catalogue_lines(source)
             if len(fields) == 4 and not is_test_scene(fields[0])}
    scenes = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 5:
                continue
            name, folder, target, frames, scene_source = fields[:5]
            scenes.append(Scene(name, [target], folder, os.path.join(folder, "home"), about.get(name, ""), int(frames),
                                scene_source))
    return scenes


def test_scenes(build, source):
    scenes = []
    for _, fields in catalogue_lines(source):
        if len(fields) != 4 or not is_test_scene(fields[0]):
            continue
        name, targets, bundle, about = fields
        folder = os.path.normpath(os.path.join(build, bundle))
        # A folder named home... is a home of its own (its Quarn.app links to the data set's bundle).
        home = folder if os.path.basename(folder).startswith("home") else os.path.join(folder, "home")
        scenes.append(Scene(name, targets.split(), folder, home, about))
    return scenes


def all_scenes(build, source):
    return (showcase_scenes(build, source) or []) + test_scenes(build, source)


def command_list(build, source):
    showcase = showcase_scenes(build, source)
    tests = test_scenes(build, source)
    width = max([len(s.name) for s in (showcase or []) + tests] + [10])
    print("Showcase scenes (./play --scene NAME opens one, ./play --tour DIR pictures them all):")
    if showcase is None:
        print("  (not configured yet: ./play --scenes without --no-build configures %s)" % build)
    elif not showcase:
        print("  (none yet)")
    for s in showcase or []:
        print("  %-*s  %s" % (width, s.name, s.about))
    print("Test scenes (the data sets under data/tests/, small frames checked by pixel):")
    for s in tests:
        print("  %-*s  %s" % (width, s.name, s.about))
    return 0


def command_find(build, source, name):
    scenes = all_scenes(build, source)
    for s in scenes:
        if s.name == name:
            print(" ".join(s.targets))
            print(os.path.join(s.home, "Quarn.app", "Quarn"))
            # A home of its own is named to the player (its Quarn.app is a link to another's).
            print(s.home if s.home == s.folder else "")
            print(s.frames if s.frames else "")
            return 0
    names = [s.name for s in scenes]
    # The nearest names by spelling, whole or by a part (halo: tests/halo, shadow: tests/shadows).
    def likeness(candidate):
        parts = [candidate] + candidate.split("/")
        return max(difflib.SequenceMatcher(None, name, part).ratio() for part in parts)
    near = sorted((n for n in names if likeness(n) >= 0.6), key=lambda n: (-likeness(n), n))[:4]
    if near:
        print("play: no scene named '%s'; the nearest: %s (./play --scenes lists them all)" %
              (name, ", ".join(near[:4])), file=sys.stderr)
    else:
        print("play: no scene named '%s' (./play --scenes lists them all)" % name, file=sys.stderr)
    return 2


def run_scene(play, scene, runs, log_path):
    """Runs a showcase scene headless for its frames; (what went wrong or None, its last frame)."""
    out = os.path.join(runs, scene.name)
    shutil.rmtree(out, ignore_errors=True)
    env = dict(os.environ, QUARN_BUILD_DIR=scene.folder)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    env.setdefault("MONO_CRASH_NOFILE", "1")
    command = [play, "--no-build", "--headless", "--frames", str(scene.frames), "--frames-out", out,
               "--frame-every", str(scene.frames)]
    run = run_player(command, env=env, capture_output=True, text=True, errors="replace", timeout=240)
    log = run.stdout + run.stderr
    with open(log_path, "w", encoding="utf-8") as f:
        f.write(log)
    frame = os.path.join(out, "frame-%06d.png" % scene.frames)
    frame = frame if os.path.isfile(frame) else None
    if run.returncode != 0:
        return run.status, frame
    exception = re.search(r"[^\n]*Exception[^\n]*", log)
    if exception:
        return "logged " + exception.group(0).strip()[:120], frame
    if frame is None:
        return "no frame %d written" % scene.frames, None
    return None, frame


def command_tour(build, source, play, folder):
    scenes = showcase_scenes(build, source)
    if scenes is None:
        print("play: %s has no %s; configure the build first (./play --tour without --no-build)" %
              (build, SHOWCASE_BUILT), file=sys.stderr)
        return 2
    sheet_tool = os.path.join(build, "bin", "quarn-contactsheet")
    if not os.access(sheet_tool, os.X_OK):
        print("play: %s is not built (the target quarn-contactsheet)" % sheet_tool, file=sys.stderr)
        return 2
    os.makedirs(folder, exist_ok=True)
    runs = os.path.join(folder, ".runs")
    shutil.rmtree(runs, ignore_errors=True)
    for stale in ["index.png", "tiles.txt", "captions.txt"] + [s.name + ext for s in scenes for ext in (".png", ".log")]:
        if os.path.isfile(os.path.join(folder, stale)):
            os.remove(os.path.join(folder, stale))
    tiles, failed = [], 0
    for scene in scenes:
        started = time.monotonic()
        log = os.path.join(folder, scene.name + ".log")
        problem, frame = run_scene(play, scene, runs, log)
        picture = os.path.join(folder, scene.name + ".png")
        if frame:
            shutil.copyfile(frame, picture)
        seconds = time.monotonic() - started
        if problem:
            failed += 1
            print("tour: %s FAILED: %s (log %s)" % (scene.name, problem, log), flush=True)
        else:
            print("tour: %s, %d frames in %.1f s" % (scene.name, scene.frames, seconds), flush=True)
        tiles.append("\t".join([problem or "ok", picture if frame else "", scene.name, scene.about]))
    shutil.rmtree(runs, ignore_errors=True)
    listing = os.path.join(folder, "tiles.txt")
    with open(listing, "w", encoding="utf-8") as f:
        f.write("".join(t.replace("\n", " ") + "\n" for t in tiles))
    index = os.path.join(folder, "index.png")
    title = "Quarn showcase: %d scene%s" % (len(scenes), "" if len(scenes) == 1 else "s")
    if failed:
        title += ", %d failed" % failed
    sheet = subprocess.run([sheet_tool, index, listing, "--columns", str(SHEET_COLUMNS),
                            "--tile", "%dx%d" % SHEET_TILE, "--title", title,
                            "--captions", os.path.join(folder, "captions.txt")])
    if sheet.returncode != 0:
        print("tour: the contact sheet was not drawn", file=sys.stderr)
        return 1
    if failed:
        print("tour: %d of %d scenes failed; the pictures and %s are in %s" % (failed, len(scenes), "index.png", folder))
        return 1
    print("tour: %d scenes; the pictures and index.png are in %s" % (len(scenes), folder))
    return 0


def sheet_size(count):
    rows = max(1, (count + SHEET_COLUMNS - 1) // SHEET_COLUMNS)
    return (SHEET_COLUMNS * SHEET_TILE[0] + (SHEET_COLUMNS + 1) * SHEET_GAP,
            SHEET_TITLE + rows * (SHEET_TILE[1] + SHEET_CAPTION + SHEET_GAP) + SHEET_GAP)


def command_check_catalogue(source, build, targets_file):
    """Every showcase folder and every data set under data/tests/ has a line, every line names one
    that exists (the showcase's before the test scenes'), with targets the build defines
    (TARGETS_FILE: one defined target a line, written by the configure step) and a bundle folder
    the configure step laid out."""
    problems = []
    tests = os.path.join(source, "data", "tests")
    data_sets = sorted(d for d in os.listdir(tests) if os.path.isfile(os.path.join(tests, d, "CMakeLists.txt")))
    showcase = os.path.join(source, "data", "showcase")
    showcase_folders = sorted(d for d in os.listdir(showcase) if os.path.isfile(os.path.join(showcase, d, "CMakeLists.txt")))
    with open(targets_file, encoding="utf-8") as f:
        defined = set(f.read().split())
    seen, listed, listed_showcase = set(), set(), set()
    for number, fields in catalogue_lines(source):
        where = "%s:%d" % (CATALOGUE, number)
        if len(fields) != 4 or not all(fields):
            problems.append("%s: needs four fields split by ' | ' (name | targets | bundle folder | about)" % where)
            continue
        name, targets, bundle, about = fields
        if name in seen:
            problems.append("%s: %s is listed twice" % (where, name))
        seen.add(name)
        parts = name.split("/")
        if not is_test_scene(name):
            if len(parts) != 1:
                problems.append("%s: %s is neither a showcase folder's name nor tests/<data set>" % (where, name))
            elif name not in showcase_folders:
                problems.append("%s: %s names no folder of data/showcase/" % (where, name))
            elif listed:
                problems.append("%s: the showcase scene %s comes after the test scenes" % (where, name))
            listed_showcase.add(name)
        elif len(parts) not in (2, 3):
            problems.append("%s: %s is not tests/<data set> or tests/<data set>/<variant>" % (where, name))
            continue
        else:
            if parts[1] not in data_sets:
                problems.append("%s: %s names no data set under data/tests/" % (where, name))
            listed.add(parts[1])
        for target in targets.split():
            if target not in defined:
                problems.append("%s: %s: the build has no target %s" % (where, name, target))
        folder = os.path.join(build, bundle)
        if not (os.path.isdir(os.path.join(folder, "home", "Quarn.app")) or
                os.path.isdir(os.path.join(folder, "Quarn.app"))):
            problems.append("%s: %s: %s holds no home/Quarn.app and no Quarn.app" % (where, name, folder))
    for d in data_sets:
        if d not in listed:
            problems.append("%s: the data set data/tests/%s has no line" % (CATALOGUE, d))
    for d in showcase_folders:
        if d not in listed_showcase:
            problems.append("%s: the showcase scene data/showcase/%s has no line" % (CATALOGUE, d))
    for p in problems:
        print(p)
    print("%d scenes of %d showcase folders and %d data sets checked, %d problems" %
          (len(seen), len(showcase_folders), len(data_sets), len(problems)))
    return 1 if problems else 0


def main(argv):
    command, rest = (argv[1], argv[2:]) if len(argv) > 1 else ("", [])
    paths = [os.path.abspath(a) for a in rest]
    if command == "list" and len(rest) == 2:
        return command_list(*paths)
    if command == "find" and len(rest) == 3:
        return command_find(paths[0], paths[1], rest[2])
    if command == "tour" and len(rest) == 4:
        return command_tour(*paths)
    if command == "check-catalogue" and len(rest) == 3:
        return command_check_catalogue(*paths)
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    import entry_point
    entry_point.run("play", main, sys.argv)
