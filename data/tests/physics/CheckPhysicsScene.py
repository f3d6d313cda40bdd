#!/usr/bin/env python3
"""Runs the physics test bundle twice with ./play --no-build (headless, full-AOT) and checks what its
behaviours log (scripts/): the same lines, bit for bit, in both runs; the free fall after step 10 and
the rest after step 300; the trigger, collision and zero-time messages of the scene, the trigger exits of a switched-off
trigger and of a destroyed body; a kinematic body moved and turned by tweens through the rigid body.

Usage: CheckPhysicsScene.py PLAY BUILD_DIR"""
import os
import re
import sys

from quarn_checks.player import run_player

LINE = re.compile(r"^(PhysicsLog|Contact|TweenLog) .*$", re.M)
TWEEN = re.compile(r"^TweenLog after step (\d+) position=\(([^,]+), ([^,]+), ([^)]+)\) turn=([-\d.]+)$")
CONTACT = re.compile(r"^Contact step=(\d+) frame=(\d+) (\w+) (On\w+) (\w+)(.*)$")
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def run(play, build_dir):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["QUARN_BUILD_DIR"] = build_dir
    done = run_player([play, "--no-build", "--frames", "420"], env=env, capture_output=True, text=True, timeout=200)
    if done.returncode != 0:
        sys.exit("./play failed: %s:\n%s\n%s" % (done.status, done.stdout, done.stderr))
    return [m.group(0) for m in LINE.finditer(done.stdout)]


def negated(vector):
    return "(" + ", ".join(c[1:] if c.startswith("-") else c if c == "0" else "-" + c for c in vector.strip("()").split(", ")) + ")"


