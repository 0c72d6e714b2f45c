#!/bin/sh
# The Debian package as a sysop gets it. tools/package builds sonavex_<version>_<arch>.deb from
# this tree (a Release build of its own in the build directory given); lintian finds no error
# and no warning in it; its control fields are the programs' version, this machine's
# architecture and a Depends naming the package of every shared library the programs link,
# which apt can satisfy here; its control part is the control file and md5sums alone (no
# maintainer script, no conffile); its files are those of `cmake --install` (the install
# manifest), laid out as Debian wants them (under /usr only, owned by root, manual pages and
# long documents compressed, the examples as they are) with the copyright file and the
# changelog beside them. It is then installed into a scratch root with dpkg (as root or not),
# the installed programs are run from there under tmux (a private server, 80 x 25):
# sonavex-reviews --help, sonavex /? in a door's directory made from the installed examples as
# docs/bbs.md says, and a local session through the installed sonavex-run, found on the PATH;
# and it is removed again, leaving no file behind.
# Usage: deb_package_test.sh path/to/source-tree version path/to/build-directory
set -u
top=$1
version=$2
build=$3
command -v dpkg >/dev/null 2>&1 || {
  echo "dpkg is not installed (not a Debian system): no Debian package to test, skipped"
  exit 77
}
tmux_name=deb
run=
screen() { [ -z "$run" ] || tm capture-pane -p -t "$run"; }
. "$(dirname "$0")/tmux_harness.sh"
shows() { screen | grep -qF -- "$1"; }
wait_for() { wait_until shows "$1"; }
# Ends the test at once: what follows needs what failed.
give_up() {
  fail "$@"
  finish "Debian package test"
}
# Every door this test started is ended by its pid before the server goes.
end_doors() {
  for pid_file in "$work"/*.pid; do
    if [ -f "$pid_file" ] && [ ! -s "${pid_file%.pid}.rc" ]; then
      kill -TERM "$(cat "$pid_file")" 2>/dev/null
    fi
  done
}
trap 'end_doors; cleanup' EXIT
cat >"$work/tmux.conf" <<EOF
set -g default-terminal xterm-256color
set -g status off
set -g remain-on-exit on
EOF

for tool in dpkg-deb dpkg-shlibdeps dpkg-gencontrol lintian readelf; do
  command -v "$tool" >/dev/null 2>&1 ||
    give_up "$tool is missing: tools/install-deps test installs dpkg-dev and lintian"
done
arch=$(dpkg --print-architecture)
deb=$work/sonavex_${version}_$arch.deb

# The package.
if ! "$top/tools/package" --build-dir "$build" --out "$work" >"$work/package.out" \
  2>"$work/package.err"; then
  give_up "tools/package failed: $(cat "$work/package.err")"
fi
[ "$(cat "$work/package.out")" = "$deb" ] ||
  give_up "tools/package did not make $deb: $(cat "$work/package.out" "$work/package.err")"
lintian --fail-on error,warning "$deb" >"$work/lintian" 2>&1 ||
  fail "lintian: $(grep -v 'root privileges' "$work/lintian")"

# Its control part.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = sonavex ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture), not $arch"
for name in Maintainer Installed-Size Section Priority Description Depends; do
  [ -n "$(field "$name")" ] || fail "no $name field"
done
control_part=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | LC_ALL=C sort | tr '\n' ' ')
[ "$control_part" = "./ ./control ./md5sums " ] ||
  fail "the control part is not control and md5sums alone: $control_part"

# Its files, against the install manifest.
dpkg-deb -c "$deb" >"$work/contents"
while read -r mode owner size day clock path; do
  path=${path#.}
  [ "$owner" = root/root ] || fail "$path is owned by $owner"
  case $path in / | /usr/*) ;; *) fail "$path is outside /usr" ;; esac
  case $mode in d*) continue ;; esac
  echo "$path" >>"$work/files"
  case $path in
    /usr/share/man/*.gz) ;;
    /usr/share/man/*) fail "manual page $path is not compressed" ;;
    /usr/share/doc/sonavex/examples/*.gz) fail "example $path is compressed" ;;
    /usr/share/doc/sonavex/examples/sonavex-run) [ "$mode" = -rwxr-xr-x ] ||
      fail "sonavex-run is $mode, not executable" ;;
  esac
done <"$work/contents"
manifest=$build/install_manifest.txt
while read -r entry; do
  grep -qxF -e "$entry" -e "$entry.gz" "$work/files" ||
    fail "$entry of the install is not in the package"
done <"$manifest"
while read -r packaged; do
  case $packaged in
    /usr/share/doc/sonavex/copyright | /usr/share/doc/sonavex/changelog.gz) continue ;;
  esac
  grep -qxF -e "$packaged" -e "${packaged%.gz}" "$manifest" ||
    fail "$packaged is in the package but not in the install"
done <"$work/files"
for program in sonavex sonavex-convert sonavex-monitor sonavex-reviews; do
  grep -qxF "/usr/bin/$program" "$work/files" || fail "no /usr/bin/$program"
done

# Installed into a scratch root.
root=$work/root
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/triggers"
: >"$root/var/lib/dpkg/status"
# dpkg looks for ldconfig and start-stop-daemon on the PATH before it installs anything, and a
# user's PATH has no sbin directories on Debian.
dpkg_root() {
  PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin" \
    dpkg --root="$root" --log=/dev/null --force-not-root "$@"
}
# The scratch root has none of the libraries; this system has them, and apt says whether it can
# satisfy the package's Depends here.
if command -v apt-get >/dev/null 2>&1; then
  apt-get -s install "$deb" >"$work/apt" 2>&1 || fail "apt cannot install it: $(cat "$work/apt")"
fi
dpkg_root --force-depends -i "$deb" >"$work/dpkg" 2>&1 ||
  give_up "dpkg -i into $root: $(cat "$work/dpkg")"
dpkg_root --verify sonavex >"$work/verify" 2>&1 || fail "dpkg --verify: $(cat "$work/verify")"
installed=$root/usr/bin
doc=$root/usr/share/doc/sonavex
head -n 1 "$doc/copyright" |
  grep -qxF "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
  fail "the copyright file is not in the machine-readable format"
logged=$(zcat "$doc/changelog.gz" | dpkg-parsechangelog -l- -SVersion)
[ "$logged" = "$version" ] || fail "the newest changelog entry is $logged, not $version"

# Every shared library a program links comes from a package that Depends names.
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/[ :].*//')
for program in "$installed"/*; do
  for library in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(ldd "$program" | sed -n "s|^[[:space:]]*$library => \([^ ]*\) .*|\1|p")
    owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null)
    owner=${owner%%:*}
    if [ -z "$owner" ]; then
      fail "$library of $(basename "$program") ($path) belongs to no package"
    elif ! printf '%s\n' "$depends" | grep -qxF "$owner"; then
      fail "$(basename "$program") links $library of $owner, which Depends does not name"
    fi
  done
done

"$installed/sonavex-reviews" --help >"$work/help" 2>&1 ||
  fail "sonavex-reviews --help ended with $?: $(cat "$work/help")"
grep -qi "^usage: sonavex-reviews" "$work/help" ||
  fail "sonavex-reviews --help: $(cat "$work/help")"

# The door's directory, made as docs/bbs.md says: the start script and the sample
# configuration from the installed examples; the door itself is the one on the PATH.
door=$work/door
mkdir "$door"
cp "$doc/examples/sonavex-run" "$doc/examples/sonx.ctl" "$door/"
# A run in its own tmux session from the directory $2, the installed programs first on the
# PATH: the door's pid in $work/<run>.pid while it runs, then its exit code in $work/<run>.rc.
cat >"$work/run.sh" <<'EOF'
work=$1
name=$2
PATH=$3:/usr/bin:/bin
export PATH
shift 3
sh -c 'echo $$ >"$0"; exec "$@"' "$work/$name.pid" "$@"
echo $? >"$work/$name.rc"
EOF
start_run() {
  run=$1
  from=$2
  shift 2
  tm new-session -d -s "$run" -x 80 -y 25 -c "$from" sh "$work/run.sh" "$work" "$run" \
    "$installed" "$@"
  wait_until [ -s "$work/$run.pid" ] || fail "the door did not start"
}
# The run's door is the installed one, and ends with exit code 0.
expect_installed_door() {
  [ "$(readlink "/proc/$(cat "$work/$run.pid")/exe")" = "$installed/sonavex" ] ||
    fail "the door running is $(readlink "/proc/$(cat "$work/$run.pid")/exe")"
}
expect_end() {
  wait_until [ -s "$work/$run.rc" ] || { fail "the door did not end"; return; }
  [ "$(cat "$work/$run.rc")" = 0 ] || fail "the door ended with code $(cat "$work/$run.rc")"
  rm -f "$work/$run.pid"
}

start_run help "$door" sonavex /?
wait_for "Lintelcore Hot-Key Help Info" || fail "sonavex /? did not show the sysop keys"
wait_for "- Any key to continue -" || fail "sonavex /? did not ask for a key"
expect_installed_door
tm send-keys -t "$run" x
expect_end

# The BBS's way: sonavex-run started from elsewhere, which changes to the door's directory.
start_run local "$work" "$door/sonavex-run" /L
wait_for "(or leave blank for Orvel Varko):" || fail "the local logon did not appear"
expect_installed_door
tm send-keys -t "$run" Enter
wait_for "Please Press [ENTER]" || fail "the title screen did not appear"
tm send-keys -t "$run" Enter
wait_for "Please Type a command letter" || fail "the main menu did not appear"
status_names_version() { screen | sed -n 25p | grep -qF "Sonavex Version $version - Node 1"; }
wait_until status_names_version || fail "the status row does not name version $version"
tm send-keys -t "$run" q
wait_for "Run-Out Groove" || fail "the closing screen did not appear"
tm send-keys -t "$run" Enter
expect_end
size=$(wc -c <"$door/sonavex.dat" 2>/dev/null || echo 0)
[ "$size" -gt 0 ] && [ $((size % 330)) -eq 0 ] ||
  fail "no data file of whole reviews in the door's directory (size $size)"
grep -qF "start: Sonavex Version $version" "$door/sonavex.log" 2>/dev/null ||
  fail "no start line in the door's directory's log"

# Removed, it leaves no file; the door's directory is the sysop's and stays.
dpkg_root --purge sonavex >"$work/dpkg" 2>&1 || fail "dpkg --purge: $(cat "$work/dpkg")"
left=$(find "$root/usr" -type f 2>/dev/null)
[ -z "$left" ] || fail "left behind: $left"
[ -f "$door/sonavex.dat" ] || fail "the removal took the door's data file"

finish "Debian package test"
