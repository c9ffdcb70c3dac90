// SPDX-License-Identifier: GPL-3.0-or-later
// CSV as spreadsheets write it (RFC 4180), separated by commas or semicolons.
#include "lists/formats/shared.h"

namespace lists::formats {
namespace {

QString csvField(const QString& field) {
    const bool quote = field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) ||
                       field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r')) ||
                       field.startsWith(QLatin1Char('#')) || field.startsWith(QLatin1Char(' ')) ||
                       field.endsWith(QLatin1Char(' ')) || field.isEmpty();
    if (!quote) return field;
    QString q = field;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

}  // namespace

// Spreadsheets of some countries separate with ';': so when the first record that is not a
// comment has a ';' and no ','.
QChar csvSeparator(const QString& text) {
    for (const Line& l : splitLines(text)) {
        if (l.text.startsWith(QLatin1Char('#')) || l.text.trimmed().isEmpty()) continue;
        QString outside;
        bool quoted = false;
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
    return QLatin1Char(',');
}

ReadResult readCsv(const QByteArray& content, const ReadOptions& options) {
    QList<Problem> problems;
    const std::optional<QString> text = decodeText(content, problems);
    if (!text) return ReadResult{{}, problems, {}, {}};
    const QChar sep = csvSeparator(*text);
    const QList<Record> records = splitRecords(*text, sep, problems);
    ReadResult result = readTwoColumns(
        records, options,
        sep == QLatin1Char(';') ? QStringLiteral("a semicolon") : QStringLiteral("a comma"),
        problems);
    if (sep == QLatin1Char(';'))
        result.notes.prepend({0, QStringLiteral("the columns are separated by semicolons")});
    return result;
}

QByteArray writeCsv(const QList<ExportList>& lists, const WriteOptions&) {
    QString out;
    for (const ExportList& l : lists) {
        out += QStringLiteral("#list:") + l.name + QStringLiteral("\r\n");
        for (const ExportPair& p : l.pairs)
            out += csvField(p.native) + QLatin1Char(',') + csvField(p.russian) +
                   QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

}  // namespace lists::formats
