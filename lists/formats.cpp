// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/formats.h"

#include "lists/cyrillic.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace lists {
namespace {

// ---- Text ------------------------------------------------------------------------------

// A full store is 98 lists of 99 pairs: 9800 lines, 9702 KVTML entries. Files far longer
// than that are refused before they are read, so that a hostile file cannot make the
// reading (every line kept, each bad one with its message) take gigabytes.
constexpr qsizetype MaxLines = 50000;

// The lines of a text, the last one counted whether or not a line break ends it.
template <typename Text, typename Char>
qsizetype lineCount(const Text& text, Char lineBreak) {
    // "a\nb" has one break and an open last line, so 1 + 1 = 2; "a\nb\n" has two breaks and adds
    // nothing, also 2; an empty text has 0.
    return text.count(lineBreak) + (!text.isEmpty() && !text.endsWith(lineBreak) ? 1 : 0);
}

// With the file's line count when there are too many; empty when not.
std::optional<Problem> tooManyLines(qsizetype lines) {
    // Exactly 50000 lines are still read; 50001 are refused.
    if (lines <= MaxLines) return std::nullopt;
    return Problem{0, QStringLiteral("has %1 lines; a file of word lists is read up to %2 lines "
                                     "(a full store, 98 lists of 99 word pairs, takes 9800)")
                          .arg(lines)
                          .arg(MaxLines)};
}

// The file as text; every line that is not UTF-8 is a problem. A byte-order mark of
// UTF-16 or UTF-32 is honoured (spreadsheets save "Unicode text" so).
std::optional<QString> decodeText(const QByteArray& content, QList<Problem>& problems) {
    // A UTF-8 mark does not take the branch below: such a file is handled like one without a mark.
    const std::optional<QStringConverter::Encoding> bom =
        QStringConverter::encodingForData(content);
    if (bom && *bom != QStringConverter::Utf8) {
        QStringDecoder decoder(*bom);
        QString text = decoder(content);
        if (decoder.hasError()) {
            problems.append({0, QStringLiteral("is not readable text in the encoding its "
                                               "byte-order mark names")});
            return std::nullopt;
        }
        // Counted on the decoded text, because in UTF-16 a byte 0x0A may be half of another
        // character, as in U+040A.
        if (const auto tooMany = tooManyLines(lineCount(text, QLatin1Char('\n')))) {
            problems.append(*tooMany);
            return std::nullopt;
        }
        // A mark left at the start would hide a '#' there and stick to the first word.
        if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
        return text;
    }
    // This test has to follow the byte-order mark branch: UTF-16 text is full of zero bytes and
    // would be refused here.
    if (content.contains('\0')) {
        problems.append({0, QStringLiteral("holds zero bytes: it is not a text file")});
        return std::nullopt;
    }
    // In UTF-8 the byte '\n' stands for nothing but a line break, so the raw bytes can be counted
    // before anything is decoded.
    if (const auto tooMany = tooManyLines(lineCount(content, '\n'))) {
        problems.append(*tooMany);
        return std::nullopt;
    }
    {
        // The usual case: the whole content decodes in one go, and the slower loop below is needed
        // only to find out which lines are at fault.
        QStringDecoder whole(QStringConverter::Utf8);
        QString text = whole(content);
        if (!whole.hasError()) {
            if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
            return text;
        }
    }
    // Not UTF-8: line by line, to name each line that is not.
    QString text;
    // Splitting the bytes cannot cut a valid character in two, as each byte of a multi-byte UTF-8
    // sequence is 0x80 or more.
    const QList<QByteArray> lines = content.split('\n');
    bool bad = false;
    for (int i = 0; i < lines.size(); ++i) {
        QStringDecoder decoder(QStringConverter::Utf8);
        const QString line = decoder(lines[i]);
        if (decoder.hasError()) {
            // The loop goes on after a bad line, so that one run names them all, numbered from 1.
            problems.append({i + 1, QStringLiteral("is not UTF-8 text (save the file as UTF-8)")});
            bad = true;
        }
        if (i > 0) text += QLatin1Char('\n');
        text += line;
    }
    if (bad) return std::nullopt;
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

// One physical line without its line break; `number` counts from 1 and is what messages quote.
struct Line {
    int number;
    QString text;
};

// Gives the lines with their numbers in the file. readTsv and readAnki build their records from
// these numbers, so blank lines are kept here and dropped by later steps.
QList<Line> splitLines(const QString& text) {
    QList<Line> lines;
    const QStringList parts = text.split(QLatin1Char('\n'));
    for (int i = 0; i < parts.size(); ++i) {
        QString t = parts[i];
        // Files with CR LF line ends leave the '\r' at the end of each part.
        if (t.endsWith(QLatin1Char('\r'))) t.chop(1);
        lines.append({i + 1, t});
    }
    // A final line break makes split() return one empty part too many: "a\nb\n" gives three parts
    // and two lines. Just one is removed, so a blank line before it stays. An empty text gives no
    // lines at all.
    if (!lines.isEmpty() && lines.last().text.isEmpty()) lines.removeLast();
    return lines;
}

// ---- Delimited records (RFC 4180 quoting) ---------------------------------------------

struct Record {
    // The line the record begins on; a quoted field may carry the record over several more.
    int line = 0;
    // Left empty when `raw` is set: a record is either split into fields or kept whole.
    QStringList fields;
    QString raw;  // a line beginning with '#': a directive or a comment, taken whole
    // Tells by null, not by empty, so a record that was split must never have `raw` assigned.
    bool isDirective() const { return !raw.isNull(); }
};

// Fields without the empty ones at the end (spreadsheets write empty columns).
QStringList usedFields(const QStringList& fields) {
    // Only the end is trimmed, so the remaining fields keep their column numbers: ("", "дом")
    // still has two fields, while ("дом", " ") has one.
    QStringList used = fields;
    while (!used.isEmpty() && used.last().trimmed().isEmpty()) used.removeLast();
    return used;
}

// Splits `text` into records: fields separated by `sep`, a field in double quotes may hold
// the separator, line breaks and doubled quotes. A record that begins with '#' is a
// comment or directive line, not split. Quotes that are never closed are a problem.
QList<Record> splitRecords(const QString& text, QChar sep, QList<Problem>& problems) {
    QList<Record> records;
    // Follows the physical lines, including those inside quoted fields, because records and
    // problems are reported by it.
    int line = 1;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        Record rec;
        rec.line = line;
        // Reached only at the start of a record, so a '#' later in a line, or on the second line
        // of a quoted field, is plain text.
        if (text[i] == QLatin1Char('#')) {
            int end = text.indexOf(QLatin1Char('\n'), i);
            if (end < 0) end = n;
            QString raw = text.mid(i, end - i);
            if (raw.endsWith(QLatin1Char('\r'))) raw.chop(1);
            // A spreadsheet saves the line with the empty cells of the other columns.
            while (raw.endsWith(sep)) raw.chop(1);
            rec.raw = raw;
            records.append(rec);
            // Without a final line break this is n + 1, which the loop condition takes as the end
            // as well.
            i = end + 1;
            ++line;
            continue;
        }
        QString field;
        bool endOfRecord = false;
        while (!endOfRecord) {
            // A quote opens a quoted field only as its first character; anywhere else in a field
            // it is kept as text.
            if (i < n && text[i] == QLatin1Char('"')) {
                // Kept because `line` moves on inside the field, and an unclosed quote is reported
                // where it opened.
                const int openedAt = line;
                ++i;
                bool closed = false;
                while (i < n) {
                    const QChar c = text[i];
                    if (c == QLatin1Char('"')) {
                        // A doubled quote stands for one: "say ""da""" between outer quotes gives
                        // say "da". The test comes first, else the field would end at the first of
                        // the two.
                        if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                            field += QLatin1Char('"');
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    if (c == QLatin1Char('\n')) ++line;
                    field += c;
                    ++i;
                }
                if (!closed) {
                    problems.append({openedAt, QStringLiteral("a quoted field begins here but "
                                                              "its closing quote is missing")});
                    // The search for the closing quote has used up the rest of the text, so only
                    // the records finished before this one are returned.
                    return records;
                }
                // Text after the closing quote up to the separator is kept, as spreadsheets do.
                while (i < n && text[i] != sep && text[i] != QLatin1Char('\n') &&
                       text[i] != QLatin1Char('\r'))
                    field += text[i++];
            } else {
                while (i < n && text[i] != sep && text[i] != QLatin1Char('\n')) field += text[i++];
                // The loop above stops at '\n' but not at '\r', so a CR LF file leaves the '\r' on
                // the last field.
                if (field.endsWith(QLatin1Char('\r'))) field.chop(1);
            }
            rec.fields.append(field);
            field.clear();
            // After a separator another field follows even at the end of the text: "a," gives "a"
            // and an empty field.
            if (i < n && text[i] == sep) {
                ++i;
                continue;
            }
            // After a quoted field the '\r' of a CR LF is still unread; the unquoted branch has
            // already taken its own.
            if (i < n && text[i] == QLatin1Char('\r')) ++i;
            if (i < n && text[i] == QLatin1Char('\n')) {
                ++i;
                ++line;
            }
            endOfRecord = true;
        }
        // "#list:A, B" in quotes, as a spreadsheet saves a cell with a comma, is still the
        // line it was, when no other cell of it holds anything.
        if (!rec.fields.isEmpty() && rec.fields[0].startsWith(QLatin1Char('#')) &&
            usedFields(rec.fields).size() == 1) {
            // From here on the record counts as a directive, so the fields have to go.
            rec.raw = rec.fields[0];
            rec.fields.clear();
        }
        records.append(rec);
    }
    return records;
}

// ---- Two-column files: TSV and CSV -----------------------------------------------------

ReadResult readTwoColumns(const QList<Record>& records, const ReadOptions& options,
                          const QString& separatorName, QList<Problem> problems) {
    ReadResult result;
    result.problems = problems;
    // The value 0 leaves the choice to the letters, 1 and 2 name the column. Anything higher would
    // index past the two columns used below.
    if (options.russianColumn > 2) {
        result.problems.append(
            {0, QStringLiteral("the Russian words cannot be in column %1: the file has two "
                               "columns (--russian-column takes 1 or 2 here)")
                    .arg(options.russianColumn)});
        return result;
    }

    // The Russian column is the one whose words have Russian letters.
    int cyr[2] = {0, 0};
    // Counts, for each column, the records with a Cyrillic letter in it. Records without exactly
    // two used fields are left out, as it is unclear which column their words belong to.
    for (const Record& r : records) {
        if (r.isDirective()) continue;
        const QStringList f = usedFields(r.fields);
        if (f.size() != 2) continue;
        for (int c = 0; c < 2; ++c)
            if (hasCyrillicLetter(f[c])) ++cyr[c];
    }
    int russian = options.russianColumn;
    if (russian == 0) {
        if (cyr[0] == 0 && cyr[1] == 0) {
            // Without Cyrillic letters it matters whether there was a pair at all. With one the
            // file has no Russian side; with none (an empty file, or only #list: lines and bad
            // lines) reading goes on, so that those lines are still reported.
            bool anyPair = false;
            for (const Record& r : records)
                if (!r.isDirective() && usedFields(r.fields).size() == 2) anyPair = true;
            if (anyPair) {
                result.problems.append(
                    {0, QStringLiteral("neither column holds Russian (Cyrillic) letters, so the "
                                       "file has no Russian side")});
                return result;
            }
            russian = 2;
        } else {
            // A tie goes to column 2, the order native, Russian that the messages name and the
            // writers use. With 3 against 3 the result is 2, with 4 in the first against 3 it is
            // 1.
            russian = cyr[1] >= cyr[0] ? 2 : 1;
            if (russian == 1)
                result.notes.append({0, QStringLiteral("the Russian words are taken from column "
                                                       "1, the native words from column 2")});
        }
    }
    // From a column number to an index: Russian in column 2 gives ru = 1 and nat = 0.
    const int ru = russian - 1;
    const int nat = 1 - ru;

    // Points into result.lists, and appending there may move the elements, so it is set anew after
    // each append.
    TextList* current = nullptr;
    bool firstPair = true;
    // Second pass over the same records: a #list: line opens a list, and the pairs after it go
    // into that list until the next one.
    for (const Record& r : records) {
        if (r.isDirective()) {
            if (r.raw.startsWith(QLatin1String("#list:"))) {
                TextList list;
                list.line = r.line;
                // 6 is the length of "#list:".
                list.name = r.raw.mid(6).trimmed();
                if (list.name.isEmpty())
                    result.problems.append({r.line, QStringLiteral("the list has no name")});
                // A list without a name is reported but still opened, else its pairs would land in
                // the list before it.
                result.lists.append(list);
                current = &result.lists.last();
            }
            continue;  // other lines beginning with '#' are comments
        }
        const QStringList f = usedFields(r.fields);
        if (f.isEmpty()) continue;  // a blank line
        if (f.size() == 1) {
            // A bad line costs only itself: it is noted in badLines and reading goes on with the
            // next.
            result.badLines.append(
                {r.line, QStringLiteral("holds one word, \"%1\"; a line holds the native word and "
                                        "the Russian word, separated by %2")
                             .arg(f[0].left(40), separatorName)});
            // The titles can only be the first line that holds anything, so a bad line uses up
            // that chance too.
            firstPair = false;
            continue;
        }
        if (f.size() > 2) {
            result.badLines.append(
                {r.line, QStringLiteral("holds %1 columns; a line holds two, the native word and "
                                        "the Russian word, separated by %2")
                             .arg(f.size())
                             .arg(separatorName)});
            firstPair = false;
            continue;
        }
        // A first pair without Cyrillic letters, such as "English" and "Russian", is a heading,
        // because the file is known by now to hold Russian words further down. When the caller
        // named the column this guess is not made and the line is read as a pair.
        if (firstPair && options.russianColumn == 0 && !hasCyrillicLetter(f[0]) &&
            !hasCyrillicLetter(f[1])) {
            firstPair = false;
            result.notes.append({r.line, QStringLiteral("\"%1\" and \"%2\" are taken as the "
                                                        "titles of the columns, not as a word pair")
                                             .arg(f[0].left(40), f[1].left(40))});
            continue;
        }
        firstPair = false;
        if (!current) {
            // Pairs before the first #list: line go into a list with an empty name.
            result.lists.append(TextList{r.line, QString(), {}});
            current = &result.lists.last();
        }
        // The words are passed on as written, neither trimmed nor checked for letters.
        current->pairs.append({r.line, f[nat], f[ru]});
    }
    return result;
}

// Makes one record of each line without splitRecords, so quotes mean nothing here and a field
// cannot hold a tab or a line break. A blank line becomes a record with one empty field, which
// readTwoColumns skips.
ReadResult readTsv(const QString& text, const ReadOptions& options, QList<Problem> problems) {
    QList<Record> records;
    for (const Line& l : splitLines(text)) {
        Record r;
        r.line = l.number;
        if (l.text.startsWith(QLatin1Char('#')))
            r.raw = l.text;
        else
            r.fields = l.text.split(QLatin1Char('\t'));
        records.append(r);
    }
    return readTwoColumns(records, options, QStringLiteral("a tab"), problems);
}

// Spreadsheets of some countries separate with ';': so when the first record that is not a
// comment has a ';' and no ','.
QChar csvSeparator(const QString& text) {
    // Only the first line that is neither blank nor a comment decides; the loop returns at its
    // end.
    for (const Line& l : splitLines(text)) {
        if (l.text.startsWith(QLatin1Char('#')) || l.text.trimmed().isEmpty()) continue;
        QString outside;
        bool quoted = false;
        // Text in quotes does not count: "a,b";c leaves ;c outside and gives ';'. A doubled quote
        // flips the flag twice and changes nothing.
        for (QChar c : l.text) {
            if (c == QLatin1Char('"'))
                quoted = !quoted;
            else if (!quoted)
                outside += c;
        }
        return !outside.contains(QLatin1Char(',')) && outside.contains(QLatin1Char(';'))
                   ? QLatin1Char(';')
                   : QLatin1Char(',');
    }
    // Nothing but comments and blank lines: either separator would do.
    return QLatin1Char(',');
}

ReadResult readCsv(const QString& text, const ReadOptions& options, QList<Problem> problems) {
    const QChar sep = csvSeparator(text);
    // Adds its own findings to `problems`, so it must run before the list is handed to
    // readTwoColumns.
    const QList<Record> records = splitRecords(text, sep, problems);
    ReadResult result = readTwoColumns(
        records, options,
        sep == QLatin1Char(';') ? QStringLiteral("a semicolon") : QStringLiteral("a comma"),
        problems);
    // Put before the other notes, as the choice of columns rests on it.
    if (sep == QLatin1Char(';'))
        result.notes.prepend({0, QStringLiteral("the columns are separated by semicolons")});
    return result;
}

// ---- Anki's "Notes in Plain Text" --------------------------------------------------------

QString decodeEntity(const QString& name) {
    // Names are matched with their case. A no-break space becomes a plain blank and a soft hyphen
    // vanishes, so neither ends up inside a word.
    static const QHash<QString, QString> named = {
        {QStringLiteral("amp"), QStringLiteral("&")},
        {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},
        {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},
        {QStringLiteral("nbsp"), QStringLiteral(" ")},
        {QStringLiteral("ndash"), QString(QChar(0x2013))},
        {QStringLiteral("mdash"), QString(QChar(0x2014))},
        {QStringLiteral("hellip"), QString(QChar(0x2026))},
        {QStringLiteral("laquo"), QString(QChar(0x00AB))},
        {QStringLiteral("raquo"), QString(QChar(0x00BB))},
        {QStringLiteral("shy"), QString()},
    };
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        // "#x41" is read from its third character in base 16, "#65" from its second in base 10;
        // both give "A".
        const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive)
                              ? name.mid(2).toUInt(&ok, 16)
                              : name.mid(1).toUInt(&ok, 10);
        // Zero, numbers beyond U+10FFFF and those too large for a uint give an empty text.
        if (ok && code > 0 && code <= 0x10FFFF) {
            if (code == 0xA0) return QStringLiteral(" ");
            const char32_t c = code;
            return QString::fromUcs4(&c, 1);
        }
        return QString();
    }
    // An unknown name is put back as it was written, "&" and ";" included.
    return named.value(name, QStringLiteral("&%1;").arg(name));
}

