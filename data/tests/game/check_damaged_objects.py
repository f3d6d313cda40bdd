#!/usr/bin/env python3
"""Damage inside one object of a data file: the player ends with status 1 naming the file, or
plays without a word of damage; never a signal, never a hang.

  check_damaged_objects.py --bundle DIR --runs RUNS --dump QUARN_DUMP FILE [FILE ...]
                           [--frames N] [--jobs N] [--report OUT] [--damaged-step [--sanitized 0|1]]

For every object of each FILE (a data file of the bundle's Data/, its objects listed by
quarn-dump), a fresh home gets a copy of the bundle whose FILE has the object's first 64 bytes
(fewer when the object is smaller) XORed with 0xFF, and the real player runs it headless for a
few frames with -start-game, so the game scene and its shared assets load during start-up. A row
passes when the player ends with status 1 and its output names the damaged file, or ends with
status 0 and no "corrupted" or "Mismatched serialization" line. A signal, a time-out or any other
status fails the row. With --report, every row's outcome goes to OUT as well.

With --damaged-step, one more run: the main data's TimeManager stored with a fixed time step of
-220 s. The step is put back in range when the manager loads (a line says so), the game plays,
and one SIGTERM ends the player with status 143 and the preferences written. The 60 s it has to
end is a hang guard only, far above a sound ending on a loaded machine (each frame then takes
thousands of fixed steps, slow in a sanitized build beside other work). With --sanitized 1 (a player
built with the sanitizers) the 60 s run to the player's will-terminate line, and the process then
has 60 s more to end: the leak checker scans the whole heap at exit, about a second on a quiet
machine and over five when many sanitized players run at once.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import time

from quarn_checks.player import describe_status, fresh_home, headless_env, run_player

DAMAGE_WORDS = ("corrupted", "Mismatched serialization")
OBJECT_LINE = re.compile(r"^\s+(-?\d+)\s+(-?\d+)\s+(-?\d+)\s+(\d+)\s+(\d+)\s+(.*)$")
TIMEOUT = 60
END_SECONDS = 60
SANITIZER_EXIT_SECONDS = 60
WILL_TERMINATE = "-> applicationWillTerminate()"


def list_objects(dump, path):
    """(path ID, class name, start in the file, size) of every object of the file."""
    out = subprocess.run([dump, path], capture_output=True, text=True, timeout=120).stdout
    objects = []
    in_table = False
    for line in out.splitlines():
        if line.startswith("Objects:"):
            in_table = True
            continue
        if in_table and not line.strip():
            break
        match = OBJECT_LINE.match(line) if in_table else None
        if match:
            objects.append((int(match.group(1)), match.group(6), int(match.group(4)), int(match.group(5))))
    if not objects:
        sys.exit("quarn-dump listed no objects of %s" % path)
    return objects


def damage(path, start, size):
    with open(path, "rb") as f:
        data = bytearray(f.read())
    # The home's bundle is a linked copy: write a new file, never through the link.
    os.unlink(path)
    for i in range(start, min(start + min(size, 64), len(data))):
        data[i] ^= 0xFF
    with open(path, "wb") as f:
        f.write(data)


def run_row(bundle, runs, frames, name, obj):
    path_id, class_name, start, size = obj
    run = os.path.join(runs, "%s-%d" % (name.replace("/", "_"), path_id))
    player = fresh_home(bundle, run)
    data_path = os.path.join(os.path.dirname(player), "Data", name)
    damage(data_path, start, size)
    began = time.monotonic()
    done = run_player([player, "--headless", "-game-log", "-start-game", "--frames", str(frames)], env=player_env(),
                      capture_output=True, text=True, timeout=TIMEOUT, errors="replace")
    if done.timed_out:
        return done.status, done.stdout + done.stderr, None
    seconds = time.monotonic() - began
    out = done.stdout + done.stderr
    code = done.returncode
    damaged_line = any(word in out for word in DAMAGE_WORDS)
    row = "%s %d %s: %s, %.1f s%s" % (name, path_id, class_name, done.status, seconds,
                                       ", damage reported" if damaged_line else "")
    if code < 0:
        return row, out, row
    if code == 1:
        if data_path not in out:
            return "%s: status 1 without naming %s" % (row, data_path), out, row
    elif code == 0:
        if damaged_line:
            return "%s: played on after reporting damage" % row, out, row
    else:
        return "%s: unexpected status" % row, out, row
    shutil.rmtree(run, ignore_errors=True)
    return None, out, row


def player_env():
    env = headless_env()
    # A crash is a failed row either way: no debugger backtrace, which takes many seconds.
    env["MONO_DEBUG"] = "no-gdb-backtrace"
    env["MONO_CRASH_NOFILE"] = "1"
    return env


def damaged_step_run(bundle, runs, dump, sanitized):
    """None when the run with a fixed step of -220 s ends on one SIGTERM as it should, else why."""
    run = os.path.join(runs, "damaged-step")
    player = fresh_home(bundle, run)
    data_path = os.path.join(os.path.dirname(player), "Data", "mainData")
    managers = [obj for obj in list_objects(dump, data_path) if obj[1] == "TimeManager"]
    if len(managers) != 1:
        return "mainData holds %d TimeManagers" % len(managers), ""
    start = managers[0][2]
    with open(data_path, "rb") as f:
        data = bytearray(f.read())
    os.unlink(data_path)
    # The manager's first field is its fixed time step.
    data[start:start + 4] = struct.pack("<f", -220.0)
    with open(data_path, "wb") as f:
        f.write(data)
    log_path = os.path.join(run, "out.txt")
    with open(log_path, "w") as log:
        proc = subprocess.Popen([player, "--headless", "-game-log", "-start-game", "--frames", "100000000"], env=player_env(),
                                stdout=log, stderr=subprocess.STDOUT)
    began = time.monotonic()
    started = False
    # A few frames of play first: the start, then the board taking moves (its unlock, frames later).
    while time.monotonic() - began < TIMEOUT and proc.poll() is None:
        with open(log_path, errors="replace") as f:
            text = f.read()
        if "result=start" in text and "TIME unlock " in text[text.index("result=start"):]:
            started = True
            break
        time.sleep(0.1)
    if not started:
        own = proc.poll()
        proc.kill()
        proc.wait()
        how = describe_status(own) if own is not None else "no start within %d s; killed" % TIMEOUT
        with open(log_path, errors="replace") as f:
            return "the game did not start and unlock its board (%s)" % how, f.read()
    proc.send_signal(signal.SIGTERM)
    stopped = time.monotonic()
    # The player's own ending: its will-terminate line (sanitized), or the process's end.
    ended = None
    while time.monotonic() - stopped < END_SECONDS + (SANITIZER_EXIT_SECONDS if sanitized else 0):
        if proc.poll() is not None:
            ended = ended if ended is not None else time.monotonic() - stopped
            break
        if sanitized and ended is None:
            with open(log_path, errors="replace") as f:
                if WILL_TERMINATE in f.read():
                    ended = time.monotonic() - stopped
        time.sleep(0.05)
    code = proc.poll()
    if code is None:
        proc.kill()
        proc.wait()
    seconds = ended if ended is not None else time.monotonic() - stopped
    with open(log_path, errors="replace") as f:
        out = f.read()
    if ended is None or seconds > END_SECONDS:
        return "did not end within %d s of SIGTERM" % END_SECONDS, out
    if code is None:
        return "the will-terminate line came %.1f s after SIGTERM, but the process did not end %d s later" % (
            seconds, SANITIZER_EXIT_SECONDS), out
    if code != 128 + signal.SIGTERM:
        return "%s after SIGTERM, expected exit status %d" % (describe_status(code), 128 + signal.SIGTERM), out
    if "The stored Fixed Timestep -220 is out of range (0.0001 to 10); using 0.0001." not in out:
        return "no line telling the fixed step was put in range", out
    preferences = os.path.join(run, "home", "Library", "Preferences", "quarn.defaults")
    if not os.path.isfile(preferences) or os.path.getsize(preferences) == 0:
        return "no preferences written", out
    print("damaged step: ended %.1f s after SIGTERM with %d, preferences written%s" % (
        seconds, code, " (the sanitizers' exit checks took %.1f s more)" % (time.monotonic() - stopped - seconds)
        if sanitized else ""))
    shutil.rmtree(run, ignore_errors=True)
    return None, out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bundle", required=True)
    parser.add_argument("--runs", required=True)
    parser.add_argument("--dump", required=True)
    parser.add_argument("--frames", type=int, default=10)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--report")
    parser.add_argument("--damaged-step", action="store_true")
    parser.add_argument("--sanitized", type=int, default=0)
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()
    failures = []
    if args.damaged_step:
        problem, out = damaged_step_run(args.bundle, args.runs, args.dump, args.sanitized)
        if problem is not None:
            failures.append("damaged step: " + problem + "\n--- player output (last lines) ---\n" +
                            "\n".join(out.splitlines()[-25:]))
    rows = []
    for name in args.files:
        for obj in list_objects(args.dump, os.path.join(args.bundle, "Data", name)):
            rows.append((name, obj))
    lines = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        jobs = {pool.submit(run_row, args.bundle, args.runs, args.frames, name, obj): (name, obj)
                for name, obj in rows}
        for job in concurrent.futures.as_completed(jobs):
            problem, out, row = job.result()
            name, obj = jobs[job]
            lines.append(row or "%s %d %s: %s" % (name, obj[0], obj[1], problem))
            if problem is not None:
                failures.append(problem + "\n--- player output (last lines) ---\n" +
                                "\n".join(out.splitlines()[-25:]))
    lines.sort()
    if args.report:
        with open(args.report, "w") as f:
            f.write("\n".join(lines) + "\n")
    print("%d rows, %d failed" % (len(rows), len(failures)))
    if failures:
        sys.exit("\n\n".join(sorted(failures)))
    shutil.rmtree(args.runs, ignore_errors=True)


if __name__ == "__main__":
    main()
