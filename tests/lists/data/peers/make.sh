#!/bin/bash
# Regenerates the files in this folder with the programs that write such files: KWordQuiz
# and Parley (driven under Xvfb), the KDE vocabulary library, LibreOffice Calc, Anki's
# export code (anki_export.py) and VELDIM's own KVTML export opened and saved again by the
# KDE library; then writes each file's expectation (expect.py). Not part of the test run: the results
# are committed. Needs (Debian 12): kwordquiz parley libkeduvocdocument-dev qtbase5-dev g++
# libreoffice-calc-nogui xvfb openbox xdotool python3, and a configured build of VELDIM.
# Usage: tests/lists/data/peers/make.sh  (from anywhere)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here" && git rev-parse --show-toplevel)
src=$here/src
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export LANG=C.UTF-8
unset LC_ALL LANGUAGE

# --- The KDE vocabulary library -------------------------------------------------------
read -ra qt5 <<<"$(pkg-config --cflags --libs Qt5Core)"
g++ -std=c++17 -fPIC -O1 -o "$tmp/kvocgen" "$here/kvocgen.cpp" \
  -I/usr/include/libkeduvocdocument "${qt5[@]}" -lKEduVocDocument
export XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$tmp/kvocgen" "$src/kde-food.words" "$here/kde-food.kvtml" "$here/kde-food.csv"
"$tmp/kvocgen" "$src/parley-lessons.words" "$here/parley-lessons.kvtml"
"$here/parley-drive.sh" "$here/parley-lessons.kvtml"
# One lesson of 300 entries, the frequency list the spreadsheet below holds too.
{
  printf 'generator\tkvocgen (libkeduvocdocument 22.12.3)\ntitle\tFrequency list\n'
  printf 'language\tEnglish\ten\nlanguage\tRussian\tru\nlesson\tFrequency\n'
  sed 's/^/entry\t/' "$src/frequency-300.tsv"
} >"$tmp/kde-frequency.words"
"$tmp/kvocgen" "$tmp/kde-frequency.words" "$here/kde-frequency.kvtml"
for f in kde-bulgarian kde-ukrainian kde-ukrainian-only kde-mixed; do
  "$tmp/kvocgen" "$src/$f.words" "$here/$f.kvtml"
done

# --- KWordQuiz ------------------------------------------------------------------------
# Typing into a window under Xvfb now and then loses a key at the start; try again
# until KWordQuiz saved every word that was typed.
kwq_ok() {
  local native
  while IFS=$'\t' read -r native _; do
    native=$(printf '%s' "$native" | sed 's/^ *//; s/ *$//')
    [ -z "$native" ] || grep -qF -- "<text>$native</text>" "$here/kwordquiz.kvtml" || return 1
  done <"$src/kwordquiz-rows.tsv"
}
for try in 1 2 3 4; do
  if "$here/kwordquiz-drive.sh" "$src/kwordquiz-rows.tsv" "$here/kwordquiz.kvtml" "$here/kwordquiz.csv" &&
    kwq_ok; then
    break
  fi
  [ "$try" = 4 ] && { echo "make.sh: KWordQuiz did not save the words" >&2; exit 1; }
done

# --- LibreOffice Calc -----------------------------------------------------------------
# The source tables are read in as UTF-8, tab-separated, every column as text, saved as
# a spreadsheet, and that spreadsheet exported as the user chooses in File > Save As >
# Text CSV: field separator, text delimiter ", character set (76 UTF-8, 65535 Unicode,
# i.e. UTF-16), token 7 "Quote all text cells".
lo() { soffice -env:UserInstallation="file://$tmp/lo-profile" --headless "$@" >/dev/null 2>&1; }
mkdir -p "$tmp/lo"
cp "$src/spreadsheet.tsv" "$tmp/lo/spreadsheet.csv"
{ printf 'English\tRussian\n'; cat "$src/frequency-300.tsv"; } >"$tmp/lo/frequency.csv"
for s in spreadsheet frequency; do
  lo --infilter='Text - txt - csv (StarCalc):9,34,76,1,1/2/2/2' --convert-to ods \
    --outdir "$tmp/lo" "$tmp/lo/$s.csv"
  [ -s "$tmp/lo/$s.ods" ] || { echo "make.sh: LibreOffice did not write $s.ods" >&2; exit 1; }
done
lo_export() { # ODS OPTIONS OUT
  rm -rf "$tmp/lo/out" && mkdir "$tmp/lo/out"
  lo --convert-to "csv:Text - txt - csv (StarCalc):$2" --outdir "$tmp/lo/out" "$tmp/lo/$1.ods"
  mv "$tmp/lo/out/$1.csv" "$here/$3"
}
lo_export spreadsheet 9,34,76,1,,0,false,true,true libreoffice-tab.tsv
lo_export spreadsheet 44,34,76,1,,0,false,true,true libreoffice-comma.csv
lo_export spreadsheet 59,34,76,1,,0,false,true,true libreoffice-semicolon.csv
lo_export spreadsheet 9,34,65535,1,,0,false,true,true libreoffice-unicode.txt
lo_export spreadsheet 9,34,65535,1,,0,true,true,true libreoffice-unicode-quoted.txt
lo_export frequency 9,34,76,1,,0,false,true,true libreoffice-frequency.tsv

# --- Anki -----------------------------------------------------------------------------
python3 "$here/anki_export.py" "$here"

# --- VELDIM's export, opened and saved again by the KDE library ------------------------
build=$repo/build-test
[ -d "$build" ] || cmake --preset test -S "$repo" >/dev/null
cmake --build "$build" -j8 --target veldim-lists veldim_starter_lists >/dev/null
"$build/veldim-lists" -C "$build/share/veldim/lists" export -f kvtml \
  -o "$here/veldim-export.kvtml" Family Colours "Common verbs" >/dev/null
"$tmp/kvocgen" --resave "$here/veldim-export.kvtml" "$here/veldim-resaved.kvtml" \
  "$here/veldim-resaved.csv"

# --- What each file must give ----------------------------------------------------------
python3 "$here/expect.py" "$here" "$repo"
echo "make.sh: done"
