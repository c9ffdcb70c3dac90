#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end, as a user: the real program in an empty directory under its own Xvfb,
# driven only with X key presses and mouse clicks at the places the screens fix.
# Continue to the menu; Save to the editor; three pairs typed with the phonetic keys and
# the native field; back to the menu; rename the list; Show through all pairs; Test with
# one wrong answer; review; Exit and Yes. Then the three data files are compared byte by
# byte with the records the store format gives for what was typed. A screenshot of every
# screen is kept in the artefact directory.
# Usage: e2e.sh <veldim binary> <artifact dir>
set -euo pipefail
bin="$1"
ART="$2"
TEST_NAME=e2e
. "$(dirname "$0")/lib.sh"
require_tools Xvfb xdotool import python3 setxkbmap
mkdir -p "$ART"
rm -f "$ART"/e2e-*.png
trap stop_all EXIT
start_xvfb
work=$(mktemp -d)
cd "$work"

shot() { screenshot "$ART/e2e-$1.png"; }

# The three pairs: native text, the keys typed in the Cyrillic box, the GlyphCodes they
# give (q=12 w=13 e=14 ..., Space the blank 150), and the number of places in use.
native=("ox" "a big house" "to read a long letter")
russian=("v o l" "b o l 6 w o j space d o m m BackSpace" "h i t a t 6")
codes=("40 20 32" "41 20 32 6 13 20 30 150 26 20 43" "29 19 16 24 16 6")
letters=(3 11 6)
new_name="Glosor på ryska"

start_app "$bin" "$work/out.log"

# Information screen: Continue.
win=$(wait_screen "$INFO_BG") || { cat "$work/out.log"; fail "no information screen"; }
shot 01-information
click "$win" 252 517

# Main menu: Save opens the editor on the selected list, "First list".
win=$(wait_screen "$MENU_BG") || fail "Continue did not show the main menu"
shot 02-menu
click "$win" 144 106
win=$(wait_screen "$EDITOR_BG") || fail "Save did not show the list editor"
wait_size VDNX.dat 40000
wait_size VDBU.dat 0
[ "$(tr -d '\0' <VDNX.dat | wc -c)" = 0 ] || fail "a new VDNX.dat is not all zero bytes"
shot 03-editor

# Pair 1 with the mouse: a click on the Cyrillic box, the keys, a click on the native
# field (which the editor filled with 25 blanks), select all, type, Save words.
click "$win" 190 61
keys "$win" ${russian[0]}
click "$win" 580 64
keys "$win" ctrl+a
type_text "$win" "${native[0]}"
click "$win" 532 408
wait_size VDBU.dat 128

# Pairs 2 and 3 with the keyboard only: the box has the keyboard again after a save;
# Tab goes to the native field; Enter presses Save words.
keys "$win" ${russian[1]} Tab
type_text "$win" "${native[1]}"
keys "$win" Return
wait_size VDBU.dat 256
# Enter with nothing typed: a message, nothing written.
keys "$win" Return
answer_box Return "$ART/e2e-04-editor-nothing-entered.png"
keys "$win" ${russian[2]} Tab
type_text "$win" "${native[2]}"
keys "$win" Return
wait_size VDBU.dat 384
shot 05-editor-three-pairs

# Back to the menu; rename the list.
click "$win" 688 408
win=$(wait_screen "$MENU_BG") || fail "Menu did not show the main menu"
# The name has an å: typed on a Swedish layout, where it has a key of its own.
setxkbmap -layout se
click "$win" 512 89
keys "$win" ctrl+a
type_text "$win" "$new_name"
setxkbmap -layout us
click "$win" 520 364
answer_box Return "$ART/e2e-06-menu-rename-confirm.png"
shot 07-menu-renamed

