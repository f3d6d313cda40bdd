"""A started player changes its environment only while it is the process's one thread.

Runs the player headless for a few frames with EnvironmentWatch preloaded, which prints a line for
every setenv, unsetenv or putenv made while more than one thread runs; the run must end with
status 0 and no such line, and the watch itself is shown to work by the preloaded library's own
check run first (a second thread started, then one setenv).

    python3 environment_watch.py PLAYER HOME WATCH_LIBRARY WATCH_SELF_CHECK
"""

import os
import subprocess
import sys

from quarn_checks.player import run_player


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    player, home, library, self_check = sys.argv[1:]
    env = dict(os.environ, LD_PRELOAD=library)
    # A sanitized player wants the sanitizer's runtime first among its libraries; the watch only
    # wraps three calls the sanitizer leaves alone.
    env["ASAN_OPTIONS"] = ":".join(o for o in (os.environ.get("ASAN_OPTIONS"), "verify_asan_link_order=0") if o)
    env.pop("MONO_GC_PARAMS", None)
    env.pop("MONO_THREADS_SUSPEND", None)
    check = subprocess.run([self_check], env=env, capture_output=True, text=True, timeout=30)
    if "environment watch: setenv QUARN_WATCH_CHECK with 2 threads running" not in check.stderr:
        sys.exit("the watch did not report a setenv made beside a second thread:\n" + check.stderr)
    run = run_player([player, "--headless", "--frames", "30", "--home", home], env=env,
                     capture_output=True, text=True, timeout=100)
    changes = [line for line in (run.stdout + run.stderr).splitlines() if line.startswith("environment watch:")]
    if run.returncode != 0:
        sys.exit(f"the player failed: {run.status}:\n{run.stdout}\n{run.stderr}")
    if changes:
        sys.exit("the player changed its environment while other threads ran:\n" + "\n".join(changes))
    print("the player changed its environment only before its first thread")


if __name__ == "__main__":
    main()
