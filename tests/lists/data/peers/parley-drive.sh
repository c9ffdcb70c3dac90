#!/bin/bash
# Opens a KVTML file in Parley under a private Xvfb, selects the third unit (lesson) of
# the tree, presses "Add New Entry", leaves the new entry empty and saves with Ctrl+S, as
# a user who stops editing there would.
# Usage: parley-drive.sh FILE.kvtml (changed in place). Needs parley, Xvfb, openbox,
# xdotool. PARLEY_SHOT=PREFIX takes screenshots PREFIX.0.png, PREFIX.1.png on the way.
set -euo pipefail
file=$(realpath "$1")
work=$(mktemp -d)
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset LANGUAGE LC_ALL
export LANG=C.UTF-8
n=160
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() { kill "${app:-}" "${wm:-}" 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
export DISPLAY=":$n"
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
title=$(sed -n 's|.*<title>\(.*\)</title>.*|\1|p' "$file" | head -1)
before=$(grep -c '<entry id=' "$file")
(cd "$work" && exec parley "$file") >"$work/parley.log" 2>&1 &
app=$!
win=
for _ in $(seq 100); do
  win=$(xdotool search --name "^$title " 2>/dev/null | head -1) && [ -n "$win" ] && break
  sleep 0.2
done
[ -n "$win" ] || { echo "Parley did not open $file" >&2; exit 1; }
sleep 3
xdotool windowactivate --sync "$win" 2>/dev/null || true
# The window is 800x600 in the middle of the 1280x1024 screen (openbox places it there):
# the third unit of the tree at 311,352, the toolbar button "Add New Entry" at 470,257.
[ -n "${PARLEY_SHOT:-}" ] && scrot "$PARLEY_SHOT.0.png"
xdotool mousemove 311 352 click 1
sleep 1
xdotool mousemove 470 257 click 1
sleep 1
[ -n "${PARLEY_SHOT:-}" ] && scrot "$PARLEY_SHOT.1.png"
xdotool key Escape
sleep 0.5
xdotool key ctrl+s
for _ in $(seq 50); do grep -q '<generator>Parley' "$file" && break; sleep 0.2; done
sleep 1
grep -q '<generator>Parley' "$file" || { echo "Parley did not save $file" >&2; exit 1; }
after=$(grep -c '<entry id=' "$file")
[ "$after" -gt "$before" ] || { echo "Parley added no entry to $file" >&2; exit 1; }
xdotool key ctrl+q
sleep 1
# Parley keeps the previous version beside the file.
rm -f "$file~"
sleep 1