# Show: through all pairs. Each native word shows first, its Russian word on the next
# Continue. A native word is told by the width of its ink in the right-aligned native
# label, a Russian word by the number of places its ink spans in the Cyrillic box.
click "$win" 144 218
win=$(wait_screen "$SHOW_BG") || fail "Show did not show the show screen"
shot 08-show
box_letters() {  # box_letters <window>: places the ink of the Cyrillic box spans
  local b
  b=$(probe "$1" "ink 402 45 769 73 FFFFFF")
  [ "$b" = none ] && { echo 0; return; }
  set -- $b
  echo $((($3 - $1 + 9) / 14))
}
label_width() {  # label_width <window> <x0>: ink width of the native label
  local b
  b=$(probe "$1" "ink $2 50 368 69 FFFFFF")
  [ "$b" = none ] && { echo 0; return; }
  set -- $b
  echo $(($3 - $1 + 1))
}
nearest() {  # nearest <value> <candidates...>: index of the nearest candidate
  local v=$1 best=0 bd=999999 i=0 d; shift
  for c in "$@"; do
    d=$((v > c ? v - c : c - v))
    [ "$d" -lt "$bd" ] && { bd=$d; best=$i; }
    i=$((i + 1))
  done
  echo "$best"
}
declare -a shown_width shown_letters
for p in 0 1 2; do
  [ "$(box_letters "$win")" = 0 ] || fail "show screen: the Cyrillic box is not empty before pair $((p + 1)) is revealed"
  shown_width[p]=$(label_width "$win" 29)
  [ "${shown_width[p]}" -gt 0 ] || fail "show screen: no native word shown for pair $((p + 1))"
  click "$win" 148 518
  for _ in $(seq 1 30); do
    shown_letters[p]=$(box_letters "$win")
    [ "${shown_letters[p]}" != 0 ] && break
    sleep 0.1
  done
  [ "${shown_letters[p]}" != 0 ] || fail "show screen: Continue revealed no Russian word for pair $((p + 1))"
  [ "$p" = 1 ] && shot 09-show-revealed
  click "$win" 148 518
  if [ "$p" -lt 2 ]; then
    for _ in $(seq 1 30); do [ "$(box_letters "$win")" = 0 ] && break; sleep 0.1; done
  fi
done
answer_box Escape "$ART/e2e-10-show-see-again.png"
# The native words sorted by width are the pairs sorted by the length of their text.
order=$(for p in 0 1 2; do echo "${shown_width[p]} $p"; done | sort -n | awk '{print $2}')
declare -a width_of
rank=0
for p in $order; do
  # Pair `rank` (by native length: ox, a big house, to read a long letter) was shown p-th.
  width_of[rank]=${shown_width[p]}
  [ "${shown_letters[p]}" = "${letters[rank]}" ] ||
    fail "show screen: \"${native[rank]}\" was revealed with a Russian word of ${shown_letters[p]} places, not ${letters[rank]}"
  rank=$((rank + 1))
done
[ "${width_of[0]}" -lt "${width_of[1]}" ] && [ "${width_of[1]}" -lt "${width_of[2]}" ] ||
  fail "show screen: the three pairs were not each shown once (label widths ${shown_width[*]})"
# All three rows were written on the list.
for k in 1 2 3; do
  y=$((86 + 27 * (k - 1)))
  [ "$(probe "$win" "ink 16 $((y + 3)) 360 $((y + 23)) FFFFFF")" != none ] ||
    fail "show screen: row $k of the list is empty after all pairs were shown"
done
click "$win" 396 518

# Test: the right answer for two words, a wrong one (one letter too many) for
# "a big house".
win=$(wait_screen "$MENU_BG") || fail "Menu on the show screen did not show the main menu"
click "$win" 143 338
win=$(wait_screen "$TEST_BG") || fail "Test did not show the test screen"
shot 11-test
wrong=1
declare -a asked
for q in 1 2 3; do
  w=$(label_width "$win" 32)
  [ "$w" -gt 0 ] || fail "test screen: question $q shows no native word"
  i=$(nearest "$w" "${width_of[@]}")
  asked[q]=$i
  answer=${russian[i]}
  [ "$i" = "$wrong" ] && answer="$answer a"
  keys "$win" $answer
  [ "$q" = 2 ] && shot 12-test-answering
  keys "$win" Return
  if [ "$q" -lt 3 ]; then
    y=$((128 + 27 * (q - 1)))
    for _ in $(seq 1 30); do
      [ "$(probe "$win" "ink 18 $((y + 3)) 360 $((y + 23)) FFFFFF")" != none ] && break
      sleep 0.1
    done
    sleep 0.2
  fi
done
# One answer wrong: the score message, the red strip, "#" on that row only.
answer_box Return "$ART/e2e-13-test-score.png"
[ "$(probe "$win" "pixel 20 103")" = FF9999 ] ||
  fail "test screen: the status strip is $(probe "$win" "pixel 20 103") after one wrong answer, not FF9999"
