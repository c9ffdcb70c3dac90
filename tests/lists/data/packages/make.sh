#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the package fixtures of tests/lists/tst_packages.cpp, once; they are committed, so
# the tests need none of the programs used here:
#   npm-food.apkg, npm-verbs.apkg   written by npm's anki-apkg-export 4.0.3 (legacy
#                                   collection.anki2)
#   npm-verbs-anki21.apkg           npm-verbs' collection as collection.anki21, beside the
#                                   placeholder collection.anki2 such packages hold
#   current.apkg                    a current package: current.sql run by SQLite, packed
#                                   with zstd as collection.anki21b, a meta entry (version
#                                   3), a zstd media map, one media file and the placeholder
#   words.cards                     Debian's mnemosyne exporting (mnemosyne-export.py)
#   hostile-*.apkg                  packages no Anki writes, each wrong in one way
#   hostile-lying-size.apkg         the zip bomb, its entry declaring 4 kB
#   hostile-bomb.pau.gz             a gzip bomb named as a Pauker lesson
#   mixed-note-types.apkg           a note type with Russian, one without
#   lesson.pau.gz, verbs.pau        Pauker lessons, and words.wql (Windows-1251) and
#   mnemosyne1.xml                  Mnemosyne 1's XML: written here after the layouts their
#                                   readers document (KDE's libkeduvocdocument paukerreader
#                                   and wqlreader, Mnemosyne's mnemosyne1_xml.py), as Pauker
#                                   is not in Debian, KWordQuiz reads WQL but cannot write
#                                   it, and Mnemosyne 2 imports its old XML but cannot export
#                                   it.
# Needs: node and npm, sqlite3, zstd, python3, gzip, iconv, Debian's mnemosyne package.
set -euo pipefail
sqlite3() { command sqlite3 -bail "$@"; }
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

# Zips its arguments NAME=FILE in that order, names as given (even "../x").
pack() {
  python3 - "$@" <<'PY'
import sys, zipfile
out, entries = sys.argv[1], sys.argv[2:]
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    for e in entries:
        name, path = e.split("=", 1)
        info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        z.writestr(info, open(path, "rb").read())
PY
}

# A legacy collection FILE with one note type (the fields given) and a deck "Words",
# and the notes given as SQL expressions of their fields.
legacy() {
  local file=$1 fields=$2; shift 2
  sqlite3 "$file" < "$here/legacy-schema.sql"
  sqlite3 "$file" "insert into col values (1,0,0,0,11,0,0,0,'{}',
    '{\"1\":{\"id\":1,\"name\":\"Basic\",\"flds\":[$fields]}}',
    '{\"1\":{\"id\":1,\"name\":\"Default\"},\"2\":{\"id\":2,\"name\":\"Words\"}}','{}','{}')"
  local i=0
  for flds in "$@"; do
    i=$((i + 1))
    sqlite3 "$file" "insert into notes values ($i,'g$i',1,0,0,'',$flds,'',0,0,'');
                     insert into cards values ($i,$i,2,0,0,0,0,0,$i,0,0,0,0,0,0,0,0,'')"
  done
}
two='{"name":"Front","ord":0},{"name":"Back","ord":1}'

# ---- npm ----
mkdir npm && (cd npm && npm init -y >/dev/null && npm install --silent anki-apkg-export@4.0.3 >/dev/null)
NODE_PATH=$scratch/npm/node_modules node "$here/npm-apkg.js"
cp npm-food.apkg npm-verbs.apkg "$here/"

# ---- the placeholder a current package carries for old versions ----
legacy placeholder.anki2 "$two" \
  "'Please update to the latest Anki version, then import the .colpkg/.apkg file again.' || char(31) || ''"

mkdir verbs && (cd verbs && unzip -q ../npm-verbs.apkg)
pack "$here/npm-verbs-anki21.apkg" collection.anki2=placeholder.anki2 \
  collection.anki21=verbs/collection.anki2 media=verbs/media

# ---- current (anki21b) ----
# The sqlite3 shell cannot declare a column "collate unicase" (Anki's own collation), so
# the collection is made by Python's sqlite3 module (the same SQLite), with one by that name.
python3 - "$here" <<'PY'
import sqlite3, sys
db = sqlite3.connect("current.anki2")
db.create_collation("unicase", lambda a, b: (a.lower() > b.lower()) - (a.lower() < b.lower()))
for f in ("legacy-schema.sql", "current.sql"):
    db.executescript(open(f"{sys.argv[1]}/{f}", encoding="utf-8").read())
