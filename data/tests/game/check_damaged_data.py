#!/usr/bin/env python3
"""Damaged data files end the shipped game's start-up: exit status 1 and a line naming the file.

  check_damaged_data.py --bundle DIR --runs RUNS --dump QUARN_DUMP --mcs MCS

Every data file the game needs to start (the main data, the game scene opened at start with
-start-game, the first level's shared assets, the pictures and sounds) is damaged three ways in
a home of its own: cut to half its length, its 20-byte header zeroed, or the bits of its metadata
block (the object table and the references, right after the header) flipped. Each run of the
real player headless must end with status 1 and name the damaged file in
"Failed to read file '<path>' because it is corrupted.", never play on with a blank screen.
The game's script assembly with its first 4 KiB garbled ends it too, after
'Loading script assembly "Managed/Assembly-CSharp.dll" failed!'; replaced by the engine assembly
(a whole assembly of another name), after one line naming both names, and no word of the scenes'
script layouts; replaced by a one-class assembly of the same name compiled anew (MCS), the player's
compiled code being of another build of it, after one line naming it, where the runtime aborted the
process on the compiled code it found not to match. A file the game scene (level0) refers to that is missing (its shared assets
removed, the prefabs' file renamed) ends it naming that file: "The level 'level0' refers to
'<file>', which is missing.", where it was told as damage of the level. The good bundle, played
the same way, must start and end with status 0.

References of the game scene (level0) that disagree, each made in a home of its own, end the start
the same way, the repair's line naming the object ("(path ID N in '<file>')"): a transform's and a
renderer's game object set to another game object, a transform's father set to a root transform
that does not list it, and a renderer listed in its game object under the transform's class ID
(the objects found in quarn-dump's table, their fields at the offsets the classes store them).
"""
import argparse
import concurrent.futures
import os
import shutil
import struct
import subprocess
import sys

from check_damaged_objects import list_objects
from quarn_checks.player import headless_env, run_player

FILES = ["mainData", "level0", "sharedassets0.assets", "gameart.assets"]


