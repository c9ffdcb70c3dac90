#!/usr/bin/env python3
"""Writes Anki's plain-text exports of a small collection, byte for byte as Anki does.

Anki itself is not packaged for Debian 12 and cannot be installed here, so this script
follows Anki's own export code step by step instead:

* Anki 2.1.55 and later (ankitects/anki, rslib/src/import_export/text/csv/export.rs):
  "Notes in Plain Text" and "Cards in Plain Text". The header lines come from
  write_file_header / write_column_header; the records go through the Rust csv crate's
  Writer built with delimiter tab and comment '#', whose default QuoteStyle::Necessary
  quotes a field holding a tab, a double quote, CR, LF or '#' (csv-core marks the comment
  byte as needing quotes anywhere in the field), doubles the quotes inside, and ends each
  record with LF. Note fields pass strip_redundant_sections (<style> elements and
  [[type:...]] dropped); the tags column joins the tags with one blank. Cards are sorted
  by card id; the answer side loses everything up to <hr id=answer> and the newlines
  after it (strip_answer_side_question).
* Anki 2.1.49 and earlier (pylib/anki/exporting.py, TextNoteExporter): no header lines,
  fields joined by tabs, the tags last, newlines become blanks, a tab eight blanks, and a
  field holding a double quote or an apostrophe is put in double quotes with its double
  quotes doubled; notes are joined by LF with no LF after the last one.

Only "Include HTML and media references" switched on is written (#html:true): that is
the export that carries HTML entities, which Anki's importer decodes.

Usage: anki_export.py OUTDIR
"""
import os
import random
import re
import sys

GUID_TABLE = (
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "0123456789!#$%&()*+,-./:;<=>?@[]^_`{|}~"
)


def anki_base91(n):
    """rslib notes::anki_base91 (to_base_n): most significant digit first."""
    out = ""
    while n > 0:
        n, r = divmod(n, len(GUID_TABLE))
        out += GUID_TABLE[r]
    return out[::-1]


class Notetype:
    def __init__(self, name, fields, templates):
        self.name = name
        self.fields = fields
        self.templates = templates  # [(qfmt, afmt)], one card each


BASIC_AFMT = "{{FrontSide}}\n\n<hr id=answer>\n\n{{%s}}"


def render(template, fields, front_side=""):
    """The field replacements Anki's card templates of these note types use."""
    text = template.replace("{{FrontSide}}", front_side)
    for name, value in fields.items():
        text = text.replace("{{%s}}" % name, value)
    return text


# --- Anki 2.1.55+ (rslib) -------------------------------------------------------------


def strip_redundant_sections(text):
    return re.sub(r"(?is)<style>.*?</style>|\[\[type:[^]]+\]\]", "", text)


def strip_answer_side_question(text):
    return re.sub(r"(?s)^.*<hr id=answer>\n*", "", text, flags=re.IGNORECASE)


def csv_field(field):
    """csv-core Writer, QuoteStyle::Necessary, delimiter tab, quote '"', comment '#'."""
    if any(c in field for c in '\t"\r\n#'):
        return '"' + field.replace('"', '""') + '"'
    return field


def csv_record(fields):
    # A record that is one empty field is written as "" (csv-core's terminator()).
    if len(fields) == 1 and fields[0] == "":
        return '""\n'
    return "\t".join(csv_field(f) for f in fields) + "\n"


def notes_in_plain_text(notes, with_guid, with_notetype, with_deck, with_tags):
    """Collection::export_note_csv with with_html true."""
    field_columns = max(len(n["notetype"].fields) for n in notes)
    out = "#separator:tab\n#html:true\n"
    guid_column = 1 if with_guid else None
    notetype_column = 1 + (guid_column or 0) if with_notetype else None
    deck_column = 1 + (notetype_column or 0) if with_deck else None
    # As in NoteContext::tags_column: counted from the deck column (0 without one).
    tags_column = 1 + (deck_column or 0) + field_columns if with_tags else None
    for name, column in (
        ("guid", guid_column),
        ("notetype", notetype_column),
        ("deck", deck_column),
        ("tags", tags_column),
    ):
        if column is not None:
            out += "#%s column:%d\n" % (name, column)
    # for_each_note_in_search walks the notes in note id order.
    for n in sorted(notes, key=lambda n: n["id"]):
        record = []
        if with_guid:
            record.append(n["guid"])
        if with_notetype:
            record.append(n["notetype"].name)
        if with_deck:
            record.append(n["deck"])
        fields = [strip_redundant_sections(f) for f in n["fields"]]
        fields += [""] * (field_columns - len(fields))
        record += fields
        if with_tags:
            record.append(" ".join(n["tags"]))
        out += csv_record(record)
    return out


def cards_in_plain_text(notes):
    """Collection::export_card_csv with with_html true."""
    cards = []
    for n in notes:
        fields = dict(zip(n["notetype"].fields, n["fields"]))
        for ord_, (qfmt, afmt) in enumerate(n["notetype"].templates):
            question = render(qfmt, fields)
            answer = render(afmt, fields, question)
            cards.append((n["card_ids"][ord_], question, answer))
    out = "#separator:tab\n#html:true\n"
    for _, question, answer in sorted(cards):
        q = strip_redundant_sections(question)
        a = strip_answer_side_question(strip_redundant_sections(answer))
        out += csv_record([q, a])
    return out


# --- Anki 2.1.49 and earlier (pylib) --------------------------------------------------


