#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# "Open with VELDIM" as a desktop does it. The build is installed under a prefix of its
# own; its MIME types and its entry "Import into VELDIM" go into a scratch XDG_DATA_HOME,
# taken in by update-mime-database and update-desktop-database. There xdg-mime gives the
# files of the formats their types and the entry as their default, and xdg-open of a file
# that KWordQuiz wrote opens the import window, under openbox at 200 % (Xft.dpi 192). Real
# key presses then import it into the lists of the menu entry (the pre-entered lists
# first), start VELDIM from the window, show that a second import waits while VELDIM holds
# the lists and imports on Retry once it has ended, Anki, Mnemosyne and Pauker files come
# in the same way while a zip bomb is refused, and Escape cancels an import without
# writing. Screenshots of each step are kept.
# Usage: openwith.sh <veldim binary> <artifact dir>
set -euo pipefail
bin="$1"
ART="$2"
TEST_NAME=openwith
. "$(dirname "$0")/lib.sh"
require_tools Xvfb xdotool import openbox xrdb xprop xdg-open xdg-mime mimetype \
  update-mime-database update-desktop-database python3
build=$(cd "$(dirname "$bin")" && pwd)
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
mkdir -p "$ART"
rm -f "$ART"/openwith-*.png
top=$(mktemp -d)
cleanup() {
  stop_all
  rm -rf "$top"
}
trap cleanup EXIT

prefix="$top/prefix"
cmake --install "$build" --prefix "$prefix" >"$top/install.log" 2>&1 ||
  { cat "$top/install.log"; fail "cmake --install failed"; }
tool="$prefix/bin/veldim-lists"

# A desktop session of its own: no desktop environment, a home and a data directory of
# its own, the system's own MIME types and applications behind them.
export HOME="$top/home"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config"
export XDG_DATA_DIRS=/usr/local/share:/usr/share
unset VELDIM_DATA_DIR XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION \
  GNOME_DESKTOP_SESSION_ID QT_QPA_PLATFORM WAYLAND_DISPLAY QT_ENABLE_HIGHDPI_SCALING
mkdir -p "$XDG_DATA_HOME/mime/packages" "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
cp "$prefix/share/mime/packages/veldim.xml" "$XDG_DATA_HOME/mime/packages/"
cp "$prefix/share/applications/veldim-import.desktop" "$XDG_DATA_HOME/applications/"
update-mime-database "$XDG_DATA_HOME/mime" >"$top/mime.log" 2>&1 ||
  { cat "$top/mime.log"; fail "update-mime-database failed"; }
update-desktop-database "$XDG_DATA_HOME/applications" ||
  fail "update-desktop-database failed"
data="$XDG_DATA_HOME/veldim"
# xdg-mime and xdg-open as a desktop session runs them, with a UTF-8 locale: without one,
# the mimetype program they use stops on a file name that is not ASCII.
xdg() { LC_ALL=C.UTF-8 "$@"; }

