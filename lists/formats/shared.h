// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every reader of lists/formats/ shares: the one small interface a format is read and
// written through, the file's text checked as UTF-8 and cut into lines and records, the
// limits that keep a hostile file from costing more than its size, and how the Russian
// side is recognised.
#include "lists/formats.h"

#include <optional>

namespace lists::formats {

// A reader: the file's bytes and the user's options in, the lists as text out.
using Reader = ReadResult (*)(const QByteArray& content, const ReadOptions& options);

struct WriteOptions {
    QString nativeLocale;  // KVTML: the locale of the native side
    QString title;         // KVTML: the file's title
};
// A writer: lists in, the file's bytes (UTF-8) out.
using Writer = QByteArray (*)(const QList<ExportList>& lists, const WriteOptions& options);

ReadResult readTsv(const QByteArray& content, const ReadOptions& options);
ReadResult readCsv(const QByteArray& content, const ReadOptions& options);
ReadResult readAnkiText(const QByteArray& content, const ReadOptions& options);
ReadResult readKvtml(const QByteArray& content, const ReadOptions& options);
// Anki's packages (ankipackage.cpp): each deck that holds notes a list, named by the last
// part of its name ("A::B" is "B"); each note a pair, whose "line" is the note's place in
// the collection (the notes in the order they were added).
ReadResult readAnkiPackage(const QByteArray& content, const ReadOptions& options);
// Two-sided cards (twosided.h): Mnemosyne's exports, Pauker's lessons, WQL.
ReadResult readMnemosyne(const QByteArray& content, const ReadOptions& options);
ReadResult readPauker(const QByteArray& content, const ReadOptions& options);
ReadResult readWql(const QByteArray& content, const ReadOptions& options);
QByteArray writeTsv(const QList<ExportList>& lists, const WriteOptions& options);
QByteArray writeCsv(const QList<ExportList>& lists, const WriteOptions& options);
QByteArray writeKvtml(const QList<ExportList>& lists, const WriteOptions& options);

// ---- Limits ----------------------------------------------------------------------------

// A full store is 98 lists of 99 pairs: 9800 lines, 9702 KVTML entries. Files far longer
// than that are refused before they are read, so that a hostile file cannot make the
// reading (every line kept, each bad one with its message) take gigabytes.
constexpr qsizetype MaxLines = 50000;
// The fields of one line that are kept; past them a line is only counted, so that a line
// of a million separators costs no million strings.
constexpr int MaxFields = 1000;

// The lines of a text, the last one counted whether or not a line break ends it.
template <typename Text, typename Char>
qsizetype lineCount(const Text& text, Char lineBreak) {
    return text.count(lineBreak) + (!text.isEmpty() && !text.endsWith(lineBreak) ? 1 : 0);
}

// With the file's line count when there are too many; empty when not.
std::optional<Problem> tooManyLines(qsizetype lines);

// ---- Text ------------------------------------------------------------------------------

// The file as text; every line that is not UTF-8 is a problem. A byte-order mark of
// UTF-16 or UTF-32 is honoured (spreadsheets save "Unicode text" so).
std::optional<QString> decodeText(const QByteArray& content, QList<Problem>& problems);
// True when `content` can be UTF-8 text: no NUL byte, not too many lines (when countLines),
// and every line valid UTF-8; else each fault is a problem at its line.
bool checkBytes(const QByteArray& content, QList<Problem>& problems, bool countLines = true);

struct Line {
    int number;
    QString text;
};
QList<Line> splitLines(const QString& text);

// ---- Delimited records (RFC 4180 quoting) ----------------------------------------------

struct Record {
    int line = 0;
    QStringList fields;  // at most MaxFields
    QList<bool> quoted;  // for each of `fields`: it was in quotes
    int used = 0;        // the fields up to the last that is not blank, counted past MaxFields
    int count = 0;       // all fields, counted past MaxFields
    QString raw;         // a line beginning with '#': a directive or a comment, taken whole
    bool isDirective() const { return !raw.isNull(); }
    // Fields without the empty ones at the end (spreadsheets write empty columns).
    QStringList usedFields() const { return fields.mid(0, used); }
    void addField(const QString& field, bool wasQuoted = false);
    bool isQuoted(int field) const { return field < quoted.size() && quoted[field]; }
};

// Splits `text` into records: fields separated by `sep`, a field in double quotes may hold
// the separator, line breaks and doubled quotes. A record that begins with '#' is a
// comment or directive line, not split. Quotes that are never closed are a problem.
QList<Record> splitRecords(const QString& text, QChar sep, QList<Problem>& problems);

// A file of two columns (TSV, CSV) from its records: the Russian column found by its
// letters (or options.russianColumn), a first line of titles, "#list:" lines.
ReadResult readTwoColumns(const QList<Record>& records, const ReadOptions& options,
                          const QString& separatorName, QList<Problem> problems);

// Anki's HTML of a field as plain text: tags and [sound:...] go, entities are decoded.
QString htmlToText(const QString& html);

// ---- The Russian side ------------------------------------------------------------------

// A locale ("ru", "ru_RU") or a language's name that says Russian.
bool isRussianIdentifier(const QString& locale, const QString& name);

}  // namespace lists::formats
