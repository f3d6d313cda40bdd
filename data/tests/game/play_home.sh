#!/usr/bin/env bash
# play_home.sh PLAY BUILD_DIR RUNS
# ./play --home on a folder that does not exist yet, and on an empty one: a fresh home is laid out
# (the build's bundle linked in, empty Documents and Library) and the game starts in it; on a file:
# one line on standard error, nothing on standard output, exit status 2.
set -u
play=$1
build=$2
runs=$3
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$runs"
mkdir -p "$runs/empty"
export QUARN_BUILD_DIR=$build MONO_CRASH_NOFILE=1
for home in "$runs/new/home" "$runs/empty"; do
  env -u DISPLAY -u WAYLAND_DISPLAY "$play" --no-build --home "$home" --headless -game-log -start-game -game-seed 5 --frames 60 \
    >"$runs/out.txt" 2>"$runs/err.txt"
  status=$?
  [ $status -eq 0 ] || { tail -20 "$runs/err.txt"; fail "$home: status $status"; }
  grep -q "^LOG n=0 dir=- result=start " "$runs/out.txt" || { tail -20 "$runs/out.txt"; fail "$home: the game did not start"; }
  [ -x "$home/Quarn.app/Quarn" ] || fail "$home: no bundle laid out"
  for d in Documents Library/Caches Library/Preferences; do
    [ -d "$home/$d" ] || fail "$home: no $d"
  done
  [ -s "$home/Library/Preferences/quarn.defaults" ] || fail "$home: no preferences written"
  echo "$home: a fresh home, the game started"
done
touch "$runs/file"
env -u DISPLAY -u WAYLAND_DISPLAY "$play" --no-build --home "$runs/file" --headless >"$runs/out.txt" 2>"$runs/err.txt"
status=$?
[ $status -eq 2 ] || fail "a file as the home: status $status, expected 2"
[ "$(wc -l <"$runs/err.txt")" -eq 1 ] || { cat "$runs/err.txt"; fail "a file as the home: expected one line on standard error"; }
[ ! -s "$runs/out.txt" ] || { head "$runs/out.txt"; fail "a file as the home: the player printed on standard output"; }
echo "a file: $(cat "$runs/err.txt") (status 2)"
echo "PASS"
