#!/bin/sh
# What the door says while it sets up, on the sysop's own terminal: the door started by hand at
# a terminal (a detached tmux session on a private server, 80 x 25), once for each message. The
# message is on the terminal while its pause lasts (before the door has ended), and on standard
# error once the door has gone; the exit code is 0.
# - dropfile: BBSTYPE DOORSYS without DOOR.SYS, standard I/O on /dev/null: the progress line
#   and the error.
# - invalid: an invalid line in sonx.ctl, standard I/O on /dev/null.
# - log: a LOGFILE that cannot be opened, standard I/O on /dev/null (the caller's line, which
#   ends the session at once as a hang-up).
# - missing: no sonx.ctl, standard I/O on the terminal: the message, then the door ends (it
#   gives no local session on a terminal it cannot tell from a BBS's).
# Usage: door_setup_screen_test.sh path/to/sonavex
set -u
door=$1
case $door in /*) ;; *) door=$(pwd)/$door ;; esac
tmux_name=setup
screen() { tm capture-pane -p -t "$run" "$@"; }
. "$(dirname "$0")/tmux_harness.sh"

shows() { screen | grep -qF -- "$1"; }
wait_for() { wait_until shows "$1"; }
running() { [ ! -e "$work/$run/rc" ]; }

cat >"$work/tmux.conf" <<EOF
set -g default-terminal xterm-256color
set -g status off
set -g remain-on-exit on
EOF

# One run in its own directory: the door on standard I/O of /dev/null (null) or of the
# terminal (terminal), standard error to a file; its exit code afterwards.
cat >"$work/session.sh" <<'EOF'
cd "$1"
if [ "$2" = null ]; then
  sh -c 'echo $$ >pid; exec "$1" </dev/null >/dev/null 2>err' sh "$3"
else
  sh -c 'echo $$ >pid; exec "$1" 2>err' sh "$3"
fi
echo $? >rc
echo DOOR-RUN-DONE
exec sleep 600
EOF

start_run() {
  run=$1
  tm new-session -d -s "$run" -x 80 -y 25 "sh $work/session.sh $work/$run $2 $door"
}

# The message on the screen while the door still runs, then the door's end with code 0 and the
# message on its standard error.
expect_shown_then_end() {
  wait_for "$1" || fail "not on the terminal: $1"
  running || fail "shown only after the door had ended: $1"
  wait_until [ -s "$work/$run/rc" ] || { fail "the door did not end"; return; }
  [ "$(cat "$work/$run/rc")" = 0 ] || fail "the door ended with code $(cat "$work/$run/rc")"
  grep -qxF -- "$1" "$work/$run/err" || fail "not on standard error: $(cat "$work/$run/err")"
}

mkdir "$work/dropfile" "$work/invalid" "$work/log" "$work/missing"
printf 'BBSTYPE DOORSYS\r\n' >"$work/dropfile/sonx.ctl"
printf 'BBSTYPE DOORSYS\r\nSTATUS YES\r\n' >"$work/invalid/sonx.ctl"
printf 'BBSTYPE DOORSYS\r\nLOGFILE nodir/door.log\r\n' >"$work/log/sonx.ctl"
printf 'COM1:\r\n\r\n\r\n\r\n38400\r\n' >"$work/log/DOOR.SYS"

start_run dropfile null
wait_for 'Opening "DOOR.SYS".' || fail "the progress line is not on the terminal"
expect_shown_then_end "ERROR: Cannot load DOOR.SYS"

start_run invalid null
expect_shown_then_end "ERROR: Invalid parameter"

start_run log null
wait_for "Sonavex: cannot open the log nodir/door.log" || fail "the log's failure is not shown"
running || fail "the log's failure shown only after the door had ended"
wait_until [ -s "$work/log/rc" ] || fail "the door did not end"
grep -qF "Sonavex: cannot open the log nodir/door.log: No such file or directory; going on" \
  "$work/log/err" || fail "not on standard error: $(cat "$work/log/err")"

start_run missing terminal
wait_for "ERROR: Configuration file, sonx.ctl, is missing!" ||
  fail "the missing sonx.ctl is not on the terminal"
running || fail "the missing sonx.ctl shown only after the door had ended"
wait_until [ -s "$work/missing/rc" ] || fail "the door did not end"
shows "Local Logon" && fail "a local logon without sonx.ctl"
[ "$(cat "$work/missing/rc")" = 0 ] || fail "the door ended with code $(cat "$work/missing/rc")"
grep -qxF "ERROR: Configuration file, sonx.ctl, is missing!" "$work/missing/err" ||
  fail "not on standard error: $(cat "$work/missing/err")"

finish "door setup screen test"
