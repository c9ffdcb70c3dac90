#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A second start in the directory of a running VELDIM brings that one's window to the
# front and ends, with no box; under a window manager (openbox), as on a desktop. A VELDIM
# in another directory runs beside it; a minimised window comes back; a program that died
# leaves nothing in the way of the next; when the lists are held by another program the
# error box stays. The windows carry the icon in every hicolor size.
# Usage: secondstart.sh <veldim binary> <artifact dir>
set -euo pipefail
bin="$1"
ART="$2"
TEST_NAME=secondstart
. "$(dirname "$0")/lib.sh"
require_tools Xvfb xdotool xwininfo xprop import python3 openbox flock
mkdir -p "$ART"
OTHER_PIDS=()
cleanup() {
  for p in "${OTHER_PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  stop_all
}
trap cleanup EXIT
start_xvfb
start_openbox

one=$(mktemp -d) two=$(mktemp -d) held=$(mktemp -d)

# start_in <dir>: a VELDIM that stays; prints nothing, adds its pid to OTHER_PIDS.
start_in() {
  (cd "$1" && exec "$bin" >>"$1/out.log" 2>&1) &
  OTHER_PIDS+=($!)
}

# second_start <dir>: a start that must end by itself; sets second_rc and second_err.
second_start() {
  second_rc=0
  second_err=$(cd "$1" && timeout 20 "$bin" 2>&1 >/dev/null) || second_rc=$?
}

# The window the window manager has made active, once it is `want`.
active_is() {  # active_is <window>
  for _ in $(seq 1 50); do
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# The first VELDIM, on its main menu: the screen to come back is not the first window.
start_in "$one"
first=${OTHER_PIDS[0]}
win=$(wait_screen "$INFO_BG") || fail "no information screen"
click "$win" 252 517
menu=$(wait_screen "$MENU_BG") || fail "Continue did not show the main menu"

# Every hicolor size in the icon the window manager gets.
sizes=$(xprop -len 100000000 -id "$menu" _NET_WM_ICON | grep -ao 'Icon ([0-9]* x [0-9]*)' |
  sed 's/Icon (\([0-9]*\) x .*/\1/' | sort -n | tr '\n' ' ')
[ "$sizes" = "16 22 24 32 48 64 128 256 " ] || fail "the window's icon has the sizes: $sizes"

# A VELDIM in another directory runs beside it, with its own window, and is active.
start_in "$two"
for _ in $(seq 1 100); do
  [ "$(xdotool search --onlyvisible --name '^VELDIM$' | wc -l)" = 2 ] && break
  sleep 0.1
done
other=$(xdotool search --onlyvisible --name '^VELDIM$' | grep -vx "$menu" | head -n 1) ||
  fail "a VELDIM started in another directory shows no window"
active_is "$other" || fail "the VELDIM in the other directory is not the active window"
kill -0 "${OTHER_PIDS[1]}" || fail "the VELDIM in the other directory ended"

# The second start in the first one's directory: the first one's menu comes to the front.
second_start "$one"
[ "$second_rc" = 0 ] || fail "the second start ended with status $second_rc: $second_err"
active_is "$menu" || fail "the running VELDIM's window is not active (active: $(xdotool getactivewindow))"
no_box || fail "a box came up at the second start"
case "$second_err" in *"brought to the front"*) ;; *) fail "the second start said: $second_err" ;; esac
[ "$(xdotool search --onlyvisible --name '^VELDIM$' | wc -l)" = 2 ] ||
  fail "the second start left other windows than the two programs'"
screenshot "$ART/secondstart-raised.png"

# Minimised, it comes back.
xdotool windowminimize "$menu"
for _ in $(seq 1 30); do
  xwininfo -id "$menu" | grep -q IsUnMapped && break
  sleep 0.1
done
second_start "$one"
[ "$second_rc" = 0 ] || fail "the second start (window minimised) ended with status $second_rc"
active_is "$menu" || fail "the minimised window did not come back to the front"
xwininfo -id "$menu" | grep -q IsViewable || fail "the minimised window is still not shown"

# The first one dies without cleaning up: the next start runs, and a start after it finds it.
kill -KILL "$first"
wait "$first" 2>/dev/null || true
start_in "$one"
third=${OTHER_PIDS[2]}
for _ in $(seq 1 100); do
  win=$(xdotool search --all --onlyvisible --pid "$third" --name '^VELDIM$' 2>/dev/null | head -n 1) || true
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || fail "no VELDIM started after one had died in the same directory"
# The other one comes to the front as a task switcher brings it (the windows overlap).
xdotool windowactivate "$other" 2>/dev/null || true
active_is "$other" || fail "the other VELDIM did not take the focus back"
second_start "$one"
[ "$second_rc" = 0 ] && active_is "$win" ||
  fail "a start after a VELDIM died did not reach the one that runs now ($second_rc: $second_err)"

