#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Without a display the program says so in one line, with the way to run it anyway.
# Usage: nodisplay.sh PROGRAM [ARTIFACTS [HINT [ARGUMENT...]]]: HINT is what the line names
# (xvfb-run unless given); the ARGUMENTs are given to the program.
set -uo pipefail
bin="$1"
hint="${3:-xvfb-run}"
shift $(( $# < 3 ? $# : 3 ))
work=$(mktemp -d); cd "$work"
# A word list for the import window, and a home of the test's own, so that a store made
# anywhere is seen.
printf 'cat\t\u043a\u043e\u0442\n' >words.tsv
unset XDG_DATA_HOME VELDIM_DATA_DIR; export HOME="$work/home"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin" "$@" 2>&1); rc=$?
[ "$rc" -eq 1 ] || { echo "FAIL: exit code $rc without a display"; exit 1; }
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || { echo "FAIL: more than one line:"; echo "$out"; exit 1; }
case "$out" in *"$hint"*) ;; *) echo "FAIL: no hint: $out"; exit 1 ;; esac
[ ! -e VDLX.dat ] && [ ! -e "$HOME" ] || { echo "FAIL: files written without a display"; exit 1; }
out=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:4242 "$bin" "$@" 2>&1); rc=$?
[ "$rc" -ne 0 ] && [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || { echo "FAIL: unreachable display: $out"; exit 1; }
echo "nodisplay: $out"