// Anki keeps a field as HTML: tags go (a line break or block between words becomes a
// blank), entities are decoded, [sound:...] references go, blanks run together.
QString htmlToText(const QString& html) {
    // The \b after the names keeps <pre> from passing as <p>.
    static const QRegularExpression blocks(
        QStringLiteral("<\\s*(br|/?div|/?p|/?li|/?tr|/?td)\\b[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    static const QRegularExpression sounds(QStringLiteral("\\[sound:[^\\]]*\\]"));
    static const QRegularExpression entity(
        QStringLiteral("&(#[0-9]+|#[xX][0-9a-fA-F]+|[a-zA-Z]+);"));
    QString text = html;
    // Has to run before the tags are removed: "дом<br>сад" becomes "дом сад", not "домсад". Other
    // tags leave no blank, so "д<b>о</b>м" becomes "дом".
    text.replace(blocks, QStringLiteral(" "));
    text.replace(tags, QString());
    text.replace(sounds, QString());
    QString decoded;
    int at = 0;
    // Entities are decoded after the tags are gone, so "&lt;b&gt;" ends as the visible text <b>.
    // The result is not searched again: "&amp;lt;" gives "&lt;".
    for (auto it = entity.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        decoded += text.mid(at, m.capturedStart() - at);
        decoded += decodeEntity(m.captured(1));
        at = m.capturedEnd();
    }
    decoded += text.mid(at);
    return decoded.simplified();
}

// Reads the value of "#separator:", either a name or the character itself. A null QChar means that
// it is not known.
QChar ankiSeparator(const QString& value) {
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("tab")) return QLatin1Char('\t');
    if (v == QLatin1String("comma")) return QLatin1Char(',');
    if (v == QLatin1String("semicolon")) return QLatin1Char(';');
    if (v == QLatin1String("space")) return QLatin1Char(' ');
    if (v == QLatin1String("pipe")) return QLatin1Char('|');
    if (v == QLatin1String("colon")) return QLatin1Char(':');
    // Tests the untrimmed value, since trimming would leave nothing of a tab or a blank given as
    // itself.
    if (value.size() == 1) return value[0];
    return QChar();
}

