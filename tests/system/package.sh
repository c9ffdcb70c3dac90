#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a user gets it: `cpack -G DEB` of the test's build (into a scratch
# directory) makes veldim_*.deb, which carries the programs, the launcher and the
# pre-entered lists and depends on the libraries its binaries use. As root with apt-get it
# is installed on this machine with `apt-get install ./veldim_*.deb`; otherwise (or when a
# veldim package is installed already, or VELDIM_TEST_NO_INSTALL=1) it is unpacked into a
# scratch root with dpkg-deb -x. The menu entry's command then starts VELDIM under a
# private Xvfb with HOME in a scratch directory, up to the main menu with the pre-entered
# lists (screenshot kept), and Exit ends it. Installed, its MIME types and its import entry
# are in the system's databases (dpkg's triggers). The package is purged at the end, also when
# the test fails, and no file of it may be left.
# Usage: package.sh <veldim binary> <artifact dir>
set -euo pipefail
bin="$1"
ART="$2"
TEST_NAME=package
. "$(dirname "$0")/lib.sh"
require_tools cpack dpkg-deb dpkg-shlibdeps file Xvfb xdotool import python3 flock lintian
build=$(cd "$(dirname "$bin")" && pwd)
mkdir -p "$ART"
rm -f "$ART"/package-*.png
top=$(mktemp -d)
installed=
# Names the installation this test made until it is purged, so that the next run purges
# one left behind by a run that was killed.
marker=/tmp/veldim-package-test.installed
purge() {
  apt-get purge -y -q -o DPkg::Lock::Timeout=120 veldim >"$top/purge.log" 2>&1 ||
    { cat "$top/purge.log"; return 1; }
  rm -f "$marker"
}
cleanup() {
  stop_all
  if [ -n "$installed" ]; then
    purge || echo "FAIL: apt-get purge veldim failed: the package is still installed"
  fi
  rm -rf "$top"
}
trap cleanup EXIT
trap 'exit 1' TERM INT HUP PIPE

# The package, built from the build's install rules.
(cd "$build" && cpack -G DEB -B "$top/pkg") >"$top/cpack.log" 2>&1 ||
  { cat "$top/cpack.log"; fail "cpack -G DEB failed"; }
