#!/usr/bin/env python3
"""Runs the screen fade test bundle headless on the full-AOT player and checks every frame written
as a PNG at the centre of the 64 x 64 screen.

  check_screenfade.py --play ./play --build-dir DIR --frames N --frames-out OUT

The scene (scripts/ScreenFadeSceneBehaviour.cs) clears to white under a GUI layer and logs the
fade's state every frame. Frame 20 makes the black overlay and fades its alpha from 0 to 0.5 over
one second; frame 100 removes it. The GUI texture shader doubles the colour and the alpha, so an
alpha of a covers at 2a: a frame of logged fraction f reads max(0, 255 - 2 round(127.5 f)) (the
vertex alpha byte doubled; 191, 127, 63 at a quarter, half and three quarters), 0 once the fade
is done, and 255 before the overlay and after its removal. The frames written count presented
frames, which may run a few frames apart from the scripts' count: the check takes the one
offset between the two under which every frame matches.
"""
import argparse
import math
import os
import re
import shutil
import sys

from quarn_checks import png
from quarn_checks.player import headless_env, run_player

PNG_NAME = re.compile(r"frame-(\d+)\.png$")


def centre(path):
    return png.open_frame(path, 64)[2](32, 32)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--play", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--frames", default="120")
    parser.add_argument("--frames-out", required=True)
    args = parser.parse_args()

    shutil.rmtree(args.frames_out, ignore_errors=True)
    env = headless_env(args.build_dir)
    done = run_player([args.play, "--no-build", "--frames", args.frames, "--frames-out", args.frames_out,
                       "--frame-every", "1"], env=env, capture_output=True, text=True, timeout=200)
    out = done.stdout + done.stderr
    failures = []

    def fail(message):
        failures.append(message)

    if done.returncode != 0:
        fail("the player failed: %s" % done.status)
    if "ScreenFade created True, second refused True" not in out:
        fail("the overlay was not made once, or a second one was not refused")
    if "ScreenFade gone True" not in out:
        fail("the removed overlay still counts as present")
    readings = {}
    for name in sorted(os.listdir(args.frames_out) if os.path.isdir(args.frames_out) else []):
        match = PNG_NAME.search(name)
        if match:
            readings[int(match.group(1))] = centre(os.path.join(args.frames_out, name))[0]
    states = {}
    for frame, state in re.findall(r"ScreenFade frame (\d+) fraction (\S+)", out):
        states.setdefault(int(frame), state)

    def expected(state):
        if state == "none":
            return 255
        if state == "done":
            return 0
        return max(0, 255 - 2 * int(math.floor(127.5 * float(state) + 0.5)))

    fading = [frame for frame, state in states.items() if state not in ("none", "done") and 0.0 < float(state) < 1.0]
    if len(fading) < 20:
        fail("the fade should run for about a second of frames: %d frames mid-fade" % len(fading))
    def kind(frame):
        state = states.get(frame)
        return state if state in (None, "none", "done") else "fading"

    def steady(frame):
        """A frame logged with the same kind of state as both its neighbours: the frames that make
        or remove the overlay show what was done before or after their line was logged."""
        return frame in states and kind(frame - 1) == kind(frame) == kind(frame + 1)

    matched = None
    for offset in range(-4, 5):
        pairs = [(frame, readings[frame], expected(states[frame + offset])) for frame in readings
                 if steady(frame + offset)]
        if len(pairs) >= len(readings) - 10 and all(abs(got - want) <= 1 for _, got, want in pairs):
            matched = (offset, pairs)
            break
    if matched is None:
        report = []
        for offset in range(-4, 5):
            wrong = ["%d: %d, not %d" % (frame, readings[frame], expected(states[frame + offset]))
                     for frame in sorted(readings) if steady(frame + offset)
                     and abs(readings[frame] - expected(states[frame + offset])) > 1]
            report.append("offset %+d: %d wrong %s" % (offset, len(wrong), wrong[:6]))
        fail("no offset between written and logged frames matches every frame:\n  " + "\n  ".join(report))
    else:
        offset, pairs = matched
        seen = {want for _, _, want in pairs}
        if not {255, 0} <= seen or len(seen) < 10:
            fail("the frames should show white, the fade and full black: %s" % sorted(seen))
    checked = ["%d:%d" % (frame, readings[frame]) for frame in sorted(readings) if frame % 15 == 0]
    if failures:
        sys.exit("\n".join(failures) + "\n--- player output ---\n" + out)
    print("screen fade: %s, written frame n shows logged frame n%+d (%s)" % (", ".join(checked), matched[0],
                                                                          args.frames_out))


if __name__ == "__main__":
    main()