// Reads the header lines, splits the rest into records, finds the Russian and the native field,
// then sorts the notes into one list per deck. Each step needs the one before: the separator is
// known only after the header, and the note fields only after the special columns.
ReadResult readAnki(const QString& text, const ReadOptions& options, QList<Problem> problems) {
    ReadResult result;
    QChar sep = QLatin1Char('\t');
    bool html = false;
    // Column numbers from 1 as the header gives them; 0 means that the file has no such column.
    int notetypeCol = 0, deckCol = 0, guidCol = 0, tagsCol = 0;
    QStringList columnNames;
    QString fixedDeck;
    // Kept unsplit until the header ends, because the "#separator:" line may come after
    // "#columns:". Null means that there was no such line.
    QString columnsValue;

    // The header lines come first, each "#key:value".
    const QList<Line> lines = splitLines(text);
    int bodyLine = 1;
    for (const Line& l : lines) {
        // The first line without '#' ends the header, even a blank one.
        if (!l.text.startsWith(QLatin1Char('#'))) break;
        bodyLine = l.number + 1;
        const int colon = l.text.indexOf(QLatin1Char(':'));
        // A '#' line without a colon is a comment, yet it still belongs to the header.
        if (colon < 0) continue;
        // For "#html:true" the colon is at 5, so 4 characters from position 1 give "html".
        const QString key = l.text.mid(1, colon - 1).trimmed().toLower();
        // Left untrimmed for the separator; the other keys trim it themselves where it matters.
        const QString value = l.text.mid(colon + 1);
        // Stores a column number in `target`. A value that is no number, or is below 1, is
        // reported and leaves the column at 0, as if it had not been named.
        auto column = [&](int& target) {
            bool ok = false;
            const int n = value.trimmed().toInt(&ok);
            if (!ok || n < 1)
                problems.append(
                    {l.number,
                     QStringLiteral("\"%1\" is not a column number").arg(value.trimmed())});
            else
                target = n;
        };
        if (key == QLatin1String("separator")) {
            sep = ankiSeparator(value);
            if (sep.isNull()) {
                problems.append(
                    {l.number, QStringLiteral("the separator \"%1\" is not known").arg(value)});
                // Goes on with a tab, so that the rest of the file is still looked through.
                sep = QLatin1Char('\t');
            }
        } else if (key == QLatin1String("html")) {
            html = value.trimmed().toLower() == QLatin1String("true");
        } else if (key == QLatin1String("columns")) {
            columnsValue = value;
        } else if (key == QLatin1String("notetype column")) {
            column(notetypeCol);
        } else if (key == QLatin1String("deck column")) {
            column(deckCol);
        } else if (key == QLatin1String("guid column")) {
            column(guidCol);
        } else if (key == QLatin1String("tags column")) {
            column(tagsCol);
        } else if (key == QLatin1String("deck")) {
            fixedDeck = value.trimmed();
        }
    }
    if (!columnsValue.isNull()) columnNames = columnsValue.split(sep);

    // The body, with its line numbers kept.
    QString body;
    for (const Line& l : lines)
        if (l.number >= bodyLine) body += l.text + QLatin1Char('\n');
    QList<Problem> bodyProblems;
    QList<Record> records = splitRecords(body, sep, bodyProblems);
    for (Record& r : records) r.line += bodyLine - 1;
    for (Problem& p : bodyProblems) p.line += bodyLine - 1;
    result.problems = problems + bodyProblems;

    // The wider of the heading and the longest record, so a note with more fields than the heading
    // names is still seen whole.
    int columns = columnNames.size();
    for (const Record& r : records)
        if (!r.isDirective()) columns = std::max(columns, int(r.fields.size()));
    QList<int> fieldCols;  // 0-based columns that hold note fields
    // With five columns, guid in 1, notetype in 2 and deck in 3, columns 4 and 5 remain and are
    // stored as 3 and 4.
    for (int c = 1; c <= columns; ++c)
        if (c != notetypeCol && c != deckCol && c != guidCol && c != tagsCol) fieldCols << c - 1;

    // A record shorter than the others yields an empty text. Both the counting and the pairs go
    // through here, so they see the same text with HTML removed.
    auto fieldText = [&](const Record& r, int c) {
        const QString f = c < r.fields.size() ? r.fields[c] : QString();
        return html ? htmlToText(f) : f;
    };

    // How many notes have Russian letters in each field.
    QList<int> counts(columns, 0);
    for (const Record& r : records)
        if (!r.isDirective())
            for (int c : fieldCols)
                if (hasCyrillicLetter(fieldText(r, c))) ++counts[c];
    // 0, the value for "not named", becomes -1 and starts the search; a named column becomes an
    // index.
    int russian = options.russianColumn - 1;
    if (russian < 0) {
        int best = -1;
        // The field with the most notes in Cyrillic wins; on a tie the leftmost stays, as a later
        // one must have strictly more.
        for (int c : fieldCols)
            if (counts[c] > 0 && (best < 0 || counts[c] > counts[best])) best = c;
        if (best < 0) {
            // A file without records is no error here: it gives a result without lists.
            if (!records.isEmpty())
                result.problems.append({0, QStringLiteral("no field of the notes holds Russian "
                                                          "(Cyrillic) letters, so the file has "
                                                          "no Russian side")});
            return result;
        }
        russian = best;
    } else if (russian >= columns || !fieldCols.contains(russian)) {
        // The named column lies beyond the last one, or is one of the special columns such as the
        // deck or the tags.
        result.problems.append(
            {0,
             QStringLiteral("column %1 holds no field of the notes").arg(options.russianColumn)});
        return result;
    }
    // The native words: the first other field without Russian letters (notes often carry a
    // Russian example sentence too), else the first other field.
    int native = -1;
    // With counts 5, 9 and 0 and Russian in the second field, the first is taken at the start and
    // then gives way to the third. Once a field with count 0 is chosen, no later one replaces it.
    for (int c : fieldCols)
        if (c != russian && (native < 0 || (counts[native] > 0 && counts[c] == 0))) native = c;
    if (native < 0) {
        result.problems.append({0, QStringLiteral("the notes have only one field, the Russian "
                                                  "one; a native word is missing")});
        return result;
    }
    // Names a field by its heading when there is one, else by its column number from 1.
    auto name = [&](int c) {
        return c < columnNames.size() ? QStringLiteral("\"%1\"").arg(columnNames[c])
                                      : QStringLiteral("column %1").arg(c + 1);
    };
    result.notes.append({0, QStringLiteral("the Russian words are taken from %1, the native words "
                                           "from %2")
                                .arg(name(russian), name(native))});

    // Maps the full deck name to an index in result.lists. With the full name as key, "A::Food"
    // and "B::Food" stay two lists, though both are called "Food"; notes of one deck need not
    // stand together.
    QHash<QString, int> listOfDeck;
    for (const Record& r : records) {
        if (r.isDirective()) continue;
        if (usedFields(r.fields).isEmpty()) continue;
        QString deck = fixedDeck;
        // A deck column overrides the "#deck:" line, also for a record too short to reach it,
        // whose deck name is then empty.
        if (deckCol > 0) deck = deckCol - 1 < r.fields.size() ? r.fields[deckCol - 1] : QString();
        if (!listOfDeck.contains(deck)) {
            TextList list;
            list.line = r.line;
            // A sub-deck is named by its own part: "Russian::Food" gives "Food".
            list.name = deck.section(QStringLiteral("::"), -1).trimmed();
            listOfDeck.insert(deck, result.lists.size());
            result.lists.append(list);
        }
        result.lists[listOfDeck.value(deck)].pairs.append(
            {r.line, fieldText(r, native), fieldText(r, russian)});
    }
    return result;
}

