#!/usr/bin/env python3
"""The counting preload's presents are the host's (CTest bench.PreloadCountsTheHostsPresents).

    python3 bench/game/check_presents.py --build build [--keep DIR]

The game's start-up figure (run_gamebench.py) is the time to the preload's first present, and the
frame and count figures pick frames by their present's number, so a finish that is no hand-over
must not count. The shipped game runs headless to its first frames with libquarn_glcount.so
preloaded, capturing the first present. It passes when the preload counted as many presents as the
host's own summary line says and the first one drew the title (draws, in its calls per entry).
"""
import argparse
import os
import re
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from check_counts import DRAWS, Runner, fail  # noqa: E402

FRAMES = 3


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--keep", help="keep the run's home and counts here")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    scratch = args.keep or tempfile.mkdtemp(prefix="quarn-presents-", dir="/tmp")
    os.makedirs(scratch, exist_ok=True)
    try:
        runner = Runner(build, scratch)
        out, presents, entries = runner.run("game", os.path.join(build, "home", "Quarn.app"), "320x480@2",
                                            ["--frames", str(FRAMES)], capture=1)
        host = re.search(r"host: .*?, (\d+) presents,", out)
        if not host:
            fail("no host summary line in the player's output:\n" + out[-2000:])
        draws = sum(entries.get(name, 0) for name in DRAWS)
        print("check_presents: the preload counted %d presents, the host %s; the first present made %d calls, "
              "%d draws" % (len(presents), host.group(1), presents[0] if presents else 0, draws))
        if len(presents) != int(host.group(1)):
            fail("the preload counted %d presents where the host presented %s" % (len(presents), host.group(1)))
        if draws == 0:
            fail("the preload's first present drew nothing: it is not the title's first frame")
    finally:
        if not args.keep:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