db.commit()
PY
zstd -q -19 current.anki2 -o collection.anki21b
printf '\x08\x03' > meta
# The media map: MediaEntries { repeated MediaEntry entries = 1 { string name = 1;
# uint32 size = 2; bytes sha1 = 3 } }, one entry "idti.mp3" of 4 bytes, packed with zstd.
printf '\x0a\x0c\x0a\x08idti.mp3\x10\x04' > media.pb
zstd -q media.pb -o media
printf 'ID3\0' > 0
pack "$here/current.apkg" collection.anki2=placeholder.anki2 collection.anki21b=collection.anki21b \
  meta=meta media=media 0=0

# ---- Mnemosyne ----
HOME=$scratch QT_QPA_PLATFORM=offscreen /usr/bin/python3 "$here/mnemosyne-export.py" \
  "$scratch/words.cards" > /dev/null 2>&1
cp words.cards "$here/"

# ---- hostile ----
legacy good.anki2 "$two" "'bread' || char(31) || 'хлеб'"
echo '{}' > media
# A zip bomb: 300 MB of zeros, packed to some 300 kB.
head -c 300000000 /dev/zero > zeros
pack "$here/hostile-bomb.apkg" collection.anki2=zeros media=media
# The same with an entry that declares 4 kB in both its headers.
python3 - "$here/hostile-bomb.apkg" "$here/hostile-lying-size.apkg" <<'PY'
import struct, sys
b = bytearray(open(sys.argv[1], "rb").read())
struct.pack_into("<I", b, 22, 4096)                       # the local header
struct.pack_into("<I", b, b.find(b"PK\x01\x02") + 24, 4096)  # the central directory
open(sys.argv[2], "wb").write(bytes(b))
PY
# The same inside the zstd collection of a current package.
zstd -q -19 zeros -o bomb.anki21b
pack "$here/hostile-zstd-bomb.apkg" meta=meta collection.anki21b=bomb.anki21b
# And as a stream that does not declare its size.
zstd -q -19 --no-content-size -c < zeros > stream.anki21b
pack "$here/hostile-zstd-stream-bomb.apkg" meta=meta collection.anki21b=stream.anki21b
pack "$here/hostile-dotdot.apkg" collection.anki2=good.anki2 media=media ../../escape.txt=media
pack "$here/hostile-absolute.apkg" collection.anki2=good.anki2 media=media /tmp/escape.txt=media
echo 'this is not a database' > text
pack "$here/hostile-not-sqlite.apkg" collection.anki2=text media=media
sqlite3 nonotes.anki2 "create table col (id integer primary key, models text, decks text);
  insert into col values (1, '{}', '{}')"
pack "$here/hostile-no-notes.apkg" collection.anki2=nonotes.anki2 media=media
sqlite3 noflds.anki2 < "$here/legacy-schema.sql"
sqlite3 noflds.anki2 "alter table notes drop column flds"
pack "$here/hostile-no-flds.apkg" collection.anki2=noflds.anki2 media=media
# Notes of 10 000, 1 000 and 1 001 fields beside a good one.
fields() { echo "'$1' || char(31) || '$2' || replace(hex(zeroblob($(($3 - 2)))), '00', char(31) || 'x')"; }
# And a note of 2 MB.
legacy manyfields.anki2 "$two" "'bread' || char(31) || 'хлеб'" "$(fields milk молоко 10000)" \
  "$(fields tea чай 1000)" "$(fields water вода 1001)" \
  "'big' || char(31) || 'большой' || hex(zeroblob(1000000))"
pack "$here/hostile-10000-fields.apkg" collection.anki2=manyfields.anki2 media=media
# "notes" a view of endless rows.
legacy view.anki2 "$two"
sqlite3 view.anki2 "drop table notes; create view notes as with recursive r(n) as (select 1
  union all select n + 1 from r) select n as id, 'g' as guid, 1 as mid, 0 as mod, 0 as usn,
  '' as tags, 'a' || char(31) || 'б' as flds, '' as sfld, 0 as csum, 0 as flags, '' as data from r"
pack "$here/hostile-view.apkg" collection.anki2=view.anki2 media=media
# A second note type whose notes hold no Russian: they are left out.
legacy mixed.anki2 "$two" "'bread' || char(31) || 'хлеб'" "'water' || char(31) || '水'" \
  "'tea' || char(31) || 'чай'"
