#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# On a Wayland desktop that also offers an X display (XWayland), the program runs on X:
# started with both WAYLAND_DISPLAY and DISPLAY set and the platform left to it, its
# window comes up on the X display. A platform the user chose is kept, and without an X
# display it runs on Wayland. A headless weston is the Wayland compositor and a private
# Xvfb the X display; which platform plugin Qt loaded is read from the process's maps.
# Usage: wayland.sh <veldim binary> <artifact dir>
set -euo pipefail
bin=$(realpath "$1")
ART="$2"
TEST_NAME=wayland
. "$(dirname "$0")/lib.sh"
require_tools Xvfb xdotool import weston
plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
ls "$plugins"/platforms/libqwayland-*.so >/dev/null 2>&1 ||
  skip "Qt's Wayland platform plugin is not installed (qt6-wayland)"
mkdir -p "$ART"

top=$(mktemp -d)
WESTON_PID=
cleanup() {
  [ -n "$WESTON_PID" ] && kill "$WESTON_PID" 2>/dev/null
  stop_all  # waits for every child, weston too
  rm -rf "$top"
}
trap cleanup EXIT
start_xvfb
xdisplay=$DISPLAY

# The compositor, headless, on a socket of its own in a runtime directory of our own.
export XDG_RUNTIME_DIR="$top/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket=wayland-veldim-test
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 >"$top/weston.log" 2>&1 &
WESTON_PID=$!
for _ in $(seq 1 50); do [ -S "$XDG_RUNTIME_DIR/$socket" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/$socket" ] || { cat "$top/weston.log"; fail "weston did not start"; }

# Which platform plugin the running program loaded: xcb or wayland.
platform_of() {  # platform_of <pid>
  local maps
  for _ in $(seq 1 50); do
    maps=$(cat "/proc/$1/maps" 2>/dev/null) || return 1
    case "$maps" in
      *platforms/libqxcb.so*) echo xcb; return 0 ;;
      *platforms/libqwayland-*) echo wayland; return 0 ;;
    esac
    sleep 0.1
  done
  echo none
}

# run_case <name> <expected platform> <window on X: yes|no> <env assignments...>
run_case() {
  local name=$1 want=$2 window=$3; shift 3
  local work="$top/$name"
  mkdir -p "$work"
  cd "$work"
  env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY "$@" "$bin" >"$work/out.log" 2>&1 &
  APP_PID=$!
  local got
  got=$(platform_of "$APP_PID") || { cat "$work/out.log"; fail "$name: the program ended at once"; }
  [ "$got" = "$want" ] || { cat "$work/out.log"; fail "$name: the program runs on $got, not $want"; }
  local win=
  if [ "$window" = yes ]; then
    win=$(DISPLAY=$xdisplay wait_window) || { cat "$work/out.log"; fail "$name: no VELDIM window on the X display"; }
    local geom
    geom=$(DISPLAY=$xdisplay xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')
    [ "$geom" = 792x573 ] || fail "$name: the information screen is $geom on X, not 792x573"
    DISPLAY=$xdisplay timeout 20 import -window "$win" "$ART/wayland-$name.png"
  else
    # Up and running (it made its list file), yet nothing on the X display.
    for _ in $(seq 1 50); do [ -e VDLX.dat ] && break; sleep 0.1; done
    [ -e VDLX.dat ] || { cat "$work/out.log"; fail "$name: the program did not start up"; }
    sleep 0.5
    win=$(DISPLAY=$xdisplay xdotool search --name '^VELDIM$' 2>/dev/null | head -n 1) || true
    [ -z "$win" ] || fail "$name: a VELDIM window came up on the X display"
  fi
  kill -0 "$APP_PID" 2>/dev/null || { cat "$work/out.log"; fail "$name: the program died"; }
  kill "$APP_PID"
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=
  echo "wayland: $name: runs on $want"
}

wl=(WAYLAND_DISPLAY="$socket" XDG_SESSION_TYPE=wayland)
# A Wayland session with XWayland: X.
run_case both xcb yes "${wl[@]}" DISPLAY="$xdisplay"
# The user's choice of Wayland is kept.
run_case chosen wayland no "${wl[@]}" DISPLAY="$xdisplay" QT_QPA_PLATFORM=wayland
# No X display: Wayland.
run_case waylandonly wayland no "${wl[@]}"
