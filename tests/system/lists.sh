#!/usr/bin/env bash
# The pre-entered lists and one program per store, with the real programs under their own
# Xvfb: the three files the build makes from resources/lists, in a directory of their own,
# show their lists in the main menu (screenshot kept). A second veldim started on the same
# directory says that VELDIM is already running there, in a box and on stderr, and ends
# with status 1 without touching a file; veldim-lists refuses its writing commands while
# veldim runs and its reading ones work. After Exit, the tool writes again.
# Usage: lists.sh <veldim binary> <artifact dir>
set -euo pipefail
bin="$1"
ART="$2"
TEST_NAME=lists
. "$(dirname "$0")/lib.sh"
require_tools Xvfb xdotool import python3
build="$(dirname "$bin")"
tool="$build/veldim-lists"
starter="$build/share/veldim/lists"
[ -x "$tool" ] || fail "no veldim-lists beside $bin"
for f in VDLX.dat VDNX.dat VDBU.dat; do [ -f "$starter/$f" ] || fail "the build made no $starter/$f"; done
mkdir -p "$ART"
rm -f "$ART"/lists-*.png
trap stop_all EXIT
start_xvfb
work=$(mktemp -d)
logs=$(mktemp -d)  # beside, not in, the store directory
cp "$starter"/VDLX.dat "$starter"/VDNX.dat "$starter"/VDBU.dat "$work"/
cd "$work"
sums() { md5sum VDLX.dat VDNX.dat VDBU.dat; ls -A | tr '\n' ' '; }

# The tool reads what the build made: 12 themed lists, then "My list 1" to "My list 10".
"$tool" list >list.txt || fail "veldim-lists list failed on the pre-entered lists"
[ "$(wc -l <list.txt)" = 22 ] || fail "the pre-entered store holds $(wc -l <list.txt) lists, not 22"
grep -q ' Greetings and phrases$' list.txt || fail "no list \"Greetings and phrases\""
grep -q '^ 22   22     0  My list 10$' list.txt || fail "list 22 is not the empty \"My list 10\""
rm list.txt

start_app "$bin" "$logs/out.log"
win=$(wait_screen "$INFO_BG") || { cat "$logs/out.log"; fail "no information screen"; }
click "$win" 252 517
win=$(wait_screen "$MENU_BG") || fail "Continue did not show the main menu"
screenshot "$ART/lists-menu.png"
# The list box (320, 112, 405 x 209) shows ten rows of 20 pixels, each with the ink of a
# name; a store of its own would show one, "First list".
for row in $(seq 0 9); do
  y0=$((114 + 20 * row)); y1=$((y0 + 16))
  ink=$(probe "$win" "ink 324 $y0 700 $y1 FFFFFF")
  [ "$ink" != none ] || fail "row $((row + 1)) of the list box is empty"
done
before=$(sums)

# A second veldim on the same directory: the box, the message on stderr, status 1.
"$bin" >"$logs/second.log" 2>&1 &
second=$!
box=$(wait_box) || fail "the second veldim showed no box"
screenshot "$ART/lists-second-veldim.png"
keys "$box" Return
rc=0
for _ in $(seq 1 50); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
wait "$second" || rc=$?
[ "$rc" = 1 ] || fail "the second veldim ended with status $rc, not 1"
grep -q "VELDIM is already running with the lists in $work" "$logs/second.log" ||
  fail "the second veldim did not say so on stderr: $(cat "$logs/second.log")"
[ "$(sums)" = "$before" ] || fail "the second veldim touched the files"
kill -0 "$APP_PID" 2>/dev/null || fail "the first veldim ended"

# The tool while veldim runs: writing refused, reading works.
rc=0
"$tool" new "Another list" 2>"$logs/tool.log" || rc=$?
[ "$rc" = 1 ] || fail "veldim-lists new ended with status $rc while veldim runs"
grep -q "VELDIM is already running with the lists in $work" "$logs/tool.log" || fail "veldim-lists did not say why"
"$tool" export "Colours" | grep -q $'^red\tкрасный$' || fail "veldim-lists export did not work while veldim runs"
"$tool" check >/dev/null || fail "veldim-lists check did not work while veldim runs"
[ "$(sums)" = "$before" ] || fail "the refused tool touched the files"

exit_through_button "$win" 560 497
"$tool" new "Another list" >/dev/null || fail "veldim-lists new failed after veldim ended"
echo "lists: 22 pre-entered lists in the menu, second veldim and the tool refused; screenshots in $ART"
