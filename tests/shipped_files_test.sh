#!/bin/sh
# The files a sysop copies into the door's directory work with the built door: the sample
# sonx.ctl is read without a setup error, and contrib/sonavex-run starts the door in its own
# directory from anywhere, with /P given the drop file's directory or the drop file itself,
# absolute or relative to where the BBS started it. Each run has a remote caller on standard
# input that hangs up at once, so a door that got through its start ends with "Carrier Dropped".
# Usage: shipped_files_test.sh path/to/sonavex path/to/source-tree
set -u
door=$1
top=$2
case $door in /*) ;; *) door=$(pwd)/$door ;; esac
command -v setsid >/dev/null 2>&1 || { echo "setsid is not installed: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
crlf() { printf '%s\r\n' "$@"; }

# Runs the command in its own session (no terminal of the test's becomes the sysop's) from the
# directory $1; its standard error goes to $work/err.
run_in() {
  dir=$1
  shift
  (cd "$dir" && timeout 60 setsid -w "$@" </dev/null >/dev/null 2>"$work/err")
}

# Expects the last run to have started its session: no setup error, the hang-up noticed.
expect_session() {
  if grep -q "ERROR" "$work/err" || ! grep -q "Carrier Dropped" "$work/err"; then
    echo "FAIL ($1): standard error was:"
    cat "$work/err"
    failures=$((failures + 1))
  fi
}

# The sample configuration, with a DORINFO1.DEF caller on COM1 (/S reads it whatever BBSTYPE is).
mkdir "$work/sample"
cp "$top/sonx.ctl" "$work/sample/"
crlf "The BBS" Orvel Varko COM1 "38400 BAUD,N,8,1" 0 JOHN PUBLIC Springfield 1 100 60 \
  >"$work/sample/DORINFO1.DEF"
run_in "$work/sample" "$door" /S
expect_session "sample sonx.ctl"

# The start script in a door directory; the node's drop files elsewhere, in mixed case.
mkdir -p "$work/door" "$work/bbs/Node3" "$work/elsewhere"
cp "$top/contrib/sonavex-run" "$work/door/"
ln -s "$door" "$work/door/sonavex"
crlf "BBSTYPE DOOR32" >"$work/door/sonx.ctl"
crlf 0 0 115200 "Test BBS" 12 "Jane Doe" JD 100 60 1 3 >"$work/bbs/Node3/door32.sys"
for case in "$work/elsewhere|/P$work/bbs/Node3" "$work/elsewhere|/P$work/bbs/Node3/door32.sys" \
  "$work/bbs/Node3|/Pdoor32.sys" "$work/bbs|/PNode3/"; do
  from=${case%%|*}
  switch=${case#*|}
  rm -f "$work/door/sonavex.dat"
  run_in "$from" "$work/door/sonavex-run" /N3 "$switch"
  expect_session "sonavex-run $switch from $from"
  if [ ! -f "$work/door/sonavex.dat" ] || [ -f "$from/sonavex.dat" ]; then
    echo "FAIL (sonavex-run $switch): sonavex.dat is not in the door's directory alone"
    failures=$((failures + 1))
  fi
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "shipped files: all passed"
