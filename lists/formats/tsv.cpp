// SPDX-License-Identifier: GPL-3.0-or-later
// TSV: a line a pair, the native word, a tab, the Russian word; "#list:NAME" lines.
#include "lists/formats/shared.h"

namespace lists::formats {
namespace {

// The fields of a line between its tabs; a field past MaxFields is looked at, not copied.
void splitFields(const QString& line, Record& r) {
    qsizetype at = 0;
    while (true) {
        qsizetype tab = line.indexOf(QLatin1Char('\t'), at);
        if (tab < 0) tab = line.size();
        const QStringView field = QStringView(line).mid(at, tab - at);
        if (r.fields.size() < MaxFields) {
            r.addField(field.toString());
        } else {
            ++r.count;
            if (!field.trimmed().isEmpty()) r.used = r.count;
        }
        if (tab == line.size()) break;
        at = tab + 1;
    }
}

}  // namespace

ReadResult readTsv(const QByteArray& content, const ReadOptions& options) {
    QList<Problem> problems;
    const std::optional<QString> text = decodeText(content, problems);
    if (!text) return ReadResult{{}, problems, {}, {}};
    QList<Record> records;
    for (const Line& l : splitLines(*text)) {
        Record r;
        r.line = l.number;
        if (l.text.startsWith(QLatin1Char('#')))
            r.raw = l.text;
        else
            splitFields(l.text, r);
        records.append(r);
    }
    return readTwoColumns(records, options, QStringLiteral("a tab"), problems);
}

QByteArray writeTsv(const QList<ExportList>& lists, const WriteOptions&) {
    QString out;
    for (const ExportList& l : lists) {
        out += QStringLiteral("#list:") + l.name + QLatin1Char('\n');
        for (const ExportPair& p : l.pairs)
            out += p.native + QLatin1Char('\t') + p.russian + QLatin1Char('\n');
    }
    return out.toUtf8();
}

}  // namespace lists::formats
