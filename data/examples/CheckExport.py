#!/usr/bin/env python3
"""CheckExport.py SOURCE BUILD FRAMES: a game shipped with ./play --export runs away from the tree
(CTest data.Examples.Export).

A copy of data/examples/first-game outside the tree is exported with ./play --export to a folder
and its .tar.gz. Then:
  - no exported file holds a path of the tree, of the build, of the game's folder or of the export
    itself, and none is a link; the archive holds the same files under the folder's name, none
    absolute, none a link;
  - an export to a target that cannot be written (under a file; an archive whose place is a
    folder) ends with one line naming the target and the reason, status 1, and leaves nothing;
  - the archive is unpacked into another temporary folder, and the export, the game's copy and the
    build's home of the game are removed;
  - the unpacked launcher runs headless under strace, from a folder of its own, with an environment
    of PATH and HOME only, the scripted keys of walk.txt and 120 frames: status 0, the walker's steps
    in the log and no line of the puzzle game's shell (CheckOwnShell.SHELL_LINES), the last frame's
    walker and label at named points (as the guide's test reads them), and no file it touched or
    looked for is under the tree, the build, or the system's managed class libraries and runtime
    configuration (they come with the export);
  - every library the player links belongs to one of the runtime packages the export's README.txt
    lists, and docs/player.md and the guide list the same packages; the export's README carries the
    example's "How to play" text (build.yaml's readme: block), and a readme file outside the game's
    folder, or one that is not there, stops the export with build.yaml's line;
  - the launcher runs it in a window on a virtual X screen (Xvfb): the title names the game, the
    picture shows the walker in the middle of the meadow, SIGTERM ends it through its shutdown.
The frames and the window's picture go to FRAMES.
"""
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import CheckMakingAGame as guide  # noqa: E402
from CheckOwnShell import shell_lines_in  # noqa: E402
from quarn_checks import png  # noqa: E402
from quarn_checks.player import headless_env, kill_group, run_player, stop_player  # noqa: E402

NAME = "export-test-game"
SHIPPED = "shipped-game"
# The example's build.yaml "readme:" block, as the export's README.txt carries it.
HOW_TO_PLAY = ("How to play\n\nWalk the walker over the meadow with the arrow keys (or W, A, S, D): one step a "
               "press.\nThe counter in the top left counts your steps.\n")
# The window's walker in the middle of the 640 x 480 meadow.
WINDOW_POINTS = [
    ("walker's body", (320, 252), guide.BODY),
    ("walker's left eye", (309, 233), guide.EYE),
    ("grass left of the walker", (270, 240), guide.GRASS),
    ("grass right of the walker", (370, 240), guide.GRASS),
]
# The system's own files of the managed runtime, which the export carries instead.
SYSTEM_MANAGED = ("/usr/lib/mono/", "/etc/mono/")


def exported_files(root):
    found = []
    for where, dirs, files in os.walk(root):
        for f in dirs + files:
            found.append(os.path.relpath(os.path.join(where, f), root))
    return sorted(found)


def traced_paths(trace):
    """Every absolute path a file call of the trace named (found or not)."""
    paths = set()
    with open(trace, encoding="utf-8", errors="replace") as f:
        for line in f:
            for path in re.findall(r'"(/[^"]*)"', line):
                paths.add(path)
    return paths


def under(path, folder):
    folder = folder.rstrip("/")
    return path == folder or path.startswith(folder + "/")


def packages_in(text):
    """The package names of the first "apt-get install ..." line of a text."""
    match = re.search(r"apt-get install ([a-z0-9.+\-\s]+)", text)
    return match.group(1).split() if match else []


def library_packages(player):
    """(library, its Debian package) of every library the player links directly."""
    dynamic = subprocess.run(["readelf", "-d", player], capture_output=True, text=True).stdout
    needed = re.findall(r"\(NEEDED\).*\[(.*)\]", dynamic)
    resolved = {}
    for line in subprocess.run(["ldd", player], capture_output=True, text=True).stdout.splitlines():
        parts = line.split()
        if len(parts) >= 3 and parts[1] == "=>":
            resolved[parts[0]] = parts[2]
    found = []
    for lib in needed:
        path = os.path.realpath(resolved.get(lib, lib))
        owner = ""
        for candidate in (path, path[4:] if path.startswith("/usr/") else "/usr" + path):
            run = subprocess.run(["dpkg", "-S", candidate], capture_output=True, text=True)
            if run.returncode == 0:
                owner = run.stdout.split(":")[0]
                break
        found.append((lib, owner))
    return found


