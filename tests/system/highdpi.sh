#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program on a desktop scaled to 200 %, as GNOME and Plasma set it on X
# (Xft.dpi 192 in the X resources), under a window manager, beside the same at 100 %.
# Each run: the information screen, Continue, Save to the list editor, a pair typed with
# the phonetic keys and the native field, saved with a click, and a click on its row. At
# 200 % every window is twice 792 x 573 (or 572) device pixels, the clicks land at twice
# the places, the stored files are the same bytes, and each screenshot shrunk by two is
# the 100 % one except near the edges of letters and glyphs, which are drawn at the
# higher resolution: a bounded share of the pixels, each one next to an edge.
# Usage: highdpi.sh <veldim binary> <artifact dir>
set -euo pipefail
bin="$1"
ART="$2"
TEST_NAME=highdpi
. "$(dirname "$0")/lib.sh"
require_tools Xvfb xdotool import convert xrdb xprop openbox python3
mkdir -p "$ART"
rm -f "$ART"/highdpi-*.png
trap stop_all EXIT
XVFB_SCREEN=2000x1400x24 start_xvfb

start_openbox || fail "openbox did not start"

# Waits until the program's window shows background `colour` at layout pixel (4, 300)
# and is `w` x `h` device pixels; prints its id.
wait_scaled_screen() {  # wait_scaled_screen <RRGGBB> <scale> <w> <h>
  local win g
  for _ in $(seq 1 100); do
    for win in $(xdotool search --onlyvisible --name '^VELDIM$' 2>/dev/null); do
      [ "$(probe "$win" "pixel $((4 * $2)) $((300 * $2))")" = "$1" ] || continue
      g=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')
      [ "$g" = "$(($3 * $2))x$(($4 * $2))" ] || fail "screen $1 at scale $2 is $g"
      echo "$win"
      return 0
    done
    sleep 0.1
  done
  return 1
}

# One run at `scale`, in a fresh directory; leaves screenshots of the information screen
# and the list editor, and the data files, under the artefact directory.
run() {  # run <scale>
  local s=$1 work win
  work=$(mktemp -d)
  cd "$work"
  start_app "$bin" "$work/out.log"
  win=$(wait_scaled_screen "$INFO_BG" "$s" 792 573) || { cat "$work/out.log"; fail "no information screen at $s"; }
  import -window "$win" "$ART/highdpi-$s-information.png"
  click "$win" $((252 * s)) $((517 * s))
  win=$(wait_scaled_screen "$MENU_BG" "$s" 792 572) || fail "Continue did not show the menu at $s"
  click "$win" $((144 * s)) $((106 * s))
  win=$(wait_scaled_screen "$EDITOR_BG" "$s" 792 573) || fail "Save did not show the editor at $s"
  wait_size VDNX.dat 40000
  # я ш е in the box, "book" in the native field, Save words with the mouse.
  click "$win" $((190 * s)) $((61 * s))
  keys "$win" q w e
  click "$win" $((580 * s)) $((64 * s))
  keys "$win" ctrl+a
  type_text "$win" "book"
  click "$win" $((532 * s)) $((408 * s))
  wait_size VDBU.dat 128
  # A click on row 1 gives the list the keys: the frame turns thin and the arrows show.
  click "$win" $((200 * s)) $((110 * s))
  wait_probe "$win" "pixel $((784 * s)) $((110 * s))" 000000 ||
    wait_probe "$win" "pixel $((784 * s)) $((110 * s))" C4C4FF ||
    fail "a click on row 1 did not show the arrows at $s"
  sleep 0.3
  import -window "$win" "$ART/highdpi-$s-editor.png"
  cp VDBU.dat "$ART/highdpi-$s-VDBU.dat"
  cp VDNX.dat "$ART/highdpi-$s-VDNX.dat"
  kill "$APP_PID"
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=
  cd - >/dev/null
}

