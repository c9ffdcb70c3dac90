#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, builds and starts VELDIM from a clone.
# Usage: scripts/run.sh [directory]
# The program keeps its data files (VDLX.dat, VDNX.dat, VDBU.dat) in the directory it runs
# in: the given one, else ${XDG_DATA_HOME:-~/.local/share}/veldim as from the menu entry,
# never the clone. A directory without data files gets the pre-entered lists.
# VELDIM_BUILD_DIR chooses the build directory (default: build in the clone).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELDIM_BUILD_DIR:-$root/build}"
self="$root/scripts/run.sh"

if [ $# -gt 0 ]; then
  VELDIM_DATA_DIR="$(realpath -m -- "$1")"  # made by the launcher
  export VELDIM_DATA_DIR
fi

# The rule the program follows: a platform chosen in QT_QPA_PLATFORM, a Wayland display, or
# an X display whose socket exists (a file in /tmp/.X11-unix, or the abstract socket of that
# name in /proc/net/unix). Checked first, so that the hint comes before the build.
display_reachable() {
  case "${QT_QPA_PLATFORM:-}" in
    "" | xcb*) ;;
    *) return 0 ;;
  esac
  [ -n "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ] && return 0
  case "${DISPLAY:-}" in
    "") return 1 ;;
    :*)
      local n="${DISPLAY#:}"
      n="${n%%.*}"
      [ -e "/tmp/.X11-unix/X$n" ] || [ ! -r /proc/net/unix ] ||
        awk -v name="@/tmp/.X11-unix/X$n" '$NF == name { found = 1 } END { exit !found }' /proc/net/unix
      ;;
    *) return 0 ;;
  esac
}
if ! display_reachable; then
  hint="xvfb-run -a $(printf '%q' "$self")"
  [ -n "${VELDIM_DATA_DIR:-}" ] && hint+=" $(printf '%q' "$VELDIM_DATA_DIR")"
  # xvfb-run comes with Xvfb, which only the tests' set-up installs; it needs xauth.
  command -v xvfb-run >/dev/null || hint="install Xvfb (as root: apt-get install xvfb xauth), then: $hint"
  echo "run.sh: no display found (DISPLAY is not set or not reachable); to run without a screen use: $hint" >&2
  exit 1
fi

"$root/scripts/setup.sh" build
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "run.sh: configuring the build in $build"
  cmake -S "$root" -B "$build" --preset release >/dev/null
fi
echo "run.sh: building VELDIM in $build (the first build takes a minute or two)"
cmake --build "$build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target veldim veldim_starter_lists
echo "run.sh: starting VELDIM in ${VELDIM_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/veldim}"
exec "$build/veldim-launch"