def cut_to_half(data):
    return data[: len(data) // 2]


def zero_header(data):
    return bytes(20) + data[20:]


def flip_metadata(data):
    metadata_size = struct.unpack(">I", data[0:4])[0]
    end = min(len(data), 20 + metadata_size)
    return data[:20] + bytes(b ^ 0xFF for b in data[20:end]) + data[end:]


def garble(data):
    return bytes(b ^ 0x5A for b in data[:4096]) + data[4096:]


DAMAGES = {"cut": cut_to_half, "zeroed": zero_header, "flipped": flip_metadata}
ASSEMBLY = "Managed/Assembly-CSharp.dll"
# Whole files in the wrong place: (the file, what becomes of it, the one line that names it).
ASSEMBLY_REPLACED = ("The script assembly '%s' is 'QuarnEngine', not 'Assembly-CSharp': it is damaged or from "
                     "another build" % ASSEMBLY)
# The start of the line for an assembly of the right name from another build (the IDs follow).
ASSEMBLY_OTHER_BUILD = "The script assembly '%s' is from another build: its module ID is " % ASSEMBLY
MISPLACED = {
    (ASSEMBLY, "engine"): ASSEMBLY_REPLACED,
    (ASSEMBLY, "another build"): ASSEMBLY_OTHER_BUILD,
    ("sharedassets1.assets", "removed"): "The level 'level0' refers to 'sharedassets1.assets', which is missing.",
    ("gameprefabs.assets", "renamed"): "The level 'level0' refers to 'gameprefabs.assets', which is missing.",
}
LAYOUT = "A script behaviour has a different serialization layout"

# References made to disagree in the game scene. The stored layouts (little-endian): every
# component starts with its game object (file ID, path ID); a transform then holds rotation,
# position and scale (40 bytes), its children (count, then file ID and path ID each) and its father
# last; a game object starts with its components (count, then class ID, file ID, path ID each).
SCENE = "level0"
TRANSFORM_CLASS_ID = 4


def i32(data, at):
    return struct.unpack_from("<i", data, at)[0]


def put_i32(data, at, value):
    struct.pack_into("<i", data, at, value)


def is_renderer(obj):
    return obj[1].endswith("Renderer")


def other_game_object(objects, owner):
    return next(o for o in objects if o[1] == "GameObject" and o[0] != owner)


def give_component_another_owner(data, objects, wanted):
    """The first component that `wanted` picks belongs to another game object; its path ID."""
    component = next(o for o in objects if wanted(o) and i32(data, o[2]) == 0)
    put_i32(data, component[2] + 4, other_game_object(objects, i32(data, component[2] + 4))[0])
    return component[0]


def transform_owner(data, objects):
    return give_component_another_owner(data, objects, lambda o: o[1] == "Transform")


def renderer_owner(data, objects):
    return give_component_another_owner(data, objects, is_renderer)


def is_plain_transform(data, obj):
    return obj[1] == "Transform" and obj[3] == 60 + 8 * i32(data, obj[2] + 48)


def father_unlisted(data, objects):
    """A child's father becomes a root transform, which does not list it; the child's path ID."""
    transforms = [o for o in objects if is_plain_transform(data, o)]
    child = next(o for o in transforms if i32(data, o[2] + o[3] - 4) != 0 and i32(data, o[2] + o[3] - 8) == 0)
    root = next(o for o in transforms if i32(data, o[2] + o[3] - 4) == 0 and o[0] != child[0])
    put_i32(data, child[2] + child[3] - 4, root[0])
    return child[0]


def renderer_as_transform(data, objects):
    """A game object lists its renderer under the transform's class ID; the game object's path ID."""
    renderers = {o[0] for o in objects if is_renderer(o)}
    for obj in objects:
        if obj[1] != "GameObject":
            continue
        for i in range(i32(data, obj[2])):
            pair = obj[2] + 4 + 12 * i
            if i32(data, pair + 4) == 0 and i32(data, pair + 8) in renderers:
                put_i32(data, pair, TRANSFORM_CLASS_ID)
                return obj[0]
    raise LookupError("no game object of %s lists a renderer" % SCENE)


REFERENCES = {"transform-owner": transform_owner, "renderer-owner": renderer_owner,
              "father-unlisted": father_unlisted, "renderer-as-transform": renderer_as_transform}


def make_home(bundle, run):
    shutil.rmtree(run, ignore_errors=True)
    for sub in ("Documents", "Library/Caches", "Library/Preferences"):
        os.makedirs(os.path.join(run, "home", sub))
    copy = os.path.join(run, "home", "Quarn.app")
    # Linked copies: a damaged file is written anew below (never through a link into the bundle).
    if subprocess.run(["cp", "-al", bundle, copy], capture_output=True).returncode != 0:
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(bundle, copy, symlinks=True)
    with open(os.path.join(run, "home", "Device.cfg"), "w") as f:
        f.write("screen = 320x480@2\n")
    return copy


def play(app):
    env = headless_env()
    done = run_player([os.path.join(app, "Quarn"), "--headless", "-start-game", "--frames", "30"], env=env,
                      capture_output=True, text=True, timeout=240)
    return done, done.stdout + done.stderr


def misplaced_case(app, name, damage, mcs):
    path = os.path.join(app, "Data", name)
    if damage == "another build":
        run = os.path.dirname(os.path.dirname(app))
        with open(os.path.join(run, "Other.cs"), "w") as f:
            f.write("public class Other { public int value; }\n")
        built = subprocess.run([mcs, "-target:library", "-out:" + os.path.join(run, "Assembly-CSharp.dll"),
                                os.path.join(run, "Other.cs")], capture_output=True, text=True)
        if built.returncode != 0:
            return "%s %s: the one-class assembly did not compile" % (name, damage), built.stdout + built.stderr
        os.unlink(path)
        shutil.copyfile(os.path.join(run, "Assembly-CSharp.dll"), path)
    elif damage == "engine":
        with open(os.path.join(app, "Data", "Managed", "QuarnEngine.dll"), "rb") as f:
            data = f.read()
        os.unlink(path)
        with open(path, "wb") as f:
            f.write(data)
    elif damage == "removed":
        os.unlink(path)
    else:
        os.rename(path, path + ".old")
    done, out = play(app)
    wanted = MISPLACED[(name, damage)]
    if done.returncode != 1:
        return "%s %s: the player ended: %s, expected exit status 1" % (name, damage, done.status), out
    if out.count(wanted) != 1:
        return "%s %s: expected the line %r once, found it %d times" % (name, damage, wanted, out.count(wanted)), out
    if "was not loaded: its data is damaged" in out:
        return "%s %s: the missing file was told as damage of the level" % (name, damage), out
    if "Failed to load AOT module" in out or "Native Crash Reporting" in out:
        return "%s %s: the runtime aborted on the compiled code" % (name, damage), out
    if damage == "engine" and LAYOUT in out:
        return "%s %s: the replaced assembly was told as the scenes' script layouts" % (name, damage), out
    return None, out


def run_case(bundle, runs, mcs, name, damage, dump=None):
    app = make_home(bundle, os.path.join(runs, "%s-%s" % (name.replace("/", "_"), str(damage).replace(" ", "-"))))
    if (name, damage) in MISPLACED:
        return misplaced_case(app, name, damage, mcs)
    repaired = None
    if damage in REFERENCES:
        path = os.path.join(app, "Data", name)
        objects = list_objects(dump, path)
        with open(path, "rb") as f:
            data = bytearray(f.read())
        os.unlink(path)
        repaired = REFERENCES[damage](data, objects)
        with open(path, "wb") as f:
            f.write(data)
    elif damage is not None:
        path = os.path.join(app, "Data", name)
        with open(path, "rb") as f:
            data = f.read()
        os.unlink(path)
        with open(path, "wb") as f:
            f.write(garble(data) if damage == "garbled" else DAMAGES[damage](data))
    done, out = play(app)
    if damage is None:
        if done.returncode != 0:
            return "the good bundle failed: %s" % done.status, out
        return None, out
    wanted = "Failed to read file '%s' because it is corrupted." % os.path.join(app, "Data", name)
    if name == ASSEMBLY:
        wanted = 'Loading script assembly "%s" failed!' % ASSEMBLY
    if done.returncode != 1:
        return "%s %s: the player ended: %s, expected exit status 1" % (name, damage, done.status), out
    if wanted not in out:
        return "%s %s: no line %r" % (name, damage, wanted), out
    named = "(path ID %d in '%s')" % (repaired, os.path.join(app, "Data", name)) if repaired is not None else None
    if named is not None and named not in out:
        return "%s %s: no repair line naming %s" % (name, damage, named), out
    return None, out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bundle", required=True)
    parser.add_argument("--runs", required=True)
    parser.add_argument("--dump", required=True)
    parser.add_argument("--mcs", required=True, help="the C# compiler the one-class assembly is built with")
    args = parser.parse_args()
    cases = [(None, None), (ASSEMBLY, "garbled")] + [(name, damage) for name in FILES for damage in DAMAGES]
    cases += list(MISPLACED)
    cases += [(SCENE, damage) for damage in REFERENCES]
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        jobs = {pool.submit(run_case, args.bundle, args.runs, args.mcs, name or "good", damage, args.dump):
                (name, damage)
                for name, damage in cases}
        for job in concurrent.futures.as_completed(jobs):
            problem, out = job.result()
            name, damage = jobs[job]
            if problem is not None:
                failures.append(problem + "\n--- player output (last lines) ---\n" +
                                "\n".join(out.splitlines()[-30:]))
            else:
                print("ok: %s %s" % (name or "good bundle", damage or ""))
    if failures:
        sys.exit("\n\n".join(sorted(failures)))
    shutil.rmtree(args.runs, ignore_errors=True)


if __name__ == "__main__":
    main()