# The running one answers only for its own directory: asked for another (as a socket of
# another directory's name could ask), it refuses and stays where it is.
xdotool windowactivate "$other" 2>/dev/null || true
active_is "$other" || fail "the other VELDIM did not take the focus back"
# Its socket: the listening one of the process, by its inode.
sock=$(python3 - "$third" <<'EOF'
import os, sys
fds = [os.readlink(f"/proc/{sys.argv[1]}/fd/{fd}") for fd in os.listdir(f"/proc/{sys.argv[1]}/fd")]
inodes = {t[8:-1] for t in fds if t.startswith("socket:[")}
for f in (line.split() for line in open("/proc/net/unix").readlines()[1:]):
    if len(f) > 7 and f[6] in inodes and f[7].startswith("@veldim-"):
        print(f[7][1:])
EOF
)
[ -n "$sock" ] || fail "the running VELDIM has no socket of its own"
ask_socket() {  # ask_socket <directory> [command prefix]: the answer to "raise <directory>"
  (cd / && "${@:2}" python3 -c '
import os, socket, sys
s = socket.socket(socket.AF_UNIX)
s.connect("\0" + sys.argv[1])
s.settimeout(5)
try:
    s.sendall(b"raise " + os.fsencode(sys.argv[2]) + b"\n")
    print(s.recv(100).decode().strip() or "nothing")
except OSError:  # the connection dropped
    print("nothing")' "$sock" "$1")
}
answer=$(ask_socket "$two")
[ "$answer" = other ] || fail "asked for another directory, the running VELDIM answered \"$answer\""
sleep 0.5
[ "$(xdotool getactivewindow)" = "$other" ] || fail "asked for another directory, the running VELDIM came to the front"
# Nor does it answer another user, for its own directory either.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null && [ -x /usr/bin/python3 ]; then
  answer=$(ask_socket "$one" setpriv --reuid=65534 --regid=65534 --clear-groups \
    env PATH=/usr/bin:/bin 2>&1 | tail -n 1)
  [ "$answer" = nothing ] || fail "asked by another user, the running VELDIM answered \"$answer\""
  sleep 0.5
  [ "$(xdotool getactivewindow)" = "$other" ] || fail "asked by another user, the running VELDIM came to the front"
fi

# A running one that does not answer (stopped): after a while the error box of the lock.
# expect_error_box <directory> <what>: a start there shows the error box and ends with 1.
expect_error_box() {
  (cd "$1" && exec "$bin" >"$1/out.log" 2>&1) &
  APP_PID=$!
  box=$(wait_box) || fail "no error box when $2"
  [ -n "${3:-}" ] && screenshot "$3"
  keys "$box" Return
  rc=0
  for _ in $(seq 1 50); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.1; done
  wait "$APP_PID" || rc=$?
  APP_PID=
  [ "$rc" = 1 ] || fail "the start when $2 ended with status $rc"
  grep -q "already running with the lists in $1" "$1/out.log" ||
    fail "the start when $2 said: $(cat "$1/out.log")"
}
kill -STOP "$third"
expect_error_box "$one" "the running VELDIM does not answer"
kill -CONT "$third"

# Two starts at once (a double click on the menu entry): one program, and no box.
both=$(mktemp -d)
(cd "$both" && exec "$bin" >>"$both/out.log" 2>&1) &
p1=$!
(cd "$both" && exec "$bin" >>"$both/out.log" 2>&1) &
p2=$!
OTHER_PIDS+=("$p1" "$p2")
for _ in $(seq 1 100); do
  kill -0 "$p1" 2>/dev/null && kill -0 "$p2" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$p1" 2>/dev/null && kill -0 "$p2" 2>/dev/null &&
  fail "of two starts at once, neither ended (a box: $(no_box && echo no || echo yes))"
if kill -0 "$p1" 2>/dev/null; then ended=$p2 running=$p1; else ended=$p1 running=$p2; fi
rc=0
wait "$ended" || rc=$?
kill -0 "$running" 2>/dev/null || fail "of two starts at once, neither runs"
[ "$rc" = 0 ] || fail "of two starts at once, the second ended with status $rc: $(cat "$both/out.log")"
sleep 0.5
no_box || fail "two starts at once showed a box"
kill "$running"

# The lists held by a program that is no VELDIM: the error box of the lock stays.
flock "$held" sleep 60 &
OTHER_PIDS+=($!)
sleep 0.3
expect_error_box "$held" "another program holds the lists" "$ART/secondstart-held-error.png"
echo "secondstart: raised $menu, icon sizes $sizes"
