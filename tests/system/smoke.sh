#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the real program under its own Xvfb in an empty directory, waits for its
# window, takes a screenshot and ends it.
# Usage: smoke.sh <veldim binary> <artifact dir>
set -euo pipefail
bin="$1"; art="$2"
. "$(dirname "$0")/lib.sh"
require_tools Xvfb xdotool import
mkdir -p "$art"
trap stop_all EXIT
start_xvfb
work=$(mktemp -d)
cd "$work"
"$bin" >"$work/out.log" 2>&1 &
APP_PID=$!
win=$(wait_window) || { cat "$work/out.log"; echo "FAIL: no VELDIM window"; exit 1; }
geom=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')
[ "$geom" = "792x573" ] || { echo "FAIL: information screen is $geom, not 792x573"; exit 1; }
screenshot "$art/smoke-information.png"
kill -0 "$APP_PID" || { echo "FAIL: program died"; exit 1; }
# The main menu created its list-name file at start-up; nothing else yet.
[ "$(stat -c %s VDLX.dat)" = 3636 ] || { echo "FAIL: VDLX.dat is not 3636 bytes"; exit 1; }
[ ! -e VDNX.dat ] && [ ! -e VDBU.dat ] || { echo "FAIL: pair files created at start"; exit 1; }
echo "smoke: window $win $geom, screenshot $art/smoke-information.png"
