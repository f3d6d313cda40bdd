# Sourced by ./test and ./play (bash), in the checkout's root: the checkout's build lock.
#   quarn_build_lock    holds the lock on .build.lock (flock) from here on, so that two runs in one
#                       clone never write the same build folders at once: a second run waits for
#                       the first, saying so in one line. A run started by one that holds it (a test
#                       that runs ./play) goes on under its lock. The lock ends with the last
#                       process holding it, so one left by a run that died blocks nobody.
#   quarn_build_unlock  lets it go (./play, before the player runs).
quarn_build_lock() {
  if [ "${QUARN_BUILD_LOCK_HELD:-}" = "$PWD" ]; then
    return 0
  fi
  # Opened to append: an open that truncated it would mark the file changed at every run.
  exec 9>>"$PWD/.build.lock"
  if ! flock -n 9; then
    echo "another ./test or ./play is building in this checkout; waiting for it" >&2
    flock 9
  fi
  export QUARN_BUILD_LOCK_HELD="$PWD"
}
quarn_build_unlock() {
  exec 9>&-
  unset QUARN_BUILD_LOCK_HELD
}
