#!/usr/bin/env python3
"""One build step of ./play, told as a person wants to read it.

  quiet_build.py WHAT BUILD_DIR TARGET...

Builds TARGET... in BUILD_DIR (cmake --build) and says on standard error how far it is: "play:
building WHAT: N steps" when there is work, then a progress line (rewritten in place on a
terminal, a line at each tenth otherwise), then the time it took. The compiler's own lines are
kept back: when the build fails they are printed, the failed steps' output first (at most 200
lines; the whole log stays in BUILD_DIR/play-build.log), and the status is the build's.
"""
import os
import re
import subprocess
import sys
import time

STATUS = re.compile(r"^\[(\d+)/(\d+)\] ")


def clock(seconds):
    return "%d:%02d" % (seconds // 60, seconds % 60)


def main():
    if len(sys.argv) < 4:
        print("usage: quiet_build.py WHAT BUILD_DIR TARGET...", file=sys.stderr)
        return 2
    what, build, targets = sys.argv[1], sys.argv[2], sys.argv[3:]
    log_path = os.path.join(build, "play-build.log")
    terminal = sys.stderr.isatty()
    env = dict(os.environ, NINJA_STATUS="[%f/%t] ")
    started = time.monotonic()
    proc = subprocess.Popen(["cmake", "--build", build, "--target", *targets], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, errors="replace", env=env)
    failed, capturing, total, tenth, shown_at = [], False, 0, -1, 0.0
    with open(log_path, "w", encoding="utf-8") as log:
        for line in proc.stdout:
            log.write(line)
            m = STATUS.match(line)
            if m:
                capturing = False
                done, steps = int(m.group(1)), int(m.group(2))
                if done == 0:
                    continue
                if total == 0:
                    print("play: building %s" % what, file=sys.stderr, flush=True)
                total = steps
                now = time.monotonic()
                if terminal and (now - shown_at >= 0.5 or done == steps):
                    shown_at = now
                    sys.stderr.write("\rplay:   %d/%d steps (%d %%), %s " % (done, steps, 100 * done // steps,
                                                                             clock(now - started)))
                    sys.stderr.flush()
                elif not terminal and 10 * done // steps > tenth:
                    tenth = 10 * done // steps
                    print("play:   %d/%d steps (%d %%), %s" % (done, steps, 100 * done // steps, clock(now - started)),
                          file=sys.stderr, flush=True)
                continue
            if line.startswith("FAILED: "):
                capturing = True
            if capturing:
                failed.append(line)
    status = proc.wait()
    if terminal and total:
        sys.stderr.write("\n")
    if status != 0:
        print("play: building %s failed (status %d); what the failed steps said:" % (what, status), file=sys.stderr)
        if not failed:
            with open(log_path, encoding="utf-8", errors="replace") as log:
                failed = log.readlines()[-60:]
        sys.stderr.write("".join(failed[:200]))
        if len(failed) > 200:
            print("play: ... %d more lines in %s" % (len(failed) - 200, log_path), file=sys.stderr)
        return status
    if total:
        print("play: built %s in %s" % (what, clock(time.monotonic() - started)), file=sys.stderr)
    return 0


if __name__ == "__main__":
    import entry_point
    entry_point.run("play", main)
