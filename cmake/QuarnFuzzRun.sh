#!/bin/sh
# QuarnFuzzRun.sh TARGET WORK SECONDS CORPUS SEED: one fuzz test (cmake/QuarnFuzz.cmake).
#   1. every input of the seed corpus and of the scratch corpus once (-runs=0), timed;
#   2. both corpora again as the start of a run of new inputs. The run is stopped (TERM, which
#      libFuzzer ends like an interrupt) SECONDS after it finished its corpus (its "INITED"
#      line), so SECONDS go to new inputs however long the corpus takes on a loaded machine. Its
#      own -max_total_time is only a cap (three corpus passes and the new inputs); a run that
#      reaches the cap before its SECONDS fails. libFuzzer ends an interrupt from its signal
#      handler, which allocates: a run stopped while a thread held the allocator's lock can hang
#      there, after its last words. Such a run is killed 20 s after the stop and counts as stopped;
#      so does one whose hang libFuzzer's own -timeout ends first (its report's stack runs through
#      the interrupt handler).
# New inputs go to WORK/scratch; a crash leaves its input in WORK (crash-<hash>). Any failure of
# either run fails the test.
set -eu
target=$1 work=$2 seconds=$3 corpus=$4 seed=$5
mkdir -p "$work/scratch"
start=$(date +%s)
echo "== corpus pass: every input of $corpus and $work/scratch"
"$target" -runs=0 -timeout=10 -artifact_prefix="$work/" "$work/scratch" "$corpus"
corpus_seconds=$(( $(date +%s) - start + 1 ))
cap=$(( corpus_seconds * 3 + seconds + 30 ))
echo "== corpus pass done in at most $corpus_seconds s; fuzzing $seconds s beyond the corpus (cap $cap s)"
status_file="$work/status"
inited_file="$work/inited"
stopped_file="$work/stopped"
hung_file="$work/hung"
fifo="$work/output"
rm -f "$status_file" "$inited_file" "$stopped_file" "$hung_file" "$fifo"
mkfifo "$fifo"
"$target" -seed="$seed" -max_total_time="$cap" -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$work/" "$work/scratch" "$corpus" >"$fifo" 2>&1 &
fuzzer=$!
stopper=
while IFS= read -r line; do
  printf '%s\n' "$line"
  case $line in
    *INITED*)
      if [ ! -e "$inited_file" ]; then
        date +%s > "$inited_file"
        # The stop is marked by the stopper itself too: a target that quiets standard error
        # while it works can swallow libFuzzer's "run interrupted" line.
        ( sleep "$seconds"; : > "$stopped_file"; kill -TERM "$fuzzer"; sleep 20; kill -KILL "$fuzzer" ) >/dev/null 2>&1 &
        stopper=$!
      fi
      ;;
    *"libFuzzer: run interrupted; exiting"*)
      [ -e "$inited_file" ] && : > "$stopped_file"
      ;;
    *"in fuzzer::Fuzzer::InterruptCallback"*)
      [ -e "$stopped_file" ] && : > "$hung_file"
      ;;
  esac
done <"$fifo"
if wait "$fuzzer"; then echo 0 > "$status_file"; else echo $? > "$status_file"; fi
[ -n "$stopper" ] && kill "$stopper" 2>/dev/null || true
rm -f "$fifo"
end=$(date +%s)
status=$(cat "$status_file")
if [ ! -e "$inited_file" ]; then
  echo "== the run ended (status $status) before it finished its corpus"
  [ "$status" -eq 0 ] && status=1
  exit "$status"
fi
ran=$(( end - $(cat "$inited_file") ))
echo "== new inputs ran $ran s beyond the corpus ($seconds s asked)"
# Stopped: libFuzzer ends an interrupt with its status 72, or hung in its exit and was killed.
if [ -e "$stopped_file" ]; then
  case $status in
    72) ;;
    137) echo "== the run did not end within 20 s of its stop; killed after its new inputs had run" ;;
    *)
      [ -e "$hung_file" ] || exit "$status"
      echo "== the run hung in its interrupt handler after its stop (ended by its timeout, status $status)"
      ;;
  esac
  [ "$ran" -ge "$seconds" ] && exit 0
  exit 1
fi
if [ "$status" -eq 0 ] && [ "$ran" -lt "$seconds" ]; then
  echo "== the run reached its cap of $cap s before its $seconds s of new inputs"
  exit 1
fi
exit "$status"
