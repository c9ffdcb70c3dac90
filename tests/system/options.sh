#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# --help and --version print and end at once: no display is needed, no window opens and no
# file is made, whatever else is on the command line. The help is the one the README
# shows; the version is the project's. A text that cannot be written is an error.
# Usage: options.sh <veldim binary> <artifact dir>
set -uo pipefail
bin="$1"
src="$(cd "$(dirname "$0")/../.." && pwd)"
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

version=$(sed -n 's/^project(veldim VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
# The block under "    $ veldim --help" in the README, without its indent.
readme_help=$(awk '
  /^    \$ veldim --help$/ { on = 1; next }
  on && /^    / { sub(/^    /, ""); print; next }
  on && /^$/ { print; next }
  on { exit }' "$src/README.md" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}')
[ -n "$readme_help" ] || fail "the README shows no \"\$ veldim --help\" block"

# run <args...>: in an empty directory with no display; sets out, err, rc, files.
run() {
  local work
  work=$(mktemp -d)
  out=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    timeout 10 "$bin" "$@" 2>"$work/.stderr")
  rc=$?
  err=$(cat "$work/.stderr")
  rm "$work/.stderr"
  files=$(ls -A "$work")
  rm -rf "$work"
}

for args in "--help" "-h" "-platform xcb --help" "--help --version" "--help no-such-argument"; do
  # shellcheck disable=SC2086
  run $args
  [ "$rc" = 0 ] || fail "veldim $args: exit status $rc"
  [ "$out" = "$readme_help" ] || fail "veldim $args: the help is not the README's:"$'\n'"$out"
  [ -z "$err" ] || fail "veldim $args wrote to stderr: $err"
  [ -z "$files" ] || fail "veldim $args made files: $files"
done
for args in "--version" "-v" "--version --help"; do
  # shellcheck disable=SC2086
  run $args
  [ "$rc" = 0 ] && [ "$out" = "veldim $version" ] && [ -z "$err" ] && [ -z "$files" ] ||
    fail "veldim $args: status $rc, \"$out\", stderr \"$err\", files \"$files\" (want veldim $version)"
done
# The options are the program's only when they are options: after "--" it starts as usual,
# here without a display.
run -- --help
[ "$rc" = 1 ] && [ -z "$out" ] && [ -z "$files" ] && case "$err" in *display*) true ;; *) false ;; esac ||
  fail "veldim -- --help: status $rc, \"$out\", stderr \"$err\" (want the no-display message)"
# Nowhere to write the text: a message and status 1.
if [ -w /dev/full ]; then
  for args in "--help" "--version"; do
    err=$(env -u DISPLAY "$bin" "$args" 2>&1 >/dev/full)
    rc=$?
    [ "$rc" = 1 ] && case "$err" in "veldim: the text could not be written: "*) true ;; *) false ;; esac ||
      fail "veldim $args >/dev/full: status $rc, stderr \"$err\""
  done
fi
# The manual page's OPTIONS are those of --help.
page="$src/packaging/man/veldim.6"
if [ -f "$page" ]; then
  help_options=$(printf '%s\n' "$readme_help" | grep -o -- ' -[-a-z]*' | tr -d ' ' | sort -u)
  page_options=$(sed -n '/^\.SH OPTIONS/,/^\.SH [^O]/p' "$page" | grep '^\.BR' | sed 's/\\-/-/g' |
    grep -o -- '-[-a-z]*' | sort -u)
  [ "$help_options" = "$page_options" ] ||
    fail "veldim.6 lists the options $(echo $page_options), --help $(echo $help_options)"
fi
[ "$fails" = 0 ] || exit 1
echo "options: --help and --version answer without a display or a file"
