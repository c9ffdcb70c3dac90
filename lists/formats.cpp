// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/formats.h"

#include "lists/formats/shared.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace lists {
namespace {

struct FormatEntry {
    Format format;
    formats::Reader read;
    formats::Writer write;  // null: import only
};
// One row a format; its reader and writer are in lists/formats/.
constexpr FormatEntry Formats[] = {
    {Format::Tsv, formats::readTsv, formats::writeTsv},
    {Format::Csv, formats::readCsv, formats::writeCsv},
    {Format::Anki, formats::readAnkiText, nullptr},
    {Format::Kvtml, formats::readKvtml, formats::writeKvtml},
};

const FormatEntry& entryOf(Format f) {
    for (const FormatEntry& e : Formats)
        if (e.format == f) return e;
    return Formats[0];
}

}  // namespace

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
    for (Format f : {Format::Tsv, Format::Csv, Format::Anki, Format::Kvtml})
        if (name.compare(formatName(f), Qt::CaseInsensitive) == 0) return f;
    return std::nullopt;
}

Format guessFormat(const QString& fileName, const QByteArray& content) {
    QByteArray head = content.left(4096);
    if (head.startsWith("\xEF\xBB\xBF")) head = head.mid(3);
    const QByteArray trimmed = head.trimmed();
    if (trimmed.startsWith("<?xml") || trimmed.startsWith("<kvtml") ||
        trimmed.startsWith("<!DOCTYPE"))
        return Format::Kvtml;
    for (const char* header :
         {"#separator:", "#html:", "#columns:", "#notetype column:", "#deck column:",
          "#guid column:", "#tags column:", "#notetype:", "#deck:"})
        if (head.startsWith(header)) return Format::Anki;
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("kvtml") || suffix == QLatin1String("xml")) return Format::Kvtml;
    if (suffix == QLatin1String("csv")) return Format::Csv;
    if (suffix == QLatin1String("tsv") || suffix == QLatin1String("tab")) return Format::Tsv;
    // Otherwise by what separates the words of the first lines that are not comments.
    // Anki's export before its header lines (2.1.54): tab-separated notes of more than two
    // fields (the last its tags), the fields in HTML.
    int tabs = 0, commas = 0, semicolons = 0, lines = 0, wide = 0;
    for (const QByteArray& line : head.split('\n')) {
        if (line.startsWith('#') || line.trimmed().isEmpty()) continue;
        tabs += line.count('\t');
        commas += line.count(',');
        semicolons += line.count(';');
        if (line.count('\t') >= 2) ++wide;
        if (++lines == 20) break;
    }
    static const QRegularExpression html(
        QStringLiteral("&([a-zA-Z]{2,8}|#[0-9]{2,6});|<(b|i|u|br|div|span)\\b"));
    if (suffix == QLatin1String("txt") && lines > 0 && wide * 2 > lines &&
        html.match(QString::fromUtf8(head)).hasMatch())
        return Format::Anki;
    return tabs > 0 || (commas == 0 && semicolons == 0) ? Format::Tsv : Format::Csv;
}

ReadResult readFile(Format format, const QByteArray& content, const ReadOptions& options) {
    return entryOf(format).read(content, options);
}

QByteArray writeTsv(const QList<ExportList>& lists) {
    return formats::writeTsv(lists, {});
}

QByteArray writeCsv(const QList<ExportList>& lists) {
    return formats::writeCsv(lists, {});
}

QByteArray writeKvtml(const QList<ExportList>& lists, const QString& nativeLocale,
                      const QString& title) {
    return formats::writeKvtml(lists, {nativeLocale, title});
}

}  // namespace lists
