#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every screen comes up where the last one stood, under a window manager (openbox, which
# gives each window a title bar and a frame) and without one, and at 200 % under openbox.
# The real program is walked through every hand-over with X clicks: information, menu,
# editor (a pair entered with a click into the native field), menu, show, menu (moved by
# the user), test, menu, information; the client area of each new screen must stand where
# the last one's stood. The first screen stands in the middle of the desktop (with a
# frame: its frame, as far as the frame is known before the window is first shown).
# Usage: places.sh <veldim binary> <artifact dir>
set -euo pipefail
bin="$1"
ART="$2"
TEST_NAME=places
. "$(dirname "$0")/lib.sh"
require_tools Xvfb xdotool xwininfo xprop import python3 openbox
mkdir -p "$ART"
trap stop_all EXIT
XVFB_SCREEN=2000x1400x24 start_xvfb

# Waits until the window's client area stands at "x y" and stays there a moment.
place_is() {  # place_is <window> <x y>
  for _ in $(seq 1 30); do
    if [ "$(client_place "$1")" = "$2" ]; then
      sleep 0.3
      [ "$(client_place "$1")" = "$2" ] && return 0
    fi
    sleep 0.1
  done
  return 1
}

# One hand-over: a click on the screen `win` (and Yes to a question when asked), then the
# screen of colour `bg` must come up at the place `win` had. Sets win to the new screen.
# A click at a place of the screen's layout, in its pixels at the desktop's scale.
at() {  # at <x> <y>
  click "$win" $(($1 * SCALE)) $(($2 * SCALE))
}

hand_over() {  # hand_over <what> <x> <y> <RRGGBB> [ask]
  local what=$1 before after
  before=$(client_place "$win")
  at "$2" "$3"
  [ "${5:-}" = ask ] && answer_box Return
  win=$(wait_screen "$4") || fail "$mode: $what did not show its screen"
  if ! place_is "$win" "$before"; then
    after=$(client_place "$win")
    fail "$mode: $what: the screen left at ($before) came up at ($after)"
  fi
  echo "$mode: $what at ($before)" | tee -a "$ART/places.txt"
}

walk() {
  local work frame moved
  work=$(mktemp -d)
  cd "$work"
  QT_SCALE_FACTOR=$SCALE start_app "$bin" "$work/out.log"
  win=$(wait_screen "$INFO_BG") || { cat "$work/out.log"; fail "$mode: no information screen"; }
  title=0
  if [ "$mode" != "no window manager" ]; then
    # The window manager framed the window: a title bar stands above the client area.
    frame=$(xprop -id "$win" _NET_FRAME_EXTENTS | sed -n 's/.*= //p')
    title=$(echo "$frame" | cut -d, -f3 | tr -d ' ')
    [ -n "$frame" ] && [ "$title" -gt 0 ] ||
      fail "openbox gave the window no title bar (frame extents: ${frame:-none})"
  fi
  sleep 0.3
  # In the middle: exactly without a frame; with one, its client area lower by at most
  # the title bar, as the frame is not known before the window's first show.
  read -r x y <<<"$(client_place "$win")"
  dx=$((x - (2000 - 792 * SCALE) / 2)) dy=$((y - (1400 - 573 * SCALE) / 2))
  [ "${dx#-}" -le 1 ] && [ "$dy" -ge -1 ] && [ "$dy" -le $((title + 1)) ] ||
    fail "$mode: the information screen starts at ($x $y), not in the middle of the desktop"
  echo "$mode: information screen at ($x $y)" | tee -a "$ART/places.txt"
  hand_over "information -> menu" 252 517 "$MENU_BG"
  hand_over "menu -> editor" 144 106 "$EDITOR_BG"
  # A pair for the show and test screens: a Russian word typed into the box, then a click
  # into the native field, which holds its 25 opening blanks, and "book" typed.
  at 190 61
  keys "$win" k n i g a
  at 580 64
  type_text "$win" book
  [ "$mode" = openbox ] && screenshot "$ART/places-openbox-editor.png"
  at 532 408
  wait_size VDBU.dat 128
  [ "$(od -An -c -N5 VDBU.dat | tr -d ' ')" = '004book' ] ||
    fail "$mode: the pair was stored with the native text $(od -An -c -N5 VDBU.dat)"
  hand_over "editor -> menu" 688 408 "$MENU_BG"
  hand_over "menu -> show" 144 218 "$SHOW_BG"
  hand_over "show -> menu" 396 518 "$MENU_BG"
  # The user moves the menu: the move goes on to every later screen.
  moved=$(client_place "$win")
  xdotool windowmove "$win" 100 80
  for _ in $(seq 1 30); do [ "$(client_place "$win")" != "$moved" ] && break; sleep 0.1; done
  [ "$(client_place "$win")" != "$moved" ] || fail "$mode: the menu could not be moved"
  sleep 0.3
  hand_over "menu (moved) -> test" 143 338 "$TEST_BG"
  hand_over "test -> menu" 616 465 "$MENU_BG" ask
  hand_over "menu -> information" 240 497 "$INFO_BG"
  [ "$mode" = openbox ] && screenshot "$ART/places-openbox-information.png"
  exit_through_button "$win" $((548 * SCALE)) $((517 * SCALE))
  cd /
}

rm -f "$ART/places.txt"
SCALE=1
mode=openbox
start_openbox
walk
SCALE=2
mode="openbox at 200 %"
walk
stop_openbox
SCALE=1
mode="no window manager"
walk
