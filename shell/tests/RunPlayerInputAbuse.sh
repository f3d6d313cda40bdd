#!/bin/bash
# RunPlayerInputAbuse.sh PLAYER HOME SCRATCH [sanitized]
# The real player, headless, given abusive outside input: bad numeric switches, a folder, an endless
# device, a named pipe, oversized, exploding and malformed scripted-input files. Each run has a
# memory limit and a time limit, so a regression fails here instead of eating the machine; each must
# end before launch with its one line and its status (2 for a switch, 1 for an input file).
# The memory limit is one on the address space (ulimit -v), except for a player built with
# AddressSanitizer (the fourth argument "sanitized"): its shadow memory is one reserved range of
# several TiB, which no useful address-space limit admits, so the sanitizer's own bound on the
# resident memory takes its place (hard_rss_limit_mb: the run is ended with a report as soon as
# it holds more).
set -u
player=$1 home=$2 scratch=$3 build=${4:-}
rm -rf "$scratch" && mkdir -p "$scratch/folder"
# A named pipe nobody writes: opening it to read would wait for a writer for ever.
mkfifo "$scratch/pipe"
# Every run here ends before launch, which needs less than 128 MiB of address space (a launched
# player about 1.7 GiB); expanding the swipes of bad-second-line.txt into memory before its second
# line is checked would take about 1 GiB, and reading /dev/zero whole never ends.
limit_mb=512
failures=0
# Runs the player under the memory and time limits.
limited() {
    if [ "$build" = sanitized ]; then
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}hard_rss_limit_mb=$limit_mb" exec timeout 60 "$player" "$@"
    else
        ulimit -v $((limit_mb * 1024))
        exec timeout 60 "$player" "$@"
    fi
}

# A minute-long swipe, then a bad second line, then more swipes: 59 KB of text.
{
    echo "0 swipe 10 10 200 200 60"
    echo "61 pinch 1 2"
    for i in $(seq 2 2000); do echo "$((i * 61)) swipe 10 10 200 200 60"; done
} > "$scratch/bad-second-line.txt"
# 300 minute-long swipes: a million events from 8 KB.
for i in $(seq 0 299); do echo "$((i * 61)) swipe 10 10 200 200 60"; done > "$scratch/exploding.txt"
# Two MiB of comments.
head -c 2097152 /dev/zero | tr '\0' '#' > "$scratch/oversized.txt"
# A NUL in a number.
printf '0 tap 1\0002 3\n' > "$scratch/nul.txt"

# expect STATUS 'ERE of the stderr line' ARGUMENTS...
expect() {
    local status=$1 pattern=$2
    shift 2
    local err
    err=$( (limited --headless --home "$home" "$@") 2>&1 >/dev/null)
    local rc=$?
    if [ $rc -ne "$status" ] || ! printf '%s\n' "$err" | grep -Eq -- "$pattern"; then
        echo "FAILED: $* ended with $rc (expected $status and a line matching: $pattern)"
        printf '%s\n' "$err" | tail -5
        failures=$((failures + 1))
    else
        echo "ok: $* -> $rc"
    fi
}

frames="^host: --frames takes a whole number from 1 to 2147483647, not"
expect 2 "$frames '-1'\$" --frames -1
expect 2 "$frames '99999999999'\$" --frames 99999999999
expect 2 "$frames 'abc'\$" --frames abc
expect 2 "$frames '1e20'\$" --frames 1e20
expect 2 "^host: --frames needs a whole number from 1 to 2147483647\$" --frames
expect 2 "^host: --frame-every takes a whole number from 1 to 2147483647, not '0'\$" --frames 3 --frame-every 0
expect 2 "^host: --job-workers takes a whole number from 0 to 128, not '-5'\$" --job-workers -5
expect 2 "^host: --alert-button takes a whole number from 0 to 999, not 'yes'\$" --alert-button yes
expect 1 "^host: $scratch/folder: is a folder, not an input file\$" --frames 3 --input "$scratch/folder"
expect 1 "^host: /dev/zero: is a device, not an input file\$" --frames 3 --input /dev/zero
expect 1 "^host: $scratch/pipe: is a named pipe, not an input file\$" --frames 3 --input "$scratch/pipe"
expect 1 "^host: $scratch/oversized.txt: the input file is larger than 1048576 bytes\$" --frames 3 --input "$scratch/oversized.txt"
expect 1 "^host: $scratch/bad-second-line.txt line 2: unknown command 'pinch': 61 pinch 1 2\$" \
    --frames 3 --input "$scratch/bad-second-line.txt"
expect 1 "^host: $scratch/exploding.txt line 278: the input comes to more than 1000000 events: " \
    --frames 3 --input "$scratch/exploding.txt"
expect 1 "^host: $scratch/nul.txt line 1: '1\\\\x002' is not a number: " --frames 3 --input "$scratch/nul.txt"
expect 1 "^host: $scratch/missing.txt: cannot read the input file\$" --frames 3 --input "$scratch/missing.txt"

rm -rf "$scratch"
[ $failures -eq 0 ] || { echo "$failures of the abusive runs went wrong"; exit 1; }
