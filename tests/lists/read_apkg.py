#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads an Anki package as Anki's legacy schema describes it, with Python's zipfile and
sqlite3 only, checks what every Anki relies on, and prints one line a note:
DECK<TAB>GUID<TAB>FRONT<TAB>BACK (the fields as stored, HTML and all).

Exit status 1, with the reason, when the package breaks a rule."""
import hashlib
import json
import os
import sqlite3
import sys
import tempfile
import zipfile


def fail(why):
    sys.exit(f"read_apkg: {why}")


with zipfile.ZipFile(sys.argv[1]) as z:
    names = z.namelist()
    if "collection.anki2" not in names:
        fail(f"no collection.anki2 in {names}")
    media = json.loads(z.read("media"))  # Anki before 2.1.50 reads it unconditionally
    if media != {}:
        fail(f"media map {media!r}")
    data = z.read("collection.anki2")

with tempfile.TemporaryDirectory() as tmp:
    path = os.path.join(tmp, "c.anki2")
    open(path, "wb").write(data)
    db = sqlite3.connect(path)
    if db.execute("pragma integrity_check").fetchone()[0] != "ok":
        fail("integrity_check")
    (ver, models, decks, dconf, conf) = db.execute(
        "select ver, models, decks, dconf, conf from col").fetchone()
    if ver != 11:
        fail(f"schema version {ver}")
    models, decks, dconf, conf = map(json.loads, (models, decks, dconf, conf))
    if "1" not in decks or decks["1"]["name"] != "Default" or "1" not in dconf:
        fail("no Default deck or deck options 1")
    if len(models) != 1:
        fail(f"{len(models)} note types")
    (mid, model), = models.items()
    if int(mid) != model["id"] or model["type"] != 0:
        fail("note type id or kind")
    if [f["name"] for f in model["flds"]] != ["Front", "Back"]:
        fail(f"fields {model['flds']}")
    if [f["ord"] for f in model["flds"]] != [0, 1] or len(model["tmpls"]) != 1:
        fail("field or template order")
    t = model["tmpls"][0]
    if "{{Front}}" not in t["qfmt"] or "{{Back}}" not in t["afmt"]:
        fail("templates")
    for did, d in decks.items():
        if int(did) != d["id"] or d["dyn"] != 0:
            fail(f"deck {did}")
    deck_names = [d["name"] for d in decks.values()]
    if len(set(n.lower() for n in deck_names)) != len(deck_names):
        fail(f"deck names not unique: {deck_names}")
    guids = set()
    rows = db.execute(
        "select n.id, n.guid, n.mid, n.flds, n.sfld, n.csum, c.did, c.ord, n.usn from notes n "
        "join cards c on c.nid = n.id order by n.id").fetchall()
    if len(rows) != db.execute("select count(*) from notes").fetchone()[0]:
        fail("a note without exactly one card")
    for nid, guid, nmid, flds, sfld, csum, did, ord_, usn in rows:
        fields = flds.split("\x1f")
        if str(nmid) != mid or len(fields) != 2 or ord_ != 0:
            fail(f"note {nid}: note type, fields or card ordinal")
        if guid in guids:
            fail(f"GUID {guid} twice")
        guids.add(guid)
        if str(did) not in decks or not decks[str(did)]["name"].startswith("VELDIM::"):
            fail(f"note {nid}: deck {did}")
        if csum != int(hashlib.sha1(str(sfld).encode()).hexdigest()[:8], 16):
            fail(f"note {nid}: checksum")
        print(f"{decks[str(did)]['name']}\t{guid}\t{fields[0]}\t{fields[1]}")