for q in 1 2 3; do
  y=$((128 + 27 * (q - 1)))
  mark=$(probe "$win" "ink 388 $((y + 2)) 409 $((y + 24)) FFFFFF")
  if [ "${asked[q]}" = "$wrong" ]; then
    [ "$mark" != none ] || fail "test screen: the wrong answer in row $q has no # mark"
  else
    [ "$mark" = none ] || fail "test screen: the right answer in row $q is marked"
  fi
done

# Review: PageDown frames and shows the last row; a click shows a row.
grade_colour() { [ "${asked[$1]}" = "$wrong" ] && echo FF9999 || echo C5FF8A; }
review_shows() {  # review_shows <row>: the status colour and the correct word of the row
  local colour want=${letters[${asked[$1]}]} got
  for _ in $(seq 1 30); do
    colour=$(probe "$win" "pixel 20 103")
    got=$(box_letters "$win")
    [ "$colour" = "$(grade_colour "$1")" ] && [ "$got" = "$want" ] && return 0
    sleep 0.1
  done
  fail "test screen: row $1 reviewed with the status colour $colour and a word of $got places" \
    "in the box, not $(grade_colour "$1") and its correct word of $want places"
}
keys "$win" Next
y=$((128 + 27 * 2))
for _ in $(seq 1 30); do
  [ "$(probe "$win" "count 17 $((y - 3)) 773 $((y + 28)) 008000")" -gt 1000 ] && break
  sleep 0.1
done
[ "$(probe "$win" "count 17 $((y - 3)) 773 $((y + 28)) 008000")" -gt 1000 ] ||
  fail "test screen: PageDown in the review did not frame row 3 in green"
review_shows 3
for q in 1 2 3; do
  [ "${asked[q]}" = "$wrong" ] && wrong_row=$q || right_row=$q
done
for q in $wrong_row $right_row; do
  click "$win" 200 $((128 + 27 * (q - 1) + 13))
  review_shows "$q"
done
shot 14-test-review
exit_through_button "$win" 616 515 "$ART/e2e-15-exit-confirm.png"

# The data files, byte by byte.
python3 - "$new_name" "${native[@]}" "${codes[@]}" <<'EOF'
import struct, sys
name = sys.argv[1]
natives, codes = sys.argv[2:5], [[int(c) for c in s.split()] for s in sys.argv[5:8]]

def list_record(text, number):
    b = text.encode("cp1252")
    return bytes([len(b)]) + b.ljust(31, b"\0") + struct.pack("<i", number)

def pair_record(text, word):
    b = text.encode("cp1252")
    word = word + [150] * (25 - len(word))
    return bytes([len(b)]) + b.ljust(27, b"\0") + struct.pack("<25i", *word)

expected = {
    # Header, the renamed list in slot 1, "empty" records, and the last-selected record,
    # which no selection in the list box has written.
    "VDLX.dat": list_record("ici mNTAL", 1) + list_record(name, 1)
                + list_record("empty", -1) * 99,
    # Slot 1: three pairs, records 0, 1, 2 of VDBU.dat; every other count 0.
    "VDNX.dat": struct.pack("<4i", 3, 0, 1, 2) + bytes(4 * (10000 - 4)),
    "VDBU.dat": b"".join(pair_record(t, c) for t, c in zip(natives, codes)),
}
sizes = {"VDLX.dat": 36, "VDNX.dat": 4, "VDBU.dat": 128}
bad = False
for f, want in expected.items():
    got = open(f, "rb").read()
    if got == want:
        continue
    bad = True
    if len(got) != len(want):
        print(f"FAIL: {f} is {len(got)} bytes, not {len(want)}")
    for i, (a, b) in enumerate(zip(got, want)):
        if a != b:
            n = sizes[f]
            print(f"FAIL: {f} record {i // n} byte {i % n}: {a:#04x}, not {b:#04x}")
            print(f"  record is  {got[i // n * n:(i // n + 1) * n].hex()}")
            print(f"  expected   {want[i // n * n:(i // n + 1) * n].hex()}")
            break
sys.exit(1 if bad else 0)
EOF
echo "e2e: all screens driven, data files as expected; screenshots in $ART/e2e-*.png"
