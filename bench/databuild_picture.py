#!/usr/bin/env python3
"""Times the data builder on one generated picture of a given size (default 4096 x 4096).

The source holds one Texture2D entry whose picture is a fill, a gradient, a framed rounded
rectangle and a line of text: what the game's pictures are made of, at the largest size a
picture may have. Each run builds it with a fresh databuild process and the table prints the
wall time of each run and their median.

    python3 bench/databuild_picture.py [--build build] [--size 4096] [--runs 3]

Baseline: the same build of a 16 x 16 picture (the process's start, the engine's set-up and
the file's write), printed first.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def source(size):
    half = size // 2
    return (
        "objects:\n"
        "  - class: Texture2D\n"
        "    name: Picture\n"
        "    image:\n"
        "      size: [%d, %d]\n"
        "      layers:\n"
        "        - fill: '#bbada0'\n"
        "        - gradient: [0, 0, %d, %d]\n"
        "          top: [1, 1, 1, 0.6]\n"
        "          bottom: [1, 1, 1, 0]\n"
        "        - roundRect: [%d, %d, %d, %d]\n"
        "          radius: %d\n"
        "          color: '#eee4da'\n"
        "          frame: 4\n"
        "          frameColor: '#776e65'\n"
        "        - text: '2048'\n"
        "          font: %s\n"
        "          size: %d\n"
        "          color: '#776e65'\n"
        % (size, size, size, half, size // 8, size // 8, 3 * size // 4, 3 * size // 4, max(1, size // 16), FONT,
           max(1, size // 4)))


def build_once(databuild, folder, size):
    with open(os.path.join(folder, "picture.yaml"), "w") as f:
        f.write(source(size))
    with open(os.path.join(folder, "build.yaml"), "w") as f:
        f.write("files:\n  - {source: picture.yaml, output: sharedassets0.assets}\n")
    data = os.path.join(folder, "Data")
    os.makedirs(data, exist_ok=True)
    start = time.monotonic()
    result = subprocess.run([databuild, os.path.join(folder, "build.yaml"), data], capture_output=True, text=True)
    seconds = time.monotonic() - start
    if result.returncode != 0:
        sys.exit("databuild failed: " + result.stdout + result.stderr)
    return seconds


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--size", type=int, default=4096)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    databuild = os.path.join(args.build, "bin", "databuild")
    with tempfile.TemporaryDirectory() as folder:
        for size in (16, args.size):
            times = [build_once(databuild, folder, size) for _ in range(args.runs)]
            print("%5d x %-5d %s   median %.2f s   (load %.1f)" %
                  (size, size, "  ".join("%.2f" % t for t in times), statistics.median(times), os.getloadavg()[0]))


if __name__ == "__main__":
    main()