def main(source, build, frames):
    failures = []
    check = guide.Check()
    if shutil.which("strace") is None:
        print("missing strace (scripts/setup installs it)")
        return 1
    temp = tempfile.mkdtemp(prefix="export-")
    folder = os.path.join(temp, "maker", NAME)
    out = os.path.join(temp, "out", SHIPPED)
    shutil.copytree(os.path.join(source, "data", "examples", "first-game"), folder)
    os.makedirs(frames, exist_ok=True)
    try:
        # What ./play --export refuses, before it builds: (arguments, what the one line says).
        taken = os.path.join(temp, "taken")
        os.makedirs(taken)
        with open(os.path.join(taken, "letter.txt"), "w") as f:
            f.write("not an export\n")
        refusals = [
            (["--export", folder], "--export needs a game folder and the folder to write"),
            (["--export", folder, taken], "%s exists and is not an export of a game" % taken),
            (["--export", folder, os.path.join(folder, "out")], "would be inside the game's folder"),
            (["--export", folder, out, "--headless"], "--export takes no player switch"),
        ]
        for args, says in refusals:
            run = run_player([os.path.join(source, "play"), "--no-build"] + args, cwd=source,
                             env=headless_env(build), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             text=True, errors="replace", timeout=600)
            lines = run.stdout.splitlines()
            check.expect(run.returncode == 2 and len(lines) == 1 and says in lines[0],
                         "./play %s: %s, %r" % (" ".join(args), run.status, run.stdout.strip()))
        check.expect(os.listdir(taken) == ["letter.txt"] and not os.path.exists(os.path.join(folder, "out")),
                     "the refused exports wrote nothing")
        # A readme file outside the game's folder, or one that is not there: build.yaml's line says so.
        outside = os.path.join(temp, "outside-readme")
        shutil.copytree(folder, outside)
        with open(os.path.join(temp, "notes.txt"), "w") as f:
            f.write("not the game's\n")
        manifest = os.path.join(outside, "build.yaml")
        with open(manifest, encoding="utf-8") as f:
            text = f.read()
        block = re.search(r"^readme: \|\n(?:  .*\n)+", text, re.M)
        check.expect(block is not None, "the example's build.yaml has a readme block")
        for value, says in (("../notes.txt", 'readme: "../notes.txt" is outside the game\'s folder'),
                            ("HOWTO.txt", 'readme: no file "HOWTO.txt" in the game\'s folder')):
            if block is None:
                break
            with open(manifest, "w", encoding="utf-8") as f:
                f.write(text[:block.start()] + "readme: %s\n" % value + text[block.end():])
            line = text[:block.start()].count("\n") + 1
            run = run_player([os.path.join(source, "play"), "--no-build", "--export", outside,
                              os.path.join(temp, "out-refused")], cwd=source, env=headless_env(build),
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace", timeout=600)
            lines = run.stdout.splitlines()
            check.expect(run.returncode == 1 and len(lines) == 1 and lines[0].startswith("%s:%d: %s" % (manifest, line, says)),
                         "readme: %s refused with its line: %s, %r" % (value, run.status, run.stdout.strip()))
        check.expect(not os.path.exists(os.path.join(temp, "out-refused")), "a refused readme exports nothing")
        shutil.rmtree(outside)

        run = run_player([os.path.join(source, "play"), "--export", folder, out], cwd=source,
                         env=headless_env(build), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         text=True, errors="replace", timeout=600)
        print(run.stdout[-600:])
        if not check.expect(run.returncode == 0 and os.path.isdir(out) and os.path.isfile(out + ".tar.gz"),
                            "./play --export wrote %s/ and %s.tar.gz (%s)" % (out, out, run.status)):
            return 1

        # A target that cannot be written: one line naming it and the reason, status 1, and nothing
        # of the new export left behind (root writes into read-only folders, so the folder is under
        # a file, or the archive's place is taken by a folder).
        under_file = os.path.join(temp, "a-file")
        with open(under_file, "w") as f:
            f.write("not a folder\n")
        no_archive = os.path.join(temp, "no-archive", SHIPPED)
        os.makedirs(no_archive + ".tar.gz.partial" + os.sep + "taken")
        for target, reason in ((os.path.join(under_file, SHIPPED), "Not a directory"), (no_archive, "Is a directory")):
            run = run_player([os.path.join(source, "play"), "--no-build", "--export", folder, target], cwd=source,
                             env=headless_env(build), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             text=True, errors="replace", timeout=600)
            lines = run.stdout.splitlines()
            check.expect(run.returncode == 1 and len(lines) == 1 and
                         lines[0].startswith("play: the export cannot be written to %s (" % target) and
                         lines[0].endswith(": %s)" % reason),
                         "./play --export to %s: %s, %r" % (target, run.status, run.stdout.strip()[-600:]))
            left = [p for p in (target, target + ".partial", target + ".tar.gz") if os.path.lexists(p)]
            check.expect(not left, "the export to %s left nothing: %s" % (target, left))

        # Nothing inside points back at where it was made.
        files = exported_files(out)
        links = [f for f in files if os.path.islink(os.path.join(out, f))]
        check.expect(not links, "no exported file is a link: %s" % links)
        forbidden = [p.encode() for p in (os.path.realpath(source), os.path.realpath(build), folder, out, temp)]
        for f in files:
            path = os.path.join(out, f)
            if os.path.isfile(path) and not os.path.islink(path):
                with open(path, "rb") as stream:
                    content = stream.read()
                held = [p.decode() for p in forbidden if p in content]
                check.expect(not held, "%s holds no absolute path of the tree or the export%s" %
                             (f, (": it holds " + ", ".join(held)) if held else ""))
        with tarfile.open(out + ".tar.gz") as tar:
            members = tar.getmembers()
        names = sorted(os.path.relpath(m.name, SHIPPED) for m in members if m.name != SHIPPED)
        check.expect(all(m.name == SHIPPED or m.name.startswith(SHIPPED + "/") for m in members),
                     "the archive holds everything under %s/" % SHIPPED)
        check.expect(not [m.name for m in members if m.issym() or m.islnk()], "the archive holds no link")
        check.expect(names == files, "the archive holds the folder's files (%d and %d)" % (len(names), len(files)))

        # Unpacked elsewhere; the export, the game's folder and its home in the build are gone.
        elsewhere = os.path.join(temp, "friend")
        os.makedirs(elsewhere)
        with tarfile.open(out + ".tar.gz") as tar:
            try:
                tar.extractall(elsewhere, filter="tar")
            except TypeError:  # a Python without extraction filters; the members were checked above
                tar.extractall(elsewhere)
        shipped = os.path.join(elsewhere, SHIPPED)
        shutil.copyfile(os.path.join(folder, "walk.txt"), os.path.join(elsewhere, "walk.txt"))
        shutil.rmtree(os.path.join(temp, "maker"))
        shutil.rmtree(os.path.join(temp, "out"))
        shutil.rmtree(os.path.join(build, "games", NAME), ignore_errors=True)

        # Headless, traced, with nothing of this machine's set-up in its environment.
        env = {"PATH": "/usr/bin:/bin", "HOME": elsewhere}
        trace = os.path.join(temp, "trace.txt")
        frames_out = os.path.join(elsewhere, "frames")
        run = run_player(["strace", "-f", "-qq", "-e", "trace=%file", "-o", trace, "./%s/play" % SHIPPED,
                          "--input", "walk.txt", "--verbose", "--frames", "120", "--frames-out", frames_out,
                          "--frame-every", "120"], cwd=elsewhere, env=env, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True, errors="replace", timeout=600, via_shell=True)
        lines = run.stdout.splitlines()
        check.expect(run.returncode == 0, "the unpacked game ran headless (%s)" % run.status)
        steps = [l for l in lines if l.startswith("Walker ")]
        check.expect(steps == guide.WALK_LOG, "the walker's lines: %s" % steps)
        shell = [t for _, _, t in shell_lines_in(run.stdout)]
        check.expect(not shell, "no line of the puzzle game's shell in the log: %s" % shell)
        guide.check_clean_log(check, lines, "the unpacked game")
        last = os.path.join(frames_out, "frame-000120.png")
        guide.check_frame(check, last, 416, 176, "the unpacked game's last frame")
        guide.check_label(check, last, "5", "the unpacked game's last frame")
        if os.path.isfile(last):
            shutil.copyfile(last, os.path.join(frames, "exported-frame-000120.png"))
        touched = traced_paths(trace)
        for folder_name, where in (("the tree", os.path.realpath(source)), ("the build", os.path.realpath(build))):
            inside = sorted(p for p in touched if under(os.path.realpath(p), where) or under(p, where))
            check.expect(not inside, "the game touched nothing in %s: %s" % (folder_name, inside[:5]))
        system = sorted(p for p in touched if p.startswith(SYSTEM_MANAGED))
        check.expect(not system, "the game used no class library or runtime configuration of the system: %s" %
                     system[:5])
        check.expect(any(p.startswith(shipped + "/home/Quarn.app/Data/Managed/") for p in touched),
                     "the trace shows the game reading its own assemblies (the trace is not empty)")
        if check.failures:
            print(run.stdout[-3000:])

        # The packages it needs are those the README lists, in the export and in the tree's guides;
        # and the README tells the friend how to play, in build.yaml's words.
        with open(os.path.join(shipped, "README.txt"), encoding="utf-8") as f:
            readme = f.read()
        listed = packages_in(readme)
        check.expect(HOW_TO_PLAY in readme, "the export's README.txt says how to play: %r" % readme[:400])
        check.expect(bool(listed), "the export's README.txt lists the runtime packages")
        for lib, owner in library_packages(os.path.join(shipped, "home", "Quarn.app", "Quarn")):
            check.expect(owner in listed, "the player's library %s comes from %s, a listed package" % (lib, owner or "?"))
        for doc in (os.path.join("docs", "player.md"), os.path.join("docs", "making-a-game.md")):
            with open(os.path.join(source, doc), encoding="utf-8") as f:
                check.expect(packages_in(f.read()) == listed, "%s lists the same runtime packages" % doc)

        # In a window.
        window_check(check, shipped, elsewhere, frames)
    finally:
        shutil.rmtree(temp, ignore_errors=True)
        shutil.rmtree(os.path.join(build, "games", NAME), ignore_errors=True)
    return 1 if check.failures else 0


def window_check(check, shipped, cwd, frames):
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "platform", "app",
                                    "tests", "window"))
    import xwindow
    missing = xwindow.missing_tools()
    if not check.expect(not missing, "the window tools are there" + (" (%s missing)" % ", ".join(missing) if missing else "")):
        return
    with xwindow.VirtualScreen(1280, 800) as screen:
        env = screen.env({"PATH": "/usr/bin:/bin", "HOME": cwd})
        proc = subprocess.Popen([os.path.join(shipped, "play")], cwd=cwd, env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, errors="replace", start_new_session=True)
        try:
            window = screen.find_window(proc.pid, timeout=120)
            title = screen.xdotool("getwindowname", str(window.wid)).strip()

            def problem(image):
                if (image.width, image.height) != guide.SIZE:
                    return "the window is %d x %d" % (image.width, image.height)
                wrong = ["%s at (%d, %d) is %s" % (name, x, y, image.pixel(x, y)) for name, (x, y), colour in WINDOW_POINTS
                         if not png.near(image.pixel(x, y), colour, guide.TOLERANCE)]
                return "; ".join(wrong) or None

            # The checks below look at the picture once it is drawn, or at the last one seen.
            image = window.wait_for_picture(problem, "the exported game's picture in the window",
                                            os.path.join(frames, "exported-window.png"), fail=print)
            out, told = stop_player(proc, 60)
        finally:
            if proc.poll() is None:
                kill_group(proc)
                proc.wait()
    check.expect(title == "Quarn - " + NAME, "the window's title is %r" % title)
    check.expect(proc.returncode == 143, "SIGTERM ended the window's run through its shutdown (%s)" % told)
    check.expect(not shell_lines_in(out), "no line of the puzzle game's shell in the window's log")
    if check.expect((image.width, image.height) == guide.SIZE, "the window is %d x %d" % (image.width, image.height)):
        for name, (x, y), colour in WINDOW_POINTS:
            got = image.pixel(x, y)
            check.expect(png.near(got, colour, guide.TOLERANCE), "the window's %s at (%d, %d) is %s (want %s)" %
                         (name, x, y, got, colour))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*(os.path.abspath(a) for a in sys.argv[1:])))
