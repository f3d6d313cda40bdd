"""Reads the camera-destruction scene's frames (64 x 64 PNGs, rows from the top) and checks each
case's frame and the one after it: the right half is the right camera's picture (blue, the yellow
quad in its middle) in every frame; the left half is the grey backdrop, except in the frames of the
"OnPostRender" cases, where the left camera had cleared red and drawn its green quad before its
script destroyed it. The frames written count presented frames, which may run a few frames apart
from the scripts' count: the check takes the one offset between the two under which every frame
matches, and prints the points of the best one when none does.

    python3 CheckCameraDestroy.py FRAMES_DIR

Exits 1 when no offset makes every point as expected."""
import os
import sys

from quarn_checks import png

GREY, RED, GREEN, BLUE, YELLOW = (128, 128, 128), (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)

# (the scripts' frame, what happened in it, whether the left camera drew before it was destroyed).
CASES = [(5, "no left camera yet", False),
         (6, "destroyed in OnPreCull (camera)", False), (7, "after it", False),
         (8, "destroyed in OnPreCull (game object)", False), (9, "after it", False),
         (10, "destroyed in OnPreRender (camera)", False), (11, "after it", False),
         (12, "destroyed in OnPreRender (game object)", False), (13, "after it", False),
         (14, "destroyed in OnPostRender (camera)", True), (15, "after it", False),
         (16, "destroyed in OnPostRender (game object)", True), (17, "after it", False)]


def points(drew):
    # (where, x, y from the top, colour).
    left = [("left clear", 4, 4, RED), ("left quad", 16, 32, GREEN)] if drew else \
           [("left corner", 4, 4, GREY), ("left middle", 16, 32, GREY), ("left edge", 30, 60, GREY)]
    return left + [("right clear", 36, 4, BLUE), ("right corner", 62, 60, BLUE), ("right quad", 48, 32, YELLOW)]


def check(folder, offset):
    """(failures, report lines) with file frame-N showing the scripts' frame N + offset; None when a
    case's frame has no file under that offset."""
    failures, lines = 0, []
    for frame, what, drew in CASES:
        path = os.path.join(folder, f"frame-{frame - offset:06d}.png")
        if frame - offset < 1 or not os.path.exists(path):
            return None
        _, _, pixel = png.open_frame(path, 64)
        for where, x, y, want in points(drew):
            colour = pixel(x, y)
            ok = png.near(colour, want, 2)
            failures += 0 if ok else 1
            lines.append(f"{'ok  ' if ok else 'BAD '} frame {frame} ({what}, {os.path.basename(path)}) {where} "
                         f"at ({x}, {y}): {colour}")
    return failures, lines


def main():
    folder = sys.argv[1]
    results = [(offset, r) for offset in range(-4, 5) if (r := check(folder, offset)) is not None]
    if not results:
        raise SystemExit(f"{folder}: no offset of up to 4 frames has a file for every case")
    matching = [(offset, lines) for offset, (failures, lines) in results if failures == 0]
    if len(matching) == 1:
        offset, lines = matching[0]
        print(f"the scripts' frame N is frame-(N - {offset}).png")
        print("\n".join(lines))
        return 0
    offset, (failures, lines) = min(results, key=lambda r: r[1][0])
    print(f"{len(matching)} offsets match every point; the closest, {offset}, misses {failures}:")
    print("\n".join(lines))
    return 1


if __name__ == "__main__":
    sys.exit(main())
