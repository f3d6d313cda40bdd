#!/usr/bin/env python3
"""What the shipped game's player checks at its start, through the real player headless.

  check_start_checks.py --bundle DIR --runs RUNS --group classlibs|builtins|screen

classlibs  each class library the runtime loads (mscorlib from Data/Managed/mono/4.5, the others
           from Data/Managed) cut to half, with its headers garbled or with its metadata tables' row
           counts garbled, or one byte of its module version ID changed (the same library from
           another build, which the player's compiled code was not made from), in a home of its own: the
           player ends with status 1 and one line 'Loading class library "<that file>" failed: ...',
           never a runtime abort naming another module. (Every logged line is printed to standard
           output, and mirrored to standard error as the system log: each stream is counted alone.)
           Whole libraries under another library's name (Mono.Security.dll holding System.Numerics,
           System.Xml.dll holding System.Configuration, the engine's QuarnEngine.dll holding
           System.Numerics) end it the same way, the line ending "it is <name>, not <expected>".
builtins   the built-in resource file the game's scenes refer to (Data/Resources/quarn_builtin_extra:
           the sprites' shader) missing: status 1 and one line "The built-in resource file '<path>' is
           missing."; cut to half: status 1 and the file named as corrupted; 40 bytes of the sprites'
           shader text overwritten: status 1 and one line "The shader 'Quarn/Sprite' in '<path>' is
           damaged: its text does not parse.", never "Unsupported: Quarn/Sprite" (the game drawn in
           the missing-shader colour). (The default resources are only asked for by name, the GUI's
           font, as every bundle without them does too.)
screen     Device.cfg screens that cannot be drawn (NaN, infinities, 1e30, 0.001, 0, negative, a bad
           scale): one line naming Device.cfg and the value, and the default screen played (a frame of
           640 x 960 written); sane screens play at their own size without a line.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import struct
import sys

from quarn_checks.player import fresh_home, headless_env, run_player

CLASS_LIBRARIES = ["mscorlib", "System", "System.Core", "Mono.Security", "System.Configuration",
                   "System.Numerics", "System.Security", "System.Xml"]
BUILTINS = ["Resources/quarn_builtin_extra"]


def cut_to_half(data):
    return data[: len(data) // 2]


def garble_headers(data):
    # The PE header, the optional header and the section table.
    return data[:128] + bytes(b ^ 0x5A for b in data[128:1024]) + data[1024:]


def stream_offset(data, name):
    # Where the metadata stream `name` starts, found through the metadata root ("BSJB") and its
    # stream headers.
    root = data.find(b"BSJB")
    version = struct.unpack_from("<I", data, root + 12)[0]
    at = root + 16 + version
    streams = struct.unpack_from("<H", data, at + 2)[0]
    at += 4
    for _ in range(streams):
        offset = struct.unpack_from("<I", data, at)[0]
        end = data.index(b"\0", at + 8)
        if data[at + 8:end] == name:
            return root + offset
        at = (end + 4) & ~3
    raise ValueError("no %s stream" % name.decode())


def garble_tables(data):
    # The metadata table stream's row counts (after its 24-byte header).
    start = stream_offset(data, b"#~") + 24
    return data[:start] + bytes(b ^ 0x5A for b in data[start:start + 64]) + data[start + 64:]


def rebuild(data):
    # The same library as if compiled again: one byte of its module version ID (the GUID heap's
    # first entry, which the module row names) changed.
    at = stream_offset(data, b"#GUID")
    return data[:at] + bytes([data[at] ^ 0x01]) + data[at + 1:]


DAMAGES = {"cut": cut_to_half, "garbled": garble_headers, "tables": garble_tables, "rebuilt": rebuild}
# A whole library in another's file: (the file's library, the library it holds).
MISNAMED = [("Mono.Security", "System.Numerics"), ("System.Xml", "System.Configuration"),
            ("QuarnEngine", "System.Numerics")]


def rewrite(path, data):
    # A new file: never written through a link into the build's bundle.
    if os.path.lexists(path):
        os.unlink(path)
    with open(path, "wb") as f:
        f.write(data)


def play(player, *args):
    done = run_player([player, "--headless"] + list(args), env=headless_env(), capture_output=True,
                      text=True, timeout=240)
    return done, done.stdout, done.stderr


def class_library_case(bundle, runs, name, damage):
    player = fresh_home(bundle, os.path.join(runs, "%s-%s" % (name, damage)))
    managed = os.path.join(os.path.dirname(player), "Data", "Managed")
    if name == "mscorlib":
        # The runtime's profile folder is a link to the machine's: made a folder of links here, so
        # that its mscorlib can be damaged in this home alone.
        profile = os.path.join(managed, "mono", "4.5")
        target = os.path.realpath(profile)
        os.unlink(profile)
        os.makedirs(profile)
        for entry in os.listdir(target):
            os.symlink(os.path.join(target, entry), os.path.join(profile, entry))
        path = os.path.join(profile, "mscorlib.dll")
    else:
        path = os.path.join(managed, name + ".dll")
    with open(path, "rb") as f:
        data = f.read()
    rewrite(path, DAMAGES[damage](data))
    done, out, err = play(player, "--frames", "3")
    text = out + err
    if done.returncode != 1:
        return "%s %s: the player ended: %s, expected exit status 1" % (name, damage, done.status), text
    named = re.findall(r'Loading class library "([^"]*)" failed: ', out)
    if len(named) != 1 or os.path.realpath(named[0]) != os.path.realpath(path):
        return "%s %s: expected one line naming %s, found %r" % (name, damage, path, named), text
    if "Native Crash Reporting" in text or "Failed to load AOT module" in text:
        return "%s %s: the runtime aborted" % (name, damage), text
    if damage == "rebuilt" and 'failed: it is from another build: its module ID is ' not in out:
        return "%s %s: the line does not say the library is from another build" % (name, damage), text
    return None, text


def misnamed_library_case(bundle, runs, name, other):
    player = fresh_home(bundle, os.path.join(runs, "%s-holding-%s" % (name, other)))
    managed = os.path.join(os.path.dirname(player), "Data", "Managed")
    path = os.path.join(managed, name + ".dll")
    with open(os.path.join(managed, other + ".dll"), "rb") as f:
        rewrite(path, f.read())
    done, out, err = play(player, "--frames", "3")
    text = out + err
    label = "%s holding %s" % (name, other)
    if done.returncode != 1:
        return "%s: the player ended: %s, expected exit status 1" % (label, done.status), text
    wanted = "it is %s, not %s" % (other, name)
    lines = re.findall(r'Loading class library "([^"]*)" failed: ([^\n]*)', out)
    if (len(lines) != 1 or os.path.realpath(lines[0][0]) != os.path.realpath(path) or
            lines[0][1].rstrip() != wanted):
        return "%s: expected one line naming %s, ending %r, found %r" % (label, path, wanted, lines), text
    if "Native Crash Reporting" in text or "Failed to load AOT module" in text:
        return "%s: the runtime aborted" % label, text
    return None, text


def damage_sprite_shader(data):
    # 40 bytes of the sprites' shader text, inside its Properties block, overwritten in place (the
    # file's sizes stay as they were).
    at = data.index(b'Shader "Quarn/Sprite" {') + 40
    return data[:at] + b"x" * 40 + data[at + 40:]


def builtin_case(bundle, runs, name, damage):
    player = fresh_home(bundle, os.path.join(runs, "%s-%s" % (name.replace("/", "_").replace(" ", "_"), damage)))
    path = os.path.join(os.path.dirname(player), "Data", name)
    unwanted = None
    if damage == "missing":
        os.unlink(path)
        wanted = "The built-in resource file '%s' is missing." % path
    elif damage == "shader":
        with open(path, "rb") as f:
            data = f.read()
        rewrite(path, damage_sprite_shader(data))
        wanted = "The shader 'Quarn/Sprite' in '%s' is damaged: its text does not parse." % path
        unwanted = "Unsupported: Quarn/Sprite"
    else:
        with open(path, "rb") as f:
            data = f.read()
        rewrite(path, cut_to_half(data))
        wanted = "Failed to read file '%s' because it is corrupted." % path
    done, out, err = play(player, "-start-game", "--frames", "3")
    text = out + err
    if done.returncode != 1:
        return "%s %s: the player ended: %s, expected exit status 1" % (name, damage, done.status), text
    if out.count(wanted) != 1:
        return "%s %s: expected the line %r once, found it %d times" % (name, damage, wanted, out.count(wanted)), text
    if unwanted is not None and unwanted in out:
        return "%s %s: the damaged shader was also told as %r" % (name, damage, unwanted), text
    return None, text


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def screen_case(bundle, runs, screen, size):
    run = os.path.join(runs, "screen-%s" % re.sub(r"[^A-Za-z0-9.+-]", "_", screen))
    player = fresh_home(bundle, run, screen=screen)
    frames = os.path.join(run, "frames")
    done, out, err = play(player, "--frames", "2", "--frames-out", frames, "--frame-every", "1")
    text = out + err
    if done.returncode != 0:
        return "screen %s: the player ended: %s, expected exit status 0" % (screen, done.status), text
    device = os.path.join(os.path.dirname(os.path.dirname(player)), "Device.cfg")
    lines = [l for l in err.splitlines() if l.startswith("host: ") and "Device.cfg: screen" in l]
    if size is None:
        wanted = "host: %s: screen '%s' " % (device, screen)
        if len(lines) != 1 or not lines[0].startswith(wanted) or not lines[0].endswith("the screen stays 320x480@2"):
            return "screen %s: expected one line %r... naming the default screen, found %r" % (screen, wanted, lines), text
        size = (640, 960)
    elif lines:
        return "screen %s: a sane screen was refused: %r" % (screen, lines), text
    pictures = sorted(f for f in os.listdir(frames) if f.endswith(".png")) if os.path.isdir(frames) else []
    if not pictures:
        return "screen %s: no frame was written" % screen, text
    got = png_size(os.path.join(frames, pictures[-1]))
    if got != size:
        return "screen %s: the frame is %r, expected %r" % (screen, got, size), text
    return None, text


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bundle", required=True)
    parser.add_argument("--runs", required=True)
    parser.add_argument("--group", required=True, choices=["classlibs", "builtins", "screen"])
    args = parser.parse_args()
    if args.group == "classlibs":
        cases = [(class_library_case, name, damage) for name in CLASS_LIBRARIES for damage in DAMAGES]
        cases += [(misnamed_library_case, name, other) for name, other in MISNAMED]
    elif args.group == "builtins":
        cases = [(builtin_case, name, damage) for name in BUILTINS for damage in ("missing", "cut", "shader")]
    else:
        refused = ["nanx480@2", "320xnan@2", "infx480@2", "320x-inf@2", "1e30x480@2", "320x1e30@2",
                   "0.001x480@2", "320x480@0.001", "0x480@2", "320x480@0", "-320x480@2", "320x480@-2",
                   "320x480@inf"]
        cases = [(screen_case, s, None) for s in refused]
        cases += [(screen_case, "320x480@2", (640, 960)), (screen_case, "160x240@2", (320, 480)),
                  (screen_case, "240x360@1", (240, 360))]
    os.makedirs(args.runs, exist_ok=True)
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        jobs = {pool.submit(case, args.bundle, args.runs, a, b): (a, b) for case, a, b in cases}
        for job in concurrent.futures.as_completed(jobs):
            problem, text = job.result()
            a, b = jobs[job]
            if problem is not None:
                failures.append(problem + "\n--- player output (last lines) ---\n" + "\n".join(text.splitlines()[-25:]))
            else:
                print("ok: %s %s" % (a, b if b is not None else "refused"))
    if failures:
        sys.exit("\n\n".join(sorted(failures)))
    shutil.rmtree(args.runs, ignore_errors=True)


if __name__ == "__main__":
    main()
