#!/bin/sh
# QuarnFuzzRun.sh TARGET WORK SECONDS CORPUS SEED: one fuzz test (cmake/QuarnFuzz.cmake).
#   1. every input of the seed corpus and of the scratch corpus once (-runs=0), timed;
#   2. both corpora again as the start of a run of new inputs whose total time is the first pass's
#      time plus SECONDS (and 2 s to spare), so that at least SECONDS go to new inputs whatever the
#      corpus costs. The log says when the second pass finished its corpus ("INITED") and how long
#      the new inputs ran after it.
# New inputs go to WORK/scratch; a crash leaves its input in WORK (crash-<hash>). Any failure of
# either run fails the test.
set -eu
target=$1 work=$2 seconds=$3 corpus=$4 seed=$5
mkdir -p "$work/scratch"
start=$(date +%s)
echo "== corpus pass: every input of $corpus and $work/scratch"
"$target" -runs=0 -timeout=10 -artifact_prefix="$work/" "$work/scratch" "$corpus"
corpus_seconds=$(( $(date +%s) - start + 1 ))
total=$(( corpus_seconds + seconds + 2 ))
echo "== corpus pass done in at most $corpus_seconds s; fuzzing with -max_total_time=$total"
status_file="$work/status"
inited_file="$work/inited"
rm -f "$status_file" "$inited_file"
{
  "$target" -seed="$seed" -max_total_time="$total" -timeout=10 -print_final_stats=1 -artifact_prefix="$work/" \
    "$work/scratch" "$corpus" 2>&1 && echo 0 > "$status_file" || echo $? > "$status_file"
} | while IFS= read -r line; do
  printf '%s\n' "$line"
  case $line in
    *INITED*) [ -e "$inited_file" ] || date +%s > "$inited_file" ;;
  esac
done
end=$(date +%s)
status=$(cat "$status_file")
if [ -e "$inited_file" ]; then
  echo "== new inputs ran $(( end - $(cat "$inited_file") )) s beyond the corpus (at least $seconds s asked)"
fi
exit "$status"