sqlite3 mixed.anki2 "update col set models = '{\"1\":{\"id\":1,\"name\":\"Basic\",\"flds\":[$two]},
  \"2\":{\"id\":2,\"name\":\"Japanese\",\"flds\":[{\"name\":\"English\",\"ord\":0},
  {\"name\":\"Kanji\",\"ord\":1}]}}'; update notes set mid = 2 where id = 2"
pack "$here/mixed-note-types.apkg" collection.anki2=mixed.anki2 media=media
# Note types of 20 MB of JSON.
legacy hugejson.anki2 "$two" "'bread' || char(31) || 'хлеб'"
sqlite3 hugejson.anki2 "update col set models = '{\"1\":{\"name\":\"' || hex(zeroblob(10000000)) || '\"}}'"
pack "$here/hostile-huge-json.apkg" collection.anki2=hugejson.anki2 media=media
# ---- written after the readers' layouts ----
cat > lesson.pau <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<!--This is a lesson file for Pauker (http://pauker.sourceforge.net)-->
<Lesson LessonFormat="1.7">
  <Description>Russian, first words</Description>
  <Batch>
    <Card>
      <FrontSide Orientation="0" RepeatByTyping="false">
        <Text>house</Text>
      </FrontSide>
      <ReverseSide Orientation="0" RepeatByTyping="false">
        <Text>дом</Text>
      </ReverseSide>
    </Card>
  </Batch>
  <Batch/>
  <Batch/>
  <Batch>
    <Card>
      <FrontSide LearnedTimestamp="1700000000000" Orientation="0" RepeatByTyping="false">
        <Text>tree</Text>
      </FrontSide>
      <ReverseSide Orientation="0" RepeatByTyping="true">
        <Text>дерево</Text>
      </ReverseSide>
    </Card>
    <Card>
      <FrontSide LearnedTimestamp="1700000000000" Orientation="0" RepeatByTyping="false">
        <Text>white
bread</Text>
      </FrontSide>
      <ReverseSide Orientation="0" RepeatByTyping="false">
        <Text>белый хлеб</Text>
      </ReverseSide>
    </Card>
  </Batch>
</Lesson>
XML
gzip -n -9 -c lesson.pau > "$here/lesson.pau.gz"
cat > "$here/verbs.pau" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Lesson LessonFormat="1.7">
  <Description></Description>
  <Batch>
    <Card>
      <FrontSide><Text>спать</Text></FrontSide>
      <ReverseSide><Text>to sleep</Text></ReverseSide>
    </Card>
    <Card>
      <FrontSide><Text>есть</Text></FrontSide>
      <ReverseSide><Text>to eat</Text></ReverseSide>
    </Card>
  </Batch>
</Lesson>
XML
printf '%s\r\n' WordQuiz 5.9.1 '' '[Font Info]' 'FontName1="MS Sans Serif"' FontSize1=8 \
  FontBold1=0 FontItalic1=0 FontColor1=0 FontCharSet1=0 'FontName2="MS Sans Serif"' \
  FontSize2=8 FontBold2=0 FontItalic2=0 FontColor2=0 FontCharSet2=204 '[Character Info]' \
  Characters1= Characters2= '[Grid Info]' ColWidth0=24 ColWidth1=150 ColWidth2=150 \
  RowCount=4 SelTop=1 SelLeft=1 SelBottom=1 SelRight=1 '[Vocabulary]' \
  'English   [00000096]' Russian 'water   [00000000]' вода 'good morning   [00000000]' \
  'доброе утро' "what's that?   [00000000]" 'что это?' |
  iconv -f UTF-8 -t WINDOWS-1251 > "$here/words.wql"
cat > "$here/mnemosyne1.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<mnemosyne core_version="1" time_of_start="1262304000">
<category active="1"><name>Russian colours</name></category>
<category active="1"><name>Numbers</name></category>
<item id="9ab51c2f"><cat>Russian colours</cat><Q>red</Q><A>красный</A></item>
<item id="_0"><cat>Russian colours</cat><Q>blue</Q><A>синий</A></item>
<item id="_1"><cat>Numbers</cat><Q>one</Q><A>один</A></item>
</mnemosyne>
XML
# A Pauker lesson that unpacks to 70 MB.
head -c 70000000 /dev/zero | gzip -n -9 > "$here/hostile-bomb.pau.gz"
ls -la "$here"
