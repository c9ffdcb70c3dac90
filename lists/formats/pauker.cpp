// SPDX-License-Identifier: GPL-3.0-or-later
// Pauker's lessons: XML, usually gzip-compressed (.pau.gz), of batches of cards with a
// front and a reverse side: <Lesson><Batch><Card><FrontSide><Text>...
#include "lists/formats/archive.h"
#include "lists/formats/shared.h"
#include "lists/formats/twosided.h"

#include <QXmlStreamReader>

namespace lists::formats {
namespace {

// Reads a lesson into one flat list of two-sided cards and hands it to listsOfCards. readPauker
// unpacks the bytes when they are gzip, then walks the Lesson, Batch and Card elements with nested
// loops over one reader, and sideText takes the text of each side. A failure to unpack or parse,
// or too many cards, gives a ReadResult with a problem and no lists.
constexpr qint64 MaxLessonBytes = 64 * 1024 * 1024;
constexpr int MaxCards = 200000;

// Expects the reader on the side's start tag and leaves it on the end tag, which the loop over the
// card needs to find the next side. Of several Text elements the last counts; without one the side
// is empty. Line breaks and runs of blanks become single spaces.
QString sideText(QXmlStreamReader& xml) {
    QString text;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("Text"))
            text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else
            xml.skipCurrentElement();
    }
    return text.simplified();
}

}  // namespace

ReadResult readPauker(const QByteArray& content, const ReadOptions& options) {
    ReadResult r;
    QByteArray xmlBytes = content;
    if (isGzip(content)) {
        QString error;
        const std::optional<QByteArray> unpacked = gunzip(content, MaxLessonBytes, error);
        if (!unpacked) {
            r.problems.append({0, error});
            return r;
        }
        xmlBytes = *unpacked;
    }
    QXmlStreamReader xml(xmlBytes);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("Lesson")) {
        r.problems.append({int(xml.lineNumber()),
                           xml.hasError()
                               ? QStringLiteral("is not well-formed XML: %1").arg(xml.errorString())
                               : QStringLiteral("is not a Pauker lesson (no <Lesson> element)")});
        return r;
    }
    QList<TwoSidedCard> cards;
    // Every batch (not learned, short-term, the long-term ones) holds cards of the lesson.
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("Batch")) {
            xml.skipCurrentElement();
            continue;
        }
        while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("Card")) {
                xml.skipCurrentElement();
                continue;
            }
            // Counts over all batches together and before the card is added, so card 200001 is the
            // one that refuses the lesson.
            if (cards.size() >= MaxCards) {
                r.problems.append(
                    {0, QStringLiteral("holds more than %1 cards; a lesson is read up "
                                       "to that many")
                            .arg(MaxCards)});
                return r;
            }
            TwoSidedCard c;
            c.line = int(xml.lineNumber());
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("FrontSide"))
                    c.front = sideText(xml);
                else if (xml.name() == QLatin1String("ReverseSide"))
                    c.back = sideText(xml);
                else
                    xml.skipCurrentElement();
            }
            cards.append(c);
        }
    }
    // After an error each readNextStartElement returns false, so the nested loops run out by
    // themselves and one test here covers them; cards read before the error are not returned.
    if (xml.hasError()) {
        r.problems.append({int(xml.lineNumber()),
                           QStringLiteral("is not well-formed XML: %1").arg(xml.errorString())});
        return r;
    }
    return listsOfCards(cards, options,
                        {QStringLiteral("the front sides"), QStringLiteral("the reverse sides")});
}

}  // namespace lists::formats
