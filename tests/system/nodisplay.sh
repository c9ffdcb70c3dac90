#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Without a display the program says so in one line, with the way to run it anyway.
set -uo pipefail
bin="$1"
work=$(mktemp -d); cd "$work"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin" 2>&1); rc=$?
[ "$rc" -ne 0 ] || { echo "FAIL: exit code 0 without a display"; exit 1; }
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || { echo "FAIL: more than one line:"; echo "$out"; exit 1; }
case "$out" in *xvfb-run*) ;; *) echo "FAIL: no hint: $out"; exit 1 ;; esac
[ ! -e VDLX.dat ] || { echo "FAIL: files written without a display"; exit 1; }
out=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:4242 "$bin" 2>&1); rc=$?
[ "$rc" -ne 0 ] && [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || { echo "FAIL: unreachable display: $out"; exit 1; }
echo "nodisplay: $out"