deb=$(ls "$top"/pkg/veldim_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { cat "$top/cpack.log"; fail "cpack made no veldim_*.deb"; }
dpkg-deb -c "$deb" | awk '{print substr($6, 2)}' | grep -v '/$' | sort >"$top/files"
for f in /usr/bin/veldim /usr/bin/veldim-launch /usr/bin/veldim-lists /usr/bin/veldim-import \
  /usr/share/veldim/lists/VDLX.dat /usr/share/veldim/lists/VDNX.dat /usr/share/veldim/lists/VDBU.dat \
  /usr/share/applications/veldim.desktop /usr/share/applications/veldim-import.desktop \
  /usr/share/mime/packages/veldim.xml; do
  grep -qx "$f" "$top/files" || fail "the package does not carry $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6network6 libqt6widgets6 libsqlite3-0 libzip4 libzstd1 zlib1g; do
  [[ "$depends" == *"$lib "* ]] || fail "the package does not depend on $lib: Depends: $depends"
done
# A Wayland session without XWayland needs Qt's Wayland plugin.
[[ " $(dpkg-deb -f "$deb" Suggests | tr ',' ' ') " == *" qt6-wayland "* ]] ||
  fail "the package does not suggest qt6-wayland: Suggests: $(dpkg-deb -f "$deb" Suggests)"
# The README, with the key map and the notes on the data files and their backup.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/veldim/README.md.gz 2>/dev/null | gzip -dc |
  cmp -s - "$(dirname "$0")/../../README.md" || fail "the package's /usr/share/doc/veldim/README.md.gz is not README.md"

# What a Debian maintainer checks first: lintian's errors and warnings. Its lesser tags
# (information, pedantic, experimental) come and go with lintian's versions: shown only.
rc=0
lintian --pedantic "$deb" >"$top/lintian.log" 2>&1 || rc=$?
grep -v '^running with root privileges' "$top/lintian.log" | sed 's/^/lintian: /' || true
if grep -q -E '^[EW]: ' "$top/lintian.log"; then
  fail "lintian --pedantic gives $(basename "$deb") errors (E) or warnings (W), above"
fi
[ "$rc" -le 1 ] || fail "lintian did not check $(basename "$deb") (status $rc)"
echo "package: lintian --pedantic: no error or warning"

# Installed on this machine, or unpacked into a scratch root. One test at a time may own
# the machine's veldim package (other builds may run this test at the same time).
root=
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null && [ "${VELDIM_TEST_NO_INSTALL:-}" != 1 ]; then
  exec 9>/tmp/veldim-package-test.lock  # closed for the X server and the program (9>&-)
  flock -w 600 9 || fail "another package test holds /tmp/veldim-package-test.lock"
  if [ -e "$marker" ] && dpkg-query -W -f='${Status}' veldim 2>/dev/null | grep -q 'ok installed'; then
    purge || fail "could not purge the veldim package an earlier run of this test left installed"
  fi
  if dpkg-query -W -f='${Status}' veldim 2>/dev/null | grep -q 'ok installed'; then
    root="$top/root"  # someone's own installation: left alone
  else
    installed=1
    touch "$marker"
    apt-get install -y -q -o DPkg::Lock::Timeout=120 "$deb" >"$top/install.log" 2>&1 ||
      { cat "$top/install.log"; fail "apt-get install $(basename "$deb") failed"; }
  fi
else
  root="$top/root"
fi
if [ -n "$root" ]; then
  if command -v apt-get >/dev/null; then
    apt-get install -s -q "$deb" >"$top/install.log" 2>&1 ||
      { cat "$top/install.log"; fail "apt-get finds $(basename "$deb") not installable here"; }
  fi
  dpkg-deb -x "$deb" "$root"
fi
if command -v readelf >/dev/null; then
  for program in veldim veldim-lists veldim-import; do
    readelf -S "$root/usr/bin/$program" | grep -q -E '\.debug_|\.symtab' &&
      fail "the package's $program keeps debug information or symbols"
    # Built with the distribution's hardening: bound at start (-z now), with the checked
    # functions of _FORTIFY_SOURCE and the stack protector.
    [[ "$(readelf -d "$root/usr/bin/$program")" == *BIND_NOW* ]] ||
      fail "the package's $program is not linked with -z now"
    symbols=$(readelf --dyn-syms -W "$root/usr/bin/$program")
    for f in '__[a-z]*_chk' '__stack_chk_fail'; do
      grep -q -E " $f(@|\$)" <<<"$symbols" ||
        fail "the package's $program calls no $f: built without the hardening flags"
    done
  done
fi
# Installed, dpkg's triggers put the package's MIME types into the system's database and
# its import entry into the desktop's cache of which program opens which type.
if [ -n "$installed" ]; then
  [ -f /usr/share/mime/application/x-pauker.xml ] ||
    fail "the MIME types of the package are not in /usr/share/mime after the install"
  grep -q '^application/x-kvtml=.*veldim-import.desktop' /usr/share/applications/mimeinfo.cache ||
    fail "the desktop's cache does not offer veldim-import.desktop for application/x-kvtml"
fi
echo "package: $(basename "$deb"), Depends: $depends; ${root:+unpacked into a scratch root}${installed:+installed with apt-get}"

# The menu entry's command, with an empty home.
entry="$root/usr/share/applications/veldim.desktop"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ "$exec_line" = /usr/bin/veldim-launch ] || fail "the menu entry runs \"$exec_line\", not /usr/bin/veldim-launch"
export HOME="$top/home"
mkdir -p "$HOME"
unset XDG_DATA_HOME VELDIM_DATA_DIR WAYLAND_DISPLAY QT_QPA_PLATFORM
start_xvfb 9>&-
start_app "$root$exec_line" "$top/app.log" 9>&-
win=$(wait_screen "$INFO_BG") || { cat "$top/app.log"; fail "the installed program showed no information screen"; }
[ "$(readlink -f "/proc/$APP_PID/exe")" = "$root/usr/bin/veldim" ] ||
  fail "the menu entry started $(readlink -f "/proc/$APP_PID/exe"), not $root/usr/bin/veldim"
data="$HOME/.local/share/veldim"
for f in VDLX.dat VDNX.dat VDBU.dat; do
  cmp -s "$root/usr/share/veldim/lists/$f" "$data/$f" || fail "$data/$f is not the package's pre-entered $f"
done
click "$win" 252 517
win=$(wait_screen "$MENU_BG") || fail "Continue did not show the main menu"
screenshot "$ART/package-menu.png"
# Ten rows of the list box (320, 112, 405 x 209) hold names: the pre-entered lists, not
# the single "First list" of a store of its own.
for row in $(seq 0 9); do
  y0=$((114 + 20 * row))
  [ "$(probe "$win" "ink 324 $y0 700 $((y0 + 16)) FFFFFF")" != none ] ||
    fail "row $((row + 1)) of the main menu's list box is empty"
done
exit_through_button "$win" 562 497

# Removed: no file of the package is left.
if [ -n "$installed" ]; then
  purge || fail "apt-get purge veldim failed"
  installed=
  dpkg-query -W -f='${Status}' veldim 2>/dev/null | grep -q 'ok installed' &&
    fail "veldim is still installed after apt-get purge"
  left=$(while read -r f; do if [ -e "$f" ]; then echo "$f"; fi; done <"$top/files")
  [ -z "$left" ] || fail "apt-get purge left files of the package: $left"
  [ ! -e /usr/share/veldim ] || fail "apt-get purge left /usr/share/veldim"
  echo "package: installed, started from its menu entry to the main menu, purged without a trace"
else
  echo "package: unpacked, started from its menu entry to the main menu"
fi