def escape_text(text):
    """Exporter.escapeText."""
    text = text.replace("\n", " ").replace("\r", "").replace("\t", " " * 8)
    text = re.sub(r"(?i)<style>.*?</style>", "", text)
    text = re.sub(r"\[\[type:[^]]+\]\]", "", text)
    if '"' in text or "'" in text:
        text = '"' + text.replace('"', '""') + '"'
    return text


def old_notes_in_plain_text(notes):
    """TextNoteExporter.doExport: includeTags true, includeHTML true, includeID false."""
    rows = []
    for n in sorted(notes, key=lambda n: n["id"]):
        row = [escape_text(f) for f in n["fields"]]
        # The notes table stores tags as " tag1 tag2 "; the exporter strips them.
        row.append((" " + " ".join(n["tags"]) + " ").strip() if n["tags"] else "")
        rows.append("\t".join(row))
    return "\n".join(rows)


# --- The collection -------------------------------------------------------------------

BASIC = Notetype("Basic", ["Front", "Back"], [("{{Front}}", BASIC_AFMT % "Back")])
RUSSIAN_FIRST = Notetype(
    "Russian first", ["Russian", "English"], [("{{Russian}}", BASIC_AFMT % "English")]
)
REVERSED = Notetype(
    "Basic (and reversed card)",
    ["Front", "Back"],
    [("{{Front}}", BASIC_AFMT % "Back"), ("{{Back}}", BASIC_AFMT % "Front")],
)


def make_notes(rows, start_ms, seed):
    """Notes as Anki adds them: note id and card ids from the clock, a random guid."""
    rng = random.Random(seed)
    notes = []
    t = start_ms
    for notetype, deck, fields, tags in rows:
        guid = anki_base91(rng.getrandbits(64))
        cards = [t + i for i in range(len(notetype.templates))]
        notes.append(
            dict(id=t, guid=guid, notetype=notetype, deck=deck, fields=fields,
                 tags=tags, card_ids=cards)
        )
        t += 1500
    return notes


# A deck of two note types, one of them with the Russian field first, in three decks; the
# fields hold what Anki's editor keeps of text pasted from web pages: named entities,
# decimal and hexadecimal character references, and tags.
NOTES_ROWS = [
    (BASIC, "Russian::Глаголы", ["to read", "чита́ть"], ["verbs"]),
    (BASIC, "Russian::Глаголы", ["to write", "писа́ть"], ["verbs"]),
    (BASIC, "Russian::Глаголы", ['to say "yes"', "сказа́ть да"], ["verbs", "phrases"]),
    (RUSSIAN_FIRST, "Russian::Глаголы", ["де́лать", "to do"], ["verbs"]),
    (RUSSIAN_FIRST, "Russian::Глаголы", ["<b>ду́мать</b>", "to think"], []),
    (BASIC, "Russian::Food", ["caf&eacute;", "кафе́"], ["food"]),
    (BASIC, "Russian::Food", ["cr&#232;me br&#xFB;l&#xE9;e", "крем-брюле́"], ["food"]),
    (BASIC, "Russian::Food", ["<i>bread</i>", "<b>Хлеб</b>"], ["food"]),
    (RUSSIAN_FIRST, "Russian::Food", ["молоко́", "milk"], ["food"]),
    (BASIC, "Russian::Town", ["Stra&szlig;e", "у́лица"], ["town", "german"]),
    (BASIC, "Russian::Town", ["it&rsquo;s late", "уже́ по́здно"], ["phrases"]),
    (RUSSIAN_FIRST, "Russian::Town", ["Москва́", "Moscow"], ["town"]),
    (BASIC, "Russian::Town", ["na&iuml;ve", "наи́вный"], []),
    (BASIC, "Russian::Town", ["&#8220;Metro&#8221;", "метро́"], ["town"]),
]

# A "Basic (and reversed card)" deck: every note gives two cards, a card and its reverse.
REVERSED_ROWS = [
    (REVERSED, "Russian::Verbs", ["to read", "чита́ть"], []),
    (REVERSED, "Russian::Verbs", ["to write", "писа́ть"], []),
    (REVERSED, "Russian::Verbs", ["to speak", "говори́ть"], []),
    (REVERSED, "Russian::Verbs", ["caf&eacute;", "кафе́"], []),
    (REVERSED, "Russian::Verbs", ["to go", "идти́"], []),
]

# What an older Anki wrote for part of the first deck; the apostrophe makes it quote.
OLD_ROWS = [
    (BASIC, "Russian::Town", ["Stra&szlig;e", "у́лица"], ["town"]),
    (BASIC, "Russian::Town", ["it's late", "уже́ по́здно"], ["phrases"]),
    (BASIC, "Russian::Town", ['to say "yes"', "сказа́ть да"], []),
    (RUSSIAN_FIRST, "Russian::Town", ["Москва́", "Moscow"], ["town"]),
    (BASIC, "Russian::Town", ["caf&eacute;", "кафе́"], []),
]


def write(path, text):
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)


def main():
    out = sys.argv[1]
    notes = make_notes(NOTES_ROWS, 1735480000000, 20)
    write(os.path.join(out, "anki-notes.txt"),
          notes_in_plain_text(notes, with_guid=True, with_notetype=True, with_deck=True,
                              with_tags=True))
    write(os.path.join(out, "anki-cards.txt"),
          cards_in_plain_text(make_notes(REVERSED_ROWS, 1735490000000, 21)))
    write(os.path.join(out, "anki-old-notes.txt"),
          old_notes_in_plain_text(make_notes(OLD_ROWS, 1635480000000, 22)))


if __name__ == "__main__":
    main()