// ---- KVTML 2.0 ---------------------------------------------------------------------------

bool isRussianIdentifier(const QString& locale, const QString& name) {
    // Accepts "ru", "ru_RU" and "ru-RU" but not other codes that begin with "ru". The list of
    // names is tried on the locale as well, because a program may write the language's name there.
    const QString l = locale.trimmed().toLower();
    const QString n = name.trimmed().toLower();
    static const QStringList names = {
        QStringLiteral("ru"),       QStringLiteral("russian"), QStringLiteral("русский"),
        QStringLiteral("russisch"), QStringLiteral("russe"),   QStringLiteral("ruso"),
        QStringLiteral("russo"),    QStringLiteral("ryska"),   QStringLiteral("rosyjski")};
    auto russianCode = [](const QString& s) {
        return s == QLatin1String("ru") || s.startsWith(QLatin1String("ru_")) ||
               s.startsWith(QLatin1String("ru-"));
    };
    return russianCode(l) || names.contains(l) || names.contains(n);
}

// Collects identifiers, entries and lessons in one pass, then picks the two languages and builds
// the lists. Lessons hold only entry ids until the pass is over, so it does not matter which part
// of the file comes first.
ReadResult readKvtml(const QByteArray& content, const ReadOptions& options) {
    ReadResult result;
    // Gets the raw bytes, since an XML file states its own encoding.
    QXmlStreamReader xml(content);

    struct Identifier {
        int id;
        QString name, locale;
    };
    // One word in its languages; `texts` is keyed by the id of an identifier, the same number a
    // translation carries.
    struct Entry {
        int line;
        QHash<int, QString> texts;
    };
    // `entries` holds ids, which may name entries the file lacks; pairOf sorts that out at the
    // end.
    struct Lesson {
        int line;
        QString name;
        QList<int> entries;
        bool hasChildren = false;
    };
    QList<Identifier> identifiers;
    QHash<int, Entry> entries;
    // The ids as first met: a QHash has no order of its own, and the entries outside lessons are
    // listed in file order.
    QList<int> entryOrder;
    QList<Lesson> lessons;
    QString title;
    bool isKvtml = false;

    auto tooMany = [](const char* what) {
        return Problem{0, QStringLiteral("holds more than %1 %2; a full store, 98 lists of 99 "
                                         "word pairs, takes 9702 entries in 98 lessons")
                              .arg(MaxLines)
                              .arg(QLatin1String(what))};
    };
    // Reads the element the reader stands on, so it must be called before any child is read. `ok`
    // becomes false when the attribute is missing or not a whole number.
    auto intAttr = [&](const char* name, bool* ok) {
        return xml.attributes().value(QLatin1String(name)).toInt(ok);
    };

    // Lessons nest (Parley); a stack of the ones open.
    QList<int> open;
    bool inLessons = false;
    // Counts the open elements inside <lessons> that are not handled, such as <inpractice>, so
    // that their end tags are told apart from those of the containers.
    int depthInLessons = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType t = xml.readNext();
        if (t == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == QLatin1String("kvtml")) {
                isKvtml = true;
                const QString version = xml.attributes().value(QLatin1String("version")).toString();
                // A missing version attribute fails too, and the message then calls it version 1.
                if (!version.startsWith(QLatin1String("2"))) {
                    result.problems.append(
                        {int(xml.lineNumber()),
                         QStringLiteral("is KVTML version %1; only version 2.0 is read (open "
                                        "the file in KWordQuiz or Parley and save it again)")
                             .arg(version.isEmpty() ? QStringLiteral("1") : version)});
                    return result;
                }
            } else if (!isKvtml) {
                result.problems.append(
                    {int(xml.lineNumber()), QStringLiteral("the file is XML, but not KVTML: it "
                                                           "begins with <%1>")
                                                .arg(name.toString())});
                return result;
            } else if (inLessons) {
                if (name == QLatin1String("container")) {
                    // The parent is still on top of the stack here; after the append below it
                    // would be the new lesson.
                    if (!open.isEmpty()) lessons[open.last()].hasChildren = true;
                    if (lessons.size() >= MaxLines) {
                        result.problems.append(tooMany("lessons"));
                        return result;
                    }
                    lessons.append({int(xml.lineNumber()), QString(), {}, false});
                    open.append(lessons.size() - 1);
                } else if (name == QLatin1String("name") && !open.isEmpty()) {
                    // readElementText() also consumes the end tag, so the end branch never sees it
                    // and depthInLessons must not be raised.
                    lessons[open.last()].name = xml.readElementText().trimmed();
                } else if (name == QLatin1String("entry") && !open.isEmpty()) {
                    bool ok = false;
                    const int id = intAttr("id", &ok);
                    // A reference without a usable id is passed over.
                    if (ok) lessons[open.last()].entries.append(id);
                } else {
                    ++depthInLessons;
                }
            } else if (name == QLatin1String("lessons")) {
                inLessons = true;
            } else if (name == QLatin1String("title")) {
                title = xml.readElementText().trimmed();
            } else if (name == QLatin1String("identifier")) {
                bool ok = false;
                Identifier id{intAttr("id", &ok), QString(), QString()};
                // Walks the children and stops at the identifier's own end tag. Each child has to
                // be read or skipped to its end, else the walk would go down into it.
                while (xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("name"))
                        id.name = xml.readElementText().trimmed();
                    else if (xml.name() == QLatin1String("locale"))
                        id.locale = xml.readElementText().trimmed();
                    else
                        xml.skipCurrentElement();
                }
                if (ok) identifiers.append(id);
            } else if (name == QLatin1String("entry")) {
                bool ok = false;
                // Taken before the children are read, as the reader's line number moves on with
                // them.
                const int line = int(xml.lineNumber());
                const int id = intAttr("id", &ok);
                Entry e{line, {}};
                while (xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("translation")) {
                        bool tok = false;
                        // Also read before the inner loop, which leaves the translation's start
                        // tag behind.
                        const int tid = intAttr("id", &tok);
                        QString text;
                        while (xml.readNextStartElement()) {
                            if (xml.name() == QLatin1String("text"))
                                text = xml.readElementText();
                            else
                                xml.skipCurrentElement();
                        }
                        if (tok) e.texts.insert(tid, text);
                    } else {
                        xml.skipCurrentElement();
                    }
                }
                if (ok) {
                    // With an id used twice the later entry replaces the earlier one but keeps its
                    // place in the order, so the id is not listed twice.
                    if (!entries.contains(id)) entryOrder.append(id);
                    entries.insert(id, e);
                    if (entries.size() > MaxLines) {
                        result.problems.append(tooMany("entries"));
                        return result;
                    }
                }
            } else if (name == QLatin1String("wordtypes") ||
                       name == QLatin1String("leitnerboxes")) {
                // Skipped whole: an <entry> in there would otherwise be taken for a word by the
                // branch above.
                xml.skipCurrentElement();
            }
        } else if (t == QXmlStreamReader::EndElement && inLessons) {
            // An end tag first closes an unhandled element if one is open; only at depth 0 can it
            // be the end of a container or of the lessons.
            if (depthInLessons > 0) {
                --depthInLessons;
            } else if (xml.name() == QLatin1String("container")) {
                if (!open.isEmpty()) open.removeLast();
            } else if (xml.name() == QLatin1String("lessons")) {
                inLessons = false;
            }
        }
    }
    // The loop also ends on malformed XML, so this comes first; what was collected until then is
    // incomplete and is not used.
    if (xml.hasError()) {
        result.problems.append(
            {int(xml.lineNumber()),
             QStringLiteral("is not well-formed XML: %1").arg(xml.errorString())});
        return result;
    }
    if (!isKvtml) {
        result.problems.append({0, QStringLiteral("holds no <kvtml> element")});
        return result;
    }

    // The Russian side: by its locale or name, else by its letters.
    int russian = -1;
    for (const Identifier& id : identifiers)
        if (isRussianIdentifier(id.locale, id.name)) {
            // The first identifier that matches is taken.
            russian = id.id;
            break;
        }
    if (russian < 0) {
        // Counts the entries with Cyrillic letters for each identifier. Below, one with more than
        // the best so far takes over, so the first one in the file wins a tie.
        QHash<int, int> counts;
        for (const Entry& e : entries)
            for (auto it = e.texts.constBegin(); it != e.texts.constEnd(); ++it)
                if (hasCyrillicLetter(it.value())) ++counts[it.key()];
        for (const Identifier& id : identifiers)
            if (counts.value(id.id) > 0 &&
                (russian < 0 || counts.value(id.id) > counts.value(russian)))
                russian = id.id;
    }
    if (russian < 0) {
        result.problems.append({0, QStringLiteral("no language of the file is Russian (no "
                                                  "identifier has the locale \"ru\" or Russian "
                                                  "words), so the file has no Russian side")});
        return result;
    }
    // Negative means that no identifier was named.
    int native = options.nativeIdentifier;
    if (!options.nativeLocale.isEmpty()) {
        // A wanted "de" matches the locales "de", "de_DE" and "de-AT" but not "den", and also a
        // language whose name is "de".
        const QString wanted = options.nativeLocale.trimmed().toLower();
        for (const Identifier& id : identifiers) {
            const QString l = id.locale.trimmed().toLower();
            // KWordQuiz writes the language's name as its locale.
            if (id.id != russian && (l == wanted || l.startsWith(wanted + QLatin1Char('_')) ||
                                     l.startsWith(wanted + QLatin1Char('-')) ||
                                     id.name.trimmed().toLower() == wanted)) {
                native = id.id;
                break;
            }
        }
        if (native < 0) {
            result.problems.append(
                {0, QStringLiteral("no language of the file other than the Russian one has the "
                                   "locale \"%1\"")
                        .arg(options.nativeLocale)});
            return result;
        }
    }
    if (native >= 0) {
        bool known = false;
        // Confirms that the number belongs to an identifier of this file; the test below also
        // refuses the Russian one as its own counterpart.
        for (const Identifier& id : identifiers) known = known || id.id == native;
        if (!known || native == russian) {
            result.problems.append(
                {0, QStringLiteral("the file has no native identifier %1").arg(native)});
            return result;
        }
    } else {
        // Nothing was asked for, so the first identifier that is not the Russian one serves.
        for (const Identifier& id : identifiers)
            if (id.id != russian) {
                native = id.id;
                break;
            }
        if (native < 0) {
            result.problems.append({0, QStringLiteral("the file has only one language, the "
                                                      "Russian one; a native side is missing")});
            return result;
        }
    }
    for (const Identifier& id : identifiers) {
        if (id.id == russian)
            result.notes.append({0, QStringLiteral("the Russian words are those of identifier "
                                                   "%1 (%2)")
                                        .arg(id.id)
                                        .arg(id.name.isEmpty() ? id.locale : id.name)});
        if (id.id == native)
            result.notes.append({0, QStringLiteral("the native words are those of identifier "
                                                   "%1 (%2)")
                                        .arg(id.id)
                                        .arg(id.name.isEmpty() ? id.locale : id.name)});
    }

    // Looks an entry up and takes its two texts. An unknown id is noted as a bad line at
    // `fallbackLine` and gives no pair; an entry that lacks a translation gives a pair with an
    // empty text on that side.
    auto pairOf = [&](int entryId, int fallbackLine) -> std::optional<TextPair> {
        const auto it = entries.constFind(entryId);
        if (it == entries.constEnd()) {
            result.badLines.append(
                {fallbackLine, QStringLiteral("the lesson names entry %1, which the file does not "
                                              "hold")
                                   .arg(entryId)});
            return std::nullopt;
        }
        return TextPair{it->line, it->texts.value(native), it->texts.value(russian)};
    };

    // Collects the ids that lessons name, to find the entries left over. An entry named by two
    // lessons goes into both lists.
    QSet<int> inLesson;
    for (const Lesson& l : lessons) {
        // A lesson that only groups other lessons is not a list of its own.
        if (l.hasChildren && l.entries.isEmpty()) continue;
        TextList list;
        list.line = l.line;
        list.name = l.name;
        // Reported, but the list is kept with its pairs.
        if (list.name.isEmpty())
            result.problems.append({l.line, QStringLiteral("the lesson has no name")});
        for (int id : l.entries) {
            inLesson.insert(id);
            if (const auto p = pairOf(id, l.line)) list.pairs.append(*p);
        }
        result.lists.append(list);
    }
    // Entries in no lesson make one list, named after the file's title.
    TextList rest;
    // Follows entryOrder, so the list has the order of the file.
    for (int id : entryOrder)
        if (!inLesson.contains(id)) {
            if (rest.pairs.isEmpty()) rest.line = entries.value(id).line;
            rest.pairs.append(*pairOf(id, 0));
        }
    if (!rest.pairs.isEmpty()) {
        rest.name = title;
        result.lists.append(rest);
    }
    return result;
}

