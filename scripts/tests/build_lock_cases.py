#!/usr/bin/env python3
"""The checkout's build lock (scripts/build_lock.sh) as ./test and ./play take it, in a fixture
checkout: copies of ./test, ./play and the lock, and a scripts/setup that only notes that it ran.

  build_lock_cases.py ROOT

While the lock is held, each script says in one line that it waits and does not start its setup;
once the lock is let go, it goes on. A lock left by a process that died blocks nothing, and a run
started under a run that holds the lock (a test that runs ./play) goes on under it. Exits 1 when any
case goes otherwise.
"""
import fcntl
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile

WAITING = "another ./test or ./play is building in this checkout; waiting for it"
FAILURES = []
# Only a hang guard: every case ends on what the scripts print, never on the clock.
PATIENCE = 120


def check(what, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + what + (": " + detail if detail and not ok else ""))
    if not ok:
        FAILURES.append(what)


def fixture(root, work):
    checkout = os.path.join(work, "checkout")
    os.makedirs(os.path.join(checkout, "scripts"))
    for name in ("test", "play", "scripts/build_lock.sh"):
        shutil.copy2(os.path.join(root, name), os.path.join(checkout, name))
    setup = os.path.join(checkout, "scripts", "setup")
    with open(setup, "w") as f:
        # The set-up notes its run and fails, so that neither script goes on to build.
        f.write("#!/bin/sh\necho setup >> \"$(dirname \"$0\")/../setup-ran\"\nexit 3\n")
    os.chmod(setup, 0o755)
    return checkout


def start(checkout, script, env=None):
    env = dict(env)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    return subprocess.Popen([os.path.join(checkout, script)], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True, env=env, cwd=checkout)


def first_line(process):
    """The run's first line on standard error, or None if it ended or the guard ran out first."""
    ready, _, _ = select.select([process.stderr], [], [], PATIENCE)
    return process.stderr.readline().rstrip("\n") if ready else None


def clean_env():
    env = dict(os.environ)
    env.pop("QUARN_BUILD_LOCK_HELD", None)
    return env


def main():
    root = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="build-lock-cases-") as work:
        checkout = fixture(root, work)
        lock_path = os.path.join(checkout, ".build.lock")
        ran = os.path.join(checkout, "setup-ran")

        for script in ("play", "test"):
            if os.path.exists(ran):
                os.remove(ran)
            with open(lock_path, "w") as lock:
                fcntl.flock(lock, fcntl.LOCK_EX)
                run = start(checkout, script, clean_env())
                said = first_line(run)
                check("./%s waits for a held lock, saying so in one line" % script, said == WAITING, repr(said))
                check("./%s starts nothing while it waits" % script, not os.path.exists(ran))
                fcntl.flock(lock, fcntl.LOCK_UN)
            try:
                _, rest = run.communicate(timeout=PATIENCE)
            except subprocess.TimeoutExpired:
                run.kill()
                _, rest = run.communicate()
            check("./%s goes on once the lock is let go" % script,
                  os.path.exists(ran) and WAITING not in rest, "setup ran: %s, after: %r" % (os.path.exists(ran), rest[-500:]))

        # A process that holds the lock and dies: the lock ends with it.
        holder = subprocess.Popen([sys.executable, "-c", "import fcntl, sys, time\n"
                                   "f = open(sys.argv[1], 'w')\nfcntl.flock(f, fcntl.LOCK_EX)\n"
                                   "print('held', flush=True)\ntime.sleep(600)\n", lock_path],
                                  stdout=subprocess.PIPE, text=True)
        holder.stdout.readline()
        holder.send_signal(signal.SIGKILL)
        holder.wait()
        run = start(checkout, "play", clean_env())
        _, err = run.communicate(timeout=PATIENCE)
        check("a lock left by a process that died blocks nothing", WAITING not in err, err[-500:])

        # Under a run that holds the lock: the nested run does not wait for its parent.
        with open(lock_path, "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            env = clean_env()
            env["QUARN_BUILD_LOCK_HELD"] = checkout
            run = start(checkout, "play", env)
            try:
                _, err = run.communicate(timeout=PATIENCE)
            except subprocess.TimeoutExpired:
                run.kill()
                _, err = run.communicate()
                err += " (still waiting when the guard ran out)"
            check("a run under one that holds the lock goes on under it", WAITING not in err, err[-500:])
    if FAILURES:
        print("%d failed" % len(FAILURES))
        return 1
    print("all build lock cases passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
