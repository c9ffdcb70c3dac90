#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the install puts on a desktop, checked as a desktop and a software centre read it:
# the build is installed (stripped) into a scratch directory, once under /usr and once
# under another prefix; the menu entry passes desktop-file-validate and runs the launcher
# by its installed path; the AppStream metainfo passes appstreamcli (offline, strict),
# names no placeholder address, provides every installed program and names screenshots of
# the sizes the committed pictures have; the icon is there in every hicolor size; the
# manual pages are there; the installed programs carry no debug information and no .comment.
# The entry "Import into VELDIM" passes desktop-file-validate, stays out of the menu and
# runs veldim-import by its installed path on a file; the installed MIME types are taken by
# update-mime-database, give every file name of the formats it opens its type, and cover
# every type it names.
# Usage: validate.sh <veldim binary> <artifact dir>
set -euo pipefail
bin="$1"
TEST_NAME=validate
. "$(dirname "$0")/lib.sh"
require_tools desktop-file-validate appstreamcli identify readelf update-mime-database
fail() { echo "FAIL: $*"; exit 1; }
build=$(cd "$(dirname "$bin")" && pwd)
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT

check_install() {  # check_install <prefix>
  local prefix=$1 root="$top/root${1//\//-}"
  DESTDIR="$root" cmake --install "$build" --prefix "$prefix" --strip >"$top/install.log" 2>&1 ||
    { cat "$top/install.log"; fail "cmake --install --prefix $prefix failed"; }
  local share="$root$prefix/share" entry="$root$prefix/share/applications/veldim.desktop"
  [ -f "$entry" ] || fail "$prefix: no menu entry installed"
  desktop-file-validate "$entry" || fail "$prefix: desktop-file-validate rejects the menu entry"
  local exec
  exec=$(sed -n 's/^Exec=//p' "$entry")
  [ "$exec" = "$prefix/bin/veldim-launch" ] ||
    fail "$prefix: the menu entry runs \"$exec\", not $prefix/bin/veldim-launch"
  [ -x "$root$exec" ] || fail "$prefix: the menu entry's $exec is not installed"

  local importer="$share/applications/veldim-import.desktop"
  [ -f "$importer" ] || fail "$prefix: no entry \"Import into VELDIM\" installed"
  desktop-file-validate "$importer" || fail "$prefix: desktop-file-validate rejects veldim-import.desktop"
  exec=$(sed -n 's/^Exec=//p' "$importer")
  [ "$exec" = "$prefix/bin/veldim-import %f" ] ||
    fail "$prefix: the import entry runs \"$exec\", not $prefix/bin/veldim-import %f"
  [ -x "$root$prefix/bin/veldim-import" ] || fail "$prefix: veldim-import is not installed"
  grep -qx 'NoDisplay=true' "$importer" || fail "$prefix: the import entry shows in the menu"
  grep -qx 'Name=Import into VELDIM' "$importer" || fail "$prefix: the import entry is not named \"Import into VELDIM\""
  check_mime_types "$prefix" "$share/mime/packages/veldim.xml" "$importer"

  local size got
  for size in 16 22 24 32 48 64 128 256; do
    got=$(identify -format '%wx%h' "$share/icons/hicolor/${size}x$size/apps/veldim.png" 2>/dev/null) ||
      fail "$prefix: no ${size}x$size icon"
    [ "$got" = "${size}x$size" ] || fail "$prefix: the ${size}x$size icon is $got"
  done
  grep -q '<svg' "$share/icons/hicolor/scalable/apps/veldim.svg" 2>/dev/null ||
    fail "$prefix: no scalable icon"

  local metainfo
  metainfo=$(ls "$share"/metainfo/*.metainfo.xml 2>/dev/null | head -n 1)
  [ -n "$metainfo" ] || fail "$prefix: no AppStream metainfo installed"
  appstreamcli validate --no-net --strict --pedantic "$metainfo" ||
    fail "$prefix: appstreamcli rejects $(basename "$metainfo")"
  # A software centre shows these addresses: none may be a placeholder (RFC 2606, 6761).
  local placeholder program
  placeholder=$(grep -o -i -E '[a-z0-9.-]*(example\.(org|com|net)|\.example|\.invalid|\.test|localhost)\b' \
    "$metainfo" "$entry" | head -n 1) || true
  [ -z "$placeholder" ] || fail "$prefix: a placeholder address in the metainfo or menu entry: $placeholder"
  for program in "$root$prefix"/bin/*; do
    grep -q "<binary>$(basename "$program")</binary>" "$metainfo" ||
      fail "$prefix: the metainfo does not provide the installed $(basename "$program")"
  done
  local page
  for page in man6/veldim.6 man6/veldim-launch.6 man1/veldim-lists.1 man1/veldim-import.1; do
    [ -f "$share/man/$page.gz" ] || fail "$prefix: no manual page $page.gz"
  done
  appstreamcli validate-tree --no-net "$root$prefix" >"$top/tree.log" 2>&1 ||
    { cat "$top/tree.log"; fail "$prefix: appstreamcli validate-tree rejects the installed tree"; }

  for program in veldim veldim-lists veldim-import; do
    [ -x "$root$prefix/bin/$program" ] || fail "$prefix: $program is not installed"
    readelf -S "$root$prefix/bin/$program" | grep -q -E '\.debug_|\.symtab|\.comment' &&
      fail "$prefix: the installed $program keeps debug information, symbols or the compiler's .comment"
  done
  [ -f "$share/doc/veldim/copyright" ] || fail "$prefix: no copyright file"
  echo "validate: $prefix: menu entry, metainfo, icons and stripped programs as they should be"
}

# check_mime_types <prefix> <our MIME XML> <desktop entry>: the XML with the system's
# freedesktop.org.xml in a scratch database, as update-mime-database builds it.
check_mime_types() {
  local prefix=$1 xml=$2 entry=$3 db="$top/mime${1//\//-}"
  [ -f "$xml" ] || fail "$prefix: no MIME types installed (share/mime/packages/veldim.xml)"
  mkdir -p "$db/packages"
  cp /usr/share/mime/packages/freedesktop.org.xml "$xml" "$db/packages/"
  update-mime-database "$db" >"$top/mime.log" 2>&1 || { cat "$top/mime.log"; fail "$prefix: update-mime-database fails"; }
  grep -i veldim "$top/mime.log" && fail "$prefix: update-mime-database warns about veldim.xml"
  local pair glob type
  for pair in '*.apkg application/x-apkg' '*.kvtml application/x-kvtml' '*.wql application/x-kwordquiz' \
    '*.cards application/x-mnemosyne-cards' '*.pau application/x-pauker' '*.pau.gz application/x-pauker' \
    '*.csv text/csv' '*.tsv text/tab-separated-values'; do
    glob=${pair% *} type=${pair#* }
    awk -F: -v t="$type" -v g="$glob" '$2 == t && $3 == g { found = 1 } END { exit !found }' "$db/globs2" || fail "$prefix: $glob is not $type in the MIME database"
  done
  for type in $(sed -n 's/^MimeType=//p' "$entry" | tr ';' ' '); do
    grep -qx "$type" "$db/types" || fail "$prefix: the import entry names $type, which no MIME XML defines"
  done
  # A software centre tells the same types as the file manager offers the entry for.
  local metainfo offered told
  metainfo=$(ls "$(dirname "$xml")"/../../metainfo/*.metainfo.xml | head -n 1)
  offered=$(sed -n 's/^MimeType=//p' "$entry" | tr ';' '\n' | sed '/^$/d' | sort)
  told=$(sed -n 's|.*<mediatype>\(.*\)</mediatype>.*|\1|p' "$metainfo" | sort)
  [ "$offered" = "$told" ] || fail "$prefix: the metainfo's media types are not the import entry's: $told"
}

check_install /usr
check_install /opt/veldim

# The screenshots the metainfo names where the program is published (VELDIM_HOMEPAGE) are
# the README's pictures, at their true sizes.
metainfo="$source_dir/packaging/veldim.metainfo.xml.in"
python3 - "$metainfo" "$source_dir/docs" <<'EOF'
import os, re, subprocess, sys
text = open(sys.argv[1], encoding="utf-8").read()
shots = re.findall(r'<image type="source" width="(\d+)" height="(\d+)">[^<]*/([^/<]+\.png)</image>', text)
if not shots:
    sys.exit("FAIL: the metainfo names no screenshots")
for w, h, name in shots:
    path = os.path.join(sys.argv[2], name)
    if not os.path.exists(path):
        sys.exit(f"FAIL: the metainfo names {name}, which docs/ does not have")
    got = subprocess.run(["identify", "-format", "%wx%h", path], capture_output=True, text=True).stdout
    if got != f"{w}x{h}":
        sys.exit(f"FAIL: docs/{name} is {got}, the metainfo says {w}x{h}")
print(f"validate: {len(shots)} screenshots named, each at its true size")
EOF
