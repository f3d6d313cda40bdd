#!/usr/bin/env python3
"""./play's command line, checked without building anything.

  play_switches_cases.py ROOT

--help and -h print the usage and end with status 0; an unknown switch, a bare word, or a switch
missing its value, is refused at once with one line naming it and status 2 (before any set-up or
build), naming the nearest switch only when one is near; what follows -- reaches the player as it is;
--no-build with nothing built says so in one line, status 1; and
every `./play ...` command README.md, docs/player.md and docs/building.md show, and every switch the
player itself parses, is one the usage lists. Exits 1 when any
case goes otherwise.
"""
import os
import re
import subprocess
import sys
import tempfile

FAILURES = []


def check(what, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + what + (": " + detail if detail and not ok else ""))
    if not ok:
        FAILURES.append(what)


def play(root, *args, build_dir=None):
    # No display: nothing here may open a window or reach the build.
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    if build_dir:
        env["QUARN_BUILD_DIR"] = build_dir
    return subprocess.run([os.path.join(root, "play"), *args], capture_output=True, text=True,
                          env=env, timeout=30)


def switches_of(text):
    """The switches a text names: -x and --x words (values and prose words left out)."""
    return set(re.findall(r"(?<![\w/-])(--?[a-z][a-z0-9-]*)", text))


def readme_commands(readme):
    """Every ./play command README.md shows: code-block lines and `...` spans starting with ./play."""
    commands = []
    in_block = False
    for line in readme.splitlines():
        if line.startswith("```"):
            in_block = not in_block
            continue
        if in_block:
            command = line.split("#", 1)[0].strip()
            if command.startswith("./play"):
                commands.append(command)
            # Comments of a code block may name further commands.
            commands += re.findall(r"\./play[^;,)`]*", line.split("#", 1)[1] if "#" in line else "")
        else:
            commands += [span for span in re.findall(r"`(\./play[^`]*)`", line)]
    return commands


def main():
    root = os.path.abspath(sys.argv[1])
    helps = {}
    for switch in ("--help", "-h"):
        done = play(root, switch)
        helps[switch] = done.stdout
        check(switch + " prints the usage and ends with 0",
              done.returncode == 0 and done.stdout.startswith("Usage: ./play") and done.stderr == "",
              "status %d, stderr %r" % (done.returncode, done.stderr[:200]))
    check("-h and --help print the same", helps["--help"] == helps["-h"])
    usage = helps["--help"]

    for args, named in ((["--bogus"], "'--bogus'"), (["--frames", "10", "-nonsense"], "'-nonsense'"),
                        (["--scenes", "--frame"], "'--frame'"), (["--frames"], "--frames needs a value"),
                        (["--watch"], "--watch goes with --game DIR"),
                        (["--export", "somewhere"], "--export needs a game folder and the folder to write")):
        done = play(root, *args)
        lines = done.stderr.splitlines()
        check("%s is refused with one line and status 2" % " ".join(args),
              done.returncode == 2 and len(lines) == 1 and named in lines[0] and done.stdout == "",
              "status %d, stderr %r, stdout %r" % (done.returncode, done.stderr, done.stdout[:200]))

    # A word that is no switch is refused as an unknown switch is; the nearest switch is named only
    # when one is near (a far-off guess reads as advice to follow).
    for word, near in (("foo", None), ("scenes", "--scenes"), ("tuor", "--tour"), ("--scnes", "--scenes"),
                       ("--bogus", None), ("start-game", "-start-game")):
        done = play(root, word)
        lines = done.stderr.splitlines()
        said = re.search(r"did you mean (\S+)\?", lines[0]) if lines else None
        check("%s is refused with one line and status 2%s" % (word, ", naming " + near if near else ", naming none"),
              done.returncode == 2 and len(lines) == 1 and "'%s'" % word in lines[0] and done.stdout == "" and
              (said.group(1) if said else None) == near,
              "status %d, stderr %r, stdout %r" % (done.returncode, done.stderr, done.stdout[:200]))

    # After --, words reach the player unchecked: a stand-in player that prints what it was given.
    with tempfile.TemporaryDirectory() as built:
        stand_in = os.path.join(built, "home", "Quarn.app", "Quarn")
        os.makedirs(os.path.dirname(stand_in))
        with open(stand_in, "w") as f:
            f.write("#!/bin/sh\nfor a in \"$@\"; do echo \"arg $a\"; done\n")
        os.chmod(stand_in, 0o755)
        done = play(root, "--no-build", "--", "-start-game", "foo", build_dir=built)
        given = [line[4:] for line in done.stdout.splitlines() if line.startswith("arg ")]
        check("./play --no-build -- -start-game foo passes both on",
              done.returncode == 0 and given[:2] == ["-start-game", "foo"],
              "status %d, stdout %r, stderr %r" % (done.returncode, done.stdout[:300], done.stderr[:300]))

    # Nothing built: one line saying so and how to build, status 1.
    with tempfile.TemporaryDirectory() as empty:
        done = play(root, "--no-build", build_dir=empty)
        lines = done.stderr.splitlines()
        check("--no-build without a build says the player is not built, status 1",
              done.returncode == 1 and len(lines) == 1 and "not built" in lines[0] and done.stdout == "",
              "status %d, stderr %r, stdout %r" % (done.returncode, done.stderr, done.stdout[:200]))

    known = switches_of(usage)
    # Every switch the player parses is one ./play passes on and lists.
    with open(os.path.join(root, "platform", "app", "HostProcess.cpp"), encoding="utf-8") as f:
        parsed = set(re.findall(r'a == "(--[a-z-]+)"', f.read()))
    check("the player's %d switches are ones ./play knows" % len(parsed), parsed and parsed <= known,
          " ".join(sorted(parsed - known)))
    # The commands of the README and of the guides it moved its details to.
    for doc in ("README.md", os.path.join("docs", "player.md"), os.path.join("docs", "building.md")):
        with open(os.path.join(root, doc), encoding="utf-8") as f:
            commands = readme_commands(f.read())
        check("%s shows ./play commands" % doc, bool(commands))
        for command in commands:
            unknown = sorted(s for s in switches_of(command[len("./play"):]) if s not in known)
            check("%s's `%s` uses switches ./play knows" % (doc, command), not unknown, " ".join(unknown))

    if FAILURES:
        print("%d failed" % len(FAILURES))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
