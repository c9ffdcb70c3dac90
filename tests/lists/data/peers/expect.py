#!/usr/bin/env python3
"""Writes NAME.expected.tsv beside each file of this folder: what importing that file into
an empty store must give. Worked out from the words that were given to the writing
programs (src/, anki_export.py, resources/lists), not from the written files, so that a
fault of a reader cannot slip into its own expectation.

The rules: a native word is trimmed, composed to NFC, and U+2010..U+2015 become "-"; a
Russian word the same, with its stress marks (U+0301, U+0300) dropped and its capitals
made lower case; an entry or line whose every side is empty is skipped; a list name in
Cyrillic letters is transliterated; a name already given gets " (2)", " (3)", ...; a list
of more than 99 pairs becomes "NAME 1", "NAME 2", ... of 99 pairs each, in file order.

Usage: expect.py FOLDER REPO
"""
import html
import os
import re
import sys
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import anki_export  # noqa: E402

DASHES = {chr(c): "-" for c in range(0x2010, 0x2016)}
STRESS = "\u0301\u0300"
# A common scheme without diacritics (as on Russian passports since 2010, with y for й).
TRANSLIT = dict(zip(
    "абвгдеёжзийклмнопрстуфхцчшщъыьэюя",
    ["a", "b", "v", "g", "d", "e", "e", "zh", "z", "i", "y", "k", "l", "m", "n", "o", "p",
     "r", "s", "t", "u", "f", "kh", "ts", "ch", "sh", "shch", "", "y", "", "e", "yu", "ya"]))


def native(word):
    word = unicodedata.normalize("NFC", word)
    return "".join(DASHES.get(c, c) for c in word).strip()


class Counts:
    stress = 0
    capitals = 0


def russian(word, counts):
    word = unicodedata.normalize("NFD", unicodedata.normalize("NFC", word))
    kept = []
    for c in word:
        if c in STRESS:
            counts.stress += 1
            continue
        kept.append(c)
    word = unicodedata.normalize("NFC", "".join(kept))
    out = []
    for c in word:
        if c != c.lower():
            counts.capitals += 1
        out.append(DASHES.get(c, c).lower())
    return "".join(out).strip()


def transliterate(name):
    if not re.search("[\u0400-\u04ff]", name):
        return name
    out = ""
    for c in name:
        t = TRANSLIT.get(c.lower())
        if t is None:
            out += c
        else:
            out += t.capitalize() if c != c.lower() else t
    return out


def lists(pairs):
    """pairs: (list, native, russian) in file order -> [(name, native, russian)], the
    stress and capital counts. A list is its raw name, or (raw name, number) where lists
    of one name are apart (KVTML lessons)."""
    counts = Counts()
    order, content = [], {}
    for name, nat, rus in pairs:
        nat, rus = native(nat), russian(rus, counts)
        if not nat and not rus:
            continue
        if name not in content:
            order.append(name)
            content[name] = []
        content[name].append((nat, rus))
    taken, out = set(), []
    for raw in order:
        base = transliterate(raw[0] if isinstance(raw, tuple) else raw)
        items = content[raw]
        chunks = [items[i:i + 99] for i in range(0, len(items), 99)]
        for i, chunk in enumerate(chunks):
            name = base if len(chunks) == 1 else "%s %d" % (base, i + 1)
            final, n = name, 2
            while final in taken:
                final, n = "%s (%d)" % (name, n), n + 1
            taken.add(final)
            out += [(final, a, b) for a, b in chunk]
    return out, counts


def write(folder, fixture, pairs=None, refused=None, note=None):
    path = os.path.join(folder, fixture + ".expected.tsv")
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("# What importing %s into an empty store must give (see README.md).\n"
                % fixture)
        if note:
            f.write("# %s\n" % note)
        if refused is not None:
            for text in refused:
                f.write("!refused\t%s\n" % text)
            return
        rows, counts = lists(pairs)
        f.write("!stress-marks\t%d\n!capitals\t%d\n" % (counts.stress, counts.capitals))
        for row in rows:
            f.write("\t".join(row) + "\n")


def read_words(path):
    """(title, [(lesson, [texts])]) of a kvocgen words file."""
    title, lessons = "", []
    for line in open(path, encoding="utf-8").read().split("\n"):
        if not line or line.startswith("#"):
            continue
        f = line.split("\t")
        if f[0] == "title":
            title = f[1]
        elif f[0] == "lesson":
            lessons.append((f[1], []))
        elif f[0] == "entry":
            lessons[-1][1].append(f[1:])
        elif f[0] in ("empty", "bare"):
            lessons[-1][1].append(["", ""])
    return title, lessons


def lesson_pairs(lessons):
    return [((name, i), *e) for i, (name, entries) in enumerate(lessons) for e in entries]


def read_tsv(path, skip_header=False):
    rows = []
    for line in open(path, encoding="utf-8").read().split("\n")[1 if skip_header else 0:]:
        if line == "" and not rows:
            continue
        rows.append(line.split("\t") if line else ["", ""])
    while rows and rows[-1] == ["", ""]:
        rows.pop()
    return rows


