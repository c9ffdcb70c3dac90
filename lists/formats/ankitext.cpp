// SPDX-License-Identifier: GPL-3.0-or-later
// Anki's "Notes in Plain Text" and "Cards in Plain Text" exports: "#key:value" header
// lines, then one note a line, its fields as HTML when #html:true.
#include "lists/cyrillic.h"
#include "lists/formats/htmlentities.h"
#include "lists/formats/shared.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace lists::formats {
namespace {

// A character reference: every name of HTML's table, decimal and hexadecimal numbers. A
// no-break space is a blank, a soft hyphen nothing; an unknown name stays as written.
QString decodeEntity(const QString& name) {
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive)
                              ? name.mid(2).toUInt(&ok, 16)
                              : name.mid(1).toUInt(&ok, 10);
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return QString(QChar(QChar::ReplacementCharacter));
        if (code == 0xA0) return QStringLiteral(" ");
        if (code == 0xAD) return QString();
        const char32_t c = code;
        return QString::fromUcs4(&c, 1);
    }
    if (name == QLatin1String("nbsp")) return QStringLiteral(" ");
    if (name == QLatin1String("shy")) return QString();
    if (const char* utf8 = htmlEntity(name.toLatin1().constData())) return QString::fromUtf8(utf8);
    return QStringLiteral("&%1;").arg(name);
}

}  // namespace

