#!/usr/bin/env python3
"""Runs the cloth test bundle with ./play --no-build (headless, full-AOT) for 30 frames with
--cloth-digest 30, once with --job-workers 0 and once with 3, and checks:
- a line for the skinned cloth "Flag" (25 vertices): its top row held at the root (top 0) and its
  lower rows sagging below their skinned place (bottom under -1);
- the cloth lines of both runs are the same: the cloth scenes step one job each, and what the
  jobs compute does not depend on how many workers run them.

Usage: CheckSkinnedClothDigest.py PLAY BUILD_DIR"""
import os
import re
import sys

from quarn_checks.player import run_player

LINE = re.compile(r"^cloth (\S+) vertices (\d+) positions ([0-9a-f]{16}) top (-?[\d.]+) bottom (-?[\d.]+) inBounds (\d)$",
                  re.M)


def run(play, build_dir, workers):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["QUARN_BUILD_DIR"] = build_dir
    done = run_player([play, "--no-build", "--frames", "30", "--cloth-digest", "30", "--job-workers", str(workers)],
                      env=env, capture_output=True, text=True, timeout=200)
    if done.returncode != 0:
        sys.exit("./play --job-workers %d failed: %s:\n%s\n%s" % (workers, done.status, done.stdout, done.stderr))
    return [m.group(0) for m in LINE.finditer(done.stdout)], LINE.findall(done.stdout)


def main():
    play, build_dir = sys.argv[1:3]
    failures = []

    def check(ok, what):
        print(("ok   " if ok else "BAD  ") + what)
        if not ok:
            failures.append(what)

    lines0, parsed0 = run(play, build_dir, 0)
    lines3, _ = run(play, build_dir, 3)
    for line in lines0:
        print("  " + line)
    flags = [p for p in parsed0 if p[0] == "Flag"]
    check(len(flags) == 1, "one line for the skinned cloth Flag: %s" % (flags,))
    if flags:
        _, vertices, _, top, bottom, _ = flags[0]
        check(vertices == "25", "25 vertices (%s)" % vertices)
        check(abs(float(top)) < 1e-3, "the top row is held at the root (top %s)" % top)
        check(float(bottom) < -1.0, "the lower rows sag under gravity (bottom %s)" % bottom)
    check(len(lines0) == 2, "two cloth lines (the curtain and the flag): %d" % len(lines0))
    check(lines0 == lines3, "the same lines with 0 and 3 workers:\n  %s\n  %s" % ("\n  ".join(lines0), "\n  ".join(lines3)))
    if failures:
        sys.exit("skinned cloth digest checks failed:\n  " + "\n  ".join(failures))
    print("skinned cloth digest: all checks passed")


if __name__ == "__main__":
    main()
