// SPDX-License-Identifier: GPL-3.0-or-later
// CSV as spreadsheets write it (RFC 4180), separated by commas, semicolons or tabs (the
// KDE vocabulary library and KWordQuiz save "CSV" with tabs).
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

// As a spreadsheet's import dialog finds it: of tab, semicolon and comma, the one that
// splits most of the first lines into two cells (outside quotes); a tie goes to the tab,
// then the comma.
QChar csvSeparator(const QString& text) {
    const QChar candidates[] = {QLatin1Char('\t'), QLatin1Char(','), QLatin1Char(';')};
    int pairs[3] = {0, 0, 0};
    int lines = 0;
    for (const Line& l : splitLines(text)) {
        if (l.text.startsWith(QLatin1Char('#')) || l.text.trimmed().isEmpty()) continue;
        int count[3] = {0, 0, 0};
        bool quoted = false;
        for (QChar c : l.text) {
            if (c == QLatin1Char('"')) quoted = !quoted;
            if (quoted) continue;
            for (int k = 0; k < 3; ++k)
                if (c == candidates[k]) ++count[k];
        }
        for (int k = 0; k < 3; ++k)
            if (count[k] == 1) ++pairs[k];
        if (++lines == 20) break;
    }
    int best = 1;
    for (int k : {0, 2})
        if (pairs[k] > pairs[best] || (k == 0 && pairs[k] == pairs[best] && pairs[k] > 0)) best = k;
    return candidates[best];
}

ReadResult readCsv(const QByteArray& content, const ReadOptions& options) {
    QList<Problem> problems;
    const std::optional<QString> text = decodeText(content, problems);
    if (!text) return ReadResult{{}, problems, {}, {}};
    const QChar sep = csvSeparator(*text);
    const QList<Record> records = splitRecords(*text, sep, problems);
    const QString name = sep == QLatin1Char(';')    ? QStringLiteral("a semicolon")
                         : sep == QLatin1Char('\t') ? QStringLiteral("a tab")
                                                    : QStringLiteral("a comma");
    ReadResult result = readTwoColumns(records, options, name, problems);
    if (sep == QLatin1Char(';'))
        result.notes.prepend({0, QStringLiteral("the columns are separated by semicolons")});
    if (sep == QLatin1Char('\t'))
        result.notes.prepend({0, QStringLiteral("the columns are separated by tabs")});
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
