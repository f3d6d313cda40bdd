"""How cmake/QuarnFuzzRun.sh runs a fuzz target and reads its end, with stand-in targets that note
what they were given and end as their case says.

A run names every seed input in name order, asks libFuzzer for the seed inputs, the empty input and
the given new inputs (-runs) from the given seed, starts from an empty scratch folder whatever an
earlier run left there, and passes on the target's status; a crash is named with the command that
replays it (and an earlier run's crash is not). The repeat check over that runner passes two runs
that end alike, and fails two that do not, naming the progress line where they part; its first run
has a working symbolizer and its second one that never answers.

    python3 fuzz_run_cases.py SOURCE_DIR
"""

import os
import shutil
import subprocess
import sys
import tempfile

FAILURES = []


def check(what, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + what + (": " + detail if detail and not ok else ""))
    if not ok:
        FAILURES.append(what)


def stand_in(folder, name, behaviour):
    """A target that writes its arguments, one a line, its environment, how it was started (its
    name and folder) and its scratch folder's listing beside itself, then does what its case says."""
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write("#!/bin/sh\n"
                "here='" + folder + "'\n"
                "printf '%s\\n' \"$@\" > \"$here/" + name + ".args\"\n"
                "env | LC_ALL=C sort > \"$here/" + name + ".env\"\n"
                "printf '%s\\n' \"$0\" \"$(pwd -P)\" > \"$here/" + name + ".started\"\n"
                "for a in \"$@\"; do last=$a; case $a in -artifact_prefix=*) prefix=${a#-artifact_prefix=} ;; esac; done\n"
                "ls -A \"$last\" > \"$here/" + name + ".scratch\"\n"
                + behaviour + "\n")
    os.chmod(path, 0o755)
    return path


def run(script, target, work, runs, corpus, seed="7", env=None):
    return subprocess.run(["sh", script, target, work, str(runs), corpus, seed], capture_output=True, text=True,
                          timeout=60, env=env)


