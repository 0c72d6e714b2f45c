# Sourced by the tests that drive a program on a real terminal. Before sourcing, set tmux_name
# (the private tmux server is sonavex-$tmux_name-<pid>) and define screen, which prints what the
# test looks at. Gives $work (a scratch directory for tmux.conf and the run's files, removed at
# the end together with the server), tm, fail, wait_until and finish; skips the test (exit 77)
# where tmux is missing.
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed: skipped"; exit 77; }
unset TMUX
work=$(mktemp -d)
server="sonavex-$tmux_name-$$"
failures=0

tm() { LC_ALL=C.UTF-8 tmux -L "$server" -f "$work/tmux.conf" "$@"; }
cleanup() {
  tm kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# A failed check, named with the run ($run) where the test has several, and the screen.
fail() {
  echo "FAIL${run:+ ($run)}: $*"
  echo "--- screen:"
  screen
  echo "---"
  failures=$((failures + 1))
}

# Polls up to 20 seconds for a condition (a command); every 0.1 s.
wait_until() {
  i=0
  while [ $i -lt 200 ]; do
    "$@" && return 0
    sleep 0.1
    i=$((i + 1))
  done
  return 1
}

# The verdict of the test named $1; exit code 1 when a check failed.
finish() {
  if [ $failures -ne 0 ]; then
    echo "$1: $failures checks failed"
    exit 1
  fi
  echo "$1: all checks passed"
}
