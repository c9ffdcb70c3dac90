#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The pre-entered lists and one program per store, with the real programs under their own
# Xvfb. The build is installed into a scratch prefix and started as its menu entry starts
# it (the installed veldim-launch, for a user whose data directory does not exist yet):
# the launcher copies the installed lists into the data directory, and the main menu
# shows them, each row as long as its name in the menu's fixed-pitch font (screenshot
# kept). A second start brings the running one to the front, says so on stderr and ends
# with status 0 without a box or touching a file; veldim-lists refuses its writing
# commands while veldim runs and its reading ones work. After Exit the tool writes again,
# and the next start keeps what the user has instead of copying the lists again.
# Usage: lists.sh <veldim binary> <artifact dir>
set -euo pipefail
bin="$1"
ART="$2"
TEST_NAME=lists
. "$(dirname "$0")/lib.sh"
require_tools Xvfb xdotool import python3 cmake
build="$(cd "$(dirname "$bin")" && pwd)"
tool="$build/veldim-lists"
starter="$build/share/veldim/lists"
[ -x "$tool" ] || fail "no veldim-lists beside $bin"
for f in VDLX.dat VDNX.dat VDBU.dat; do [ -f "$starter/$f" ] || fail "the build made no $starter/$f"; done
mkdir -p "$ART"
rm -f "$ART"/lists-*.png
top=$(mktemp -d)
trap 'stop_all; rm -rf "$top"' EXIT
logs="$top/logs"
mkdir -p "$logs"

# The install, and the command its menu entry runs.
prefix="$top/prefix"
cmake --install "$build" --prefix "$prefix" >"$logs/install.log" 2>&1 ||
  { cat "$logs/install.log"; fail "cmake --install failed"; }
for f in VDLX.dat VDNX.dat VDBU.dat; do
  cmp -s "$starter/$f" "$prefix/share/veldim/lists/$f" || fail "the install holds no share/veldim/lists/$f as built"
done
launcher=$(sed -n 's/^Exec=//p' "$prefix/share/applications/veldim.desktop")
[ -x "$launcher" ] || fail "the menu entry runs \"$launcher\", which is not installed"
home="$top/home"  # a user who never ran the program: no data directory yet
mkdir -p "$home"
data="$home/.local/share/veldim"
start_menu_entry() {  # start_menu_entry <log file>; sets APP_PID (the launcher execs veldim)
  (cd / && HOME="$home" XDG_DATA_HOME='' VELDIM_DATA_DIR='' exec "$launcher" >"$1" 2>&1) &
  APP_PID=$!
}
sums() { (cd "$data" && md5sum VDLX.dat VDNX.dat VDBU.dat && ls -A | tr '\n' ' '); }

start_xvfb
start_menu_entry "$logs/first.log"
first=$APP_PID
win=$(wait_screen "$INFO_BG") || { cat "$logs/first.log"; fail "no information screen"; }
[ "$(ls -A "$data" | tr '\n' ' ')" = "VDBU.dat VDLX.dat VDNX.dat " ] ||
  fail "the data directory holds $(ls -A "$data" | tr '\n' ' '), not the three files"
for f in VDLX.dat VDNX.dat VDBU.dat; do
  cmp -s "$prefix/share/veldim/lists/$f" "$data/$f" || fail "the launcher did not copy the installed $f"
done

