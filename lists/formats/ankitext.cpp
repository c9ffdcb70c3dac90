// SPDX-License-Identifier: GPL-3.0-or-later
// Anki's "Notes in Plain Text" and "Cards in Plain Text" exports: "#key:value" header
// lines, then one note a line, its fields as HTML when #html:true.
#include "lists/cyrillic.h"
#include "lists/formats/shared.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace lists::formats {
namespace {

QString decodeEntity(const QString& name) {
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
        const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive)
                              ? name.mid(2).toUInt(&ok, 16)
                              : name.mid(1).toUInt(&ok, 10);
        if (ok && code > 0 && code <= 0x10FFFF) {
            if (code == 0xA0) return QStringLiteral(" ");
            const char32_t c = code;
            return QString::fromUcs4(&c, 1);
        }
        return QString();
    }
    return named.value(name, QStringLiteral("&%1;").arg(name));
}

// Anki keeps a field as HTML: tags go (a line break or block between words becomes a
// blank), entities are decoded, [sound:...] references go, blanks run together.
QString htmlToText(const QString& html) {
    static const QRegularExpression blocks(
        QStringLiteral("<\\s*(br|/?div|/?p|/?li|/?tr|/?td)\\b[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    static const QRegularExpression sounds(QStringLiteral("\\[sound:[^\\]]*\\]"));
    static const QRegularExpression entity(
        QStringLiteral("&(#[0-9]+|#[xX][0-9a-fA-F]+|[a-zA-Z]+);"));
    QString text = html;
    text.replace(blocks, QStringLiteral(" "));
    text.replace(tags, QString());
    text.replace(sounds, QString());
    QString decoded;
    int at = 0;
    for (auto it = entity.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        decoded += text.mid(at, m.capturedStart() - at);
        decoded += decodeEntity(m.captured(1));
        at = m.capturedEnd();
    }
    decoded += text.mid(at);
    return decoded.simplified();
}

QChar ankiSeparator(const QString& value) {
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("tab")) return QLatin1Char('\t');
    if (v == QLatin1String("comma")) return QLatin1Char(',');
    if (v == QLatin1String("semicolon")) return QLatin1Char(';');
    if (v == QLatin1String("space")) return QLatin1Char(' ');
    if (v == QLatin1String("pipe")) return QLatin1Char('|');
    if (v == QLatin1String("colon")) return QLatin1Char(':');
    if (value.size() == 1) return value[0];
    return QChar();
}

}  // namespace

ReadResult readAnkiText(const QByteArray& content, const ReadOptions& options) {
    ReadResult result;
    QList<Problem> problems;
    const std::optional<QString> text = decodeText(content, problems);
    if (!text) {
        result.problems = problems;
        return result;
    }
    QChar sep = QLatin1Char('\t');
    bool html = false;
    int notetypeCol = 0, deckCol = 0, guidCol = 0, tagsCol = 0;
    QStringList columnNames;
    QString fixedDeck;
    QString columnsValue;

    // The header lines come first, each "#key:value".
    const QList<Line> lines = splitLines(*text);
    int bodyLine = 1;
    for (const Line& l : lines) {
        if (!l.text.startsWith(QLatin1Char('#'))) break;
        bodyLine = l.number + 1;
        const int colon = l.text.indexOf(QLatin1Char(':'));
        if (colon < 0) continue;
        const QString key = l.text.mid(1, colon - 1).trimmed().toLower();
        const QString value = l.text.mid(colon + 1);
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

    int columns = columnNames.size();
    for (const Record& r : records)
        if (!r.isDirective()) columns = std::max(columns, int(r.fields.size()));
    QList<int> fieldCols;  // 0-based columns that hold note fields
    for (int c = 1; c <= columns; ++c)
        if (c != notetypeCol && c != deckCol && c != guidCol && c != tagsCol) fieldCols << c - 1;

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
    int russian = options.russianColumn - 1;
    if (russian < 0) {
        int best = -1;
        for (int c : fieldCols)
            if (counts[c] > 0 && (best < 0 || counts[c] > counts[best])) best = c;
        if (best < 0) {
            if (!records.isEmpty())
                result.problems.append({0, QStringLiteral("no field of the notes holds Russian "
                                                          "(Cyrillic) letters, so the file has "
                                                          "no Russian side")});
            return result;
        }
        russian = best;
    } else if (russian >= columns || !fieldCols.contains(russian)) {
        result.problems.append(
            {0,
             QStringLiteral("column %1 holds no field of the notes").arg(options.russianColumn)});
        return result;
    }
    // The native words: the first other field without Russian letters (notes often carry a
    // Russian example sentence too), else the first other field.
    int native = -1;
    for (int c : fieldCols)
        if (c != russian && (native < 0 || (counts[native] > 0 && counts[c] == 0))) native = c;
    if (native < 0) {
        result.problems.append({0, QStringLiteral("the notes have only one field, the Russian "
                                                  "one; a native word is missing")});
        return result;
    }
    auto name = [&](int c) {
        return c < columnNames.size() ? QStringLiteral("\"%1\"").arg(columnNames[c])
                                      : QStringLiteral("column %1").arg(c + 1);
    };
    result.notes.append({0, QStringLiteral("the Russian words are taken from %1, the native words "
                                           "from %2")
                                .arg(name(russian), name(native))});

    QHash<QString, int> listOfDeck;
    for (const Record& r : records) {
        if (r.isDirective()) continue;
        if (r.usedFields().isEmpty()) continue;
        QString deck = fixedDeck;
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

}  // namespace lists::formats
