#!/usr/bin/env bash
# Start-up of the program beside the floor of any Qt Widgets program (bench/floor_window:
# one empty window of 792 x 573), under a private Xvfb, in the same run:
#  - the time from exec to the first window being mapped (the information screen), taken
#    from the X server's MapNotify on the root window, median of several runs;
#  - peak memory (VmHWM of /proc/<pid>/status) half a second after the window came up,
#    read just before the process is killed;
#  - peak memory of the program after visiting every screen on a full store (98 lists of
#    99 pairs; the 99th pair of list 1 is typed in the editor, which enables Show and
#    Test), back on the information screen.
# Figures only; nothing here passes or fails on them.
# Usage: bench/startup.sh <build directory> [runs, default 9]
# (the build needs -DVELDIM_BENCHMARKS=ON for bench/floor_window)
set -euo pipefail
build=$(cd "${1:?usage: bench/startup.sh <build directory> [runs]}" && pwd)
runs=${2:-9}
bin="$build/veldim"
floor="$build/bench/floor_window"
driver="$build/tools/store_faults"
for f in "$bin" "$floor" "$driver"; do
  [ -x "$f" ] || { echo "startup: $f is not built (configure with -DVELDIM_BENCHMARKS=ON)"; exit 1; }
done
. "$(dirname "$0")/../tests/system/lib.sh"
require_tools Xvfb xdotool xev import python3
trap stop_all EXIT
start_xvfb
scratch=$(mktemp -d)
trap 'stop_all; rm -rf "$scratch"' EXIT

python3 - "$runs" "$bin" "$floor" "$scratch" <<'EOF'
import os, queue, signal, statistics, subprocess, sys, tempfile, threading, time

runs, programs, scratch = int(sys.argv[1]), {"floor_window": sys.argv[3], "veldim": sys.argv[2]}, sys.argv[4]
maps = queue.Queue()
xev = subprocess.Popen(["stdbuf", "-oL", "xev", "-root", "-event", "substructure"],
                       stdout=subprocess.PIPE, text=True)
def reader():
    for line in xev.stdout:
        if line.startswith("MapNotify"):
            maps.put(time.monotonic())
threading.Thread(target=reader, daemon=True).start()
time.sleep(0.5)  # xev has selected its events

def peak_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])

def one_run(path):
    while not maps.empty():
        maps.get()
    cwd = tempfile.mkdtemp(dir=scratch)  # the program keeps its data in an empty directory
    t0 = time.monotonic()
    p = subprocess.Popen([path], cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        t1 = maps.get(timeout=20)
    except queue.Empty:
        p.kill()
        sys.exit(f"startup: {path} mapped no window")
    time.sleep(0.5)
    kb = peak_kb(p.pid)
    p.send_signal(signal.SIGKILL)
    p.wait()
    return (t1 - t0) * 1000, kb

results = {name: [] for name in programs}
one_run(programs["floor_window"]), one_run(programs["veldim"])  # warm the caches
for _ in range(runs):
    for name, path in programs.items():
        results[name].append(one_run(path))
xev.kill()

print(f"start-up under Xvfb, {runs} runs each, alternating:")
print(f"{'':14} {'map ms median':>14} {'(min .. max)':>16} {'peak MB median':>15}")
med = {}
for name, rs in results.items():
    ms = [r[0] for r in rs]
    mb = [r[1] / 1024 for r in rs]
    med[name] = (statistics.median(ms), statistics.median(mb))
    print(f"{name:14} {med[name][0]:14.1f} {min(ms):7.1f} .. {max(ms):6.1f} {med[name][1]:15.1f}")
print(f"{'veldim/floor':14} {med['veldim'][0] / med['floor_window'][0]:13.2f}x "
      f"{'':16} {med['veldim'][1] - med['floor_window'][1]:+14.1f}")
with open(os.path.join(scratch, "floor_mb"), "w") as f:
    f.write(f"{med['floor_window'][1]:.1f}\n")
EOF

# Every screen, on a full store: information, menu, editor (the 99th pair of list 1 added),
# show (a few Continues), test (an answer), menu, information.
work="$scratch/full"
mkdir -p "$work"
cd "$work"
"$driver" make roomy >/dev/null
pairs_bytes=$(stat -c %s VDBU.dat)
start_app "$bin" "$scratch/app.log"
step() {  # step <background of the screen to wait for>
  win=$(wait_screen "$1") || { echo "startup: the screen $1 did not come up"; exit 1; }
}
step "$INFO_BG"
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
sleep 0.5
kb=$(awk '/^VmHWM:/ {print $2}' "/proc/$APP_PID/status")
floor_mb=$(cat "$scratch/floor_mb")
python3 -c "import sys; kb, floor = int(sys.argv[1]), float(sys.argv[2]); \
print(f'veldim after every screen (full store): peak {kb / 1024:.1f} MB, {kb / 1024 - floor:+.1f} over the floor')" \
  "$kb" "$floor_mb"
