#!/bin/bash
# Types word pairs into a new KWordQuiz document under a private Xvfb and saves it with
# File > Save As, once as KVTML and once as CSV, as a user of KWordQuiz would.
# Usage: kwordquiz-drive.sh ROWS.tsv OUT.kvtml OUT.csv
# ROWS.tsv: one grid row a line, the two cells separated by a tab; an empty line leaves
# a grid row empty. Needs kwordquiz, Xvfb, openbox, xdotool (and scrot for KWQ_SHOT=FILE,
# a screenshot when a save fails).
set -euo pipefail
rows=$1 kvtml=$(realpath -m "$2") csv=$(realpath -m "$3")
work=$(mktemp -d)
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset LANGUAGE LC_ALL
export LANG=C.UTF-8
n=150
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
(cd "$work" && exec kwordquiz) >"$work/kwordquiz.log" 2>&1 &
app=$!
win=
for _ in $(seq 100); do
  win=$(xdotool search --name '^KWordQuiz$' 2>/dev/null | head -1) && [ -n "$win" ] && break
  sleep 0.2
done
[ -n "$win" ] || { echo "KWordQuiz did not open a window" >&2; exit 1; }
sleep 2
xdotool windowactivate --sync "$win" 2>/dev/null || true
sleep 0.5
# The grid starts on row 1, column 1; Tab goes to the next cell, and from column 2 to
# column 1 of the next row.
while IFS= read -r line || [ -n "$line" ]; do
  if [ -z "$line" ]; then
    xdotool key Tab Tab
    continue
  fi
  a=${line%%$'\t'*} b=${line#*$'\t'}
  [ -n "$a" ] && xdotool type --delay 40 -- "$a"
  xdotool key Tab
  [ -n "$b" ] && xdotool type --delay 40 -- "$b"
  xdotool key Tab
  sleep 0.2
done <"$rows"
sleep 0.5
save_as() {
  local dialog=''
  xdotool key ctrl+shift+s
  for _ in $(seq 100); do
    dialog=$(xdotool search --name '^Save Vocabulary Document As' 2>/dev/null | head -1) &&
      [ -n "$dialog" ] && break
    sleep 0.2
  done
  [ -n "$dialog" ] || { echo "KWordQuiz showed no Save As dialog" >&2; exit 1; }
  # Keys typed before the dialog has the focus are lost: type the name again until the
  # file is there.
  for _ in 1 2 3; do
    sleep 1
    xdotool windowactivate --sync "$dialog" 2>/dev/null || true
    xdotool key ctrl+a
    xdotool type --delay 20 -- "$1"
    xdotool key Return
    for _ in $(seq 50); do [ -s "$1" ] && break; sleep 0.2; done
    [ -s "$1" ] && break
  done
  sleep 1
  [ -s "$1" ] || { echo "KWordQuiz did not write $1" >&2; [ -n "${KWQ_SHOT:-}" ] && scrot "$KWQ_SHOT"; exit 1; }
}
rm -f "$kvtml" "$csv"
save_as "$kvtml"
save_as "$csv"
xdotool key ctrl+q
sleep 1
