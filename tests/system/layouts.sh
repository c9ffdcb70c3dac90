#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The same physical keys type the same GlyphCodes whatever keyboard layout the X server
# has: the typing part of the end-to-end run, once with a Swedish and once with a Russian
# layout, sending X keycodes (physical keys) rather than characters. Every character key
# of the Swedish keyboard order is pressed, plus Shift, Alt, Ctrl, Space and Backspace.
# A German layout, which exchanges Y and Z, types by the key's label instead: the key
# labelled Y gives ы wherever it sits.
# Usage: layouts.sh <veldim binary> <artifact dir>
set -euo pipefail
bin="$1"
ART="$2"
TEST_NAME=layouts
. "$(dirname "$0")/lib.sh"
require_tools Xvfb xdotool import python3 setxkbmap
mkdir -p "$ART"
trap stop_all EXIT
start_xvfb

# X keycodes (evdev code + 8) of the keys, row by row as the Swedish keyboard orders them.
upper="24 25 26 27 28 29 30 31 32 33 34 35"      # Q..P å ¨
home="38 39 40 41 42 43 44 45 46 47 48 51"       # A..L ö ä '
lower="94 52 53 54 55 56 57 58 59 60 61"         # < Z..M , . -
numbers="49 10 11 12 13 14 15 16 17 18 19 20 21" # § 1..0 + ´
# Shift+Q, Shift+A, Alt+2, Ctrl+3, Shift+Space and Alt+Q and Ctrl+Q (nothing), Space,
# Q, Q, Backspace, Q, Shift+Backspace.
mods="shift+24 shift+38 alt+11 ctrl+12 shift+65 alt+24 ctrl+24 65 24 24 22 24 shift+22"
words=("$upper" "$home" "$lower" "$numbers" "$mods")

# The GlyphCodes those keys give.
upper_codes="12 13 14 15 16 17 18 19 20 21 22 145"
home_codes="24 25 26 27 28 29 30 31 32 33 143 141"
lower_codes="36 37 38 39 40 41 42 43 44 45 46"
number_codes="0 1 2 3 4 5 6 7 8 9 10 11 137"
mod_codes="59 71 96 97 150 12"

run_layout() {  # run_layout <layout> <codes of the five words...>
  local layout=$1; shift
  setxkbmap -layout "$layout" || fail "setxkbmap $layout failed"
  [ "$(setxkbmap -query | sed -n 's/^layout: *//p')" = "$layout" ] ||
    fail "the X server did not take the layout $layout"
  local work
  work=$(mktemp -d)
  cd "$work"
  start_app "$bin" "$work/out.log"
  win=$(wait_screen "$INFO_BG") || { cat "$work/out.log"; fail "$layout: no information screen"; }
  keys "$win" 36 # Enter presses Continue
  win=$(wait_screen "$MENU_BG") || fail "$layout: Enter did not show the main menu"
  click "$win" 144 106
  win=$(wait_screen "$EDITOR_BG") || fail "$layout: Save did not show the list editor"
  for i in 0 1 2 3 4; do
    # The word, Tab to the native field, digits as the native text, Enter.
    digits=""
    for _ in $(seq 0 "$i"); do digits+=" $((10 + i))"; done
    keys "$win" ${words[i]} 23 $digits 36
    wait_size VDBU.dat $((128 * (i + 1)))
  done
  screenshot "$ART/layouts-$layout.png"
  exit_through_button "$win" 688 464
  python3 - "$layout" "$@" <<'EOF'
import struct, sys
layout, words = sys.argv[1], [[int(c) for c in w.split()] for w in sys.argv[2:]]
want_pairs = b"".join(
    bytes([i + 1]) + (str(i + 1) * (i + 1)).encode().ljust(27, b"\0")
    + struct.pack("<25i", *(w + [150] * (25 - len(w))))
    for i, w in enumerate(words))
want_index = struct.pack("<6i", 5, 0, 1, 2, 3, 4) + bytes(4 * (10000 - 6))
got_pairs, got_index = open("VDBU.dat", "rb").read(), open("VDNX.dat", "rb").read()
bad = got_index != want_index
if bad:
    print(f"FAIL: {layout}: VDNX.dat is not count 5 with entries 0 to 4 in slot 1")
for i, w in enumerate(words):
    got = got_pairs[128 * i:128 * (i + 1)]
    if got != want_pairs[128 * i:128 * (i + 1)]:
        bad = True
        codes = list(struct.unpack("<25i", got[28:128])) if len(got) == 128 else None
        print(f"FAIL: {layout}: pair {i + 1} holds {codes} and native {got[1:1 + got[0]]!r}")
        print(f"  expected {w + [150] * (25 - len(w))}")
if len(got_pairs) != len(want_pairs):
    bad = True
    print(f"FAIL: {layout}: VDBU.dat is {len(got_pairs)} bytes, not {len(want_pairs)}")
sys.exit(1 if bad else 0)
EOF
  echo "layouts: $layout types the expected GlyphCodes"
}

run_layout se "$upper_codes" "$home_codes" "$lower_codes" "$number_codes" "$mod_codes"
run_layout ru "$upper_codes" "$home_codes" "$lower_codes" "$number_codes" "$mod_codes"
# German: the key in the place of Y is labelled Z and gives з; the key in the place of Z
# is labelled Y and gives ы.
run_layout de "${upper_codes/17/37}" "$home_codes" "${lower_codes/37/17}" "$number_codes" \
  "$mod_codes"