def read(path):
    with open(path) as f:
        return f.read().splitlines()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    script = os.path.join(sys.argv[1], "cmake", "QuarnFuzzRun.sh")
    with tempfile.TemporaryDirectory(prefix="fuzz-run-cases-") as folder:
        corpus = os.path.join(folder, "corpus")
        os.makedirs(os.path.join(corpus, "sub"))
        for name in ("b-seed", "a-seed", "sub/c-seed"):
            with open(os.path.join(corpus, name), "w") as f:
                f.write(name)

        target = stand_in(folder, "passes", "exit 0")
        work = os.path.join(folder, "work-passes")
        os.makedirs(os.path.join(work, "scratch"))
        with open(os.path.join(work, "scratch", "found-earlier"), "w") as f:
            f.write("an input an earlier run found")
        # The caller's environment does not reach the target: a long variable of its own, and a
        # sanitizer option, which does.
        caller = dict(os.environ, QUARN_PADDING="x" * 3000, UBSAN_OPTIONS="print_stacktrace=1")
        caller.pop("ASAN_OPTIONS", None)
        caller.pop("LSAN_OPTIONS", None)
        done = run(script, target, work, 500, corpus, env=caller)
        args = read(target + ".args")
        check("a run that ends well passes", done.returncode == 0, done.stdout + done.stderr)
        check("the seed, the count of units (seeds, the empty input, the new ones) and the scratch folder",
              "-seed=7" in args and "-runs=504" in args and args[-1] == "scratch", repr(args))
        environment = [line.split("=", 1)[0] for line in read(target + ".env")]
        check("the target's environment is the runner's own list, the caller's sanitizer options with it",
              sorted(set(environment) - {"PWD", "SHLVL", "_", "OLDPWD"}) ==
              ["HOME", "LC_ALL", "MESA_SHADER_CACHE_DISABLE", "PATH", "QUARN_FUZZ_STATE_DIR", "UBSAN_OPTIONS"],
              repr(environment))
        check("the target starts in its work folder as ./target, whatever the checkout's folder",
              read(target + ".started") == ["./target", os.path.realpath(work)], repr(read(target + ".started")))
        check("the run ends by its count alone: no clock and no reading back of the scratch folder",
              not any(a.startswith("-max_total_time") for a in args) and "-reload=0" in args
              and any(a.startswith("-timeout=") for a in args) and "-print_final_stats=1" in args, repr(args))
        timeouts = [int(a[len("-timeout="):]) for a in args if a.startswith("-timeout=")]
        check("no thread or signal of libFuzzer's own comes among the inputs: no memory-reading thread, and "
              "the hang guard's alarm (every half of its -timeout) beyond a run of a sound length",
              "-rss_limit_mb=0" in args and timeouts and timeouts[-1] >= 600, repr(args))
        seeds = [a for a in args if a.startswith("-seed_inputs=@")]
        listed = read(os.path.join(work, seeds[0][len("-seed_inputs=@"):]))[0].split(",") if seeds else []
        check("every seed input is named relative to the work folder, in name order, with no line break after the last",
              listed == [os.path.relpath(os.path.join(corpus, n), work) for n in ("a-seed", "b-seed", "sub/c-seed")],
              repr(listed))
        check("the scratch folder is empty when the run starts", read(target + ".scratch") == [],
              repr(read(target + ".scratch")))

        target = stand_in(folder, "no-seeds", "exit 0")
        done = run(script, target, os.path.join(folder, "work-no-seeds"), 40, os.path.join(folder, "no-such-corpus"))
        args = read(target + ".args")
        check("a target without seed inputs runs the empty input and its new inputs",
              done.returncode == 0 and "-runs=41" in args and not any(a.startswith("-seed_inputs") for a in args),
              repr(args))

        target = stand_in(folder, "crashes", "echo '==1==ERROR: AddressSanitizer: heap-use-after-free'\n"
                                             ": > \"${prefix}crash-0123abcd\"\nexit 77")
        work = os.path.join(folder, "work-crashes")
        os.makedirs(work)
        with open(os.path.join(work, "crash-earlier"), "w") as f:
            f.write("an earlier run's crash")
        done = run(script, target, work, 10, corpus)
        check("a crash fails the run with the target's status", done.returncode == 77, "status %d" % done.returncode)
        check("the crash is named with the command that replays it, an earlier run's is not",
              ("== replay: %s %s/crash-0123abcd" % (target, work)) in done.stdout and "crash-earlier" not in done.stdout,
              done.stdout)

        comma = os.path.join(folder, "comma-corpus")
        os.makedirs(comma)
        with open(os.path.join(comma, "a,b"), "w") as f:
            f.write("x")
        target = stand_in(folder, "never-run", "exit 0")
        done = run(script, target, os.path.join(folder, "work-comma"), 10, comma)
        check("a seed input whose path holds a comma is refused before the target runs",
              done.returncode == 1 and not os.path.exists(target + ".args") and "a,b" in done.stdout, done.stdout)

        # The repeat check (scripts/tests/fuzz_repeat_check.py) over the same runner: stand-ins that
        # print libFuzzer's progress and closing lines, the same in both runs or not.
        repeat = os.path.join(sys.argv[1], "scripts", "tests", "fuzz_repeat_check.py")

        def progress(differs):
            cov = "case \"$(pwd -P)\" in */b) f='cov: 12 ft: 14' ;; *) f='cov: 11 ft: 13' ;; esac\n" if differs \
                else "f='cov: 11 ft: 13'\n"
            return ("echo \"sanitizer options: $ASAN_OPTIONS\"\n"
                    "echo '#2\tINITED cov: 10 ft: 10 corp: 1/1b exec/s: 0 rss: 30Mb'\n" + cov +
                    "echo \"#9\tNEW    $f corp: 2/2b lim: 4 exec/s: $$ rss: 31Mb L: 1/1 MS: 1 ChangeBit-\"\n"
                    "echo \"#10\tDONE   $f corp: 2/2b lim: 4 exec/s: $$ rss: 31Mb\"\n"
                    "echo 'stat::number_of_executed_units: 10'\necho 'stat::new_units_added: 1'")

        for name, differs in (("repeats", False), ("parts", True)):
            target = stand_in(folder, name, progress(differs))
            work = os.path.join(folder, "work-" + name)
            done = subprocess.run([sys.executable, repeat, work, "sh", script, target, "10", corpus, "7"],
                                  capture_output=True, text=True)
            logs = all(os.path.exists(os.path.join(work, run + ".log")) for run in ("a", "b"))
            if not differs:
                check("two runs with the same figures pass the repeat check (their rates may differ)",
                      done.returncode == 0 and "both runs ran the same inputs" in done.stdout and logs, done.stdout)
                if shutil.which("llvm-symbolizer") and logs:
                    # The first run's symbolizer answers, the second's never does, at paths of one length.
                    given = []
                    for run_name in ("a", "b"):
                        with open(os.path.join(work, run_name + ".log")) as f:
                            line = next((l for l in f if l.startswith("sanitizer options: ")), "")
                        given.append(line.strip().rpartition("external_symbolizer_path=")[2])
                    answers = [subprocess.run([path, "--version"], capture_output=True).returncode if os.path.isfile(path)
                               else None for path in given]
                    check("the repeat check's first run has a working symbolizer, its second one that never answers, "
                          "at paths of one length", answers[0] == 0 and answers[1] not in (0, None)
                          and len(given[0]) == len(given[1]), repr((given, answers)))
            else:
                check("two runs that differ fail the repeat check, which keeps both outputs and names the line "
                      "where they part", done.returncode == 1 and logs and "they part at progress line 2" in done.stdout
                      and "a: #9\tNEW    cov: 11 ft: 13" in done.stdout and "b: #9\tNEW    cov: 12 ft: 14" in done.stdout,
                      done.stdout)
    if FAILURES:
        print("fuzz run cases: %d failure(s)" % len(FAILURES))
        return 1
    print("fuzz run cases: all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