# The tool reads what the build made: the themed lists of resources/lists in the order of
# their file names, each with its name and as many pairs as its file has lines of pairs,
# then the empty "My list 1" to "My list 10".
"$tool" -C "$data" list >"$logs/list.txt" || fail "veldim-lists list failed on the pre-entered lists"
sources="$(cd "$(dirname "$0")/../.." && pwd)/resources/lists"
themed=0
for f in $(LC_ALL=C ls "$sources"/*.tsv); do
  themed=$((themed + 1))
  printf '%3d %4d %5d  %s\n' "$themed" "$themed" "$(grep -c -v '^#' "$f")" "$(sed -n 's/^#list://p' "$f")"
done >"$logs/expected.txt"
[ "$themed" -ge 12 ] || fail "only $themed themed lists in $sources"
for i in $(seq 1 10); do printf '%3d %4d %5d  %s\n' $((themed + i)) $((themed + i)) 0 "My list $i"; done >>"$logs/expected.txt"
diff "$logs/expected.txt" "$logs/list.txt" >"$logs/list.diff" ||
  { cat "$logs/list.diff"; fail "the pre-entered store does not hold the lists of $sources and ten empty ones"; }

click "$win" 252 517
win=$(wait_screen "$MENU_BG") || fail "Continue did not show the main menu"
screenshot "$ART/lists-menu.png"
# The list box (320, 112, 405 x 209) shows ten rows of 20 pixels; a store of its own would
# show one, "First list". The rows are in Courier of 20 pixels, 12 pixels a character:
# the ink of a row of n characters is 12 n - 7 to 12 n pixels wide (a glyph's side
# bearings), so each row shows a name as long as its list's. Row 1 is selected: its text
# is drawn on the colour of the selection, the others on white.
for row in $(seq 1 10); do
  name=$(sed -n "${row}p" "$logs/list.txt" | cut -c 17-)
  y0=$((114 + 20 * (row - 1))); y1=$((y0 + 16))
  ground=FFFFFF
  [ "$row" = 1 ] && ground=$(probe "$win" "pixel 699 $((y0 + 8))")
  read -r x0 _ x1 _ _ <<<"$(probe "$win" "ink 323 $y0 700 $y1 $ground")" || true
  [ -n "${x1:-}" ] && [ "$x0" != none ] || fail "row $row of the list box is empty, not \"$name\""
  width=$((x1 - x0 + 1)) n=${#name}
  [ "$width" -ge $((12 * n - 7)) ] && [ "$width" -le $((12 * n)) ] ||
    fail "row $row of the list box is $width pixels wide, not the width of \"$name\" ($n characters)"
done
before=$(sums)

# A second start from the menu entry: the running one comes to the front, the second
# says so on stderr and ends with status 0, without a box (tests/system/secondstart.sh).
start_menu_entry "$logs/second.log"
second=$APP_PID
rc=0
for _ in $(seq 1 100); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
wait "$second" || rc=$?
[ "$rc" = 0 ] || fail "the second veldim ended with status $rc, not 0"
no_box || fail "the second veldim showed a box"
grep -q "VELDIM is already running with the lists in $data; its window is brought to the front" \
  "$logs/second.log" || fail "the second veldim did not say so on stderr: $(cat "$logs/second.log")"
[ "$(sums)" = "$before" ] || fail "the second veldim touched the files"
APP_PID=$first
kill -0 "$APP_PID" 2>/dev/null || fail "the first veldim ended"

# The tool while veldim runs: writing refused, reading works.
rc=0
"$tool" -C "$data" new "Another list" 2>"$logs/tool.log" || rc=$?
[ "$rc" = 1 ] || fail "veldim-lists new ended with status $rc while veldim runs"
grep -q "VELDIM is already running with the lists in $data" "$logs/tool.log" || fail "veldim-lists did not say why"
"$tool" -C "$data" export "Colours" | grep -q $'^red\tкрасный$' || fail "veldim-lists export did not work while veldim runs"
"$tool" -C "$data" check >/dev/null || fail "veldim-lists check did not work while veldim runs"
[ "$(sums)" = "$before" ] || fail "the refused tool touched the files"

exit_through_button "$win" 560 497
"$tool" -C "$data" new "Another list" >/dev/null || fail "veldim-lists new failed after veldim ended"
after=$(sums)

# The next start keeps the user's lists: nothing is copied over them.
start_menu_entry "$logs/third.log"
wait_screen "$INFO_BG" >/dev/null || { cat "$logs/third.log"; fail "no information screen at the next start"; }
[ "$(sums)" = "$after" ] || fail "the next start changed the data directory"
"$tool" -C "$data" list | grep -q "^ *$((themed + 11)) \+$((themed + 11)) \+0  Another list\$" || fail "the list made with the tool is gone"
echo "lists: $(wc -l <"$logs/list.txt") pre-entered lists installed, copied by the menu entry's launcher and shown in the menu; the second veldim ended, the tool refused; screenshots in $ART"
