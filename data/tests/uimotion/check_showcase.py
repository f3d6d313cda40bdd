#!/usr/bin/env python3
"""Runs the effect viewer bundle headless on the full-AOT player with a scripted tap on the
ground and checks the logged clone: one "Snow(Clone)" at the pressed ground point (5, 0, 7.5)
lifted by the table height of "Snow" (2.4), its child active; the control bar draws without
failing.

  check_showcase.py --play ./play --build-dir DIR --input TAP
"""
import argparse
import os
import re
import sys

from quarn_checks.player import run_player


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--play", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--input", required=True)
    args = parser.parse_args()

    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    env["QUARN_BUILD_DIR"] = args.build_dir
    done = run_player([args.play, "--no-build", "--frames", "40", "--input", args.input], env=env,
                      capture_output=True, text=True, timeout=200)
    out = done.stdout + done.stderr

    def fail(message):
        sys.exit(message + "\n--- player output ---\n" + out)

    if done.returncode != 0:
        fail("the player failed: %s" % done.status)
    if "Showcase ready" not in out:
        fail("the scene was not made")
    if "JIT compile" in out:
        fail("a method was compiled at run time")
    if "Exception" in out:
        fail("a script failed")
    spawns = list(dict.fromkeys(re.findall(r"Showcase spawned (.+) at (\S+) (\S+) (\S+) children active (\S+)\n", out)))
    if spawns != [("Snow(Clone)", "5.00", "2.40", "7.50", "True")]:
        fail("expected one Snow clone at (5, 2.4, 7.5) with its child active: %s" % spawns)
    print("showcase: %s at (%s, %s, %s)" % spawns[0][:4])


if __name__ == "__main__":
    main()
