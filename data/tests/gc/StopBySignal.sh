#!/usr/bin/env bash
# StopBySignal.sh BUNDLE RUN_FOLDER
# Starts a copy of the bundle's player headless for a run far longer than the test (10^8 frames),
# waits until the boot scene's behaviour has logged a few Update lines, then sends SIGTERM (and,
# in a second run, SIGINT). Each run must end through the normal shutdown: the delegate's
# will-terminate line and the headless summary, within 60 s of the signal, with the status that
# tells a signal's end: 128 + its number (143 for SIGTERM, 130 for SIGINT).
set -u
bundle=$1
run=$2

fail() { echo "FAIL: $*"; exit 1; }

stop_with() {
  local signal=$1 expected=$2
  local dir=$run/$signal
  rm -rf "$dir"
  mkdir -p "$dir/home/Documents" "$dir/home/Library/Caches" "$dir/home/Library/Preferences"
  cp -al "$bundle" "$dir/home/Quarn.app" 2>/dev/null || cp -a "$bundle" "$dir/home/Quarn.app"
  env -u DISPLAY -u WAYLAND_DISPLAY "$dir/home/Quarn.app/Quarn" --headless --frames 100000000 \
    >"$dir/out.txt" 2>"$dir/err.txt" &
  local pid=$!
  local waited=0
  until grep -q "^BootBehaviour.Update frame=90 " "$dir/out.txt"; do
    sleep 0.1
    waited=$((waited + 1))
    if [ $waited -ge 600 ] || ! kill -0 $pid 2>/dev/null; then
      kill -KILL $pid 2>/dev/null
      fail "$signal: the player did not reach frame 90 (or ended early)"
    fi
  done
  kill -$signal $pid
  waited=0
  while kill -0 $pid 2>/dev/null; do
    sleep 0.1
    waited=$((waited + 1))
    if [ $waited -ge 600 ]; then
      kill -KILL $pid 2>/dev/null
      fail "$signal: the player did not end within 60 s of the signal"
    fi
  done
  wait $pid
  local status=$?
  [ $status -eq $expected ] || { tail -20 "$dir/err.txt"; fail "$signal: exit status $status, expected $expected"; }
  grep -q "^-> applicationWillTerminate()$" "$dir/out.txt" || fail "$signal: no will-terminate line"
  grep -Eq "^host: [0-9]+ display refreshes, [0-9]+ display-link frames, " "$dir/out.txt" || fail "$signal: no summary line"
  echo "$signal: ended with status $status after $(grep -Eo '[0-9]+ display-link frames' "$dir/out.txt")"
}

stop_with TERM 143
stop_with INT 130
echo "PASS"
