#!/usr/bin/env python3
"""A game of one's own behind ./play --game DIR (docs/making-a-game.md).

  game.py prepare BUILD DIR [--no-build]
                        builds the game in folder DIR (anywhere: its build.yaml, the sources it
                        names, scripts/*.cs) into a home of its own, BUILD/games/<DIR's name>/home:
                        the player linked with DIR's scripts, Data/Managed, then the data built
                        with databuild from DIR/build.yaml. Prints the player's path and the home,
                        one a line. DIR/Device.cfg (the screen) and DIR/Info.cfg, when there, go
                        into the home; the bundle's Info.cfg starts only the shell
                        services build.yaml names ("services: [...]"; none when left out). With
                        --no-build only checks that the home was built before.
                        A source with a mistake: the data builder's "<file>:<line>: ..." line (or
                        the C# compiler's), status 1; no build.yaml in DIR, or a player of the game
                        still running on its home: one line, status 2.
                        The kits build.yaml names (kits: [sprites, ui, tweens]) are compiled into
                        the game's Assembly-CSharp with its scripts; a name that is not a kit is
                        "<build.yaml>:<line>: ..." as the data builder says it, status 1.
  game.py export BUILD DIR OUT [--no-build]
                        prepares DIR as above, then writes the folder OUT and OUT.tar.gz: the
                        game's player, its data, the assemblies and class libraries, the runtime's
                        configuration and native helper, the launcher OUT/play and OUT/README.txt
                        (the Debian packages it needs, RUNTIME_PACKAGES, and under "How to play"
                        the text of build.yaml's readme:, a block or a text file in DIR; a file
                        outside DIR or missing: "<build.yaml>:<line>: readme: ...", status 1).
                        Every path inside is relative to OUT. An OUT that exists and is not an
                        export: one line, status 2; an OUT that cannot be written: "the export
                        cannot be written to OUT (...)", status 1, nothing of it left.
  game.py watch BUILD DIR PLAYER [ARG ...]
                        runs PLAYER with the ARGs (./play --game DIR --watch) and prepares DIR again
                        whenever one of its files changes: new data makes the running player load
                        its level again (SIGUSR1, same process and window), new scripts start the
                        player again, a failed build is told and the game goes on. Ends with the
                        player's status.
  game.py scripts BUILD [DEPFILE OUTPUT]
                        the build step of the target managed_game_Assembly-CSharp: compiles the
                        scripts of the folder in BUILD/games/slot/source.txt into the game's
                        Assembly-CSharp, with its symbol file Assembly-CSharp.dll.mdb beside it
                        (a script error names a method's file and line from it), only when they
                        (or the engine assembly) changed. With DEPFILE, writes there what it read,
                        as the dependencies of OUTPUT.

Every command ends an OSError that reaches it in one line naming the path (entry_point.py).

The player is linked in one place for every game (the target game_player, BUILD/games/slot/), so
preparing holds a lock on the slot while the player is built and linked into the game's home.
"""
import contextlib
import fcntl
import hashlib
import io
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tarfile
import time

import entry_point

GAMES = "games"


def kit(build):
    """The build's facts for games (written by shell/CMakeLists.txt)."""
    values = {}
    with open(os.path.join(build, GAMES, "kit.txt"), encoding="utf-8") as f:
        for line in f:
            key, _, value = line.partition(" = ")
            if value:
                values[key.strip()] = value.strip()
    return values


def split(value):
    return [v for v in value.split(";") if v]


# The engine's script kits a game folder may name in its build.yaml, each with the key of its
# sources in kit.txt; the data builder knows the same names (DataBuilder::kKitNames).
KITS = {"sprites": "kit_sprites", "ui": "kit_ui", "tweens": "kit_tweens"}


