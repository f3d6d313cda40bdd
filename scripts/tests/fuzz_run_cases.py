"""How cmake/QuarnFuzzRun.sh reads a fuzz run's end, with stand-in targets that end as libFuzzer does.

Each stand-in passes its corpus, prints libFuzzer's INITED line, and does what its case says when the
script stops it (TERM) one second later: the script must count a plain interrupt and an interrupt
handler that hung until libFuzzer's own timeout ended it as a stopped run, and fail a timeout
elsewhere and a crash.

    python3 fuzz_run_cases.py SOURCE_DIR
"""

import os
import subprocess
import sys
import tempfile

# libFuzzer's report of a timeout, its stack one frame deep: in the interrupt handler, or in the target.
STACK_IN_HANDLER = ("==1== ERROR: libFuzzer: timeout after 11 seconds",
                    "    #15 0x55e2d16ecebd in fuzzer::Fuzzer::InterruptCallback() crtstuff.c")
STACK_ELSEWHERE = ("==1== ERROR: libFuzzer: timeout after 11 seconds",
                   "    #26 0x55e2d17c8124 in LLVMFuzzerTestOneInput Target.cpp:22:10")


def on_stop(lines, status):
    """A TERM handler of the stand-in that prints these lines and exits with this status."""
    return "trap '" + "; ".join("echo \"%s\"" % line for line in lines) + "; exit %d' TERM" % status


# (case, what the stand-in does when stopped or at once, the script's status is 0)
CASES = [
    ("a plain interrupt", on_stop(["==1== libFuzzer: run interrupted; exiting"], 72), True),
    ("an interrupt handler that hung until the timeout", on_stop(STACK_IN_HANDLER, 70), True),
    ("a timeout in the target after the stop", on_stop(STACK_ELSEWHERE, 70), False),
    ("a crash before the stop", "echo '==1==ERROR: AddressSanitizer: heap-use-after-free'; exit 1", False),
]


def stand_in(folder, name, behaviour):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write("#!/bin/sh\n"
                "case \" $* \" in *\" -runs=0 \"*) exit 0 ;; esac\n"
                "echo '#2\tINITED cov: 1 ft: 1 corp: 1/1b exec/s: 0 rss: 30Mb'\n"
                + behaviour + "\n"
                "while :; do sleep 0.1; done\n")
    os.chmod(path, 0o755)
    return path


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    script = os.path.join(sys.argv[1], "cmake", "QuarnFuzzRun.sh")
    failures = 0
    with tempfile.TemporaryDirectory(prefix="fuzz-run-cases-") as folder:
        corpus = os.path.join(folder, "corpus")
        os.makedirs(corpus)
        for i, (case, behaviour, passes) in enumerate(CASES):
            target = stand_in(folder, "target%d" % i, behaviour)
            run = subprocess.run(["sh", script, target, os.path.join(folder, "work%d" % i), "1", corpus, "1"],
                                 capture_output=True, text=True, timeout=60)
            if (run.returncode == 0) != passes:
                failures += 1
                print("FAIL: %s: status %d, %s\n%s" % (case, run.returncode, "wanted 0" if passes else "wanted a failure",
                                                      run.stdout[-2000:]))
            else:
                print("ok: %s (status %d)" % (case, run.returncode))
    print("fuzz run cases: %d cases, %d failure(s)" % (len(CASES), failures))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