// Quotes a field that would otherwise be split or read differently, and doubles the quotes in it.
// A semicolon needs none: the comma between the two fields makes csvSeparator choose ','.
QString csvField(const QString& field) {
    const bool quote = field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) ||
                       field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r')) ||
                       field.startsWith(QLatin1Char('#')) || field.startsWith(QLatin1Char(' ')) ||
                       field.endsWith(QLatin1Char(' ')) || field.isEmpty();
    if (!quote) return field;
    QString q = field;
    // The inner quotes are doubled before the outer ones are added, else those would be doubled as
    // well.
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

}  // namespace

// These names are also what formatFromName compares with, so a change here changes the names that
// are accepted.
QString formatName(Format f) {
    switch (f) {
        case Format::Tsv:
            return QStringLiteral("tsv");
        case Format::Csv:
            return QStringLiteral("csv");
        case Format::Anki:
            return QStringLiteral("anki");
        case Format::Kvtml:
            return QStringLiteral("kvtml");
    }
    return QString();
}

std::optional<Format> formatFromName(const QString& name) {
    // A new format has to be added to this list too, or its name will not be found.
    for (Format f : {Format::Tsv, Format::Csv, Format::Anki, Format::Kvtml})
        if (name.compare(formatName(f), Qt::CaseInsensitive) == 0) return f;
    return std::nullopt;
}

