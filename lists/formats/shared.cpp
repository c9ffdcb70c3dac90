// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/formats/shared.h"

#include <QStringDecoder>

namespace lists::formats {

std::optional<Problem> tooManyLines(qsizetype lines) {
    if (lines <= MaxLines) return std::nullopt;
    return Problem{0, QStringLiteral("has %1 lines; a file of word lists is read up to %2 lines "
                                     "(a full store, 98 lists of 99 word pairs, takes 9800)")
                          .arg(lines)
                          .arg(MaxLines)};
}

std::optional<QString> decodeText(const QByteArray& content, QList<Problem>& problems) {
    const std::optional<QStringConverter::Encoding> bom =
        QStringConverter::encodingForData(content);
    // UTF-16 and UTF-32 must branch off here, since checkBytes would refuse their zero bytes.
    // UTF-8 with a mark goes on below like UTF-8 without one.
    if (bom && *bom != QStringConverter::Utf8) {
        QStringDecoder decoder(*bom);
        QString text = decoder(content);
        if (decoder.hasError()) {
            problems.append({0, QStringLiteral("is not readable text in the encoding its "
                                               "byte-order mark names")});
            return std::nullopt;
        }
        if (const auto tooMany = tooManyLines(lineCount(text, QLatin1Char('\n')))) {
            problems.append(*tooMany);
            return std::nullopt;
        }
        // A mark left in front would hide a '#' or a quote from splitRecords, which looks at the
        // first character of a record.
        if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
        return text;
    }
    // Has to come before fromUtf8, which does not fail on bad bytes but puts replacement
    // characters in their place.
    if (!checkBytes(content, problems)) return std::nullopt;
    QString text = QString::fromUtf8(content);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

bool checkBytes(const QByteArray& content, QList<Problem>& problems, bool countLines) {
    if (const qsizetype nul = content.indexOf('\0'); nul >= 0) {
        // UTF-16 without a byte-order mark has a zero byte beside every Latin letter.
        problems.append({int(content.left(nul).count('\n')) + 1,
                         QStringLiteral("holds a NUL byte; a UTF-16 file? save it as UTF-8")});
        return false;
    }
    if (const auto tooMany = tooManyLines(countLines ? lineCount(content, '\n') : 0)) {
        problems.append(*tooMany);
        return false;
    }
    {
        QStringDecoder whole(QStringConverter::Utf8);
        const QString text = whole(content);  // decoding happens when converted
        if (!whole.hasError()) return true;
    }
    // Not UTF-8: line by line, to name each line that is not.
    bool good = true;
    int number = 1;
    for (qsizetype at = 0; at <= content.size(); ++number) {
        // No byte of a multi-byte UTF-8 character equals '\n', so cutting here never splits one.
        qsizetype end = content.indexOf('\n', at);
        if (end < 0) end = content.size();
        QStringDecoder decoder(QStringConverter::Utf8);
        const QString line = decoder(QByteArrayView(content).sliced(at, end - at));
        if (decoder.hasError()) {
            problems.append({number, QStringLiteral("is not UTF-8 text (save the file as UTF-8)")});
            good = false;
        }
        at = end + 1;
    }
    return good;
}

QList<Line> splitLines(const QString& text) {
    QList<Line> lines;
    const QStringList parts = text.split(QLatin1Char('\n'));
    for (int i = 0; i < parts.size(); ++i) {
        QString t = parts[i];
        if (t.endsWith(QLatin1Char('\r'))) t.chop(1);
        lines.append({i + 1, t});
    }
    if (!lines.isEmpty() && lines.last().text.isEmpty()) lines.removeLast();
    return lines;
}

// `used` is a position, not a tally: the fields "a", "", "b", "" leave count 4 and used 3. Past
// MaxFields just these two numbers grow, so `used` may exceed the size of `fields`, while `quoted`
// stays as long as `fields`.
void Record::addField(const QString& field, bool wasQuoted) {
    ++count;
    if (fields.size() < MaxFields) {
        fields.append(field);
        quoted.append(wasQuoted);
    }
    if (!field.trimmed().isEmpty()) used = count;
}

QList<Record> splitRecords(const QString& text, QChar sep, QList<Problem>& problems) {
    QList<Record> records;
    int line = 1;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        Record rec;
        rec.line = line;
        if (text[i] == QLatin1Char('#')) {
            int end = text.indexOf(QLatin1Char('\n'), i);
            if (end < 0) end = n;
            QString raw = text.mid(i, end - i);
            if (raw.endsWith(QLatin1Char('\r'))) raw.chop(1);
            // A spreadsheet saves the line with the empty cells of the other columns.
            while (raw.endsWith(sep)) raw.chop(1);
            rec.raw = raw;
            records.append(rec);
            i = end + 1;
            ++line;
            continue;
        }
        QString field;
        bool endOfRecord = false;
        while (!endOfRecord) {
            // `i` may be at the end here: with a comma as separator, "a," runs the loop once more
            // and adds an empty second field.
            const bool wasQuoted = i < n && text[i] == QLatin1Char('"');
            if (wasQuoted) {
                const int openedAt = line;
                ++i;
                bool closed = false;
                while (i < n) {
                    const QChar c = text[i];
                    if (c == QLatin1Char('"')) {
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
                    // Reported at the line of the opening quote, as the scan has by now run to the
                    // end of the text. The unfinished record is left out; those before it are
                    // returned.
                    problems.append({openedAt, QStringLiteral("a quoted field begins here but "
                                                              "its closing quote is missing")});
                    return records;
                }
                // Text after the closing quote up to the separator is kept, as spreadsheets do.
                while (i < n && text[i] != sep && text[i] != QLatin1Char('\n') &&
                       text[i] != QLatin1Char('\r'))
                    field += text[i++];
            } else {
                while (i < n && text[i] != sep && text[i] != QLatin1Char('\n')) field += text[i++];
                // The scan stops at '\n', so the CR of a CRLF ending is in the field by now. After
                // a quoted field it is still ahead and is stepped over below.
                if (field.endsWith(QLatin1Char('\r'))) field.chop(1);
            }
            rec.addField(field, wasQuoted);
            field.clear();
            if (i < n && text[i] == sep) {
                ++i;
                continue;
            }
            if (i < n && text[i] == QLatin1Char('\r')) ++i;
            if (i < n && text[i] == QLatin1Char('\n')) {
                ++i;
                ++line;
            }
            endOfRecord = true;
        }
        // "#list:A, B" in quotes, as a spreadsheet saves a cell with a comma, is still the
        // line it was, when no other cell of it holds anything.
        if (!rec.fields.isEmpty() && rec.fields[0].startsWith(QLatin1Char('#')) && rec.used == 1) {
            rec.raw = rec.fields[0];
            rec.fields.clear();
            rec.used = 0;
        }
        records.append(rec);
    }
    return records;
}

bool isRussianIdentifier(const QString& locale, const QString& name) {
    const QString l = locale.trimmed().toLower();
    const QString n = name.trimmed().toLower();
    static const QStringList names = {
        QStringLiteral("ru"),           QStringLiteral("russian"),  QStringLiteral("русский"),
        QStringLiteral("russisch"),     QStringLiteral("russe"),    QStringLiteral("ruso"),
        QStringLiteral("russo"),        QStringLiteral("ryska"),    QStringLiteral("rosyjski"),
        QStringLiteral("русский язык"), QStringLiteral("по-русски")};
    // A separator must follow the code: "ru_RU" passes, "rum" does not.
    auto russianCode = [](const QString& s) {
        return s == QLatin1String("ru") || s.startsWith(QLatin1String("ru_")) ||
               s.startsWith(QLatin1String("ru-"));
    };
    // The language names are looked up in both arguments, but a code with a region, such as
    // "ru-RU", counts only in `locale`.
    return russianCode(l) || names.contains(l) || names.contains(n);
}

}  // namespace lists::formats
