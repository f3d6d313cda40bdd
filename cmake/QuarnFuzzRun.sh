#!/bin/sh
# QuarnFuzzRun.sh TARGET WORK RUNS CORPUS SEED: one fuzz test (cmake/QuarnFuzz.cmake).
# Every input of the seed corpus, then RUNS new inputs made from libFuzzer's seed SEED; the run
# ends by libFuzzer's own count of executed inputs, so the same tree runs the same inputs on an
# idle or a loaded machine and nothing stops it from outside.
#   - the seed inputs are named one by one, in name order (-seed_inputs), so their order does not
#     follow the folder's listing; the new inputs go to WORK/scratch, emptied first, so no run
#     starts from what an earlier one found; files the target itself writes while it runs go to
#     WORK/state (QUARN_FUZZ_STATE_DIR), emptied first too;
#   - -reload=0: the scratch folder is not read back while the run writes it;
#     -purge_allocator_interval=-1: the sanitizer's allocator caches are not emptied by the clock,
#     so the addresses blocks get follow the inputs alone;
#   - -print_funcs=0: nothing is symbolized while the run goes on. libFuzzer builds its "NEW_FUNC"
#     lines on the heap from the symbolizer's answer, so a symbolizer that answered otherwise, late
#     or not at all (a loaded machine) moved every later address and the run took other inputs;
#   - -timeout is a hang guard only, far above what any sound input takes on a loaded machine.
#     libFuzzer checks it by an alarm signal every half of it (and a second), so it is long enough
#     that no run of a sound length meets an alarm: one that came while the target waited (a
#     semaphore, a sleep) would end that wait early and send the target down its retry path, in
#     one run and not the other;
#   - -rss_limit_mb=0: libFuzzer's thread that reads the process's size every second is not
#     started. Its start and its wakes fell among the target's first inputs at moments that
#     followed the machine's load, and the addresses the target's blocks then got with them (one
#     replay in a hundred of a fixed corpus covered otherwise on a loaded machine). The memory
#     guard that stays is libFuzzer's check of each allocation (-malloc_limit_mb=2048, its default
#     limit), which counts bytes, not time;
#   - a crash leaves its input in WORK (crash-<hash>, leak-<hash>, timeout-<hash>, oom-<hash>) and
#     fails the test with libFuzzer's status.
#   - the run has the address space laid out alike each time (setarch -R): the engine's heaps map
#     their pages where the system puts them, and a table ordered or hashed by address would
#     otherwise take other branches from run to run. Where the system refuses that (a container's
#     syscall filter), the run says so and goes on: its count of inputs still repeats, its coverage
#     may not;
#   - the target starts the same way from any checkout, whatever its folder or the caller's
#     environment: from WORK, as ./target (a link), with every path on its command line relative
#     to WORK (the seeds' too: the corpus lies in the source tree, at the same place relative to
#     the build folder in every clone), and with an environment of its own (env -i and a fixed
#     list). The command line and the environment sit at the top of the target's stack, so their
#     lengths move every address below them; with addresses fixed, they alone changed what a
#     run covered.
# The units libFuzzer counts are the empty input it tries first, the seed inputs and the new ones;
# its closing statistics (-print_final_stats=1) give that count as stat::number_of_executed_units.
set -eu
target=$1 work=$2 runs=$3 corpus=$4 seed=$5
timeout=600
mkdir -p "$work"
work=$(cd "$work" && pwd -P)
rm -rf "$work/scratch" "$work/state"
mkdir -p "$work/scratch" "$work/state"
ln -sfn "$target" "$work/target"
# One seed input a line, in byte order of their paths relative to WORK; libFuzzer takes them
# comma-separated.
seeds="$work/seeds.txt"
if [ -d "$corpus" ]; then
  from=$(realpath -m --relative-to="$work" "$corpus")
  ( cd "$work" && find "$from" -type f | LC_ALL=C sort ) > "$seeds.lines"
else
  : > "$seeds.lines"
fi
count=$(wc -l < "$seeds.lines" | tr -d ' ')
if grep -q , "$seeds.lines"; then
  echo "== a seed input's path holds a comma, which libFuzzer's list of seed inputs cannot carry:"
  grep , "$seeds.lines"
  exit 1
fi
total=$(( 1 + count + runs ))
set -- -seed="$seed" -runs="$total" -timeout="$timeout" -rss_limit_mb=0 -malloc_limit_mb=2048 -reload=0 -purge_allocator_interval=-1 -print_final_stats=1 -print_funcs=0 -artifact_prefix=./
if [ "$count" -gt 0 ]; then
  paste -s -d , "$seeds.lines" | tr -d '\n' > "$seeds"
  set -- "$@" -seed_inputs=@seeds.txt
fi
rm -f "$seeds.lines"
# What this run leaves is newer than this mark (an earlier run's crashes stay beside it).
: > "$work/started"
echo "== $count seed inputs of $corpus, then $runs new inputs from seed $seed ($total units with the empty input)"
fixed=""
if setarch "$(uname -m)" -R true 2>/dev/null; then
  fixed="setarch $(uname -m) -R"
else
  echo "== setarch -R is refused here: addresses are laid out at random, so coverage figures may differ between runs"
fi
# The target's environment, the same list on every machine: files a target keeps while it runs
# (FuzzScratchFolder.h) go to WORK/state, under a name that is the same in every run and never left
# over from an earlier one; the sanitizers' options pass through where the caller set them.
set -- PATH=/usr/bin:/bin HOME=/tmp LC_ALL=C MESA_SHADER_CACHE_DISABLE=true QUARN_FUZZ_STATE_DIR=state \
  $fixed ./target "$@" scratch
for name in LSAN_OPTIONS UBSAN_OPTIONS ASAN_OPTIONS; do
  eval "value=\${$name:-}"
  if [ -n "$value" ]; then
    set -- "$name=$value" "$@"
  fi
done
status=0
( cd "$work" && exec env -i "$@" ) || status=$?
if [ "$status" -ne 0 ]; then
  echo "== the run ended with status $status"
  find "$work" -maxdepth 1 -newer "$work/started" \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' \) | LC_ALL=C sort | while IFS= read -r artifact; do
    echo "== replay: $target $artifact"
  done
fi
exit "$status"
