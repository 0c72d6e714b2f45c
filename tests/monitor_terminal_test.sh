#!/bin/sh
# The terminal monitor on a real terminal: monitor_demo runs in a detached tmux session on a
# private server, first with standard input and output away from the terminal, then on it. The
# test types keys, reads the screen back (text, colours, cursor, bell), runs a child program,
# resizes the window, and checks that the terminal's modes are as before once the demo has quit.
# Usage: monitor_terminal_test.sh path/to/monitor_demo
set -u
demo=$1
case $demo in /*) ;; *) demo=$(pwd)/$demo ;; esac
tmux_name=monitor
screen() { tm capture-pane -p -t monitor "$@"; }
. "$(dirname "$0")/tmux_harness.sh"

# Waits up to 20 seconds for text on the screen, or for a file.
shows() { screen | grep -qF -- "$1"; }
wait_for() { wait_until shows "$1"; }
wait_file() { wait_until [ -e "$1" ]; }

# The cursor as x,y,shown (1) or hidden (0).
cursor() { tm display-message -p -t monitor '#{cursor_x},#{cursor_y},#{cursor_flag}'; }
cursor_flag() { tm display-message -p -t monitor '#{cursor_flag}'; }

expect_screen() { screen | grep -qF -- "$1" || fail "$2"; }

# The demo's finished run: exit code 0 and nothing on standard error (a sanitizer report).
expect_clean_end() {
  wait_file "$work/$1.rc" || { fail "$1 did not end"; return; }
  [ "$(cat "$work/$1.rc")" = 0 ] || fail "$1 ended with code $(cat "$work/$1.rc")"
  [ -s "$work/$1.err" ] && fail "$1 wrote to standard error: $(head -c 2000 "$work/$1.err")"
}

cat >"$work/tmux.conf" <<EOF
set -g default-terminal xterm-256color
set -g remain-on-exit on
EOF

# The demo runs without a locale, as a BBS may start the door, and still draws in UTF-8.
cat >"$work/session.sh" <<EOF
cd "$work"
unset LC_ALL LC_CTYPE LANG
stty -a >stty.before
MONITOR_DEMO_CHILD='stty -a </dev/tty >stty.child; echo CHILD-RAN >/dev/tty; sleep 1' \\
  "$demo" </dev/null >demo1.out 2>demo1.err
echo \$? >demo1.rc
"$demo" 2>demo2.err
echo \$? >demo2.rc
stty -a >stty.after
echo MONITOR-TEST-DONE
exec sleep 600
EOF

tm new-session -d -s monitor -x 90 -y 30 "sh $work/session.sh"

# First run: standard input and output are not the terminal, the monitor draws on it anyway.
wait_for "Press keys" || fail "the demo's screen did not appear"
expect_screen " Sonavex monitor demo" "title text"
expect_screen "╔═══╗" "box top in line-drawing characters"
expect_screen "║ ♥ ║" "box side and the heart of byte 03h"
expect_screen "stdio terminal: no" "standard input and output are not the terminal"

esc=$(printf '\033')
title=$(screen -e | head -n 1)
case "$title" in
*"${esc}["*93*"m"*" Sonavex"*) ;;
*) fail "title not in bright yellow (SGR 93): $title" ;;
esac
case "$title" in
*"${esc}["*44*"m"*" Sonavex"*) ;;
*) fail "title not on blue (SGR 44): $title" ;;
esac
box=$(screen -e | sed -n 2p)
case "$box" in
*"${esc}["*96*"m"*"╔"*) ;;
*) fail "box not in light cyan (SGR 96): $box" ;;
esac

tm send-keys -t monitor M-h Up Down Left Right F1 PageDown a Z BSpace Enter
tm send-keys -t monitor -l "é"
wait_for "key 130" || fail "the keys did not arrive"
# A lone ESC, told from the start of a sequence by the pause after it.
tm send-keys -t monitor Escape
wait_for "key 27" || fail "a lone Escape did not arrive"
keys=$(screen | grep '^key' | tr '\n' ',')
expected="key 0 35,key 0 72,key 0 80,key 0 75,key 0 77,key 0 59,key 0 81,key 97,key 90,key 8,"
expected="${expected}key 13,key 130,key 27,"
[ "$keys" = "$expected" ] || fail "decoded keys: got $keys, expected $expected"

[ "$(cursor)" = "0,20,1" ] || fail "cursor below the last key: $(cursor)"
tm send-keys -t monitor c
wait_for "key 99" || fail "the key that hides the cursor did not arrive"
sleep 0.3
[ "$(cursor_flag)" = 0 ] || fail "cursor not hidden: $(cursor)"

[ "$(tm display-message -p -t monitor '#{window_bell_flag}')" = 0 ] || fail "bell before any rang"
tm send-keys -t monitor b
wait_for "key 98" || fail "the key that rings the bell did not arrive"
[ "$(tm display-message -p -t monitor '#{window_bell_flag}')" = 1 ] || fail "the bell did not ring"

# A child program gets the terminal in its normal modes, and the screen comes back whole.
tm send-keys -t monitor "!"
wait_for "key 33" || fail "the child program did not return"
expect_screen "╔═══╗" "screen redrawn after the child program"
if ! diff "$work/stty.before" "$work/stty.child" >/dev/null 2>&1; then
  fail "terminal modes during the child program differ: $(diff "$work/stty.before" "$work/stty.child" 2>&1)"
fi

# A smaller terminal shows what fits; grown again, it shows the whole screen.
tm resize-window -t monitor -x 40 -y 12
row_8_is() { [ "$(screen | sed -n 8p)" = "$1" ]; }
wait_until row_8_is "key 0 35"
[ "$(screen | wc -l)" -eq 12 ] && [ "$(screen | sed -n 8p)" = "key 0 35" ] ||
  fail "the top 12 rows on the small terminal"
expect_screen " Sonavex monitor demo" "title on the small terminal"
tm resize-window -t monitor -x 90 -y 30
wait_for "key 33" || fail "the rows below the small terminal did not come back"

tm send-keys -t monitor q
expect_clean_end demo1

# Second run: the terminal is its standard input and output.
wait_for "stdio terminal: yes" || fail "the terminal as standard input and output"
tm send-keys -t monitor c q
expect_clean_end demo2

wait_for "MONITOR-TEST-DONE" || fail "the shell's screen did not come back"
if ! diff "$work/stty.before" "$work/stty.after" >/dev/null 2>&1; then
  fail "terminal modes not restored: $(diff "$work/stty.before" "$work/stty.after" 2>&1)"
fi

[ "$(cursor_flag)" = 1 ] || fail "cursor left hidden"

finish "monitor terminal test"
