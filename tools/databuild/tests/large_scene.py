#!/usr/bin/env python3
"""The data builder on large sources, through the tool (CTest databuild.LargeScene,
databuild.SourcePastTheByteBound).

  large_scene.py LargeScene DATABUILD WORK [--sanitized 0|1]
  large_scene.py SourcePastTheByteBound DATABUILD WORK [--sanitized 0|1]

LargeScene: a generated game folder whose scene holds 20,000 game objects, each with a transform
(a hundred roots, the rest their children), builds in an address space of 1,000,000 KB
(`ulimit -v`), silently and with status 0. The builder's memory grows in step with a scene's
objects (about 12 KB an object), so a build whose memory grows faster fails here whatever the
machine's load; the test's TIMEOUT is a hang guard only. A databuild built with AddressSanitizer
(--sanitized 1) cannot start in a bounded address space (the sanitizer maps terabytes of shadow
memory): there the build's peak resident memory is held to 3,000,000 KB instead (the sanitizer's
own redzones and quarantine about triple a build's memory).

SourcePastTheByteBound: a source one byte past the builder's bound of 64 MiB stops with one line
naming the file and the bound, and status 1.

bench/databuild_scaling.py writes its scenes with write_game_folder.
"""
import os
import resource
import shutil
import subprocess
import sys

ADDRESS_SPACE_KB = 1000000
SANITIZED_PEAK_KB = 3000000
OBJECTS = 20000
SOURCE_BYTE_LIMIT = 64 << 20
FAILURES = []


def write_game_folder(folder, objects, roots=100):
    """A game folder (build.yaml, Scene.yaml) whose one scene, mainData, holds the settings and
    `objects` plain game objects with a transform each: the first `roots` of them roots, each other
    the child of root (i % roots)."""
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "build.yaml"), "w") as f:
        f.write("files:\n  - {source: Scene.yaml, output: mainData}\n")
    with open(os.path.join(folder, "Scene.yaml"), "w") as f:
        f.write("objects:\n")
        for manager in ("PlayerSettings", "InputManager", "QualitySettings", "TimeManager", "TagManager"):
            f.write("  - {class: %s}\n" % manager)
        for i in range(objects):
            parent = "" if i < roots else ", parent: Object%d" % (i % roots)
            f.write("  - {class: GameObject, name: Object%d, components: [{class: Transform%s, "
                    "fields: {m_LocalPosition: [%d, %d, 0]}}]}\n" % (i, parent, i % 97, i // 97))
    return os.path.join(folder, "build.yaml")


def check(what, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + what + (": " + detail if detail and not ok else ""))
    if not ok:
        FAILURES.append(what)


SANITIZED = False


def bounded():
    limit = ADDRESS_SPACE_KB * 1024
    resource.setrlimit(resource.RLIMIT_AS, (limit, limit))


class Result:
    def __init__(self, returncode, output, peak_kb):
        self.returncode = returncode
        self.output = output
        self.peak_kb = peak_kb


def run(databuild, manifest, data):
    """The build's status, its output and its peak resident memory in KB."""
    process = subprocess.Popen([databuild, manifest, data], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               preexec_fn=None if SANITIZED else bounded)
    output = process.stdout.read().decode(errors="replace")
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    return Result(process.returncode, output, usage.ru_maxrss)


def large_scene(databuild, work):
    manifest = write_game_folder(os.path.join(work, "game"), OBJECTS)
    data = os.path.join(work, "Data")
    result = run(databuild, manifest, data)
    lines = result.output.strip().splitlines()
    if SANITIZED:
        check("%d objects build" % OBJECTS, result.returncode == 0, "status %d: %s" % (result.returncode, lines[-3:]))
        check("at most %d KB at the peak" % SANITIZED_PEAK_KB, result.peak_kb <= SANITIZED_PEAK_KB, "%d KB" % result.peak_kb)
    else:
        check("%d objects build in %d KB" % (OBJECTS, ADDRESS_SPACE_KB), result.returncode == 0,
              "status %d: %s" % (result.returncode, lines[-3:]))
    check("the build says nothing", not lines, "\n".join(lines[:3]))
    built = os.path.join(data, "mainData")
    size = os.path.getsize(built) if os.path.exists(built) else 0
    # About 140 bytes a game object with its transform.
    check("mainData holds them", size > OBJECTS * 100, "%d bytes" % size)


def byte_bound(databuild, work):
    folder = os.path.join(work, "game")
    os.makedirs(folder, exist_ok=True)
    manifest = os.path.join(folder, "build.yaml")
    with open(manifest, "w") as f:
        f.write("files:\n  - {source: Scene.yaml, output: mainData}\n")
    source = os.path.join(folder, "Scene.yaml")
    head = "objects:\n  - {class: TagManager}\n"
    line = "# " + "x" * 1021 + "\n"
    with open(source, "w") as f:
        f.write(head)
        left = SOURCE_BYTE_LIMIT + 1 - len(head)
        while left > 0:
            f.write(line[-left:] if left < len(line) else line)
            left -= min(left, len(line))
    check("the source is one byte past the bound", os.path.getsize(source) == SOURCE_BYTE_LIMIT + 1,
          "%d bytes" % os.path.getsize(source))
    result = run(databuild, manifest, os.path.join(work, "Data"))
    lines = result.output.strip().splitlines()
    want = source + ":0: the source is too large: a source holds at most %d bytes" % SOURCE_BYTE_LIMIT
    check("one line naming the file and the bound", lines == [want], "%s" % lines[:3])
    check("status 1", result.returncode == 1, "status %d" % result.returncode)
    check("nothing written", not os.path.exists(os.path.join(work, "Data", "mainData")))


def main():
    global SANITIZED
    case, databuild, work = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])
    if len(sys.argv) > 5 and sys.argv[4] == "--sanitized":
        SANITIZED = sys.argv[5] == "1"
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    {"LargeScene": large_scene, "SourcePastTheByteBound": byte_bound}[case](databuild, work)
    print("%d failure(s)" % len(FAILURES))
    if not FAILURES:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
