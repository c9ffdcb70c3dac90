#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/run.sh as a user runs it from the clone, with HOME and XDG_DATA_HOME in a scratch
# directory and the test's own build as its build directory (already built, so its build
# step has nothing to do). Without a display: one line whose hint runs run.sh by its
# absolute path (and says how to install xvfb-run where it is missing), and nothing
# written. Under Xvfb (reachable by its abstract socket only) from the clone's top: the program comes up
# in $XDG_DATA_HOME/veldim seeded with the pre-entered lists, and no data file lands in the
# clone. Given a directory (relative) that holds a store: the program runs there and the
# store is not replaced by the pre-entered lists.
# Usage: runscript.sh <veldim binary> <artifact dir>
set -euo pipefail
bin="$1"
ART="$2"
TEST_NAME=runscript
. "$(dirname "$0")/lib.sh"
require_tools Xvfb xdotool import python3 realpath
build=$(cd "$(dirname "$bin")" && pwd)
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
run="$source_dir/scripts/run.sh"
starter="$build/share/veldim/lists"
[ -f "$starter/VDLX.dat" ] || fail "the build made no pre-entered lists in $starter"
mkdir -p "$ART"
top=$(mktemp -d)
trap 'stop_all; rm -rf "$top"' EXIT
export HOME="$top/home" XDG_DATA_HOME="$top/home/data" VELDIM_BUILD_DIR="$build"
mkdir -p "$HOME" "$top/cwd"
unset VELDIM_DATA_DIR WAYLAND_DISPLAY QT_QPA_PLATFORM

# No display: the hint works from any directory.
cd "$top/cwd"
rc=0
out=$(env -u DISPLAY "$run" 2>&1) || rc=$?
[ "$rc" = 1 ] || fail "run.sh without a display ended with status $rc, not 1: $out"
[ "$(printf '%s\n' "$out" | wc -l)" = 1 ] || fail "run.sh without a display said more than one line: $out"
case "$out" in
  *"xvfb-run -a $run") ;;
  *) fail "the hint does not end in \"xvfb-run -a $run\": $out" ;;
esac
[ -z "$(ls -A "$top/cwd")" ] && [ ! -e "$XDG_DATA_HOME" ] || fail "run.sh wrote files without a display"
# Where xvfb-run is not installed (only the tests' set-up installs it), the hint says how.
mkdir "$top/bin"
for t in bash env dirname realpath awk; do ln -s "$(command -v "$t")" "$top/bin/$t"; done
rc=0
out=$(env -u DISPLAY PATH="$top/bin" "$run" 2>&1) || rc=$?
[ "$rc" = 1 ] || fail "run.sh without a display and xvfb-run ended with status $rc, not 1: $out"
case "$out" in
  *"(as root: apt-get install xvfb xauth), then: xvfb-run -a $run") ;;
  *) fail "without xvfb-run the hint does not say how to install it: $out" ;;
esac

# Under Xvfb, from the top of the clone, with the display reachable only by its abstract
# socket (as in a chroot or container that shares the network but not /tmp): run.sh and
# the program let the platform plugin connect. The socket file is back for the next start.
start_xvfb
socket="/tmp/.X11-unix/X${DISPLAY#:}"
mv "$socket" "$socket.hidden"
trap 'mv "$socket.hidden" "$socket" 2>/dev/null || true; stop_all; rm -rf "$top"' EXIT
clone_dat() { find "$source_dir" -maxdepth 1 -name '*.dat' | sort; }
before=$(clone_dat)
cd "$source_dir"
start_app "$run" "$top/run.log"
wait_screen "$INFO_BG" 600 >/dev/null || { cat "$top/run.log"; fail "run.sh showed no information screen"; }
grep -q '^run.sh: building VELDIM' "$top/run.log" || fail "run.sh did not say that it builds: $(cat "$top/run.log")"
for f in VDLX.dat VDNX.dat VDBU.dat; do
  cmp -s "$starter/$f" "$XDG_DATA_HOME/veldim/$f" ||
    fail "$XDG_DATA_HOME/veldim/$f is not the pre-entered $f"
done
[ "$(clone_dat)" = "$before" ] || fail "run.sh left data files in the clone: $(clone_dat)"
screenshot "$ART/runscript-information.png"
kill "$APP_PID"
wait "$APP_PID" 2>/dev/null || true
mv "$socket.hidden" "$socket"

# A directory given by a relative path, which holds a store of the user's.
cd "$top/cwd"
mkdir mine
(cd mine && "$build/veldim-lists" -C . new Mine >/dev/null) || fail "veldim-lists could not make a store"
sum=$(md5sum mine/VDLX.dat)
"$run" mine >"$top/run2.log" 2>&1 &
APP_PID=$!
wait_screen "$INFO_BG" 600 >/dev/null || { cat "$top/run2.log"; fail "run.sh mine showed no information screen"; }
[ "$(md5sum mine/VDLX.dat)" = "$sum" ] && [ ! -e mine/VDBU.dat ] ||
  fail "run.sh mine replaced the store in mine with the pre-entered lists"
[ "$(ls -A "$XDG_DATA_HOME/veldim" | wc -l)" = 3 ] || fail "run.sh mine wrote into $XDG_DATA_HOME/veldim"
[ "$(readlink -f "/proc/$APP_PID/cwd")" = "$top/cwd/mine" ] ||
  fail "the program runs in $(readlink -f "/proc/$APP_PID/cwd"), not in $top/cwd/mine"
echo "runscript: hint without a display (and without xvfb-run), a display by its abstract socket only, the data directory seeded, nothing in the clone, a given directory kept"
