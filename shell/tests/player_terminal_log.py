#!/usr/bin/env python3
"""The shipped game's log in a terminal: each message once, and no missing engine type.

  player_terminal_log.py BUNDLE RUN

Runs the game's player headless for 120 frames in a fresh home under RUN, its standard output and
standard error both a pseudo-terminal, as a person starting it from a shell sees it. The console
prints every message there; the system log keeps its copy in the home's Library/Logs/Quarn.log, so
no "Quarn[<pid>] " record reaches the terminal and no message shows twice. The start-up finds every
engine type it looks up (no "Unable to find type" line). The service stand-ins' lines ("host
<service>: ...") are in the system log only, the game's own lines (its shell's, its scripts' with
"(Filename: ... Line: ...)") on the terminal; a second run with --verbose shows the stand-ins' lines
on the terminal too, each once. Exits 1 when any of it goes otherwise.
"""
import os
import pty
import re
import select
import subprocess
import sys
import time

from quarn_checks.player import describe_status, fresh_home, headless_env


def run_in_terminal(argv, env, seconds):
    master, slave = pty.openpty()
    process = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=slave, stderr=slave, env=env,
                               cwd=os.path.dirname(argv[0]))
    os.close(slave)
    chunks = []
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.5)
        if ready:
            try:
                data = os.read(master, 65536)
            except OSError:  # the terminal's other end closed: the player ended
                break
            if not data:
                break
            chunks.append(data)
        elif process.poll() is not None:
            break
    killed = process.poll() is None
    if killed:
        process.kill()
    status = process.wait()
    os.close(master)
    told = "did not end within %d s; killed" % seconds if killed else describe_status(status)
    return status, told, b"".join(chunks).decode("utf-8", "replace").replace("\r\n", "\n")


# A stand-in's line, and lines of the game's own that every start shows.
CHATTER = re.compile(r"host [a-z-]+: ")
STAND_IN_LINE = "host ads: banner load request 1"
GAME_LINES = ("checkGameCenter", "(Filename: QuarnEngineDebug Line: 53)")


def check_verbose(player, failures):
    """With --verbose the stand-ins' lines are on the terminal as well, each once."""
    status, told, text = run_in_terminal([player, "--headless", "--frames", "120", "--verbose"], headless_env(), 120)
    lines = text.splitlines()
    if status != 0:
        failures.append("with --verbose the player failed: %s" % told)
    if lines.count(STAND_IN_LINE) != 1:
        failures.append("with --verbose the terminal shows %r %d times, not once" % (STAND_IN_LINE, lines.count(STAND_IN_LINE)))
    for wanted in GAME_LINES:
        if wanted not in lines:
            failures.append("with --verbose the terminal lacks the game's line %r" % wanted)


def main():
    bundle, run = sys.argv[1], sys.argv[2]
    player = fresh_home(bundle, run)
    home = os.path.dirname(os.path.dirname(player))
    status, told, text = run_in_terminal([player, "--headless", "--frames", "120"], headless_env(), 120)
    failures = []
    chatter = [line for line in text.splitlines() if CHATTER.match(line)]
    if chatter:
        failures.append("%d stand-in lines reached the terminal without --verbose, the first: %r" % (len(chatter), chatter[0]))
    for wanted in GAME_LINES:
        if wanted not in text.splitlines():
            failures.append("the terminal lacks the game's line %r" % wanted)
    if status != 0:
        failures.append("the player failed: %s" % told)
    records = [line for line in text.splitlines() if re.match(r"Quarn\[\d+\] ", line)]
    if records:
        failures.append("%d system-log records reached the terminal, the first: %r" % (len(records), records[0]))
    missing = [line for line in text.splitlines() if "Unable to find type" in line]
    if missing:
        failures.append("the start-up misses engine types: %s" % "; ".join(missing))
    # Each message of the start-up once: no line of text follows a copy of itself.
    lines = [line for line in text.splitlines() if line.strip()]
    doubled = [a for a, b in zip(lines, lines[1:]) if a == b and not a.startswith("(Filename:")]
    if doubled:
        failures.append("lines shown twice in a row, the first: %r" % doubled[0])
    log_path = os.path.join(home, "Library", "Logs", "Quarn.log")
    log = open(log_path, encoding="utf-8", errors="replace").read() if os.path.isfile(log_path) else ""
    if "] -> registered mono modules" not in log:
        failures.append("the system log %s lacks the start-up's records" % log_path)
    if "] %s\n" % STAND_IN_LINE not in log:
        failures.append("the system log %s lacks the stand-ins' lines (%r)" % (log_path, STAND_IN_LINE))
    check_verbose(player, failures)
    if not lines:
        failures.append("the terminal shows nothing")
    for failure in failures:
        print("FAIL " + failure)
    if failures:
        print("--- terminal:\n" + text[-4000:])
        return 1
    print("ok: %d lines on the terminal, %d records in %s" % (len(lines), log.count("\n"), log_path))
    return 0


if __name__ == "__main__":
    sys.exit(main())
