#!/usr/bin/env bash
# StopStuckFrame.sh BUNDLE RUN_FOLDER [CASE]
# Starts a copy of the bundle's player headless for a run far longer than the test, waits until
# its behaviour is stuck in Update (frame 30, after storing preferences), then, by CASE:
#   signals (the default)  one SIGTERM (and, in a second run, one SIGINT): the player must end
#                with 128 + the signal's number and one line saying the watchdog ended it, no
#                sooner than the run loop's 4 s of grace after the signal;
#   second     a second player started on the stuck one's home ends at once with status 2 and one
#                line naming the home and the first player's process; then one SIGTERM as above;
#   busy       one SIGTERM while a few busy processes share the player's one processor (both pinned
#                to it): the same.
# How soon after its grace the watchdog ends the player is the scheduler's to say (the player aims
# at 5 s from the signal, which a loaded machine does not always let it keep), so no case bounds
# the time from above: 30 s is only the hang guard.
# Every case ends with a next run in the same home, which must read back what the stuck frame stored.
set -u
bundle=$1
run=$2
case=${3:-signals}
grace=4.0  # seconds: the run loop's grace before the watchdog ends the player
hogs=()
# Seconds on the system's monotonic clock, the one the player counts its grace on (the wall
# clock may step while the test waits).
now() {
  python3 -c 'import time; print("%.6f" % time.monotonic())'
}
stop_hogs() {
  local hog
  for hog in "${hogs[@]}"; do kill -KILL "$hog" 2>/dev/null; done
  for hog in "${hogs[@]}"; do wait "$hog" 2>/dev/null; done
  hogs=()
}
trap stop_hogs EXIT

fail() { echo "FAIL: $*"; exit 1; }

# stop_with SIGNAL STATUS [second|busy]
stop_with() {
  local signal=$1 expected=$2 extra=${3:-}
  local dir=$run/$signal${extra:+-$extra}
  rm -rf "$dir"
  mkdir -p "$dir/home/Documents" "$dir/home/Library/Caches" "$dir/home/Library/Preferences"
  cp -al "$bundle" "$dir/home/Quarn.app" 2>/dev/null || cp -a "$bundle" "$dir/home/Quarn.app"
  local player=$dir/home/Quarn.app/Quarn
  local pin=()
  if [ "$extra" = busy ]; then
    # The first processor this test may run on: the player and the busy processes share it.
    local cpu
    cpu=$(taskset -pc $$ | sed 's/.*: *//' | cut -d, -f1 | cut -d- -f1)
    pin=(taskset -c "$cpu")
  fi
  env -u DISPLAY -u WAYLAND_DISPLAY "${pin[@]}" "$player" --headless --frames 100000000 >"$dir/out.txt" 2>"$dir/err.txt" &
  local pid=$!
  local waited=0
  until grep -q "^StuckUpdate stuck at frame 30$" "$dir/out.txt"; do
    sleep 0.1
    waited=$((waited + 1))
    if [ $waited -ge 900 ] || ! kill -0 $pid 2>/dev/null; then
      kill -KILL $pid 2>/dev/null
      tail -20 "$dir/err.txt"
      fail "$signal: the behaviour did not get stuck at frame 30 (or the player ended early)"
    fi
  done
  # It logs just before its endless loop; give it a moment inside.
  sleep 0.5
  if [ "$extra" = second ]; then
    # The home is the player's own folder as the kernel names it (links resolved).
    local home again_status
    home=$(cd "$dir/home" && pwd -P)
    env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$player" --headless --frames 5 >"$dir/second-out.txt" 2>"$dir/second-err.txt"
    again_status=$?
    [ $again_status -eq 2 ] || { tail -20 "$dir/second-err.txt"; kill -KILL $pid; fail "second: the second player ended with $again_status, expected 2"; }
    [ "$(cat "$dir/second-err.txt")" = "host: the home $home is in use by the player with process $pid" ] &&
      [ ! -s "$dir/second-out.txt" ] ||
      { cat "$dir/second-out.txt" "$dir/second-err.txt"; kill -KILL $pid; fail "second: the second player did not end with its one line"; }
    kill -0 $pid 2>/dev/null || fail "second: the first player ended when the second one started"
    echo "second: a second player on the home ended with status 2 and its one line"
  fi
  if [ "$extra" = busy ]; then
    local n
    for n in 1 2 3 4; do
      "${pin[@]}" bash -c 'while :; do :; done' &
      hogs+=($!)
    done
  fi
  local start
  start=$(now)
  kill -$signal $pid
  # A hang guard only: 600 sleeps of 0.05 s are at least 30 s, however loaded the machine.
  local polls=0
  while kill -0 $pid 2>/dev/null; do
    sleep 0.05
    polls=$((polls + 1))
    if [ $polls -ge 600 ]; then
      kill -KILL $pid 2>/dev/null
      fail "$signal: the player was still running 30 s after the signal"
    fi
  done
  wait $pid
  local status=$?
  stop_hogs
  local took
  took=$(awk -v s="$start" -v n="$(now)" 'BEGIN { printf "%.3f", n - s }')
  [ $status -eq $expected ] || { tail -20 "$dir/err.txt"; fail "$signal: exit status $status, expected $expected"; }
  # The watchdog counts its grace from the signal on the monotonic clock: it never ends the player
  # sooner, however the threads are scheduled.
  awk -v t="$took" -v g="$grace" 'BEGIN { exit !(t >= g) }' ||
    fail "$signal: the player ended $took s after the signal, within the run loop's $grace s of grace"
  local lines
  lines=$(grep -c "^host: the run loop did not end within 4 s of signal [0-9]*; writing the preferences and ending$" "$dir/err.txt")
  [ "$lines" = 1 ] || { cat "$dir/err.txt"; fail "$signal: expected the watchdog's line once, found it $lines times"; }
  ! grep -q "preferences could not be written" "$dir/err.txt" || { cat "$dir/err.txt"; fail "$signal: the preferences were not written"; }

  # The next run reads back what the stuck frame stored, through the player's own preferences.
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 120 "$player" --headless --frames 5 >"$dir/out2.txt" 2>"$dir/err2.txt"
  local again=$?
  [ $again -eq 0 ] || { tail -20 "$dir/err2.txt"; fail "$signal: the second run ended with $again"; }
  grep -q "^StuckUpdate read back frame=30 text=stored in the frame that never ended$" "$dir/out2.txt" ||
    { grep StuckUpdate "$dir/out2.txt"; fail "$signal: the second run did not read back the stuck frame's preferences"; }
  echo "$signal: ended with status $status $took s after the signal, its preferences read back"
}

case $case in
  signals) stop_with TERM 143; stop_with INT 130 ;;
  second) stop_with TERM 143 second ;;
  busy) stop_with TERM 143 busy ;;
  *) fail "no case '$case' (signals, second, busy)" ;;
esac
echo "PASS"
