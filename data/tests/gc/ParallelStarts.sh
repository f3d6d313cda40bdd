#!/usr/bin/env bash
# ParallelStarts.sh COUNT JOBS BUNDLE DATABUILD DUMP DATA_SOURCES RUN_FOLDER
# Starts each host that starts the managed runtime COUNT times, JOBS at a time: the player
# (headless, 5 frames, each run in a home of its own holding a linked copy of the bundle), the
# data builder (building the shipped data sources into a folder of its own) and quarn-dump (on the
# bundle's main data). Every start must end with status 0 and without a runtime abort report, each
# within 60 s (a hung start is killed and counts as failed).
# Prints how long each host's starts took.
set -u
count=$1
jobs=$2
bundle=$3
databuild=$4
dump=$5
sources=$6
run=$7

rm -rf "$run"
mkdir -p "$run"

# One start: $1 the host, $2 the run number. Output to the run's own files; status 0 or the
# failure's text on standard output.
start_one() {
  local host=$1 n=$2
  local dir=$run/$host/$n
  mkdir -p "$dir"
  case $host in
    player)
      mkdir -p "$dir/home/Documents" "$dir/home/Library/Caches" "$dir/home/Library/Preferences"
      cp -al "$bundle" "$dir/home/Quarn.app" 2>/dev/null || cp -a "$bundle" "$dir/home/Quarn.app"
      timeout -s KILL 60 env -u DISPLAY -u WAYLAND_DISPLAY "$dir/home/Quarn.app/Quarn" --headless --frames 5 >"$dir/out.txt" 2>"$dir/err.txt"
      ;;
    databuild)
      mkdir -p "$dir/Data"
      ln -s "$bundle/Data/Managed" "$dir/Data/Managed"
      timeout -s KILL 60 "$databuild" "$sources/build.yaml" "$dir/Data" >"$dir/out.txt" 2>"$dir/err.txt"
      ;;
    dump)
      timeout -s KILL 60 "$dump" "$bundle/Data/mainData" >"$dir/out.txt" 2>"$dir/err.txt"
      ;;
  esac
  local status=$?
  if [ $status -ne 0 ] || grep -qE "Cannot transition thread|Native Crash Reporting|Assertion at|\* Assertion" "$dir/out.txt" "$dir/err.txt"; then
    echo "$host start $n: status $status"
    grep -hE "Cannot transition|Assertion|error" "$dir/err.txt" "$dir/out.txt" | head -3
    return 1
  fi
  # A passing start leaves nothing behind.
  rm -rf "$dir"
  return 0
}
export -f start_one
export run bundle databuild dump sources

failed=0
for host in player databuild dump; do
  started=$(date +%s%N)
  if ! seq 1 "$count" | xargs -P "$jobs" -I{} bash -c "start_one $host {}" ; then
    failed=1
  fi
  ended=$(date +%s%N)
  printf '%s: %d starts, %d at a time, %.1f s\n' "$host" "$count" "$jobs" "$(awk "BEGIN { print ($ended - $started) / 1e9 }")"
done
[ $failed -eq 0 ] && echo "PASS" || { echo "FAIL"; exit 1; }
