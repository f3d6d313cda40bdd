#!/usr/bin/env python3
"""Runs the unload test bundle headless on the full-AOT player (./play --no-build) and checks the
replacing load: the collection's two console lines, the unheld scriptable object's OnDisable
(once, before the summary), the textures the second level still finds (all
but "dropped"), and the frames before and after the load (the same clear colour: the display's blit
material is still the live one).

Usage: CheckUnload.py PLAY BUILD_DIR"""
import os
import re
import shutil
import sys

from quarn_checks import png
from quarn_checks.player import run_player


def main():
    play, build_dir = sys.argv[1], sys.argv[2]
    frames = os.path.join(build_dir, "frames")
    shutil.rmtree(frames, ignore_errors=True)
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["QUARN_BUILD_DIR"] = build_dir
    done = run_player([play, "--no-build", "--frames", "8", "--frames-out", frames, "--frame-every", "1"], env=env,
                      capture_output=True, text=True, timeout=200)
    out = done.stdout
    failures = []
    if done.returncode != 0:
        failures.append("the player failed: %s" % done.status)
    if not re.search(r"\nUnloading \d+ unused Assets to reduce memory usage\. Loaded Objects now: \d+\.\n", out):
        failures.append("no summary line of the collection")
    if not re.search(r"Total: [\d.]+ ms \(FindLiveObjects: [\d.]+ ms CreateObjectMapping: [\d.]+ ms MarkObjects: [\d.]+ ms  "
                     r"DeleteObjects: [\d.]+ ms\)\n", out):
        failures.append("no timing line of the collection")
    disabled = out.find("UnheldRecord disabled before unload")
    summary = out.find("Unloading ")
    if disabled < 0 or out.count("UnheldRecord disabled before unload") != 1:
        failures.append("the unheld scriptable object was not disabled once")
    elif summary >= 0 and disabled > summary:
        failures.append("the unheld scriptable object was disabled after the summary line")
    listed = re.findall(r"^TextureLister loaded: (.*)$", out, re.M)
    if listed != ["field,flagged,local,nested,static"]:
        failures.append("the second level found %s" % listed)
    if "TextureMaker lost its local" in out:
        failures.append("the coroutine's local was unloaded")
    names = sorted(n for n in os.listdir(frames) if n.endswith(".png")) if os.path.isdir(frames) else []
    if len(names) < 6:
        failures.append("only %d frames written" % len(names))
    else:
        colours = set()
        for name in (names[1], names[-1]):
            width, height, channels, rows = png.read_png(os.path.join(frames, name))
            colours.add(tuple(rows[height // 2][(width // 2) * channels:(width // 2) * channels + 3]))
        if len(colours) != 1 or abs(next(iter(colours))[2] - 255) > 1:
            failures.append("the frames before and after the load differ: %s" % colours)
    if failures:
        sys.exit("unload checks failed:\n  " + "\n  ".join(failures) + "\n--- player output ---\n" + out + done.stderr)
    print("unload: the collection kept every held texture and dropped the unheld one")


if __name__ == "__main__":
    main()