def unquote(cell):
    if cell.startswith('"') and cell.endswith('"'):
        return cell[1:-1].replace('""', '"')
    return cell


def anki_text(field):
    return html.unescape(re.sub(r"<[^>]*>", "", field))


def anki_pair(note, name):
    fields = [anki_text(f) for f in note["fields"]]
    if note["notetype"] is anki_export.RUSSIAN_FIRST:
        fields.reverse()
    return (name, fields[0], fields[1])


def main():
    folder, repo = sys.argv[1], sys.argv[2]
    src = os.path.join(folder, "src")

    # KWordQuiz: no title and no lesson; the CSV's Title: line holds the name of the
    # KVTML file the document was saved as before.
    rows = read_tsv(os.path.join(src, "kwordquiz-rows.tsv"))
    write(folder, "kwordquiz.kvtml", [("kwordquiz", a, b) for a, b in rows],
          note="No lesson and no title: the list is named after the file.")
    write(folder, "kwordquiz.csv", [("kwordquiz.kvtml", a, b) for a, b in rows],
          note='The name from the line "Title:<TAB>kwordquiz.kvtml" as it stands.')

    title, lessons = read_words(os.path.join(src, "kde-food.words"))
    write(folder, "kde-food.kvtml", lesson_pairs(lessons))
    write(folder, "kde-food.csv", [(title, *e) for _, es in lessons for e in es],
          note="The name from the Title: line; the Author: line is skipped.")
    _, lessons = read_words(os.path.join(src, "parley-lessons.words"))
    write(folder, "parley-lessons.kvtml", lesson_pairs(lessons),
          note="Two lessons named Lesson A; the empty entry Parley added is skipped.")
    write(folder, "kde-bulgarian.kvtml", refused=["Bulgarian"],
          note="Cyrillic but locale bg: no Russian side.")
    write(folder, "kde-ukrainian.kvtml", refused=["Ukrainian"],
          note="Cyrillic but locale uk: no Russian side.")
    write(folder, "kde-ukrainian-only.kvtml", refused=["Ukrainian"],
          note="One language, Ukrainian: not to be called the Russian one.")
    write(folder, "kde-mixed.kvtml", refused=["Ukrainian letter", "хліб"],
          note="The second entry's Russian word holds U+0456 (i of Ukrainian).")

    sheet = [[unquote(c) for c in r] for r in read_tsv(os.path.join(src, "spreadsheet.tsv"), True)]
    for name in ("libreoffice-tab.tsv", "libreoffice-comma.csv", "libreoffice-semicolon.csv",
                 "libreoffice-unicode.txt", "libreoffice-unicode-quoted.txt"):
        base = name.rsplit(".", 1)[0]
        write(folder, name, [(base, a, b) for a, b in sheet],
              note="First line English/Russian: the column titles.")
    freq = read_tsv(os.path.join(src, "frequency-300.tsv"))
    write(folder, "libreoffice-frequency.tsv",
          [("libreoffice-frequency", a, b) for a, b in freq],
          note="300 pairs of one list: three lists of 99 and one of 3.")

    write(folder, "kde-frequency.kvtml", [("Frequency", a, b) for a, b in freq],
          note="A lesson of 300 entries: three lists of 99 and one of 3.")

    notes = anki_export.make_notes(anki_export.NOTES_ROWS, 0, 20)
    write(folder, "anki-notes.txt",
          [anki_pair(n, n["deck"].split("::")[-1]) for n in notes],
          note="Decks by their last part; the Russian side per note type.")
    notes = anki_export.make_notes(anki_export.REVERSED_ROWS, 0, 21)
    write(folder, "anki-cards.txt", [anki_pair(n, "anki-cards") for n in notes],
          note="Each note's card and its reverse give one pair.")
    notes = anki_export.make_notes(anki_export.OLD_ROWS, 0, 22)
    write(folder, "anki-old-notes.txt", [anki_pair(n, "anki-old-notes") for n in notes],
          note="No header lines: named after the file; the Russian side per line.")

    veldim = []
    for f in ("03-family.tsv", "05-colours.tsv", "10-verbs.tsv"):
        name = None
        for line in open(os.path.join(repo, "resources", "lists", f), encoding="utf-8"):
            line = line.rstrip("\n")
            if line.startswith("#list:"):
                name = line[len("#list:"):]
            elif line and not line.startswith("#"):
                veldim.append((name, *line.split("\t")))
    write(folder, "veldim-export.kvtml", veldim)
    write(folder, "veldim-resaved.kvtml", veldim,
          note="The same lists as VELDIM exported them.")
    write(folder, "veldim-resaved.csv", [("VELDIM word lists", a, b) for _, a, b in veldim],
          note="The KDE CSV keeps no lessons: one list of 208 pairs under the title, split.")


if __name__ == "__main__":
    main()