def read_kits(manifest):
    """The kits build.yaml names, as (names, None), or ([], "<manifest>:<line>: <what is wrong>").

    Reads the top-level "kits:" key only, written as a flow list (kits: [sprites, ui]) or a block
    list (kits: then "  - sprites" lines), without a YAML library; the data builder reads the same
    key and refuses what this does."""
    with open(manifest, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")

    def plain(text):
        # The text before a comment ("#" at the start or after a blank), trimmed.
        for i, c in enumerate(text):
            if c == "#" and (i == 0 or text[i - 1] in " \t"):
                text = text[:i]
                break
        return text.strip()

    def fail(number, what):
        return [], "%s:%d: %s" % (manifest, number, what)

    not_a_list = '"kits" is a list of kit names, as in kits: [sprites, ui, tweens]'
    for index, line in enumerate(lines):
        if not line.startswith("kits:"):
            continue
        number = index + 1
        rest = plain(line[len("kits:"):])
        entries = []
        if rest.startswith("[") and rest.endswith("]"):
            inner = rest[1:-1].strip()
            entries = [(number, e.strip()) for e in inner.split(",")] if inner else []
        elif rest:
            return fail(number, not_a_list)
        else:
            for later, text in enumerate(lines[index + 1:], start=number + 1):
                item = plain(text)
                if not item:
                    continue
                if not text[:1].isspace() and not item.startswith("-"):
                    break
                if not item.startswith("-"):
                    return fail(later, not_a_list)
                entries.append((later, item[1:].strip()))
        names = []
        for where, name in entries:
            name = name.strip("\"'")
            if name not in KITS:
                return fail(where, '"%s" is not a kit: the kits are sprites, ui and tweens' % name)
            if name in names:
                return fail(where, 'the kit "%s" is named twice' % name)
            names.append(name)
        return names, None
    return [], None


def script_sources(folder):
    sources = []
    scripts = os.path.join(folder, "scripts")
    for root, dirs, files in os.walk(scripts):
        dirs.sort()
        sources += [os.path.join(root, f) for f in sorted(files) if f.endswith(".cs")]
    return sources


def write_depfile(depfile, output, paths):
    """The files and folders the scripts' step read, for the build: it runs the step again only
    when one of them changes (a folder's time moves on when a file is added, removed or renamed)."""
    def escaped(path):
        return re.sub(r"([ #])", r"\\\1", path).replace("$", "$$")

    partial = depfile + ".partial"
    with open(partial, "w", encoding="utf-8") as f:
        f.write(escaped(output) + ":" + "".join(" \\\n  " + escaped(p) for p in paths) + "\n")
    os.replace(partial, depfile)


def command_scripts(build, depfile=None, output=None):
    """depfile and output (the step's stamp): where to tell the build what the step read."""
    k = kit(build)
    slot = os.path.join(build, GAMES, "slot")
    try:
        with open(os.path.join(slot, "source.txt"), encoding="utf-8") as f:
            folder = f.read().strip()
    except FileNotFoundError:
        print("game: no game chosen (./play --game DIR builds one)", file=sys.stderr)
        return 1
    sources = script_sources(folder)
    kits, error = read_kits(os.path.join(folder, "build.yaml"))
    if error:
        print(error, file=sys.stderr)
        return 1
    kit_sources = [path for name in kits for path in split(k[KITS[name]])]
    if not sources and not kit_sources:
        # An assembly needs one source: a game without scripts gets an empty one.
        empty = os.path.join(slot, "NoScripts.cs")
        with open(empty, "w") as f:
            f.write("// The game has no scripts.\n")
        sources = [empty]
    # What the assembly is made of; the compiler gives every build a new identity, so it runs only
    # when this changed (then the module is compiled again and the player relinked).
    digest = hashlib.sha256()
    sources += kit_sources
    # The symbol file names the sources by the game folder's name and, for the kits', the engine's
    # ("mygame/Scripts/Coin.cs", "quarn/managed/ui/..."): it ships in the export, which holds no path
    # of this machine. The compiler's own messages keep the full paths.
    tree = os.path.dirname(os.path.dirname(k["info"]))
    game = os.path.basename(os.path.normpath(folder))
    pathmap = "-pathmap:%s=%s,%s=%s,%s=quarn" % (os.path.normpath(folder), game, slot, game, tree)
    digest.update(pathmap.encode() + b"\0")
    for path in [k["engine"]] + sources:
        name = ("engine" if path == k["engine"] else
                "kit " + path if path in kit_sources else os.path.relpath(path, folder))
        digest.update(name.encode() + b"\0")
        with open(path, "rb") as f:
            digest.update(f.read())
        digest.update(b"\0")
    stamp = os.path.join(slot, "scripts.sha256")
    out = k["scripts"]
    if depfile:
        # The choice of folder, its build.yaml (the kits), every source, the engine, and the folders
        # a new script would appear in (the folder itself while it has no scripts/).
        scripts = os.path.join(folder, "scripts")
        folders = [root for root, _, _ in os.walk(scripts)] if os.path.isdir(scripts) else [folder]
        write_depfile(depfile, output, [os.path.join(slot, "source.txt"), os.path.join(folder, "build.yaml"),
                                        k["engine"]] + sources + folders)
    symbols = out + ".mdb"
    if os.path.isfile(out) and os.path.isfile(symbols) and os.path.isfile(stamp):
        with open(stamp) as f:
            if f.read().strip() == digest.hexdigest():
                return 0
    # Compiled beside the slot under its own name (the file's name is the assembly's), then moved
    # in: a failed compile leaves the last good assembly.
    partial = os.path.join(slot, "compiling", os.path.basename(out))
    os.makedirs(os.path.dirname(partial), exist_ok=True)
    run = subprocess.run([k["mcs"], "-target:library", "-optimize+", "-debug", pathmap] +
                         ["-r:" + r for r in split(k["references"])] + ["-out:" + partial] + sources)
    if run.returncode != 0:
        for path in (partial, partial + ".mdb"):
            if os.path.exists(path):
                os.remove(path)
        return 1
    os.replace(partial + ".mdb", symbols)
    os.replace(partial, out)
    with open(stamp, "w") as f:
        f.write(digest.hexdigest() + "\n")
    return 0


def link(source, target):
    """target becomes a hard link of source (a copy where links cannot be made)."""
    if os.path.lexists(target):
        os.remove(target)
    try:
        os.link(source, target)
    except OSError:
        shutil.copy2(source, target)


def symlink(source, target):
    if os.path.lexists(target):
        os.remove(target)
    os.symlink(source, target)


# The shell's online services a game may ask for in its build.yaml ("services: [ads]"): the
# sign-in at launch, the banner and full-screen ads, the analytics package with its online
# parameters. A game that names none starts none, so its log holds only the engine's lines and its
# own.
SERVICES = ("gamecenter", "ads", "analytics")


def services(manifest):
    """The services build.yaml names in its top-level "services:" line (a list in brackets, or one
    name), as ([names], None), or (None, "<file>:<line>: <what is wrong>")."""
    with open(manifest, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            match = re.match(r"services\s*:(.*)$", line)
            if not match:
                continue
            value = match.group(1).split("#")[0].strip()
            if value.startswith("[") and value.endswith("]"):
                names = [n.strip() for n in value[1:-1].split(",") if n.strip()]
            elif value and "[" not in value and "]" not in value:
                names = [value]
            else:
                return None, "%s:%d: \"services\" is a list of %s on its line" % (manifest, number, ", ".join(SERVICES))
            for name in names:
                if name not in SERVICES:
                    return None, "%s:%d: unknown service \"%s\" (the services are %s)" % (
                        manifest, number, name, ", ".join(SERVICES))
            return names, None
    return [], None


def read_readme(manifest, folder):
    """The "How to play" text build.yaml gives in its top-level "readme:" key, as (text, None):
    a literal block (readme: | then lines indented below it) or, on the key's line, the name of a
    text file inside the game's folder; ("", None) without the key; (None, "<file>:<line>: <what is
    wrong>") for a file that is missing or outside the folder, or an empty text."""
    with open(manifest, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    for index, line in enumerate(lines):
        match = re.match(r"readme\s*:(.*)$", line)
        if not match:
            continue
        number = index + 1
        value = match.group(1).strip()
        if value in ("|", "|-", "|+", ">", ">-") or value.startswith("| ") or value.startswith("|-"):
            # The block: every following line that is blank or indented, less the first one's indent.
            block = []
            for text in lines[index + 1:]:
                if text.strip() and not text[:1].isspace():
                    break
                block.append(text)
            while block and not block[-1].strip():
                block.pop()
            indents = [len(t) - len(t.lstrip()) for t in block if t.strip()]
            if not indents:
                return None, "%s:%d: readme: the block is empty; write the text indented below \"readme: |\"" % (
                    manifest, number)
            cut = min(indents)
            return "\n".join(t[cut:] if t.strip() else "" for t in block) + "\n", None
        name = value.split(" #")[0].strip().strip("\"'")
        if not name:
            return None, ("%s:%d: readme: give the text as a block (readme: | then lines indented below it) or "
                          "the name of a text file in the game's folder" % (manifest, number))
        path = os.path.realpath(os.path.join(folder, name))
        inside = os.path.realpath(folder)
        if os.path.isabs(name) or not path.startswith(inside + os.sep):
            return None, ("%s:%d: readme: \"%s\" is outside the game's folder; put the text file in the folder "
                          "or write the text as a block (readme: | then lines indented below it)" % (
                              manifest, number, name))
        if not os.path.isfile(path):
            return None, "%s:%d: readme: no file \"%s\" in the game's folder" % (manifest, number, name)
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read().strip("\n")
        if not text.strip():
            return None, "%s:%d: readme: the file \"%s\" is empty" % (manifest, number, name)
        return text + "\n", None
    return "", None


def write_info(k, folder, target, names):
    """The bundle's Info.cfg: the folder's own or the engine's, its services line the game's."""
    info = os.path.join(folder, "Info.cfg")
    with open(info if os.path.isfile(info) else k["info"], encoding="utf-8") as f:
        lines = [l for l in f.read().splitlines() if not re.match(r"\s*QuarnShellServices\s*=", l)]
    lines.append("# The shell's online services this game asked for (build.yaml's \"services:\").")
    lines.append("QuarnShellServices = [%s]" % ", ".join(names))
    with open(target, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def lay_out_home(k, folder, home, names):
    """The home's folders, Info.cfg, Device.cfg and Data/Managed (what quarn_bundle_data lays out)."""
    bundle = os.path.join(home, "Quarn.app")
    data = os.path.join(bundle, "Data")
    managed = os.path.join(data, "Managed")
    for sub in ("Documents", "Library/Caches", "Library/Preferences", "Quarn.app/Data/Managed/mono",
                "Quarn.app/Data/lib"):
        os.makedirs(os.path.join(home, sub), exist_ok=True)
    write_info(k, folder, os.path.join(bundle, "Info.cfg"), names)
    device = os.path.join(folder, "Device.cfg")
    if os.path.isfile(device):
        shutil.copyfile(device, os.path.join(home, "Device.cfg"))
    elif os.path.exists(os.path.join(home, "Device.cfg")):
        os.remove(os.path.join(home, "Device.cfg"))
    for assembly in [k["engine"]] + split(k["class_libraries"]):
        shutil.copyfile(assembly, os.path.join(managed, os.path.basename(assembly)))
    symlink(k["class_library_dir"], os.path.join(managed, "mono", "4.5"))
    symlink(k["mono_config"], os.path.join(managed, "mono", "config"))
    symlink(os.path.join(k["mono_libdir"], "libmono-native.so"), os.path.join(data, "lib", "libmono-native.so"))


def home_holder(home):
    """The process ID of the player that holds the home (its lock Library/Quarn.lock, which the
    player keeps for its life), 0 when the holder wrote none, None when no player holds it."""
    try:
        f = open(os.path.join(home, "Library", "Quarn.lock"), "rb")
    except OSError:
        return None
    with f:
        try:
            # Shared, never waited for: it fails only while a player holds the home.
            fcntl.flock(f, fcntl.LOCK_SH | fcntl.LOCK_NB)
        except BlockingIOError:
            text = f.read(32).decode("ascii", "replace").strip()
            return int(text) if text.isdigit() else 0
        except OSError:
            return None
    return None


def command_prepare(build, folder, no_build, check_home=True):
    """check_home: refuse a home a player is running on (the watch builds again under its own)."""
    folder = os.path.abspath(folder)
    manifest = os.path.join(folder, "build.yaml")
    if not os.path.isfile(manifest):
        print("play: %s is not a game folder (it has no build.yaml; docs/making-a-game.md says what "
              "one holds)" % folder, file=sys.stderr)
        return 2
    name = os.path.basename(folder.rstrip("/"))
    # A kit the build cannot compile is told before anything is built, as the data builder tells it.
    _, error = read_kits(manifest)
    if error:
        print(error, file=sys.stderr)
        return 1
    home = os.path.join(os.path.abspath(build), GAMES, name, "home")
    player = os.path.join(home, "Quarn.app", "Quarn")
    # One home has one player: a second game of this folder would write its best over the first's.
    holder = home_holder(home) if check_home else None
    if holder is not None:
        print("play: the home %s is in use by %s" % (
            home, "the player with process %d" % holder if holder else "another player"), file=sys.stderr)
        return 2
    if no_build:
        if not os.path.isfile(player):
            print("play: the game %s is not built (%s; ./play --game %s without --no-build builds it)" %
                  (name, player, folder), file=sys.stderr)
            return 1
        print(player)
        print(home)
        return 0
    names, mistake = services(manifest)
    if mistake:
        print(mistake, file=sys.stderr)
        return 1
    k = kit(build)
    slot = os.path.join(build, GAMES, "slot")
    os.makedirs(slot, exist_ok=True)
    with open(os.path.join(slot, "lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        # Written only when the game changes: the scripts' step runs again when this file does.
        choice = os.path.join(slot, "source.txt")
        try:
            with open(choice, encoding="utf-8") as f:
                chosen = f.read()
        except FileNotFoundError:
            chosen = None
        if chosen != folder + "\n":
            with open(choice, "w", encoding="utf-8") as f:
                f.write(folder + "\n")
        # The build told as ./play tells its own (scripts/quiet_build.py: the progress line, nothing
        # when there is nothing to build) on the terminal, as stdout is the answer to ./play; when
        # it fails, the failed steps' lines, a C# mistake with its file and line.
        sys.stderr.flush()
        quiet = os.path.join(os.path.dirname(os.path.abspath(__file__)), "quiet_build.py")
        run = subprocess.run([sys.executable, quiet, "the game " + name, build, "game_player", "game_tools"],
                             stdout=sys.stderr)
        if run.returncode != 0:
            print("play: the scripts of %s did not build" % name, file=sys.stderr)
            return 1
        lay_out_home(k, folder, home, names)
        link(k["player"], player)
        managed = os.path.join(home, "Quarn.app", "Data", "Managed")
        shutil.copyfile(k["scripts"], os.path.join(managed, "Assembly-CSharp.dll"))
        shutil.copyfile(k["scripts"] + ".mdb", os.path.join(managed, "Assembly-CSharp.dll.mdb"))
    # The data: every file built first and moved in together, so Data/ keeps the old build when a
    # source has a mistake.
    # A global manager the folder's main data leaves out is written with its defaults
    # (--default-managers), so the player makes none from code at its start.
    run = subprocess.run([k["databuild"], "--default-managers", manifest,
                          os.path.join(home, "Quarn.app", "Data")],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
    if run.returncode != 0:
        sys.stderr.write(run.stdout)
        return 1
    print(player)
    print(home)
    return 0


# The Debian packages an exported game needs on the machine that runs it (and what they pull in):
# the libraries the player links (the C and C++ runtimes, SDL2, EGL and GLES with Mesa's drivers,
# the image, font, compression, physics and sound libraries) and the managed runtime's library. The
# class libraries, the runtime's configuration and its native helper travel in the export.
RUNTIME_PACKAGES = ("libc6 libgcc-s1 libstdc++6 libsdl2-2.0-0 libegl1 libegl-mesa0 libgles2 libgl1-mesa-dri "
                    "libpng16-16 libjpeg62-turbo libfreetype6 liblzma5 libbox2d2 libbullet3.24 libvorbisfile3 "
                    "libmpg123-0 libopenmpt0 libmonosgen-2.0-1").split()
# Marks a folder as an export, so a new export replaces it and nothing else.
EXPORT_MARK = ".quarn-export"

LAUNCHER = """#!/usr/bin/env bash
# Runs the game %(title)s: in a window when a display exists, otherwise headless for 300 frames
# (--frames N for another count). Every switch goes to the player (--headless, --frames N,
# --input FILE, --frames-out DIR, --frame-every N, ...). What the game saves stays in home/ beside
# this script. Needs the Debian packages listed in README.txt; nothing else.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export MONO_CRASH_NOFILE=1
headless=no
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then headless=yes; fi
frames_given=no
for a in "$@"; do
  [ "$a" = --headless ] && headless=yes
  [ "$a" = --frames ] && frames_given=yes
done
mkdir -p "$here/home/Documents" "$here/home/Library/Caches" "$here/home/Library/Preferences"
set -- --home "$here/home" --window-title %(name)s "$@"
if [ "$headless" = yes ] && [ "$frames_given" = no ]; then
  set -- "$@" --headless --frames 300
fi
exec "$here/home/Quarn.app/Quarn" "$@"
"""

README = """%(name)s, a game made with Quarn.
%(howto)s
Run it with ./play in this folder: in a window when there is a display, otherwise headless (300
frames unless --frames N; --frames-out DIR --frame-every N writes pictures of them). What the game
saves stays in home/.

It runs on Debian 12 (x86_64) with these packages installed:

  apt-get install %(packages)s

Nothing else: no build, no compiler, no source tree.
"""


def copy_file(source, target):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copyfile(os.path.realpath(source), target)
    shutil.copymode(os.path.realpath(source), target)


def write_export(k, home, bundle, game, name, partial, archive, howto):
    """Writes the export's folder `partial` and its archive `archive` (the folder under `name`)."""
    shutil.rmtree(partial, ignore_errors=True)
    target = os.path.join(partial, "home", "Quarn.app")
    for sub in ("Documents", "Library/Caches", "Library/Preferences"):
        os.makedirs(os.path.join(partial, "home", sub))
    copy_file(os.path.join(bundle, "Quarn"), os.path.join(target, "Quarn"))
    copy_file(os.path.join(bundle, "Info.cfg"), os.path.join(target, "Info.cfg"))
    if os.path.isfile(os.path.join(home, "Device.cfg")):
        copy_file(os.path.join(home, "Device.cfg"), os.path.join(partial, "home", "Device.cfg"))
    data = os.path.join(bundle, "Data")
    for root, dirs, files in os.walk(data):
        rel = os.path.relpath(root, data)
        # The runtime's own files are copied below, only those it opens.
        dirs[:] = [d for d in dirs if os.path.normpath(os.path.join(rel, d)) not in ("Managed/mono", "lib")]
        for f in files:
            copy_file(os.path.join(root, f), os.path.join(target, "Data", rel, f))
    managed = os.path.join(target, "Data", "Managed")
    copy_file(os.path.join(k["class_library_dir"], "mscorlib.dll"), os.path.join(managed, "mono", "4.5", "mscorlib.dll"))
    copy_file(k["mono_config"], os.path.join(managed, "mono", "config"))
    copy_file(os.path.join(k["mono_libdir"], "libmono-native.so"), os.path.join(target, "Data", "lib", "libmono-native.so"))
    launcher = os.path.join(partial, "play")
    with open(launcher, "w", encoding="utf-8") as f:
        f.write(LAUNCHER % {"name": shlex.quote(game), "title": game})
    os.chmod(launcher, 0o755)
    with open(os.path.join(partial, "README.txt"), "w", encoding="utf-8") as f:
        f.write(README % {"name": game, "packages": " ".join(RUNTIME_PACKAGES),
                          "howto": "\nHow to play\n\n" + howto if howto else ""})
    with open(os.path.join(partial, EXPORT_MARK), "w", encoding="utf-8") as f:
        f.write("An export of the game %s (./play --export); a new export replaces this folder.\n" % game)
    with tarfile.open(archive, "w:gz") as tar:
        tar.add(partial, arcname=name)


def command_export(build, folder, out, no_build):
    """Builds the game (unless no_build) and writes the folder `out` and `out`.tar.gz: the player,
    its data, the managed assemblies with the class libraries they need, the runtime's
    configuration and native helper, a launcher and a README, every path in them relative."""
    folder = os.path.abspath(folder)
    out = os.path.abspath(out.rstrip("/") or out)
    name = os.path.basename(out)
    if os.path.exists(out) and not os.path.isfile(os.path.join(out, EXPORT_MARK)):
        print("play: %s exists and is not an export of a game; name a new folder" % out, file=sys.stderr)
        return 2
    if out == folder or out.startswith(folder + os.sep):
        print("play: the export %s would be inside the game's folder %s; name a folder outside it" % (out, folder),
              file=sys.stderr)
        return 2
    manifest = os.path.join(folder, "build.yaml")
    howto = ""
    if os.path.isfile(manifest):
        howto, error = read_readme(manifest, folder)
        if error:
            print(error, file=sys.stderr)
            return 1
    answer = io.StringIO()
    with contextlib.redirect_stdout(answer):
        status = command_prepare(build, folder, no_build, check_home=False)
    if status != 0:
        return status
    _, home = answer.getvalue().splitlines()[:2]
    k = kit(build)
    bundle = os.path.join(home, "Quarn.app")
    game = os.path.basename(folder.rstrip("/"))
    # Written beside the target, then moved in: a failed export leaves the old one, and what it
    # wrote of the new one is removed.
    partial = out + ".partial"
    archive = out + ".tar.gz"
    try:
        write_export(k, home, bundle, game, name, partial, archive + ".partial", howto)
        shutil.rmtree(out, ignore_errors=True)
        os.replace(partial, out)
        os.replace(archive + ".partial", archive)
    except OSError as error:
        shutil.rmtree(partial, ignore_errors=True)
        with contextlib.suppress(OSError):
            os.remove(archive + ".partial")
        print("play: the export cannot be written to %s (%s)" % (out, entry_point.describe(error)), file=sys.stderr)
        return 1
    print("play: %s exported to %s/ and %s (./play in it runs the game; README.txt lists the packages "
          "it needs)" % (game, out, archive), file=sys.stderr)
    return 0


def folder_state(folder, skip):
    """Each file of the game's folder (its hidden files, editors' backups and the folders in skip
    aside) with its modification time and size."""
    state = {}
    for root, dirs, files in os.walk(folder):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and os.path.join(root, d) not in skip)
        for f in files:
            if f.startswith(".") or f.endswith("~") or f.endswith(".swp"):
                continue
            path = os.path.join(root, f)
            try:
                st = os.stat(path)
            except OSError:
                continue
            state[os.path.relpath(path, folder)] = (st.st_mtime_ns, st.st_size)
    return state


def command_watch(build, folder, player, args):
    """Runs the game's player with args and builds the game again whenever a file of its folder
    changes: new data makes the running player load its level again (SIGUSR1), in the same
    window; new scripts, which are compiled ahead of time into the player, start the player again;
    a build that fails says why and leaves the running game as it is. Ends with the player."""
    folder = os.path.abspath(folder)
    skip = {os.path.join(folder, "frames")}
    for i, a in enumerate(args[:-1]):
        if a == "--frames-out":
            skip.add(os.path.abspath(args[i + 1]))

    def start():
        print("play: watching %s; a change builds the game again" % folder, file=sys.stderr, flush=True)
        return subprocess.Popen([player] + args), os.stat(player).st_ino

    proc, running = start()
    # A signal to ./play is passed on to the player, whose shutdown ends the watch.
    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, lambda n, _frame: proc.send_signal(n))
    state = folder_state(folder, skip)
    while True:
        try:
            status = proc.wait(timeout=0.25)
        except subprocess.TimeoutExpired:
            status = None
        if status is not None:
            return status if status >= 0 else 128 - status
        now = folder_state(folder, skip)
        if now == state:
            continue
        # An editor may write a file in steps: wait until the folder holds still.
        while True:
            time.sleep(0.2)
            settled = folder_state(folder, skip)
            if settled == now:
                break
            now = settled
        changed = sorted(set(now) ^ set(state) | {f for f in now if f in state and now[f] != state[f]})
        state = now
        print("play: %s changed; building %s again" % (", ".join(changed), os.path.basename(folder)),
              file=sys.stderr, flush=True)
        with contextlib.redirect_stdout(io.StringIO()):
            built = command_prepare(build, folder, False, check_home=False)
        if built != 0:
            print("play: the build failed; the game goes on as it was", file=sys.stderr, flush=True)
            continue
        if os.stat(player).st_ino != running:
            print("play: the scripts changed; the game starts again with them", file=sys.stderr, flush=True)
            proc.terminate()
            proc.wait()
            proc, running = start()
        else:
            print("play: the data was built again; the running level loads again", file=sys.stderr, flush=True)
            proc.send_signal(signal.SIGUSR1)


def main(argv):
    if len(argv) >= 3 and argv[0] == "prepare":
        return command_prepare(argv[1], argv[2], "--no-build" in argv[3:])
    if len(argv) >= 4 and argv[0] == "watch":
        return command_watch(argv[1], argv[2], argv[3], argv[4:])
    if len(argv) >= 4 and argv[0] == "export":
        return command_export(argv[1], argv[2], argv[3], "--no-build" in argv[4:])
    if len(argv) in (2, 4) and argv[0] == "scripts":
        return command_scripts(*argv[1:])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    entry_point.run("play", main, sys.argv[1:])