def main():
    play, build_dir = sys.argv[1], sys.argv[2]
    first = run(play, build_dir)
    second = run(play, build_dir)
    check(first == second, "the two runs logged different lines")
    lines = first

    # Free fall after 10 steps (y0 - 9.81 dt^2 55 within 1e-5) and rest after 300, as the script judges.
    for body, y in (("Box", "4.784180"), ("Ball", "7.784180")):
        check(any(l.startswith("PhysicsLog after step 10 %s expected=True y=%s " % (body, y)) for l in lines),
              "%s after step 10" % body)
        check(any(l.startswith("PhysicsLog after step 300 %s expected=True " % body) for l in lines), "%s at rest after step 300" % body)

    contacts = [CONTACT.match(l) for l in lines if l.startswith("Contact ")]
    check(all(contacts), "every Contact line parses")
    events = [(int(m.group(1)), int(m.group(2)), m.group(3), m.group(4), m.group(5), m.group(6)) for m in contacts if m]

    # Drop passes the trigger Gate: an Enter pair (Gate first) in one step, a Stay pair every step
    # of overlap, then one Exit pair.
    gate = [(s, r, m, o) for s, f, r, m, o, _ in events if "Gate" in (r, o) and s < 45]
    check(len(gate) >= 6 and len(gate) % 2 == 0, "Gate's first overlap: pairs of messages")
    steps = sorted({s for s, _, _, _ in gate})
    check(steps == list(range(steps[0], steps[-1] + 1)) if steps else False, "a trigger message pair every step of overlap")
    for i in range(0, len(gate) - 1, 2):
        (s0, r0, m0, o0), (s1, r1, m1, o1) = gate[i], gate[i + 1]
        want = "OnTriggerEnter" if i == 0 else "OnTriggerExit" if i == len(gate) - 2 else "OnTriggerStay"
        check((s0, r0, m0, o0) == (s1, "Gate", want, "Drop") and (r1, m1, o1) == ("Drop", want, "Gate"),
              "Gate's pair at step %d is %s to Gate, then to Drop" % (s0, want))

    # Drop lands: OnCollisionEnter to Drop (from Floor, no body) and Floor (from Drop and its body)
    # in one step, with negated normals.
    enters = [e for e in events if e[3] == "OnCollisionEnter" and "Drop" in (e[2], e[4])]
    check(len(enters) >= 2 and enters[0][0] == enters[1][0], "Drop's landing reaches both in one step")
    if len(enters) >= 2:
        detail = {e[2]: e[5] for e in enters[:2]}
        drop = re.match(r" body=(\w+) relativeVelocity=(\([^)]*\)) normal=(\([^)]*\))", detail.get("Drop", ""))
        floor = re.match(r" body=(\w+) relativeVelocity=(\([^)]*\)) normal=(\([^)]*\))", detail.get("Floor", ""))
        check(drop is not None and floor is not None, "both Collision records are logged")
        if drop and floor:
            check(drop.group(1) == "none" and floor.group(1) == "Drop", "Drop's names no body, Floor's names Drop's")
            check(negated(drop.group(3)) == floor.group(3), "negated contact normals")
        landing = enters[0][0]
        # Drop's script implements OnCollisionStay: it gets it every step it touches until the
        # kick at step 200, which ends the touch with one Exit pair.
        stay_steps = {e[0] for e in events if e[2:5] == ("Drop", "OnCollisionStay", "Floor")}
        check(set(range(landing, 201)) <= stay_steps, "Drop gets OnCollisionStay every step from %d to 200" % landing)
        exits = [e for e in events if e[3] == "OnCollisionExit" and 200 <= e[0] < 300]
        check([(e[2], e[4]) for e in exits] == [("Drop", "Floor"), ("Floor", "Drop")] and exits[0][0] == exits[1][0],
              "one OnCollisionExit pair after the kick")
    # Skid lands while sliding at about 4 m/s: the two records' relative velocities (the other's
    # velocity less the receiver's) are opposite, within a millionth of that speed, and the floor
    # sees Skid move along +x at metres per second.
    skid = [e for e in events if e[3] == "OnCollisionEnter" and "Skid" in (e[2], e[4])]
    check(len(skid) >= 2 and skid[0][0] == skid[1][0], "Skid's landing reaches both in one step")
    if len(skid) >= 2:
        detail = {e[2]: e[5] for e in skid[:2]}
        pattern = r" body=(\w+) relativeVelocity=\(([^)]*)\)"
        at_skid = re.match(pattern, detail.get("Skid", ""))
        at_floor = re.match(pattern, detail.get("Floor", ""))
        check(at_skid is not None and at_floor is not None, "both of Skid's Collision records are logged")
        if at_skid and at_floor:
            a = [float(c) for c in at_skid.group(2).split(", ")]
            b = [float(c) for c in at_floor.group(2).split(", ")]
            speed = sum(c * c for c in b) ** 0.5
            check(b[0] > 2 and speed < 5, "the floor sees Skid slide along +x at metres per second: %s" % b)
            check(sum((x + y) ** 2 for x, y in zip(a, b)) ** 0.5 <= 1e-6 * speed,
                  "opposite relative velocities: %s and %s" % (a, b))

    # Nobody else implements OnCollisionStay.
    check(not any(e[3] == "OnCollisionStay" and e[2] != "Drop" for e in events), "OnCollisionStay only for Drop")

    # Ball lands inside the trigger Pad: in that step the trigger messages come before the collision's.
    ball = [e for e in events if "Ball" in (e[2], e[4])]
    ball_enter = next((i for i, e in enumerate(ball) if e[3] == "OnCollisionEnter"), None)
    check(ball_enter is not None and ball_enter >= 2 and ball[ball_enter - 1][3] == "OnTriggerStay" and
          ball[ball_enter - 1][0] == ball[ball_enter][0], "triggers before collisions within a step")

    # Time stopped at step 150 for three frames: the zero-time step sends Stay every frame.
    frozen = [e for e in events if e[0] == 150 and e[2:5] == ("Drop", "OnCollisionStay", "Floor")]
    frames = [e[1] for e in frozen]
    check(len(frames) >= 4 and frames == list(range(frames[0], frames[0] + len(frames))),
          "OnCollisionStay on each frame while time stands still")

    # Pad's collider switched off at step 310 with Ball inside: one Exit pair in that step, naming
    # each other, and nothing more until it is switched on at 315 (an Enter pair). Ball destroyed at
    # step 320: Pad gets one Exit naming nobody, Ball nothing.
    pad = [(s, r, m, o) for s, f, r, m, o, _ in events if "Pad" in (r, o) and s >= 310]
    check([e for e in pad if e[0] < 315] == [(310, "Pad", "OnTriggerExit", "Ball"), (310, "Ball", "OnTriggerExit", "Pad")],
          "switching Pad off gives one Exit pair, then silence")
    check([e for e in pad if e[0] == 315] == [(315, "Pad", "OnTriggerEnter", "Ball"), (315, "Ball", "OnTriggerEnter", "Pad")],
          "switching Pad on gives an Enter pair")
    # (Destroy takes effect at the end of the frame: a Stay pair may still come in step 320's frame.)
    late = [e for e in pad if e[0] >= 320 and e[2] != "OnTriggerStay"]
    check([e[1:] for e in late] == [("Pad", "OnTriggerExit", "none")], "the destroyed Ball leaves Pad with one Exit to Pad alone")
    if len(late) == 1:
        check(not any(e[0] >= late[0][0] and "Ball" in (e[2], e[4]) for e in events), "nothing to or about the destroyed Ball")

    # Slider, a kinematic body, is moved from x 10 to 14 and turned to 90 degrees by one-second
    # linear tweens that hand each step to the rigid body: half-way at step 25 (the tween starts a
    # step or two late, from its Start coroutine), exactly at the target after step 60.
    tween = {int(m.group(1)): [float(v) for v in m.group(2, 3, 4, 5)] for m in map(TWEEN.match, lines) if m}
    check(sorted(tween) == [25, 60], "the tween log has steps 25 and 60")
    if sorted(tween) == [25, 60]:
        x, y, z, turn = tween[25]
        check(11.5 < x < 12.5 and y == 2 and z == 0 and 35 < turn < 55, "half-way at step 25: %s" % tween[25])
        x, y, z, turn = tween[60]
        check(abs(x - 14) < 1e-4 and y == 2 and z == 0 and abs(turn - 90) < 1e-2, "at the target after step 60: %s" % tween[60])

    if failures:
        print("\n".join(lines))
        sys.exit("physics scene checks failed:\n  " + "\n  ".join(failures))
    print("physics scene: %d lines, the same in both runs; all checks passed" % len(lines))


if __name__ == "__main__":
    main()
