// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/formats.h"

#include "lists/formats/archive.h"
#include "lists/formats/shared.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace lists {
namespace {

// Finds out which format a word-list file has and hands its content to the matching reader. The
// Formats table ties each format to its functions; readFile and formatFromName go through it,
// while the write functions call their writers directly. guessFormat trusts the content first,
// then the file name's suffix, and only then counts separators, so a misnamed file can still be
// recognized by how it begins.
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
    {Format::Apkg, formats::readAnkiPackage, nullptr},  // written by writeAnkiPackage
    {Format::Mnemosyne, formats::readMnemosyne, nullptr},
    {Format::Pauker, formats::readPauker, nullptr},
    {Format::Wql, formats::readWql, nullptr},
};

// A format without a row falls back to the first one, TSV, so a new Format needs its row here or
// it would be read as TSV.
const FormatEntry& entryOf(Format f) {
    for (const FormatEntry& e : Formats)
        if (e.format == f) return e;
    return Formats[0];
}

}  // namespace

QString formatName(Format f) {
    // No default case, so that a compiler can warn when a new Format is not named here.
    switch (f) {
        case Format::Tsv:
            return QStringLiteral("tsv");
        case Format::Csv:
            return QStringLiteral("csv");
        case Format::Anki:
            return QStringLiteral("anki");
        case Format::Kvtml:
            return QStringLiteral("kvtml");
        case Format::Apkg:
            return QStringLiteral("apkg");
        case Format::Mnemosyne:
            return QStringLiteral("mnemosyne");
        case Format::Pauker:
            return QStringLiteral("pauker");
        case Format::Wql:
            return QStringLiteral("wql");
    }
    return QString();
}

std::optional<Format> formatFromName(const QString& name) {
    for (const FormatEntry& e : Formats) {
        const Format f = e.format;
        if (name.compare(formatName(f), Qt::CaseInsensitive) == 0) return f;
    }
    return std::nullopt;
}

Format guessFormat(const QString& fileName, const QByteArray& content) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // Everything below judges by these first 4096 bytes, which keeps the guess cheap for a large
    // file.
    QByteArray head = content.left(4096);
    // Both are zip signatures; the second begins an archive without entries. Entry names stand
    // uncompressed in a zip, so "cards.xml" can be found in the raw bytes when it comes early
    // enough; otherwise the suffix decides.
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06"))
        return suffix == QLatin1String("cards") || head.contains("cards.xml") ? Format::Mnemosyne
                                                                              : Format::Apkg;
    if (formats::isGzip(head)) return Format::Pauker;
    // The byte order mark is removed before the text tests, since startsWith would fail behind it.
    if (head.startsWith("\xEF\xBB\xBF")) head = head.mid(3);
    if (head.startsWith("WordQuiz")) return Format::Wql;
    const QByteArray trimmed = head.trimmed();
    if (trimmed.startsWith("<?xml") || trimmed.startsWith("<kvtml") ||
        trimmed.startsWith("<!DOCTYPE") || trimmed.startsWith("<mnemosyne") ||
        trimmed.startsWith("<openSM2sync") || trimmed.startsWith("<Lesson")) {
        // An XML declaration does not tell the formats apart, so the root element is searched for
        // in the whole head. XML with none of these elements is taken as KVTML.
        if (head.contains("<mnemosyne") || head.contains("<openSM2sync")) return Format::Mnemosyne;
        if (head.contains("<Lesson")) return Format::Pauker;
        return Format::Kvtml;
    }
    // Checked before the suffix: a file that begins with "#deck:" is Anki even when it is named
    // .csv.
    for (const char* header :
         {"#separator:", "#html:", "#columns:", "#notetype column:", "#deck column:",
          "#guid column:", "#tags column:", "#notetype:", "#deck:"})
        if (head.startsWith(header)) return Format::Anki;
    if (suffix == QLatin1String("apkg") || suffix == QLatin1String("colpkg")) return Format::Apkg;
    if (suffix == QLatin1String("cards")) return Format::Mnemosyne;
    if (suffix == QLatin1String("pau")) return Format::Pauker;
    if (suffix == QLatin1String("wql")) return Format::Wql;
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
        // Twenty counted lines are enough; comments and blank lines do not use up the limit.
        if (++lines == 20) break;
    }
    static const QRegularExpression html(
        QStringLiteral("&([a-zA-Z]{2,8}|#[0-9]{2,6});|<(b|i|u|br|div|span)\\b"));
    // More than half of the lines must have two or more tabs: 3 of 5 pass (6 > 5), 2 of 4 do not
    // (4 > 4 is false). HTML must also appear, so a plain table with three columns stays TSV.
    if (suffix == QLatin1String("txt") && lines > 0 && wide * 2 > lines &&
        html.match(QString::fromUtf8(head)).hasMatch())
        return Format::Anki;
    // One tab outweighs any number of commas, since a translation may hold them: "дом", a tab and
    // "house, home" is TSV. Lines with no separator at all are TSV too.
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
    // The locale and title matter to this writer alone here; the TSV and CSV calls above pass
    // empty options.
    return formats::writeKvtml(lists, {nativeLocale, title});
}

}  // namespace lists
