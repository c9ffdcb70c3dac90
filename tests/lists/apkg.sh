#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Our Anki packages read by a reader that is not our code (read_apkg.py: Python's zipfile
# and sqlite3), and the round trips through them, with the real veldim-lists:
# VELDIM -> apkg -> VELDIM gives the same lists; apkg -> VELDIM -> apkg keeps the GUIDs.
# Usage: apkg.sh VELDIM-LISTS
set -euo pipefail
tool=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*"; exit 1; }
mkdir a b c d

printf '%s\n' '#list:Food' $'bread\tхлеб' $'fish & chips\tрыба с картошкой' $'<b>tea</b>\tчай' \
  $'tea\tчай' $'tea\tчай' '#list:Café words' $'café\tкафе' > lists.tsv
"$tool" -C a import lists.tsv > /dev/null
"$tool" -C a export --format apkg -o first.apkg > /dev/null
python3 "$here/read_apkg.py" first.apkg > first.txt || fail "the export breaks a rule"
cut -f1,3,4 first.txt > got.txt
printf '%s\n' $'VELDIM::Food\tbread\tхлеб' $'VELDIM::Food\tfish &amp; chips\tрыба с картошкой' \
  $'VELDIM::Food\t&lt;b&gt;tea&lt;/b&gt;\tчай' $'VELDIM::Food\ttea\tчай' $'VELDIM::Food\ttea\tчай' \
  $'VELDIM::Café words\tcafé\tкафе' > want.txt
diff want.txt got.txt || fail "the decks and notes read back differ"

# VELDIM -> apkg -> VELDIM
"$tool" -C b import first.apkg > /dev/null 2>&1 || fail "our package is refused"
"$tool" -C a export > a.tsv
"$tool" -C b export > b.tsv
diff a.tsv b.tsv || fail "the lists come back changed"

# apkg -> VELDIM -> apkg: the same pairs, the same GUIDs, a second time later too
"$tool" -C b export --format apkg -o second.apkg > /dev/null
python3 "$here/read_apkg.py" second.apkg > second.txt
diff <(cut -f2- first.txt) <(cut -f2- second.txt) || fail "the GUIDs changed"
# A package of another writer: its notes get our GUIDs, and keep them.
"$tool" -C c import "$here/data/packages/npm-food.apkg" > /dev/null 2>&1
"$tool" -C c export --format apkg -o 1.apkg > /dev/null
"$tool" -C d import 1.apkg > /dev/null 2>&1
"$tool" -C d export --format apkg -o 2.apkg > /dev/null
diff <(python3 "$here/read_apkg.py" 1.apkg) <(python3 "$here/read_apkg.py" 2.apkg) ||
  fail "the GUIDs of an imported deck changed"
# Packages may be larger than other files (their media are not unpacked), up to 1 GB.
truncate -s 40M big.apkg big.tsv
out=$("$tool" -C c import big.apkg 2>&1) && fail "40 MB of zeros imported"
[[ "$out" == *"big.apkg: is not a readable zip archive"* ]] || fail "a 40 MB package: $out"
out=$("$tool" -C c import big.tsv 2>&1) && fail "40 MB of zeros imported"
[[ "$out" == *"big.tsv: is 41943040 bytes long, too long"* ]] || fail "a 40 MB TSV: $out"
truncate -s 1025M huge.apkg
out=$("$tool" -C c import huge.apkg 2>&1) && fail "1 GB of zeros imported"
[[ "$out" == *"huge.apkg: is 1074790400 bytes long, too long for word lists (at most 1073741824)"* ]] ||
  fail "a package of more than 1 GB: $out"
echo "PASS"
