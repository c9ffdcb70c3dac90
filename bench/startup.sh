#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up of the program beside the floor of any Qt Widgets program (bench/floor_window:
# one window of 792 x 573 with one label), under a private Xvfb, in the same run, for one
# or more builds (before and after a change):
#  - the time from exec to the first window being mapped (the information screen) and to
#    the repaint after which it shows what it settles in (X DAMAGE, with the pixels read
#    back; bench/veldim_latency --startup), median of several runs, alternating the
#    programs; the program once in an empty directory and once in one that already holds
#    a full store (98 lists of 99 pairs);
#  - resident memory (VmRSS) half a second after the first paint;
#  - memory along a tour of every screen on a full store (the 99th pair of list 1 is
#    typed in the editor, which enables Show and Test): resident size on the information
#    screen at the start, the peak of the tour (VmHWM), and the resident size back on the
#    information screen at the end.
# Figures only; nothing here passes or fails on them.
# Usage: bench/startup.sh [-n runs, default 9] <build dir> [<build dir> ...]
#   the first build dir holds bench/veldim_latency and bench/floor_window (configure with
#   -DVELDIM_BENCHMARKS=ON); each build dir's veldim and tools/store_faults are used.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
runs_option 9 "$@"
shift $((OPTIND - 1))
[ $# -ge 1 ] || { sed -n 16,18p "$0"; exit 2; }
builds=()
for b in "$@"; do builds+=("$(cd "$b" && pwd)"); done
tool="${builds[0]}/bench/veldim_latency"
floor="${builds[0]}/bench/floor_window"
for f in "$tool" "$floor"; do
  [ -x "$f" ] || { echo "startup: $f is not built (configure with -DVELDIM_BENCHMARKS=ON)"; exit 1; }
done
for b in "${builds[@]}"; do
  for f in "$b/veldim" "$b/tools/store_faults"; do
    [ -x "$f" ] || { echo "startup: $f is not built"; exit 1; }
  done
done
. "$(dirname "$0")/../tests/system/lib.sh"
require_tools Xvfb xdotool python3
scratch=$(mktemp -d)
trap 'stop_all; rm -rf "$scratch"' EXIT
start_xvfb

# ---- Start-up times -----------------------------------------------------------------------
one() {  # one <label> <program> empty|full
  local dir
  dir=$(mktemp -d "$scratch/run.XXXXXX")
  if [ "$3" = full ]; then
    "$tool" --startup "$2" "$dir" --full
  else
    "$tool" --startup "$2" "$dir"
  fi | sed "s|^startup |$1 |"
  rm -rf "$dir"
}
round() {
  one floor_window "$floor" empty
  for i in "${!builds[@]}"; do
    one "[$i]empty" "${builds[$i]}/veldim" empty
    one "[$i]full" "${builds[$i]}/veldim" full
  done
}
round >/dev/null # warms the caches
for _ in $(seq 1 "$runs"); do round; done >"$scratch/startup.txt"

python3 - "$scratch/startup.txt" "$runs" "${builds[@]}" <<'EOF'
import statistics, sys
path, runs, builds = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
rows = {}
for line in open(path):
    w = line.split()
    rows.setdefault(w[0], []).append((float(w[2]), float(w[4]), int(w[6]) / 1024))
print(f"start-up under Xvfb, {runs} runs each, alternating (ms from exec; MB resident "
      "half a second after the first paint)")
for i, b in enumerate(builds):
    print(f"  [{i}] {b}/veldim")
print(f"{'':26} {'map median':>10} {'paint median':>12} {'paint min..max':>16} "
      f"{'paint/floor':>11} {'RSS MB':>7}")
floor = statistics.median(p for _, p, _ in rows["floor_window"])
names = {"floor_window": "floor_window"}
for i in range(len(builds)):
    names[f"[{i}]empty"] = f"[{i}] veldim, empty dir"
    names[f"[{i}]full"] = f"[{i}] veldim, full store"
for key, label in names.items():
    r = rows[key]
    m = statistics.median(x for x, _, _ in r)
    p = [x for _, x, _ in r]
    print(f"{label:26} {m:10.1f} {statistics.median(p):12.1f} {min(p):7.1f} .. {max(p):6.1f} "
          f"{statistics.median(p) / floor:10.2f}x {statistics.median(x for _, _, x in r):7.1f}")
EOF

# ---- Memory along a tour of every screen, on a full store ---------------------------------
# Information, menu, editor (the 99th pair of list 1 added), show (a few Continues), test
# (an answer), menu, information.
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$APP_PID/status"; }
hwm_kb() { awk '/^VmHWM:/ {print $2}' "/proc/$APP_PID/status"; }
step() {  # step <background of the screen to wait for>
  win=$(wait_screen "$1") || { echo "startup: the screen $1 did not come up"; exit 1; }
}
echo "memory along a tour of every screen on a full store (MB):"
printf '  %-40s %8s %8s %14s\n' "" start peak "back on info"
for i in "${!builds[@]}"; do
  work="$scratch/tour-$i"
  mkdir -p "$work"
  cd "$work"
  "${builds[$i]}/tools/store_faults" make roomy >/dev/null
  pairs_bytes=$(stat -c %s VDBU.dat)
  start_app "${builds[$i]}/veldim" "$scratch/app-$i.log"
  step "$INFO_BG"
  sleep 0.5
  start=$(rss_kb)
  click "$win" 252 517
  step "$MENU_BG"
  click "$win" 144 106
  step "$EDITOR_BG"
  keys "$win" q w e Tab
  type_text "$win" "x"
  keys "$win" Return
  wait_size VDBU.dat $((pairs_bytes + 128))
  click "$win" 688 408
  step "$MENU_BG"
  click "$win" 144 218
  step "$SHOW_BG"
  for _ in 1 2 3 4 5 6; do click "$win" 148 518; done
  click "$win" 396 518
  step "$MENU_BG"
  click "$win" 143 338
  step "$TEST_BG"
  keys "$win" q w e Return
  click "$win" 616 465 # Menu, then Yes
  answer_box Return
  step "$MENU_BG"
  click "$win" 240 497 # Info
  step "$INFO_BG"
  sleep 1
  peak=$(hwm_kb)
  back=$(rss_kb)
  kill "$APP_PID" 2>/dev/null || true
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=
  python3 -c "import sys; s, p, b = (int(x) / 1024 for x in sys.argv[2:]); \
print(f'  {sys.argv[1]:40} {s:8.1f} {p:8.1f} {b:8.1f} ({b - s:+.1f})')" "[$i] $(basename "${builds[$i]}")" "$start" "$peak" "$back"
done
