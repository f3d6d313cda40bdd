#!/usr/bin/env python3
"""Runs the 2D physics test bundle twice with ./play --no-build (headless, full-AOT) and checks what
its behaviours log (scripts/): the same lines, bit for bit, in both runs; the box's free fall after
step 10 and its rest after step 199; the collision messages of the box and the ground (enter after
step 48, stay after every later step, exit after step 201, each side seeing the other's collider
and body and a normal pointing at itself); the trigger messages of the ball and the gate.

Usage: CheckPhysics2DScene.py PLAY BUILD_DIR"""
import os
import re
import sys

from quarn_checks.player import run_player

LINE = re.compile(r"^(Physics2DLog|Contact2D) .*$", re.M)
CONTACT = re.compile(r"^Contact2D step=(\d+) (\w+) (On\w+) (\w+)(?: body=(\w+))?(?: normal=\(([^,]+), ([^)]+)\))?$")
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def run(play, build_dir):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["QUARN_BUILD_DIR"] = build_dir
    done = run_player([play, "--no-build", "--frames", "300"], env=env, capture_output=True, text=True, timeout=200)
    if done.returncode != 0:
        sys.exit("./play failed: %s:\n%s\n%s" % (done.status, done.stdout, done.stderr))
    if "Attempting to JIT compile method" in done.stdout + done.stderr:
        sys.exit("the full-AOT run asked for the JIT:\n" + done.stdout + done.stderr)
    return [m.group(0) for m in LINE.finditer(done.stdout)]


def main():
    play, build_dir = sys.argv[1], sys.argv[2]
    first = run(play, build_dir)
    second = run(play, build_dir)
    check(first == second, "the two runs logged different lines")
    lines = first

    check(any(l.startswith("Physics2DLog after step 10 y=4.784180 ") for l in lines), "the box's y after step 10")
    rest = [l for l in lines if l.startswith("Physics2DLog after step 199 y=")]
    check(len(rest) == 1 and abs(float(rest[0].split("bits=")[1]) - 0.514995158) <= 1e-5, "the box at rest after step 199")

    contacts = [CONTACT.match(l) for l in lines if l.startswith("Contact2D ")]
    check(all(contacts), "every Contact2D line parses")
    events = [m.groups() for m in contacts if m]

    for receiver, other, body, sign in (("Box", "Ground", "none", 1), ("Ground", "Box", "Box", -1)):
        # (The pushed box lands again long after step 300.)
        mine = [e for e in events if e[1] == receiver and e[3] == other and int(e[0]) <= 300]
        check(bool(mine) and mine[0][0] == "48" and mine[0][2] == "OnCollisionEnter2D",
              "%s enters the pair after step 48" % receiver)
        stays = [int(e[0]) for e in mine if e[2] == "OnCollisionStay2D"]
        check(stays == list(range(49, 201)), "%s stays after steps 49 to 200" % receiver)
        exits = [e for e in mine if e[2] == "OnCollisionExit2D"]
        check(len(exits) == 1 and exits[0][0] == "201", "%s exits after step 201" % receiver)
        check(all(e[4] == body for e in mine), "%s sees the body %s" % (receiver, body))
        check(all(e[6] is not None and float(e[6]) * sign > 0.99 for e in mine), "%s's normal points at it" % receiver)

    trigger = [e for e in events if {e[1], e[3]} == {"Gate", "Ball"}]
    check(trigger and all(e[2].startswith("OnTrigger") for e in trigger), "the trigger pair gets trigger messages only")
    for receiver, other in (("Gate", "Ball"), ("Ball", "Gate")):
        kinds = [e[2] for e in trigger if e[1] == receiver and e[3] == other]
        check(kinds[:1] == ["OnTriggerEnter2D"] and kinds[-1:] == ["OnTriggerExit2D"] and
              all(k == "OnTriggerStay2D" for k in kinds[1:-1]) and len(kinds) >= 3,
              "%s: enter, stays, exit with %s" % (receiver, other))

    if failures:
        print("\n".join(lines))
        sys.exit("2D physics scene checks failed:\n  " + "\n  ".join(failures))
    print("2D physics scene: %d lines, the same in both runs; all checks passed" % len(lines))


if __name__ == "__main__":
    main()
