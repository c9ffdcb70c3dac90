// SPDX-License-Identifier: GPL-3.0-or-later
// TSV: a line a pair, the native word, a tab, the Russian word; "#list:NAME" lines; a
// cell that begins with a quote is quoted (RFC 4180).
#include "lists/formats/shared.h"

namespace lists::formats {
namespace {

// A cell that begins with a quote is quoted, so that it reads back as written; so is one
// with blanks at its ends, which only a quoted cell keeps.
QString tsvField(const QString& field) {
    if (!field.startsWith(QLatin1Char('"')) && field.trimmed() == field) return field;
    QString q = field;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

}  // namespace

ReadResult readTsv(const QByteArray& content, const ReadOptions& options) {
    QList<Problem> problems;
    const std::optional<QString> text = decodeText(content, problems);
    if (!text) return ReadResult{{}, problems, {}, {}};
    // A cell that begins with a quote is quoted as RFC 4180 says (a spreadsheet's "Unicode
    // text" quotes the cells that hold quotes, tabs or line breaks).
    const QList<Record> records = splitRecords(*text, QLatin1Char('\t'), problems);
    return readTwoColumns(records, options, QStringLiteral("a tab"), problems);
}

QByteArray writeTsv(const QList<ExportList>& lists, const WriteOptions&) {
    QString out;
    for (const ExportList& l : lists) {
        out += QStringLiteral("#list:") + l.name + QLatin1Char('\n');
        for (const ExportPair& p : l.pairs)
            out += tsvField(p.native) + QLatin1Char('\t') + tsvField(p.russian) + QLatin1Char('\n');
    }
    return out.toUtf8();
}

}  // namespace lists::formats
