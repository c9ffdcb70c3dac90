# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Helpers for the system tests: a private Xvfb, the real program in an empty directory.
# Sourced by the tests; not a test itself.

skip() { echo "SKIP: $*"; exit 77; }

require_tools() {
  for t in "$@"; do command -v "$t" >/dev/null 2>&1 || skip "$t is not installed (scripts/setup.sh test installs it)"; done
}

# Starts Xvfb on a free display number; sets DISPLAY and XVFB_PID. -noreset keeps a
# keyboard layout set with setxkbmap when the last client disconnects. Tests that run at
# the same time may pick the same number: the display is ours only when the server's
# lock file names our process. XVFB_SCREEN sets the screen's size (default 1280x1024x24).
start_xvfb() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 1 50); do
      if [ -e "/tmp/.X11-unix/X$n" ] &&
        [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$XVFB_PID" ]; then
        export DISPLAY=":$n"
        return 0
      fi
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$XVFB_PID" 2>/dev/null || true
  done
  echo "could not start Xvfb" >&2
  return 1
}

stop_all() {
  [ -n "${APP_PID:-}" ] && kill "$APP_PID" 2>/dev/null || true
  [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null || true
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
}

# Starts openbox, a window manager as a desktop has one (title bars, frames, focus), on the
# private display, with its default settings; sets WM_PID once it manages the screen.
start_openbox() {
  local home
  home=$(mktemp -d)
  XDG_CONFIG_HOME="$home" XDG_CACHE_HOME="$home" XDG_DATA_HOME="$home" \
    openbox --sm-disable >"$home/openbox.log" 2>&1 &
  WM_PID=$!
  for _ in $(seq 1 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$WM_PID" 2>/dev/null || break
    sleep 0.1
  done
  cat "$home/openbox.log" >&2
  echo "could not start openbox" >&2
  return 1
}

stop_openbox() {
  kill "$WM_PID" 2>/dev/null || true
  wait "$WM_PID" 2>/dev/null || true
  WM_PID=
}

# The desktop place of a window's client area (its top left inside any frame): "x y".
client_place() {  # client_place <window>
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    END { print x, y }'
}

# Waits until a window named VELDIM is mapped; prints its id.
wait_window() {
  local id
  for _ in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --name '^VELDIM$' 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

screenshot() {  # screenshot <file>
  timeout 20 import -window root "$1"
}

# ---- Driving the program from outside (xdotool) and looking at its windows ----------

# Background colours of the five screens: how a test tells which screen is up.
# shellcheck disable=SC2034
INFO_BG=D8B0FF MENU_BG=BAFF75 EDITOR_BG=FF7D7D SHOW_BG=A8A8FF TEST_BG=FFFFAE

# TEST_NAME and ART (the artefact directory) are set by the test.
fail() {  # fail <message>: keeps a screenshot of the moment, then ends the test
  echo "FAIL: $*"
  [ -n "${ART:-}" ] && [ -n "${DISPLAY:-}" ] && screenshot "$ART/${TEST_NAME:-system}-failure.png" 2>/dev/null
  exit 1
}

# Starts the program in the current directory; sets APP_PID.
start_app() {  # start_app <binary> <log file>
  "$1" >"$2" 2>&1 &
  APP_PID=$!
}

# Visible named top-level windows, one "id width height" a line.
visible_windows() {
  local w g
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    g=$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/.*Geometry: //p')
    [ -n "$g" ] && echo "$w ${g/x/ }"
  done
}

# Answers queries about one window's pixels (client = window coordinates), one line each:
#   pixel X Y                  -> RRGGBB
#   ink X0 Y0 X1 Y1 RRGGBB     -> "minx miny maxx maxy count" of the pixels of the box
#                                 (X1, Y1 included) that differ from RRGGBB, or "none"
#   count X0 Y0 X1 Y1 RRGGBB   -> how many pixels of the box are RRGGBB
probe() {  # probe <window> <query> [<query> ...]
  local win=$1; shift
  timeout 20 import -window "$win" -depth 8 ppm:- 2>/dev/null | python3 -c '
import sys
data = sys.stdin.buffer.read()
fields, pos = [], 0
while len(fields) < 4 and pos < len(data):  # P6 width height maxval, with comments skipped
    while data[pos:pos + 1].isspace(): pos += 1
    if data[pos:pos + 1] == b"#":
        pos = data.find(b"\n", pos)
        if pos < 0: pos = len(data)
        continue
    end = pos
    while end < len(data) and not data[end:end + 1].isspace(): end += 1
    fields.append(data[pos:end]); pos = end
if len(fields) < 4 or fields[0] != b"P6":  # the window went away while it was read
    for q in sys.argv[1:]: print("outside")
    sys.exit()
pos += 1
w, h = int(fields[1]), int(fields[2])
px = data[pos:]
def at(x, y):
    i = (y * w + x) * 3
    return px[i:i + 3].hex().upper()
for q in sys.argv[1:]:
    a = q.split()
    if a[0] == "pixel":
        x, y = int(a[1]), int(a[2])
        print(at(x, y) if 0 <= x < w and 0 <= y < h else "outside")
        continue
    x0, y0, x1, y1 = (int(v) for v in a[1:5]); ref = a[5].upper()
    x1, y1 = min(x1, w - 1), min(y1, h - 1)
    hits = [(x, y) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1)
            if (at(x, y) != ref) == (a[0] == "ink")]
    if a[0] == "count": print(len(hits))
    elif not hits: print("none")
    else:
        xs = [p[0] for p in hits]; ys = [p[1] for p in hits]
        print(min(xs), min(ys), max(xs), max(ys), len(hits))
' "$@"
}

# Waits until the program shows the screen of the given background colour; prints its
# window id. Screens are 792 pixels wide; (4, 300) is background on all five. SCALE (a
# whole factor, default 1) is the desktop's scale the program was started at.
wait_screen() {  # wait_screen <RRGGBB> [tenths of a second, default 100]
  local w ww
  for _ in $(seq 1 "${2:-100}"); do
    while read -r w ww _; do
      [ "$ww" = $((792 * ${SCALE:-1})) ] || continue
      [ "$(probe "$w" "pixel $((4 * ${SCALE:-1})) $((300 * ${SCALE:-1}))")" = "$1" ] &&
        { echo "$w"; return 0; }
    done < <(visible_windows)
    sleep 0.1
  done
  return 1
}

# Waits until a probe query of a window gives the expected answer (the window repaints
# after the event that changed it); false when it does not within the time.
wait_probe() {  # wait_probe <window> <query> <answer> [tenths of a second, default 30]
  for _ in $(seq 1 "${4:-30}"); do
    [ "$(probe "$1" "$2")" = "$3" ] && return 0
    sleep 0.1
  done
  return 1
}

# Waits until a message or confirmation box (a window that is not a screen) is up;
# prints its id.
wait_box() {
  local w ww
  for _ in $(seq 1 100); do
    while read -r w ww _; do
      [ "$ww" != $((792 * ${SCALE:-1})) ] && { echo "$w"; return 0; }
    done < <(visible_windows)
    sleep 0.1
  done
  return 1
}

no_box() {  # true when no box is up
  local w ww
  while read -r w ww _; do [ "$ww" != $((792 * ${SCALE:-1})) ] && return 1; done < <(visible_windows)
  return 0
}

# Real key presses (XTEST) to a window, which gets the keyboard focus first.
keys() {  # keys <window> <key> [<key> ...]   (keysym names, or X keycodes 10 and up)
  local win=$1; shift
  timeout 5 xdotool windowfocus --sync "$win" 2>/dev/null || true
  xdotool key --delay 15 "$@"
}

# xdotool reads the text in the locale's encoding: the tests' texts are UTF-8, also where
# no locale is set (the program itself runs in the locale it was given).
type_text() {  # type_text <window> <text>
  timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null || true
  LC_ALL=C.UTF-8 xdotool type --delay 15 "$2"
}

click() {  # click <window> <x> <y>   (window coordinates)
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

# Answers the box that is up with a key (Return: the default button, Yes or OK; Escape:
# No) and waits until it is gone. Saves a screenshot of it first when a file is given.
answer_box() {  # answer_box <key> [screenshot file]
  local box
  box=$(wait_box) || fail "no message or confirmation box came up"
  [ -n "${2:-}" ] && screenshot "$2"
  keys "$box" "$1"
  for _ in $(seq 1 50); do no_box && return 0; sleep 0.1; done
  fail "the box $(xdotool getwindowname "$box" 2>/dev/null) stayed up after $1"
}

# Waits until a file has the given size in bytes.
wait_size() {  # wait_size <file> <bytes>
  for _ in $(seq 1 50); do
    [ "$(stat -c %s "$1" 2>/dev/null)" = "$2" ] && return 0
    sleep 0.1
  done
  fail "$1 is $(stat -c %s "$1" 2>/dev/null || echo missing) bytes, not $2"
}

# Ends the program through Exit and Yes on the screen `win`; the Exit button at (x, y).
exit_through_button() {  # exit_through_button <window> <x> <y> [screenshot of the box]
  click "$1" "$2" "$3"
  answer_box Return "${4:-}"
  for _ in $(seq 1 50); do
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$APP_PID" 2>/dev/null && fail "the program still runs after Exit and Yes"
  local rc=0
  wait "$APP_PID" || rc=$?
  APP_PID=
  [ "$rc" = 0 ] || fail "the program ended with status $rc after Exit and Yes"
}