files="$top/files"
mkdir -p "$files"
# A name with blanks and Cyrillic letters, as the desktop entry's %f hands it over.
travel="Поездка в Москву.kvtml"
cp "$source_dir/tests/lists/data/kwordquiz.kvtml" "$files/$travel"
cp "$source_dir/tests/lists/data/parley.kvtml" "$files/colours.kvtml"
printf '#list:Later\nbread\tхлеб\n' >"$files/later.tsv"
for pair in "$travel application/x-kvtml" 'later.tsv text/tab-separated-values' \
  'deck.apkg application/x-apkg' 'lesson.pau.gz application/x-pauker' \
  'words.wql application/x-kwordquiz' 'export.cards application/x-mnemosyne-cards' \
  'sheet.csv text/csv'; do
  name=${pair% *} type=${pair##* }
  [ -e "$files/$name" ] || : >"$files/$name"
  got=$(xdg xdg-mime query filetype "$files/$name")
  [ "$got" = "$type" ] || fail "xdg-mime takes $name for $got, not $type"
  got=$(xdg xdg-mime query default "$type")
  [ "$got" = veldim-import.desktop ] || fail "xdg-mime opens $type with \"$got\", not veldim-import.desktop"
done
echo "openwith: xdg-mime knows the types and opens each with veldim-import.desktop"

XVFB_SCREEN=2000x1400x24 start_xvfb  # room for VELDIM's screens at 200 %
echo 'Xft.dpi: 192' | xrdb -merge
start_openbox || fail "openbox did not start"

# Opens a file as a file manager does; prints the import window's id once it is shown.
open_file() {  # open_file <file>
  xdg xdg-open "$1" >"$top/xdg-open.log" 2>&1 &
  local id
  for _ in $(seq 1 150); do
    id=$(xdotool search --onlyvisible --name '^Import into VELDIM$' 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && { sleep 0.5; echo "$id"; return 0; }  # the file read and checked
    sleep 0.1
  done
  cat "$top/xdg-open.log"
  return 1
}
window_gone() {  # window_gone <window>
  for _ in $(seq 1 50); do
    xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
    xdotool search --onlyvisible --name '^Import into VELDIM$' 2>/dev/null | grep -qx "$1" || return 0
    sleep 0.1
  done
  return 1
}
wait_lists() {  # wait_lists <expected `veldim-lists list` names, one a line>
  for _ in $(seq 1 50); do
    [ "$("$tool" -C "$data" list 2>/dev/null | sed 's/^ *[0-9]* *[0-9]* *[0-9]*  //')" = "$1" ] && return 0
    sleep 0.1
  done
  "$tool" -C "$data" list
  return 1
}
names_of() { "$tool" -C "$1" list | sed 's/^ *[0-9]* *[0-9]* *[0-9]*  //'; }
pre_entered=$(names_of "$prefix/share/veldim/lists")
[ "$(echo "$pre_entered" | wc -l)" -ge 10 ] || fail "the installed pre-entered lists are missing"

# 1. xdg-open of a KWordQuiz file: our window, at 200 %; Alt+I imports.
win=$(open_file "$files/$travel") || fail "xdg-open $travel showed no import window"
pid=$(xdotool getwindowpid "$win")
[ "$(readlink -f "/proc/$pid/exe")" = "$prefix/bin/veldim-import" ] ||
  fail "xdg-open started $(readlink -f "/proc/$pid/exe"), not $prefix/bin/veldim-import"
tr '\0' '\n' <"/proc/$pid/cmdline" | grep -qx "$files/$travel" || fail "veldim-import was not given the file"
width=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
[ "$width" -ge 900 ] || fail "the import window is $width pixels wide at 200 %, not twice its 520"
screenshot "$ART/openwith-1-plan.png"
[ ! -e "$data" ] || fail "the window wrote into $data before Import"
keys "$win" alt+i
wait_lists "$pre_entered"$'\nStation\nHotel' || fail "Import did not add Station and Hotel after the pre-entered lists"
sleep 0.3
screenshot "$ART/openwith-2-imported.png"
echo "openwith: xdg-open $travel opened veldim-import; Alt+I imported its 2 lists into $data"

# 2. Enter starts VELDIM on these lists; the window closes.
keys "$win" Return
veldim=
for _ in $(seq 1 100); do  # the information screen, at 200 % like the desktop
  for w in $(xdotool search --onlyvisible --name '^VELDIM$' 2>/dev/null); do
    [ "$(probe "$w" "pixel 8 600")" = "$INFO_BG" ] && veldim=$w
  done
  [ -n "$veldim" ] && break
  sleep 0.1
done
[ -n "$veldim" ] || fail "Start VELDIM did not start VELDIM"
APP_PID=$(xdotool getwindowpid "$veldim")
[ "$(readlink -f "/proc/$APP_PID/exe")" = "$prefix/bin/veldim" ] || fail "Start VELDIM started $(readlink -f "/proc/$APP_PID/exe")"
[ "$(readlink -f "/proc/$APP_PID/cwd")" = "$(readlink -f "$data")" ] || fail "VELDIM runs in $(readlink -f "/proc/$APP_PID/cwd"), not $data"
window_gone "$win" || fail "the import window stayed open after Start VELDIM"

# 3. While VELDIM runs, Import waits and writes nothing; Retry after VELDIM's Exit imports.
before=$(cat "$data"/VD*.dat | md5sum)
win=$(open_file "$files/colours.kvtml") || fail "xdg-open colours.kvtml showed no import window"
keys "$win" Return
sleep 1
screenshot "$ART/openwith-3-locked.png"
[ "$(cat "$data"/VD*.dat | md5sum)" = "$before" ] || fail "Import wrote while VELDIM held the lists"
xdotool getwindowname "$win" >/dev/null 2>&1 || fail "the import window closed while VELDIM held the lists"
# The information screen's Exit, then Yes, with VELDIM raised above the import window.
timeout 5 xdotool windowactivate --sync "$veldim" 2>/dev/null || true
click "$veldim" $((2 * 548)) $((2 * 517))
sleep 0.5
screenshot "$ART/openwith-4-exit-veldim.png"
xdotool key Return
for _ in $(seq 1 50); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$APP_PID" 2>/dev/null && fail "VELDIM still runs after Exit and Yes"
APP_PID=
keys "$win" alt+r
wait_lists "$pre_entered"$'\nStation\nHotel\nBasic colours\nShades' ||
  fail "Retry did not import colours.kvtml once VELDIM had ended"
sleep 0.3
screenshot "$ART/openwith-5-retried.png"
keys "$win" Escape
window_gone "$win" || fail "Escape did not close the import window"
echo "openwith: Start VELDIM ran VELDIM in $data; Import waited while it ran, Retry imported after its Exit"

# 4. The packages of the other trainers, as their own programs wrote them (npm's
#    anki-apkg-export, Debian's Mnemosyne), and a Pauker lesson, each opened and imported
#    the same way; a zip bomb named as an Anki deck is refused and writes nothing.
packages="$source_dir/tests/lists/data/packages"
expected="$pre_entered"$'\nStation\nHotel\nBasic colours\nShades'
for pair in 'npm-food.apkg Food' 'words.cards Greetings Animals words' 'lesson.pau.gz lesson'; do
  name=${pair%% *}
  cp "$packages/$name" "$files/$name"
  win=$(open_file "$files/$name") || fail "xdg-open $name showed no import window"
  keys "$win" alt+i
  expected="$expected"$'\n'"$(echo "${pair#* }" | tr ' ' '\n')"
  wait_lists "$expected" || fail "Alt+I did not import $name"
  keys "$win" Escape
  window_gone "$win" || fail "Escape did not close the import window of $name"
done
cp "$packages/hostile-bomb.apkg" "$files/shared deck.apkg"
before=$(cat "$data"/VD*.dat | md5sum)
win=$(open_file "$files/shared deck.apkg") || fail "xdg-open of the zip bomb showed no import window"
screenshot "$ART/openwith-6-refused.png"
keys "$win" Return  # Enter closes a refused file's window
window_gone "$win" || fail "Enter did not close the window of a refused file"
[ "$(cat "$data"/VD*.dat | md5sum)" = "$before" ] || fail "the zip bomb wrote into the lists"
echo "openwith: an Anki deck, Mnemosyne cards and a Pauker lesson came in through xdg-open; a zip bomb was refused"

# 5. Escape cancels: nothing is written.
before=$(cat "$data"/VD*.dat | md5sum)
win=$(open_file "$files/later.tsv") || fail "xdg-open later.tsv showed no import window"
keys "$win" Escape
window_gone "$win" || fail "Escape did not close the import window"
[ "$(cat "$data"/VD*.dat | md5sum)" = "$before" ] || fail "Escape wrote into the lists"
echo "openwith: Escape closed the window and wrote nothing; screenshots in $ART/openwith-*.png"
