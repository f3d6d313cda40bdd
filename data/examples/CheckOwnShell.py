#!/usr/bin/env python3
"""CheckOwnShell.py SOURCE BUILD: a game folder's player carries no line of the puzzle game's shell
(CTest data.Examples.OwnShell).

Runs, headless for a few frames:
  - a copy of data/examples/first-game (outside the tree) with ./play --game: no line of SHELL_LINES
    (the sign-in's, the ads', the analytics package's) is in its log, whose first line is the
    launch's and whose walker still says it is ready;
  - the same copy with "services: [ads]" in its build.yaml: the ads' lines and no other service's;
  - the copy with an unknown service: one "<file>:<line>: ..." line, status 1;
  - the puzzle game's player (build/home/Quarn.app) in a fresh home: every line of SHELL_LINES.

SHELL_LINES is imported by the export's test too (CheckExport.py).
"""
import os
import shutil
import subprocess
import sys
import tempfile

from quarn_checks.player import fresh_home, headless_env, run_player

# The puzzle game's shell, as its log shows it at launch: (service, how the line is matched, text).
# "line" is a whole line, "start" the start of one.
SHELL_LINES = [
    ("gamecenter", "line", "checkGameCenter"),
    ("gamecenter", "line", "checkGameCenter7.000000"),
    ("gamecenter", "line", "checkGameCenter123123"),
    ("gamecenter", "line", "成功"),
    ("gamecenter", "line", "1--alias--.[redacted]"),
    ("gamecenter", "line", "4--playerID--.[redacted]"),
    ("gamecenter", "line", "5--underage--.[redacted]"),
    ("gamecenter", "start", "host gamekit: "),
    ("ads", "start", "host ads: banner view created"),
    ("ads", "line", "host ads: banner load request 1"),
    ("ads", "line", "host ads: full-screen ad load request"),
    ("ads", "start", "host view: animation over"),
    ("analytics", "start", "host analytics: started"),
    ("analytics", "start", "host analytics: online parameters fetched"),
    ("analytics", "line", "extern_full_hide:0"),
    ("analytics", "line", "extern_banner_hide:0"),
    ("analytics", "line", "extern_banner_game_hide:0"),
]
FIRST_LINE = "-> applicationDidFinishLaunching()"
WALKER_READY = "Walker ready at (0, 0), step 1"


def shell_lines_in(log):
    """The entries of SHELL_LINES that appear in the log's lines."""
    lines = log.splitlines()
    found = []
    for entry in SHELL_LINES:
        _, how, text = entry
        if any(l == text if how == "line" else l.startswith(text) for l in lines):
            found.append(entry)
    return found


def first_line(log):
    """The player's first line: the first after ./play's and the build's own."""
    for line in log.splitlines():
        if line.startswith("->"):
            return line
    return None


def run_game(source, build, folder, frames=10):
    return run_player([os.path.join(source, "play"), "--game", folder, "--headless", "--verbose", "--frames", str(frames)],
                      cwd=source, env=headless_env(build), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                      text=True, errors="replace", timeout=600)


def set_services(folder, line):
    manifest = os.path.join(folder, "build.yaml")
    with open(manifest, encoding="utf-8") as f:
        text = [l for l in f.read().splitlines(True) if not l.startswith("services:")]
    if line is not None:
        text.append(line + "\n")
    with open(manifest, "w", encoding="utf-8") as f:
        f.writelines(text)


def main(source, build):
    failures = []
    temp = tempfile.mkdtemp(prefix="own-shell-")
    name = "own-shell-test"
    folder = os.path.join(temp, name)
    shutil.copytree(os.path.join(source, "data", "examples", "first-game"), folder)
    try:
        # A game that asks for no service: none of the shell's lines.
        run = run_game(source, build, folder)
        found = shell_lines_in(run.stdout)
        print("first game, no services: %s, shell lines %s" % (run.status, [t for _, _, t in found]))
        if run.returncode != 0:
            failures.append("the first game failed: %s" % run.status)
        for service, _, text in found:
            failures.append("the first game logged the shell's %s line %r" % (service, text))
        if first_line(run.stdout) != FIRST_LINE:
            failures.append("the first game's log starts with %r, not %r" % (first_line(run.stdout), FIRST_LINE))
        if WALKER_READY not in run.stdout.splitlines():
            failures.append("the first game's log lacks %r" % WALKER_READY)
        if failures:
            print(run.stdout[-4000:])

        # A game that asks for the ads: theirs, and no other service's.
        set_services(folder, "services: [ads]")
        run = run_game(source, build, folder)
        found = shell_lines_in(run.stdout)
        print("first game, services [ads]: %s, shell lines %s" % (run.status, [t for _, _, t in found]))
        wanted = [e for e in SHELL_LINES if e[0] == "ads"]
        if run.returncode != 0 or found != wanted:
            failures.append("with services [ads] the shell's lines are %s, not %s" %
                            ([t for _, _, t in found], [t for _, _, t in wanted]))

        # A service the shell does not have: the build stops on build.yaml's line.
        set_services(folder, "services: [ads, leaderbord]")
        run = run_game(source, build, folder)
        want = '%s:%d: unknown service "leaderbord" (the services are gamecenter, ads, analytics)' % (
            os.path.join(folder, "build.yaml"), sum(1 for _ in open(os.path.join(folder, "build.yaml"))))
        print("first game, services [ads, leaderbord]: %s" % run.status)
        if run.returncode != 1 or want not in run.stdout.splitlines():
            failures.append("an unknown service ended (%s) and not with status 1 and the line %r:\n%s" %
                            (run.status, want, run.stdout[-2000:]))
    finally:
        shutil.rmtree(temp, ignore_errors=True)
        shutil.rmtree(os.path.join(build, "games", name), ignore_errors=True)

    # The puzzle game keeps its whole shell.
    run_folder = os.path.join(build, "test-frames", "own-shell", "puzzle")
    player = fresh_home(os.path.join(build, "home", "Quarn.app"), run_folder)
    run = run_player([player, "--headless", "--verbose", "--frames", "10", "--home", os.path.join(run_folder, "home")],
                     env=headless_env(), stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                     errors="replace", timeout=600)
    found = shell_lines_in(run.stdout)
    missing = [e[2] for e in SHELL_LINES if e not in found]
    print("the puzzle game: %s, %d of the %d shell lines" % (run.status, len(found), len(SHELL_LINES)))
    if run.returncode != 0:
        failures.append("the puzzle game failed: %s" % run.status)
    if missing:
        failures.append("the puzzle game's log lacks the shell's lines %s" % missing)
        print(run.stdout[-4000:])
    shutil.rmtree(run_folder, ignore_errors=True)

    for f in failures:
        print("wrong: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*(os.path.abspath(a) for a in sys.argv[1:])))