run 1
echo "Xft.dpi: 192" | xrdb -merge
run 2

# 150 % (Xft.dpi 144) is rounded to 200 %, 125 % (120) to 100 %: letter cells stay whole.
for dpi_scale in 144:2 120:1; do
  echo "Xft.dpi: ${dpi_scale%:*}" | xrdb -merge
  work=$(mktemp -d)
  (cd "$work" && start_app "$bin" "$work/out.log" && echo "$APP_PID" >"$work/pid")
  APP_PID=$(cat "$work/pid")
  wait_scaled_screen "$INFO_BG" "${dpi_scale#*:}" 792 573 >/dev/null ||
    fail "Xft.dpi ${dpi_scale%:*} did not give scale ${dpi_scale#*:}"
  kill "$APP_PID"
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=
done

cmp "$ART/highdpi-1-VDBU.dat" "$ART/highdpi-2-VDBU.dat" || fail "the pair stored at 200 % differs"
cmp "$ART/highdpi-1-VDNX.dat" "$ART/highdpi-2-VDNX.dat" || fail "the index stored at 200 % differs"

# Shrunk by two (each 2 x 2 block averaged), the 200 % picture against the 100 % one.
for screen in information editor; do
  convert "$ART/highdpi-2-$screen.png" -filter box -resize 50% "$ART/highdpi-2-$screen-shrunk.png"
  convert "$ART/highdpi-1-$screen.png" ppm:- >"$ART/highdpi-a.ppm"
  convert "$ART/highdpi-2-$screen-shrunk.png" ppm:- >"$ART/highdpi-b.ppm"
  python3 - "$ART/highdpi-a.ppm" "$ART/highdpi-b.ppm" "$screen" <<'EOF' || fail "$screen at 200 % is not the 100 % screen"
import sys

def ppm(path):
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace(): pos += 1
        end = pos
        while not data[end:end + 1].isspace(): end += 1
        fields.append(data[pos:end]); pos = end
    return int(fields[1]), int(fields[2]), data[pos + 1:]

w, h, a = ppm(sys.argv[1])
w2, h2, b = ppm(sys.argv[2])
assert (w, h) == (w2, h2), f"sizes {w}x{h} and {w2}x{h2}"
def px(d, x, y):
    i = (y * w + x) * 3
    return d[i], d[i + 1], d[i + 2]
def far(p, q, limit=48):
    return max(abs(p[0] - q[0]), abs(p[1] - q[1]), abs(p[2] - q[2])) > limit
# An edge of the 100 % screen: a pixel with a neighbour of another colour.
def edge(x, y):
    p = px(a, x, y)
    return any(far(p, px(a, x + dx, y + dy)) for dy in (-1, 0, 1) for dx in (-1, 0, 1)
               if 0 <= x + dx < w and 0 <= y + dy < h)
differing = lonely = 0
for y in range(h):
    for x in range(w):
        if not far(px(a, x, y), px(b, x, y)):
            continue
        differing += 1
        if not any(edge(x + dx, y + dy) for dy in (-1, 0, 1) for dx in (-1, 0, 1)
                   if 0 <= x + dx < w and 0 <= y + dy < h):
            lonely += 1
share = 100.0 * differing / (w * h)
print(f"{sys.argv[3]}: {differing} of {w * h} pixels differ ({share:.2f} %), {lonely} away from an edge")
# Letters and glyphs cover less than a fifth of a screen; their edges move by a pixel.
assert share <= 3.0, "more than 3 % of the pixels differ"
assert lonely == 0, "pixels differ away from every edge of the 100 % screen"
EOF
done
rm -f "$ART"/highdpi-*.ppm
convert "$ART/highdpi-1-editor.png" "$ART/highdpi-2-editor.png" -background white -gravity north +append "$ART/highdpi-editor-100-200.png"
echo "highdpi: 100 % and 200 % alike, screenshots in $ART/highdpi-*.png"
