#!/usr/bin/env bash
# play_signal.sh PLAY BUILD_DIR RUNS
# ./play ends the player it starts: a long headless game from ./play --no-build, then SIGTERM to
# ./play itself (status 143), and in a second run SIGINT to its whole process group, as a Ctrl-C in
# the terminal sends it (status 130). Each run must end through the player's normal shutdown (its
# will-terminate line), leave no process of the group running and write nothing into the source
# tree.
set -u
play=$1
build=$2
runs=$3
src=$(cd "$(dirname "$play")" && pwd)
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$runs"
mkdir -p "$runs"
export QUARN_BUILD_DIR=$build MONO_CRASH_NOFILE=1
stamp=$runs/stamp
touch "$stamp"
sleep 1

stop_with() {
  local signal=$1 target=$2 expected=$3
  local dir=$runs/$signal
  mkdir -p "$dir"
  # A session of its own: ./play's process ID is its process group's too.
  env -u DISPLAY -u WAYLAND_DISPLAY setsid "$play" --no-build --home "$dir/home" --headless -game-log -start-game -game-seed 7 \
    --frames 100000000 >"$dir/out.txt" 2>"$dir/err.txt" &
  local pid=$!
  local waited=0
  until grep -qs "^LOG n=0 dir=- result=start " "$dir/out.txt"; do
    sleep 0.1
    waited=$((waited + 1))
    if [ $waited -ge 600 ] || ! kill -0 $pid 2>/dev/null; then
      kill -KILL -- -$pid 2>/dev/null
      tail -20 "$dir/err.txt"
      fail "$signal: the game did not start (or ./play ended early)"
    fi
  done
  if [ "$target" = group ]; then kill -$signal -- -$pid; else kill -$signal $pid; fi
  waited=0
  while kill -0 $pid 2>/dev/null; do
    sleep 0.1
    waited=$((waited + 1))
    if [ $waited -ge 600 ]; then
      kill -KILL -- -$pid 2>/dev/null
      fail "$signal: ./play did not end within 60 s of the signal"
    fi
  done
  wait $pid
  local status=$?
  [ $status -eq $expected ] || { tail -20 "$dir/err.txt"; fail "$signal to the $target: exit status $status, expected $expected"; }
  grep -q "^-> applicationWillTerminate()$" "$dir/out.txt" || fail "$signal to the $target: no will-terminate line"
  sleep 0.2
  if kill -0 -- -$pid 2>/dev/null; then
    ps -o pid,pgid,args -g $pid
    kill -KILL -- -$pid 2>/dev/null
    fail "$signal to the $target: a process of ./play's group is still running"
  fi
  if pgrep -f "$dir/home/Quarn.app/Quarn" >/dev/null; then
    kill -KILL $(pgrep -f "$dir/home/Quarn.app/Quarn") 2>/dev/null
    fail "$signal to the $target: a player is still running"
  fi
  echo "$signal to the $target: status $status, the player's will-terminate line, no player left"
}

stop_with TERM process 143
stop_with INT group 130

# Nothing new or changed in the source tree (git's own folder and every build folder aside: this
# one's, and any other a developer builds in beside it, which a build running meanwhile writes).
prune=(-path "$src/.git" -o -path "$(cd "$build" && pwd)")
for cache in "$src"/*/CMakeCache.txt; do
  [ -f "$cache" ] && prune+=(-o -path "$(dirname "$cache")")
done
written=$(find "$src" \( "${prune[@]}" \) -prune -o -newer "$stamp" -print)
[ -z "$written" ] || fail "./play wrote into the source tree: $written"
echo "PASS"