// Goes from the surest sign to the weakest: the beginning of the content, the suffix of the name,
// then the separators counted. So "words.csv" that begins with "#separator:" is read as Anki.
Format guessFormat(const QString& fileName, const QByteArray& content) {
    // The first 4096 bytes are enough for the signs looked for here and keep the work small for
    // long files.
    QByteArray head = content.left(4096);
    // With the three bytes of a UTF-8 byte-order mark in front, none of the beginnings below would
    // match.
    if (head.startsWith("\xEF\xBB\xBF")) head = head.mid(3);
    const QByteArray trimmed = head.trimmed();
    if (trimmed.startsWith("<?xml") || trimmed.startsWith("<kvtml") ||
        trimmed.startsWith("<!DOCTYPE"))
        return Format::Kvtml;
    // Only the very first line is tested, with its case as written here.
    for (const char* header :
         {"#separator:", "#html:", "#columns:", "#notetype column:", "#deck column:",
          "#guid column:", "#tags column:", "#notetype:", "#deck:"})
        if (head.startsWith(header)) return Format::Anki;
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("kvtml") || suffix == QLatin1String("xml")) return Format::Kvtml;
    if (suffix == QLatin1String("csv")) return Format::Csv;
    if (suffix == QLatin1String("tsv") || suffix == QLatin1String("tab")) return Format::Tsv;
    // Otherwise by what separates the words of the first lines that are not comments.
    int tabs = 0, commas = 0, semicolons = 0, lines = 0;
    for (const QByteArray& line : head.split('\n')) {
        if (line.startsWith('#') || line.trimmed().isEmpty()) continue;
        tabs += line.count('\t');
        commas += line.count(',');
        semicolons += line.count(';');
        // Twenty lines with content settle it.
        if (++lines == 20) break;
    }
    // One tab is enough for TSV, even among commas, which are common inside words. Without a tab a
    // comma or semicolon means CSV, and a text with none of the three is TSV.
    return tabs > 0 || (commas == 0 && semicolons == 0) ? Format::Tsv : Format::Csv;
}