// Anki keeps a field as HTML: tags go (a line break or block between words becomes a
// blank), entities are decoded, [sound:...] references go, blanks run together.
QString htmlToText(const QString& html) {
    static const QRegularExpression blocks(
        QStringLiteral("<\\s*(br|/?div|/?p|/?li|/?tr|/?td)\\b[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    static const QRegularExpression sounds(QStringLiteral("\\[sound:[^\\]]*\\]"));
    static const QRegularExpression entity(
        QStringLiteral("&(#[0-9]{1,8}|#[xX][0-9a-fA-F]{1,8}|[a-zA-Z][a-zA-Z0-9]{1,31});"));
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

namespace {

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
    std::optional<bool> html;  // without #html:, as the fields look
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

    // An export without #html: (Anki's before 2.1.54) holds HTML where its fields look so.
    if (!html) {
        static const QRegularExpression looksHtml(
            QStringLiteral("&([a-zA-Z][a-zA-Z0-9]{1,31}|#[0-9]{1,8}|#[xX][0-9a-fA-F]{1,8});|"
                           "<(b|i|u|br|div|span|p|font|img|sup|sub)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        html = false;
        for (const Record& r : records)
            for (const QString& f : r.fields)
                if (!*html && !r.isDirective() && looksHtml.match(f).hasMatch()) html = true;
    }
    // Each note's fields as text, once.
    QList<QStringList> texts;
    texts.reserve(records.size());
    for (const Record& r : records) {
        QStringList t;
        if (!r.isDirective())
            for (const QString& f : r.fields) t << (*html ? htmlToText(f) : f);
        texts << t;
    }
    auto fieldText = [&](int i, int c) { return c < texts[i].size() ? texts[i][c] : QString(); };
    auto cyrillic = [&](int i, int c) { return hasCyrillicLetter(fieldText(i, c)); };
    // Notes of different types keep their Russian word in different fields.
    auto typeOf = [&](int i) {
        const Record& r = records[i];
        return notetypeCol > 0 && notetypeCol - 1 < r.fields.size() ? r.fields[notetypeCol - 1]
                                                                    : QString();
    };

    // How many notes of each type have Russian letters in each field.
    QHash<QString, QList<int>> countsOf;
    QHash<QString, int> notesOf;
    QStringList types;  // in the order met
    for (int i = 0; i < records.size(); ++i) {
        if (records[i].isDirective()) continue;
        const QString type = typeOf(i);
        if (!countsOf.contains(type)) {
            countsOf.insert(type, QList<int>(columns, 0));
            types << type;
        }
        QList<int>& counts = countsOf[type];
        ++notesOf[type];
        for (int c : fieldCols)
            if (cyrillic(i, c)) ++counts[c];
    }
    const int chosen = options.russianColumn - 1;
    if (chosen >= 0 && (chosen >= columns || !fieldCols.contains(chosen))) {
        result.problems.append(
            {0,
             QStringLiteral("column %1 holds no field of the notes").arg(options.russianColumn)});
        return result;
    }
    struct Sides {
        int russian = -1, native = -1;
    };
    // The Russian field of a type: the one with Russian letters in most of its notes; the
    // native one the first other field that does not hold Russian letters in most of them
    // (notes often carry a Russian example sentence too), else the first other field.
    auto sidesOf = [&](const QString& type, int russian) {
        const QList<int> counts = countsOf.value(type);
        Sides s;
        s.russian = russian;
        if (s.russian < 0)
            for (int c : fieldCols)
                if (counts[c] > 0 && (s.russian < 0 || counts[c] > counts[s.russian]))
                    s.russian = c;
        const int notes = notesOf.value(type);
        auto mostlyRussian = [&](int c) { return counts[c] * 2 > notes; };
        for (int c : fieldCols)
            if (c != s.russian && (s.native < 0 || (mostlyRussian(s.native) && !mostlyRussian(c))))
                s.native = c;
        return s;
    };
    QHash<QString, Sides> sidesOfType;
    bool anyRussian = chosen >= 0;
    for (const QString& type : types) {
        sidesOfType.insert(type, sidesOf(type, chosen));
        anyRussian = anyRussian || sidesOfType.value(type).russian >= 0;
    }
    if (!anyRussian) {
        if (!records.isEmpty())
            result.problems.append({0, QStringLiteral("no field of the notes holds Russian "
                                                      "(Cyrillic) letters, so the file has no "
                                                      "Russian side")});
        return result;
    }
    if (fieldCols.size() < 2) {
        result.problems.append({0, QStringLiteral("the notes have only one field, the Russian "
                                                  "one; a native word is missing")});
        return result;
    }
    auto name = [&](int c) {
        return c < columnNames.size() ? QStringLiteral("\"%1\"").arg(columnNames[c])
                                      : QStringLiteral("column %1").arg(c + 1);
    };
    for (const QString& type : types) {
        const Sides s = sidesOfType.value(type);
        if (s.russian < 0) continue;
        result.notes.append(
            {0,
             QStringLiteral("%1the Russian words are taken from %2, the native words from %3")
                 .arg(types.size() > 1
                          ? QStringLiteral("notes of the type \"%1\": ").arg(shownInMessage(type))
                          : QString(),
                      name(s.russian), name(s.native))});
    }

    QHash<QString, int> listOfDeck;
    // A card and its reverse ("Cards in Plain Text" of a reversed note type) are one pair:
    // the Russian column each pair was first met in, by its deck and words.
    QHash<QString, int> seenPairs;
    int reverses = 0, byLetters = 0;
    for (int i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        if (r.isDirective()) continue;
        if (r.usedFields().isEmpty()) continue;
        Sides s = sidesOfType.value(typeOf(i));
        // The Russian side of the note by its own letters, where its type's field has none.
        if (chosen < 0 && (s.russian < 0 || !cyrillic(i, s.russian))) {
            for (int c : fieldCols)
                if (cyrillic(i, c)) {
                    s.russian = c;
                    ++byLetters;
                    break;
                }
            if (s.russian < 0) s.russian = fieldCols.first();
            if (s.native == s.russian || s.native < 0) {
                s.native = -1;
                for (int c : fieldCols)
                    if (c != s.russian &&
                        (s.native < 0 || (cyrillic(i, s.native) && !cyrillic(i, c))))
                        s.native = c;
            }
        }
        QString deck = fixedDeck;
        if (deckCol > 0) deck = deckCol - 1 < r.fields.size() ? r.fields[deckCol - 1] : QString();
        const QString native = fieldText(i, s.native), russian = fieldText(i, s.russian);
        const QString key = deck + QChar(0) + native + QChar(0) + russian;
        if (const auto seen = seenPairs.constFind(key); seen != seenPairs.constEnd()) {
            if (*seen != s.russian) {
                ++reverses;
                continue;
            }
        } else {
            seenPairs.insert(key, s.russian);
        }
        if (!listOfDeck.contains(deck)) {
            TextList list;
            list.line = r.line;
            // A sub-deck is named by its own part: "Russian::Food" gives "Food".
            list.name = deck.section(QStringLiteral("::"), -1).trimmed();
            listOfDeck.insert(deck, result.lists.size());
            result.lists.append(list);
        }
        result.lists[listOfDeck.value(deck)].pairs.append({r.line, native, russian});
    }
    if (byLetters > 0)
        result.notes.append({0, QStringLiteral("%1 note(s) hold their Russian word in another "
                                               "field, found by its letters")
                                    .arg(byLetters)});
    if (reverses > 0)
        result.notes.append({0, QStringLiteral("%1 card(s) are the reverse of another card and "
                                               "are taken as one pair with it")
                                    .arg(reverses)});
    return result;
}

}  // namespace lists::formats
