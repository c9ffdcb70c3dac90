#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes sure the Debian 12 packages VELDIM needs are installed. As root it installs what
# is missing with apt-get; otherwise it prints the one apt-get line to run.
# Usage: scripts/setup.sh [build|test]   (test also wants the packages the tests use)
set -euo pipefail

# SQLite, libzip, zstd and zlib read and write Anki packages, Mnemosyne and Pauker files.
need=(cmake g++ make qt6-base-dev pkg-config libsqlite3-dev libzip-dev libzstd-dev zlib1g-dev)
if [ "${1:-build}" = test ]; then
  # Xvfb and xdotool drive the real program in the system tests; ImageMagick takes
  # screenshots; setxkbmap switches keyboard layouts; Google Benchmark for benchmarks;
  # XTEST and DAMAGE for the latency benchmark; clang and libFuzzer for the fuzz run;
  # clang-format for the format check; the validators, dpkg-dev and lintian for the
  # package; man-db reads the manual pages; python3 runs the tests' helpers (and reads
  # our Anki packages back with its own zipfile and sqlite3); openbox, a window
  # manager for the tests that run the program as on a desktop, and xrdb
  # (x11-xserver-utils) for a desktop scaled to 200 %; a desktop's file types and its
  # "open with" for the import window (xdg-mime finds a file's type through mimetype, of
  # libfile-mimeinfo-perl).
  need+=(xvfb xauth xdotool imagemagick x11-xkb-utils x11-utils libbenchmark-dev
         libxtst-dev libxdamage-dev clang-14 libclang-rt-14-dev clang-format
         desktop-file-utils appstream dpkg-dev file weston qt6-wayland openbox
         x11-xserver-utils lintian man-db python3 xdg-utils shared-mime-info
         libfile-mimeinfo-perl)
fi

missing=()
for p in "${need[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "setup: missing packages. Run this once, then try again:"
  echo "  sudo apt-get install ${missing[*]}"
  echo "or, where sudo is not set up, with the root password:"
  echo "  su -c 'apt-get install ${missing[*]}'"
  exit 1
fi
