// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file formats word lists move in and out by: TSV, CSV, Anki's plain-text notes,
// KVTML 2.0 and Anki's packages; Mnemosyne's, Pauker's and WQL files come in. Readers give the
// lists as text with the line of every pair; checking and converting the words is import.h's.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lists {

enum class Format { Tsv, Csv, Anki, Kvtml, Apkg, Mnemosyne, Pauker, Wql };
QString formatName(Format f);
std::optional<Format> formatFromName(const QString& name);
// From the content, then from the extension: a zip archive is an Anki package or (holding
// cards.xml) a Mnemosyne export, gzip a Pauker lesson; XML is KVTML unless its root is
// Mnemosyne's or Pauker's; a WQL file begins "WordQuiz", an Anki export "#separator:" or
// "#html:"; a CSV file has commas where a TSV file has tabs.
Format guessFormat(const QString& fileName, const QByteArray& content);

// Something wrong at a line of the file (0: the file as a whole).
struct Problem {
    int line = 0;
    QString what;
};

struct TextPair {
    int line = 0;
    QString native;
    QString russian;
    // The blanks at the ends of the native word are meant (a quoted cell, a file VELDIM
    // wrote): it is not trimmed.
    bool asWritten = false;
};

struct TextList {
    int line = 0;  // where the list begins (its #list: line, lesson or deck row)
    QString name;  // empty: named by the caller (--name or the file's base name)
    QList<TextPair> pairs;
};

struct ReadOptions {
    int russianColumn = 0;      // 1 or 2 (TSV, CSV) or a column of an Anki file; 0: by letters
    int nativeIdentifier = -1;  // KVTML: the identifier id of the native side; -1: the first other
    QString nativeLocale;  // KVTML: or the locale (or name) of the native side; "en" finds "en_GB"
    QString russianField;  // Anki package: the name of the Russian field; empty: by letters
};

struct ReadResult {
    QList<TextList> lists;
    QList<Problem> problems;  // each line that could not be read: the import cannot go on
    QList<Problem> badLines;  // lines read but left out (not two words): --skip-bad skips them
    QList<Problem> notes;     // what the reader decided, told to the user
};

// `content` is the file's bytes; each reader checks that it is UTF-8 text first.
ReadResult readFile(Format format, const QByteArray& content, const ReadOptions& options);

// Writing: one list after another, UTF-8.
struct ExportPair {
    QString native;
    QString russian;
};
struct ExportList {
    QString name;
    QList<ExportPair> pairs;
};
QByteArray writeTsv(const QList<ExportList>& lists);
QByteArray writeCsv(const QList<ExportList>& lists);
QByteArray writeKvtml(const QList<ExportList>& lists, const QString& nativeLocale,
                      const QString& title);
// An Anki package (.apkg) that every Anki imports: the legacy collection.anki2, one deck a
// list under the parent deck "VELDIM", the Basic note type, the native word on the front
// and the Russian one on the back. A note's GUID comes from its pair (and, for a pair that
// comes again, how often it came before), so that importing a later export updates the
// notes an earlier one made. Empty, with `error` set, when SQLite or libzip fails.
QByteArray writeAnkiPackage(const QList<ExportList>& lists, QString& error);
// The GUID of the `occurrence`-th (0: first) note of the pair.
QString ankiGuid(const QString& native, const QString& russian, int occurrence);

}  // namespace lists
