// SPDX-License-Identifier: GPL-3.0-or-later
// Mnemosyne's exports: Mnemosyne 2's *.cards (a zip of cards.xml, the log of the tags,
// facts and cards it adds) and Mnemosyne 1's XML (items of a question and an answer in
// categories).
#include "lists/formats/archive.h"
#include "lists/formats/shared.h"
#include "lists/formats/twosided.h"

#include <QHash>
#include <QXmlStreamReader>

namespace lists::formats {
namespace {

// Turns a Mnemosyne export into two-sided cards and hands them to listsOfCards. readMnemosyne
// unpacks the zip if there is one, readXml picks readLog or readItems by the root element, and the
// one chosen goes on with the same QXmlStreamReader inside that root. readLog first gathers tags,
// facts and cards in hashes and joins them by id once the log has ended, while readItems completes
// a card per item. Broken XML or too many entries give a ReadResult with a problem and no lists.
constexpr qint64 MaxCardsXml = 64 * 1024 * 1024;
// Log entries of every type count, not just facts: 60000 facts with two cards each already take
// 180000.
constexpr int MaxEntries = 200000;

// Fields may hold HTML.
QString fieldText(const QString& field) {
    // An ampersand alone is enough to need the conversion, since a field may hold an entity but no
    // tag.
    if (field.contains(QLatin1Char('<')) || field.contains(QLatin1Char('&')))
        return htmlToText(field);
    return field.simplified();
}

QString xmlProblem(const QXmlStreamReader& xml) {
    return QStringLiteral("is not well-formed XML: %1").arg(xml.errorString());
}

// Mnemosyne 2: <log type="10" o_id=.. ><name>tag</name></log> adds a tag, type 16 a fact
// (one element per fact key: f, b; or f, p_1, m_1 for its vocabulary cards), type 6 a card
// of a fact with its tags. A fact is one pair, in the list of its first card's first tag.
ReadResult readLog(QXmlStreamReader& xml, const ReadOptions& options) {
    struct Fact {
        int line;
        QHash<QString, QString> data;
    };
    QHash<QString, QString> tagNames;
    QHash<QString, Fact> facts;
    QStringList factOrder;
    QHash<QString, QString> tagOfFact, typeOfFact;
    // The card types Mnemosyne comes with; others are named where the log adds them.
    QHash<QString, QString> typeNames = {
        {QStringLiteral("1"), QStringLiteral("Front-to-back")},
        {QStringLiteral("2"), QStringLiteral("Front-to-back and back-to-front")},
        {QStringLiteral("3"), QStringLiteral("Vocabulary")},
        {QStringLiteral("5"), QStringLiteral("Cloze deletion")}};
    int entries = 0;
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("log")) {
            xml.skipCurrentElement();
            continue;
        }
        if (++entries > MaxEntries) {
            ReadResult r;
            r.problems.append({0, QStringLiteral("holds more than %1 entries; an export is read "
                                                 "up to that many")
                                      .arg(MaxEntries)});
            return r;
        }
        // Line and attributes are taken while the reader still stands on the start tag; reading
        // the children moves it on.
        const int line = int(xml.lineNumber());
        const QXmlStreamAttributes a = xml.attributes();
        const QString type = a.value(QLatin1String("type")).toString();
        const QString id = a.value(QLatin1String("o_id")).toString();
        QHash<QString, QString> children;
        while (xml.readNextStartElement()) {
            const QString key = xml.name().toString();
            // Ends on the child's end tag, so the loop can go on to the next sibling. A key that
            // comes twice keeps its last text.
            children.insert(key, xml.readElementText(QXmlStreamReader::IncludeChildElements));
        }
        if (type == QLatin1String("10")) {
            tagNames.insert(id, children.value(QStringLiteral("name")));
        } else if (type == QLatin1String("16")) {
            // A fact logged again takes the new text and line but keeps its first place: ids 7, 8,
            // 7 give the order 7, 8.
            if (!facts.contains(id)) factOrder << id;
            facts.insert(id, Fact{line, children});
        } else if (type == QLatin1String("22")) {
            typeNames.insert(id, children.value(QStringLiteral("name")));
        } else if (type == QLatin1String("6")) {
            const QString fact = a.value(QLatin1String("fact")).toString();
            // Later cards of the same fact are passed over, so a fact with a card in each
            // direction still gives one pair. Of the tags "t1,t2" the section keeps "t1".
            if (!tagOfFact.contains(fact)) {
                tagOfFact.insert(
                    fact,
                    a.value(QLatin1String("tags")).toString().section(QLatin1Char(','), 0, 0));
                typeOfFact.insert(fact, a.value(QLatin1String("card_t")).toString());
            }
        }
    }
    ReadResult r;
    // The loop ends in the same way at the root's end tag and at an error, so this test is what
    // tells a whole log from a broken one.
    if (xml.hasError()) {
        r.problems.append({int(xml.lineNumber()), xmlProblem(xml)});
        return r;
    }
    QList<TwoSidedCard> cards;
    // Joining after the loop leaves the order of the entries free: a tag or card type may be
    // logged after the card that names it.
    for (const QString& id : factOrder) {
        const Fact& f = facts[id];
        if (!tagOfFact.contains(id)) continue;  // a fact without cards is not shown
        // Gives the first of the keys whose text is not blank, so their order is their rank: a
        // fact with a blank "b" but with "m_1" and "p_1" gives "m_1". Empty when none has text.
        auto value = [&](std::initializer_list<const char*> keys) {
            for (const char* k : keys) {
                const QString v = f.data.value(QLatin1String(k));
                if (!v.trimmed().isEmpty()) return fieldText(v);
            }
            return QString();
        };
        QString list = tagNames.value(tagOfFact.value(id));
        if (list == QLatin1String("__UNTAGGED__")) list.clear();
        // The front (or a vocabulary card's foreign word), and the back (or its meaning).
        const QString cardType = typeOfFact.value(id);
        cards.append({f.line, list, value({"f", "text"}), value({"b", "m_1", "p_1"}),
                      QStringLiteral("\"%1\"").arg(typeNames.value(cardType, cardType))});
    }
    return listsOfCards(cards, options, {QStringLiteral("the front"), QStringLiteral("the back")});
}

