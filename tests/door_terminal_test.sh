#!/bin/sh
# The door at the sysop's own terminal: `sonavex /L` in a detached tmux session on a private
# server, 80 x 25. The first run goes through the local logon, the title screen and the main
# menu, checks the status row on the bottom row, the help screen of Alt-H and the time arrows,
# then quits with Q through the closing screen. The second run is ended by SIGTERM at the menu.
# After each the exit code is 0, nothing went to standard error, the terminal's modes are as
# before and a shell prompt works.
# Usage: door_terminal_test.sh path/to/sonavex
set -u
door=$1
case $door in /*) ;; *) door=$(pwd)/$door ;; esac
tmux_name=door
screen() { tm capture-pane -p -t "$run" "$@"; }
. "$(dirname "$0")/tmux_harness.sh"

bottom_row() { screen | sed -n 25p; }
shows() { screen | grep -qF -- "$1"; }
shows_not() { ! shows "$1"; }
bottom_shows() { bottom_row | grep -qF -- "$1"; }
# The status row's time field: the minutes left from column 70.
minutes_are() { [ "$(bottom_row | cut -c70- | cut -d: -f1)" = "$1" ]; }
wait_for() { wait_until shows "$1"; }

cat >"$work/tmux.conf" <<EOF
set -g default-terminal xterm-256color
set -g status off
set -g remain-on-exit on
EOF

printf 'SYSOPFIRST Orvel\r\nSYSOPLAST Varko\r\nBBSTYPE LOCAL\r\nSTATUS ON\r\n' >"$work/sonx.ctl"

# One run of the door in its own tmux session: the terminal's modes before and after, the exit
# code, then an interactive shell whose prompt shows the terminal still works.
cat >"$work/session.sh" <<'EOF'
cd "$1"
name=$2
stty -a >"$name.stty.before"
sh -c 'echo $$ >"$1.pid"; exec "$2" /L 2>"$1.err"' sh "$name" "$3"
echo $? >"$name.rc"
stty -a >"$name.stty.after"
echo DOOR-RUN-DONE
PS1='e2e-prompt$ ' exec sh -i
EOF

start_run() {
  run=$1
  tm new-session -d -s "$run" -x 80 -y 25 "sh $work/session.sh $work $run $door"
}

# The characters pasted at the title screen's prompt: far more than the keyboard buffer's 64 keys.
pasted_count=199
pasted_shows() { [ "$(screen | tr -cd '~' | wc -c)" -eq $pasted_count ] && shows "~#"; }

# The local logon: Enter takes the sysop's name; then the title screen, and Enter to the menu.
# With "paste", a paste at the title screen's prompt is echoed whole before the Enter.
log_on_to_menu() {
  wait_for "Local Logon" || fail "the local logon did not appear"
  wait_for "(or leave blank for Orvel Varko):" || fail "the logon's question"
  tm send-keys -t "$run" Enter
  wait_for "P R E S E N T S" || fail "the title screen did not appear"
  wait_for "Please Press [ENTER]" || fail "the title screen's prompt"
  if [ "${1:-}" = paste ]; then
    tm send-keys -t "$run" -l "$(printf "%${pasted_count}s" "" | tr ' ' '~')#"
    wait_until pasted_shows ||
      fail "a paste of $((pasted_count + 1)) characters: $(screen | tr -cd '~#' | wc -c) arrived"
  fi
  tm send-keys -t "$run" Enter
  wait_for "Please Type a command letter" || fail "the main menu did not appear"
  wait_for "[Q] Quit to BBS" || fail "the menu's Q item"
}

# The door's end: code 0, nothing on standard error, the modes as before, a working prompt.
expect_clean_end() {
  wait_until [ -s "$work/$run.rc" ] || { fail "the door did not end"; return; }
  [ "$(cat "$work/$run.rc")" = 0 ] || fail "the door ended with code $(cat "$work/$run.rc")"
  [ -s "$work/$run.err" ] && fail "standard error: $(head -c 2000 "$work/$run.err")"
  wait_for "DOOR-RUN-DONE" || fail "the shell's screen did not come back"
  if ! diff "$work/$run.stty.before" "$work/$run.stty.after" >/dev/null 2>&1; then
    fail "terminal modes not restored: $(diff "$work/$run.stty.before" "$work/$run.stty.after")"
  fi
  wait_for "e2e-prompt$" || fail "no shell prompt"
  tm send-keys -t "$run" 'echo prompt-works-$((6 * 7))' Enter
  wait_for "prompt-works-42" || fail "the shell did not run a typed command"
  [ "$(tm display-message -p -t "$run" '#{cursor_flag}')" = 1 ] || fail "cursor left hidden"
}

# First run: the sysop's session, a paste, Alt-H, the arrows, Ctrl-C, Q.
start_run local
log_on_to_menu paste
wait_until bottom_shows "ORVEL VARKO" || fail "the caller's name on the bottom row"
bottom_shows "Sonavex Version 2.1 - Node 1" || fail "door name and node on the bottom row"
case "$(bottom_row)" in
"ORVEL VARKO"*) ;;
*) fail "the name does not start the bottom row: $(bottom_row)" ;;
esac
[ "$(bottom_row | cut -c26-53)" = "Sonavex Version 2.1 - Node 1" ] ||
  fail "door name and node not centred on column 40: $(bottom_row)"
wait_until minutes_are 119 || fail "120 minutes of a local logon, shown as 119:ss"

tm send-keys -t "$run" M-h
wait_for "Lintelcore Hot-Key Help Info" || fail "Alt-H did not show the help screen"
for text in "UP-ARR: Time limit + 2" "DN-ARR: Time limit - 2" "ALT-C:  Forced Chat" \
  "ALT-D:  Drop To Dos" "ALT-H:  Help" "ALT-I:  System Info" "- Any key to continue -"; do
  shows "$text" || fail "the help screen lacks: $text"
done
shows_not "Please Type a command letter" || fail "the menu still showing under the help"
tm send-keys -t "$run" x
wait_until shows_not "Lintelcore Hot-Key Help Info" || fail "a key did not leave the help screen"
wait_for "Please Type a command letter" || fail "the menu did not come back after the help"

tm send-keys -t "$run" Up
wait_until minutes_are 121 || fail "the up arrow did not add two minutes: $(bottom_row)"
tm send-keys -t "$run" Down Down
wait_until minutes_are 117 || fail "two down arrows did not take four minutes: $(bottom_row)"
shows "Please Type a command letter" || fail "the arrows changed the menu"

# Ctrl-C is a key at the door's own terminal, not a way out: the menu stays.
tm send-keys -t "$run" C-c
sleep 0.3
[ ! -e "$work/local.rc" ] || fail "Ctrl-C ended the local session"
shows "Please Type a command letter" || fail "Ctrl-C left the menu"

tm send-keys -t "$run" q
wait_for "Run-Out Groove" || fail "the closing screen did not appear"
tm send-keys -t "$run" Enter
expect_clean_end

# Second run: SIGTERM while the door waits at the menu.
start_run term
log_on_to_menu
wait_until [ -s "$work/term.pid" ] || fail "no pid of the door"
kill -TERM "$(cat "$work/term.pid")"
expect_clean_end

finish "door terminal test"