ReadResult readFile(Format format, const QByteArray& content, const ReadOptions& options) {
    // Must branch off before decodeText, which would refuse or recode what the XML reader decodes
    // by itself.
    if (format == Format::Kvtml) return readKvtml(content, options);
    QList<Problem> problems;
    const std::optional<QString> text = decodeText(content, problems);
    // The text could not be decoded or is too long: the result holds just the problems and no
    // lists.
    if (!text) {
        ReadResult r;
        r.problems = problems;
        return r;
    }
    switch (format) {
        case Format::Tsv:
            return readTsv(*text, options, problems);
        case Format::Csv:
            return readCsv(*text, options, problems);
        case Format::Anki:
            return readAnki(*text, options, problems);
        // Handled at the top; the case is here so that the switch names each format.
        case Format::Kvtml:
            break;
    }
    return {};
}

// Writes what readTsv reads back, native word first. TSV has no quoting here, so the words must
// not hold a tab or a line break.
QByteArray writeTsv(const QList<ExportList>& lists) {
    QString out;
    for (const ExportList& l : lists) {
        out += QStringLiteral("#list:") + l.name + QLatin1Char('\n');
        for (const ExportPair& p : l.pairs)
            out += p.native + QLatin1Char('\t') + p.russian + QLatin1Char('\n');
    }
    return out.toUtf8();
}

