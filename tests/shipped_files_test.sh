#!/bin/sh
# The files a sysop copies into the door's directory work with the built door: the sample
# sonx.ctl is read without a setup error, and contrib/sonavex-run starts the door in its own
# directory from anywhere, with /P given the drop file's directory or the drop file itself,
# absolute or relative to where the BBS started it. Each run has a remote caller on standard
# input that hangs up at once, so a door that got through its start ends with "Carrier Dropped".
# With a build directory, `cmake --install` of it into a scratch prefix puts every manual page in
# place, every link and picture of the installed documentation resolves there, and the installed
# sonavex-monitor answers --help.
# Usage: shipped_files_test.sh path/to/sonavex path/to/source-tree [path/to/build-directory]
set -u
door=$1
top=$2
build=${3:-}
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

# A door directory without the door: sonavex-run takes the one on the PATH, and with none there
# says where it looked instead of a shell's "not found".
mkdir -p "$work/nodoor" "$work/onpath"
cp "$top/contrib/sonavex-run" "$work/nodoor/"
crlf "BBSTYPE DOOR32" >"$work/nodoor/sonx.ctl"
crlf 0 -1 115200 "Test BBS" 12 "Jane Doe" JD 100 60 1 3 >"$work/nodoor/DOOR32.SYS"
ln -s "$door" "$work/onpath/sonavex"
(cd "$work" && PATH="$work/onpath:$PATH" timeout 60 setsid -w "$work/nodoor/sonavex-run" /N1 \
  </dev/null >/dev/null 2>"$work/err")
expect_session "sonavex-run with the door on the PATH"
(cd "$work" && PATH=/usr/bin:/bin "$work/nodoor/sonavex-run" /N1 </dev/null >/dev/null 2>"$work/err")
code=$?
if [ "$code" != 1 ] || ! grep -q "sonavex-run: no sonavex in $work/nodoor and none on the PATH" \
  "$work/err"; then
  echo "FAIL (sonavex-run without a door): code $code, standard error was:"
  cat "$work/err"
  failures=$((failures + 1))
fi

# docs/bbs.md's check of the door directory's permissions makes no data file (one that exists,
# however empty, never gets the first review) and says a writable directory is writable.
check=$(grep -F "sudo -u wwiv sh -c 'cd /srv/sonavex && test -w" "$top/docs/bbs.md" |
  sed -e "s/^ *sudo -u wwiv sh -c '//" -e "s/'\$//" -e "s#/srv/sonavex#$work/perm#")
mkdir "$work/perm"
if [ -z "$check" ] || [ "$(sh -c "$check")" != writable ] || [ -e "$work/perm/sonavex.dat" ]; then
  echo "FAIL (docs/bbs.md's permission check): '$check' made a data file or did not answer"
  failures=$((failures + 1))
fi

# The recipes of docs/bbs.md and contrib/: each BBS's sonx.ctl lines ("|" between lines) and its
# drop file as that BBS was seen to write it, through sonavex-run. Synchronet's socket mode hands
# descriptor 5 (here /dev/null, which hangs up at once like a closed socket).
recipe() {
  name=$1
  config=$2
  drop=$3
  shift 3
  rm -rf "$work/recipe" && mkdir -p "$work/recipe/door" "$work/recipe/node"
  cp "$top/contrib/sonavex-run" "$work/recipe/door/"
  ln -s "$door" "$work/recipe/door/sonavex"
  printf '%s\n' "$config" | tr '|' '\n' >"$work/recipe/door/sonx.ctl"
  printf '%s\n' "$@" >"$work/recipe/node/$drop"
  (cd "$work/recipe" && timeout 60 setsid -w "$work/recipe/door/sonavex-run" /N2 \
    "/P$work/recipe/node/$drop" </dev/null >/dev/null 2>"$work/err" 5</dev/null)
  expect_session "$name"
}
sync_name="Synchronet BBS for Linux  Version 3.22a"
recipe "Synchronet, I/O Method Standard" "BBSTYPE DOOR32|DOOR32RAW" door32.sys \
  0 -1 38400 "$sync_name" 7 "Jane Doe" Jaydee 50 60 1 2
recipe "Synchronet, I/O Method Socket" "BBSTYPE DOOR32|DOOR32RAW" door32.sys \
  2 5 38400 "$sync_name" 7 "Jane Doe" Jaydee 50 60 1 2
recipe "ENiGMA½" "BBSTYPE DOOR32|MAXTIME 60" door32.sys \
  2 -1 38400 "ENiGMA 1/2 BBS" 3 "Jane Doe" jaydee 10 546 1 2

# The web site's script in the door directory, from elsewhere as a scheduler starts it: the site
# of the door's reviews and the snippet, a relative path taken from where it was started.
reviews=$(dirname "$door")/sonavex-reviews
if [ -x "$reviews" ]; then
  cp "$top/contrib/sonavex-web" "$work/door/"
  ln -s "$reviews" "$work/door/sonavex-reviews"
  mkdir -p "$work/www/reviews"
  if ! (cd "$work/www" && "$work/door/sonavex-web" reviews --snippet "$work/www/050-reviews.html" \
    --url https://bbs.example.org/reviews/ >"$work/out" 2>&1) ||
    ! grep -q "^Wrote 1 review: $work/www/reviews/index.html" "$work/out" ||
    [ ! -f "$work/www/050-reviews.html" ] ||
    ! grep -q 'href="https://bbs.example.org/reviews/reviews.atom"' "$work/www/reviews/reviews.atom"; then
    echo "FAIL (sonavex-web):"
    cat "$work/out"
    failures=$((failures + 1))
  fi
  # A relative directory whose name starts as the option's word is still a path.
  mkdir -p "$work/www/urlsite"
  if ! (cd "$work/www" && "$work/door/sonavex-web" urlsite >"$work/out" 2>&1) ||
    [ ! -f "$work/www/urlsite/index.html" ]; then
    echo "FAIL (sonavex-web urlsite):"
    cat "$work/out"
    failures=$((failures + 1))
  fi
fi

# The installed tree.
if [ -n "$build" ]; then
  prefix="$work/prefix"
  if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    echo "FAIL (cmake --install):"
    cat "$work/install.log"
    failures=$((failures + 1))
  fi
  for page in "$top"/man/*.1; do
    if [ ! -f "$prefix/share/man/man1/$(basename "$page")" ]; then
      echo "FAIL (install): $(basename "$page") is not in share/man/man1"
      failures=$((failures + 1))
    fi
  done
  # Every relative Markdown link or picture, "](target)", names a file beside the page.
  for page in $(find "$prefix/share/doc/sonavex" -name '*.md'); do
    for target in $(grep -o '](\([^)]*\))' "$page" | sed 's/^](//; s/)$//; s/#.*//'); do
      case $target in http:* | https:* | mailto:* | '') continue ;; esac
      if [ ! -e "$(dirname "$page")/$target" ]; then
        echo "FAIL (installed ${page#"$prefix"/}): link $target does not resolve"
        failures=$((failures + 1))
      fi
    done
  done
  monitor="$prefix/bin/sonavex-monitor"
  if ! "$monitor" --help >"$work/help" 2>&1 || ! grep -q "^usage: sonavex-monitor" "$work/help"; then
    echo "FAIL (sonavex-monitor --help):"
    cat "$work/help"
    failures=$((failures + 1))
  fi
  "$monitor" >/dev/null 2>&1
  status=$?
  if [ "$status" -ne 2 ]; then
    echo "FAIL (sonavex-monitor without an argument): exit code $status, not 2"
    failures=$((failures + 1))
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "shipped files: all passed"