// Mnemosyne 1: <mnemosyne core_version="1"><category><name>..</name></category>
// <item><cat>..</cat><Q>..</Q><A>..</A></item>...
ReadResult readItems(QXmlStreamReader& xml, const ReadOptions& options) {
    QList<TwoSidedCard> cards;
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("item")) {
            xml.skipCurrentElement();
            continue;
        }
        if (cards.size() >= MaxEntries) {
            ReadResult r;
            r.problems.append({0, QStringLiteral("holds more than %1 items; an export is read "
                                                 "up to that many")
                                      .arg(MaxEntries)});
            return r;
        }
        TwoSidedCard c;
        c.line = int(xml.lineNumber());
        while (xml.readNextStartElement()) {
            // Reading the text before comparing the name works because the reader then stands on
            // the end tag of the same element. It also carries the loop past children that are
            // none of the three.
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (xml.name() == QLatin1String("Q")) c.front = fieldText(text);
            if (xml.name() == QLatin1String("A")) c.back = fieldText(text);
            if (xml.name() == QLatin1String("cat")) c.list = text.trimmed();
        }
        cards.append(c);
    }
    if (xml.hasError()) {
        ReadResult r;
        r.problems.append({int(xml.lineNumber()), xmlProblem(xml)});
        return r;
    }
    return listsOfCards(cards, options,
                        {QStringLiteral("the question"), QStringLiteral("the answer")});
}

ReadResult readXml(const QByteArray& xmlBytes, const ReadOptions& options) {
    QXmlStreamReader xml(xmlBytes);
    ReadResult r;
    if (!xml.readNextStartElement()) {
        r.problems.append(
            {int(xml.lineNumber()), xml.hasError() ? xmlProblem(xml) : QStringLiteral("is empty")});
        return r;
    }
    if (xml.name() == QLatin1String("openSM2sync")) {
        r = readLog(xml, options);
    } else if (xml.name() == QLatin1String("mnemosyne")) {
        r = readItems(xml, options);
    } else {
        r.problems.append({int(xml.lineNumber()),
                           QStringLiteral("is XML of another kind (<%1>), not a Mnemosyne export")
                               .arg(xml.name().toString().left(40))});
        return r;
    }
    return r;
}

}  // namespace

ReadResult readMnemosyne(const QByteArray& content, const ReadOptions& options) {
    // A zip begins with the letters PK, which well-formed XML cannot, so two bytes settle it.
    if (!content.startsWith("PK")) return readXml(content, options);
    ReadResult r;
    QString error;
    const std::optional<ZipArchive> zip = ZipArchive::open(content, error);
    if (!zip) {
        r.problems.append({0, error});
        return r;
    }
    const std::optional<QByteArray> xml =
        zip->read(QStringLiteral("cards.xml"), MaxCardsXml, error);
    if (!xml) {
        r.problems.append({0, error});
        return r;
    }
    r = readXml(*xml, options);
    for (Problem& p : r.problems)
        if (p.line > 0) {
            p.what = QStringLiteral("cards.xml, line %1: %2").arg(p.line).arg(p.what);
            p.line = 0;
        }
    return r;
}

}  // namespace lists::formats