// Writes a "#list:" line and then the quoted pairs, with CR LF line ends. The list's name needs no
// quotes even with a comma in it, because splitRecords takes a line that begins with '#' whole.
QByteArray writeCsv(const QList<ExportList>& lists) {
    QString out;
    for (const ExportList& l : lists) {
        out += QStringLiteral("#list:") + l.name + QStringLiteral("\r\n");
        for (const ExportPair& p : l.pairs)
            out += csvField(p.native) + QLatin1Char(',') + csvField(p.russian) +
                   QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

// Writes identifiers, entries and lessons in turn. The parts are tied together by numbers alone: 0
// for the native language and 1 for Russian, and a running id for the entries, which the lessons
// repeat.
QByteArray writeKvtml(const QList<ExportList>& lists, const QString& nativeLocale,
                      const QString& title) {
    QByteArray bytes;
    // The writer puts its output into `bytes`; each start element needs its end element below, or
    // what follows would be nested in it.
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral(
        "<!DOCTYPE kvtml PUBLIC \"kvtml2.dtd\" \"http://edu.kde.org/kvtml/kvtml2.dtd\">"));
    xml.writeStartElement(QStringLiteral("kvtml"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    xml.writeStartElement(QStringLiteral("information"));
    xml.writeTextElement(QStringLiteral("generator"), QStringLiteral("veldim-lists 0.90"));
    xml.writeTextElement(QStringLiteral("title"), title);
    xml.writeEndElement();

    const QLocale locale(nativeLocale);
    QString nativeName = QLocale::languageToString(locale.language());
    // QLocale falls back to the C locale for a code it does not know; the code itself then serves
    // as the name.
    if (locale.language() == QLocale::C || nativeName.isEmpty()) nativeName = nativeLocale;
    xml.writeStartElement(QStringLiteral("identifiers"));
    // The row is the identifier's id, so this order must agree with that of `texts` in the entries
    // below.
    const QString ids[2][2] = {{nativeName, nativeLocale},
                               {QStringLiteral("Russian"), QStringLiteral("ru")}};
    for (int i = 0; i < 2; ++i) {
        xml.writeStartElement(QStringLiteral("identifier"));
        xml.writeAttribute(QStringLiteral("id"), QString::number(i));
        xml.writeTextElement(QStringLiteral("name"), ids[i][0]);
        xml.writeTextElement(QStringLiteral("locale"), ids[i][1]);
        xml.writeEndElement();
    }
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("entries"));
    int id = 0;
    for (const ExportList& l : lists)
        for (const ExportPair& p : l.pairs) {
            xml.writeStartElement(QStringLiteral("entry"));
            // Runs on across the lists: with lists of 3 and 2 pairs the entries get 0 to 4.
            xml.writeAttribute(QStringLiteral("id"), QString::number(id++));
            const QString texts[2] = {p.native, p.russian};
            for (int i = 0; i < 2; ++i) {
                xml.writeStartElement(QStringLiteral("translation"));
                xml.writeAttribute(QStringLiteral("id"), QString::number(i));
                xml.writeTextElement(QStringLiteral("text"), texts[i]);
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("lessons"));
    // Counts once more from 0 in the same order as the entries, so the first list of 3 names 0 to
    // 2 and the second 3 and 4. A different order in either loop would put words into the wrong
    // lessons.
    id = 0;
    for (const ExportList& l : lists) {
        xml.writeStartElement(QStringLiteral("container"));
        xml.writeTextElement(QStringLiteral("name"), l.name);
        xml.writeTextElement(QStringLiteral("inpractice"), QStringLiteral("true"));
        for (int k = 0; k < l.pairs.size(); ++k) {
            // An attribute may still be added after writeEmptyElement(), as long as nothing else
            // is written in between.
            xml.writeEmptyElement(QStringLiteral("entry"));
            xml.writeAttribute(QStringLiteral("id"), QString::number(id++));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

}  // namespace lists
