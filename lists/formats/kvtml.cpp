// SPDX-License-Identifier: GPL-3.0-or-later
// KVTML 2.0, as KWordQuiz and Parley (the KDE vocabulary library) write it: identifiers
// (the languages), entries (one translation per identifier), lessons that name entries.
#include "lists/cyrillic.h"
#include "lists/formats/shared.h"
#include "store/records.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace lists::formats {

namespace {

// No tag of KVTML comes near these; a hostile file's tag of 80 000 attributes would cost the
// XML reader minutes (it grows with the square), so such a tag is refused before it reads.
constexpr qsizetype MaxTagBytes = 4096;
// The count is of equals signs outside quotes, so the 33rd one in a tag is what gets it refused.
constexpr int MaxAttributes = 32;
// A full store takes 9702 pairs; lessons naming more entries than that (an internal entity
// can name thousands in a few bytes) are refused, so the work stays bounded by the file.
constexpr int MaxReferences = store::MaxLists * store::MaxPairs;

// Scans the raw bytes once, without parsing, and measures each tag from its "<". It judges size
// alone: anything malformed passes here and is left for the XML reader to report. Returns false
// after the first oversized tag, with one problem added at the line where that tag begins.
bool checkTags(const QByteArray& c, QList<Problem>& problems) {
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = c.size();
    // Jumps past the next `end`, counting the newlines it passes so that later tags still report
    // the right line. With no `end` to be found it goes to the end of the data, which ends the
    // scan.
    auto skipTo = [&](const char* end) {
        qsizetype e = c.indexOf(end, i);
        const qsizetype stop = e < 0 ? n : e + qsizetype(qstrlen(end));
        line += int(std::count(c.begin() + i, c.begin() + stop, '\n'));
        i = stop;
    };
    while (i < n) {
        const char ch = c[i];
        if (ch != '<') {
            if (ch == '\n') ++line;
            ++i;
            continue;
        }
        // Comments and CDATA sections are skipped before the tag scan, because a "<", a quote or
        // an equals sign in them is plain text and they may be of any length.
        const QByteArrayView rest = QByteArrayView(c).sliced(i);
        if (rest.startsWith("<!--")) {
            skipTo("-->");
            continue;
        }
        if (rest.startsWith("<![CDATA[")) {
            skipTo("]]>");
            continue;
        }
        // The internal subset of a DOCTYPE holds declarations, each a tag of its own.
        const bool doctype = rest.startsWith("<!DOCTYPE");
        // Kept apart from `line`, which moves on while the tag is scanned; the problem has to
        // point at the tag's beginning.
        const int startLine = line;
        const qsizetype start = i;
        int attributes = 0;
        char quote = 0;
        // A ">" inside a quoted value does not end the tag, and a value opened by one kind of
        // quote may hold the other kind, so `quote` remembers which character opened it. An equals
        // sign within a value is not counted as an attribute.
        for (++i; i < n; ++i) {
            const char t = c[i];
            if (t == '\n') ++line;
            if (quote) {
                if (t == quote) quote = 0;
            } else if (t == '"' || t == '\'') {
                quote = t;
            } else if (t == '=') {
                ++attributes;
            } else if (t == '>' || (doctype && t == '[')) {
                // Steps over the closing ">" or, in a DOCTYPE, over the "[", so that the outer
                // loop goes on with the first declaration as a fresh tag with its own limits.
                ++i;
                break;
            }
            // Checked at each byte, inside quoted values too, so an endless tag is dropped early:
            // one that begins at byte 100 is refused at byte 4197.
            if (i - start > MaxTagBytes) {
                problems.append({startLine, QStringLiteral("a tag begins here that is longer "
                                                           "than %1 bytes; no tag of KVTML is")
                                                .arg(MaxTagBytes)});
                return false;
            }
            if (attributes > MaxAttributes) {
                problems.append(
                    {startLine, QStringLiteral("a tag begins here with more than %1 attributes; "
                                               "no tag of KVTML has")
                                    .arg(MaxAttributes)});
                return false;
            }
        }
    }
    // Also reached when the data ends in the middle of a short tag.
    return true;
}

// The other language of a locale or name in Cyrillic letters ("Bulgarian"); empty for
// Russian and for languages of other scripts.
QString otherCyrillicLanguage(const QString& locale, const QString& name) {
    // The locale is tried before the name, and either may hold a code such as "bg" or "bg_BG". The
    // length test keeps longer words away from QLocale.
    for (const QString& code : {locale.trimmed(), name.trimmed()}) {
        if (code.size() < 2 || code.size() > 6) continue;
        const QLocale l(code);
        // QLocale gives the C locale for a code it does not know. Comparing the first two letters
        // also makes sure that the language found is the one the text spelled: "bg_BG" gives
        // Bulgarian, whose code "bg" matches.
        if (l.language() != QLocale::C && l.language() != QLocale::Russian &&
            l.script() == QLocale::CyrillicScript &&
            code.left(2).compare(QLocale::languageToCode(l.language()).left(2),
                                 Qt::CaseInsensitive) == 0)
            return QLocale::languageToString(l.language());
    }
    // For a file that gives the language in words: "Bulgarian" is too long for the code test above
    // and is found here, by the name alone and in any letter case.
    static const QStringList names = {
        QStringLiteral("Bulgarian"), QStringLiteral("Ukrainian"),  QStringLiteral("Belarusian"),
        QStringLiteral("Serbian"),   QStringLiteral("Macedonian"), QStringLiteral("Kazakh"),
        QStringLiteral("Kyrgyz"),    QStringLiteral("Mongolian"),  QStringLiteral("Tajik")};
    for (const QString& n : names)
        if (name.trimmed().compare(n, Qt::CaseInsensitive) == 0) return n;
    // Empty tells readKvtml that the identifier may still be taken for the Russian side by its
    // letters.
    return QString();
}

}  // namespace

// Works in three stages: the XML is read into identifiers, entries and lessons; the Russian and
// native identifiers are chosen; then the lessons are turned into lists. The stages cannot be
// merged, since a lesson may name an entry that comes later in the file. A problem found in the
// first two stages returns without lists, while bad lines and notes accompany the result.
ReadResult readKvtml(const QByteArray& content, const ReadOptions& options) {
    ReadResult result;
    // Set only when the data begins with a byte order mark. Without one the bytes are checked as
    // UTF-8; data marked as another encoding skips that check and is decoded by the XML reader.
    const std::optional<QStringConverter::Encoding> bom =
        QStringConverter::encodingForData(content);
    // Its lines are not counted: a full store's export takes 88 000; the entries are.
    if ((!bom || *bom == QStringConverter::Utf8) && !checkBytes(content, result.problems, false))
        return result;
    // Has to come before the first readNext(), which would already do the work that the limits are
    // there to prevent.
    if (!checkTags(content, result.problems)) return result;
    QXmlStreamReader xml(content);

    struct Identifier {
        int id;
        QString name, locale;
    };
    // `texts` maps an identifier's id to the word in that language; a language without a
    // translation has no key.
    struct Entry {
        int line;
        QHash<int, QString> texts;
    };
    // The line is that of the reference itself, so that a reference to an entry the file lacks can
    // be reported where it stands.
    struct Reference {
        int id;
        int line;
    };
    struct Lesson {
        int line;
        QString name;
        QList<Reference> entries;
        bool hasChildren = false;
    };
    QList<Identifier> identifiers;
    QHash<int, Entry> entries;
    // The hash has no order of its own; this list keeps the file's order for the entries that
    // belong to no lesson.
    QList<int> entryOrder;
    QList<Lesson> lessons;
    QString title;
    bool isKvtml = false;
    bool ownExport = false;
    int references = 0;

    auto tooMany = [](const char* what) {
        return Problem{0, QStringLiteral("holds more than %1 %2; a full store, 98 lists of 99 "
                                         "word pairs, takes 9702 entries in 98 lessons")
                              .arg(MaxLines)
                              .arg(QLatin1String(what))};
    };
    // Reads the element the reader stands on, so it must be called before any child is read. `ok`
    // becomes false when the attribute is missing or is not a whole number.
    auto intAttr = [&](const char* name, bool* ok) {
        return xml.attributes().value(QLatin1String(name)).toInt(ok);
    };

    // Lessons nest (Parley); a stack of the ones open.
    QList<int> open;
    bool inLessons = false;
    // Counts the open elements inside the lessons that no branch handles, so that their end tags
    // are not taken for the end of a lesson: <inpractice> raises it to 1 and </inpractice> brings
    // it back to 0.
    int depthInLessons = 0;
    // atEnd() is also true after an XML error, so a malformed file leaves the loop and is reported
    // below it. Elements without a branch of their own, such as <entries>, are simply entered, and
    // their children arrive here in turn.
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType t = xml.readNext();
        if (t == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == QLatin1String("kvtml")) {
                isKvtml = true;
                const QString version = xml.attributes().value(QLatin1String("version")).toString();
                // A missing version fails this test too and is reported as version 1.
                if (!version.startsWith(QLatin1String("2"))) {
                    result.problems.append(
                        {int(xml.lineNumber()),
                         QStringLiteral("is KVTML version %1; only version 2.0 is read (open "
                                        "the file in KWordQuiz or Parley and save it again)")
                             .arg(version.isEmpty() ? QStringLiteral("1") : version)});
                    return result;
                }
            } else if (!isKvtml) {
                result.problems.append(
                    {int(xml.lineNumber()), QStringLiteral("the file is XML, but not KVTML: it "
                                                           "begins with <%1>")
                                                .arg(name.toString())});
                return result;
            } else if (inLessons) {
                if (name == QLatin1String("container")) {
                    // The parent must be marked before the new lesson is pushed, while open.last()
                    // is still the parent.
                    if (!open.isEmpty()) lessons[open.last()].hasChildren = true;
                    if (lessons.size() >= MaxLines) {
                        result.problems.append(tooMany("lessons"));
                        return result;
                    }
                    lessons.append({int(xml.lineNumber()), QString(), {}, false});
                    open.append(lessons.size() - 1);
                } else if (name == QLatin1String("name") && !open.isEmpty()) {
                    // readElementText() also consumes the end tag, so the end-tag branch below
                    // never sees it and `depthInLessons` must not be raised here.
                    lessons[open.last()].name = xml.readElementText().trimmed();
                } else if (name == QLatin1String("entry") && !open.isEmpty()) {
                    bool ok = false;
                    const int id = intAttr("id", &ok);
                    // Counted before the id is looked at, so references without a usable number
                    // use up the limit as well. 9702 pass; the next one is refused.
                    if (++references > MaxReferences) {
                        result.problems.append(
                            {int(xml.lineNumber()),
                             QStringLiteral("the lessons name more than %1 entries; a full "
                                            "store, 98 lists of 99 word pairs, takes %1")
                                 .arg(MaxReferences)});
                        return result;
                    }
                    if (ok) lessons[open.last()].entries.append({id, int(xml.lineNumber())});
                } else {
                    ++depthInLessons;
                }
            } else if (name == QLatin1String("lessons")) {
                inLessons = true;
            } else if (name == QLatin1String("title")) {
                title = xml.readElementText().trimmed();
            } else if (name == QLatin1String("generator")) {
                // VELDIM's own export keeps the blanks of a stored word: it comes back as it was.
                ownExport = xml.readElementText().startsWith(QLatin1String("veldim-lists"));
            } else if (name == QLatin1String("identifier")) {
                // The id is read first, since the loop below moves the reader to the children.
                // Unknown children are skipped whole; otherwise the loop would descend into them
                // and take their end for the end of the identifier.
                bool ok = false;
                Identifier id{intAttr("id", &ok), QString(), QString()};
                while (xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("name"))
                        id.name = xml.readElementText().trimmed();
                    else if (xml.name() == QLatin1String("locale"))
                        id.locale = xml.readElementText().trimmed();
                    else
                        xml.skipCurrentElement();
                }
                // Translations refer to a language by number, so an identifier without one could
                // not be matched to any word.
                if (ok) identifiers.append(id);
            } else if (name == QLatin1String("entry")) {
                bool ok = false;
                // Taken before the children are read, so that it is the line of the entry's start
                // tag and not of its end.
                const int line = int(xml.lineNumber());
                const int id = intAttr("id", &ok);
                Entry e{line, {}};
                while (xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("translation")) {
                        bool tok = false;
                        const int tid = intAttr("id", &tok);
                        QString text;
                        while (xml.readNextStartElement()) {
                            if (xml.name() == QLatin1String("text"))
                                text = xml.readElementText();
                            else
                                xml.skipCurrentElement();
                        }
                        // Two translations with the same id leave the later one. One without a
                        // <text> is stored as an empty text.
                        if (tok) e.texts.insert(tid, text);
                    } else {
                        xml.skipCurrentElement();
                    }
                }
                // readNextStartElement() returns false on an error just as it does at the end of
                // an element; leaving here keeps a half-read entry from being stored.
                if (xml.hasError()) break;
                if (ok) {
                    if (const auto first = entries.constFind(id); first != entries.constEnd()) {
                        // Which of the two the lessons mean cannot be known.
                        result.problems.append(
                            {line, QStringLiteral("the entry id %1 is used a second time; line "
                                                  "%2 has the first")
                                       .arg(id)
                                       .arg(first->line)});
                        // The first entry stays and reading goes on, so that one pass reports
                        // every repeated id; the check for problems after the loop then refuses
                        // the file.
                        continue;
                    }
                    entryOrder.append(id);
                    entries.insert(id, e);
                    // Tested after the insertion, so exactly MaxLines entries are accepted, the
                    // same bound as for the lessons, which are tested before theirs.
                    if (entries.size() > MaxLines) {
                        result.problems.append(tooMany("entries"));
                        return result;
                    }
                }
            } else if (name == QLatin1String("wordtypes") ||
                       name == QLatin1String("leitnerboxes")) {
                // Skipped whole, so that an <entry> nested in these is not read as a vocabulary
                // entry by the branch above.
                xml.skipCurrentElement();
            }
        } else if (t == QXmlStreamReader::EndElement && inLessons) {
            if (depthInLessons > 0) {
                --depthInLessons;
            } else if (xml.name() == QLatin1String("container")) {
                // Closes the innermost lesson; entries that follow belong to its parent again. The
                // lesson itself stays in `lessons`.
                if (!open.isEmpty()) open.removeLast();
            } else if (xml.name() == QLatin1String("lessons")) {
                inLessons = false;
            }
        }
    }
    // Comes before the other checks because what was gathered up to an error is incomplete.
    if (xml.hasError()) {
        result.problems.append(
            {int(xml.lineNumber()),
             QStringLiteral("is not well-formed XML: %1").arg(xml.errorString())});
        return result;
    }
    if (!isKvtml) {
        result.problems.append({0, QStringLiteral("holds no <kvtml> element")});
        return result;
    }
    // Repeated entry ids end here, before any side is chosen.
    if (!result.problems.isEmpty()) return result;

    auto described = [](const Identifier& id) {
        return QStringLiteral("identifier %1 (%2)")
            .arg(id.id)
            .arg(id.name.isEmpty() ? id.locale : id.name);
    };
    // The Russian side: by its locale or name, else by its letters among the languages
    // that are not another language of Cyrillic letters.
    std::optional<int> russian;
    for (const Identifier& id : identifiers)
        if (isRussianIdentifier(id.locale, id.name)) {
            russian = id.id;
            break;
        }
    QStringList otherCyrillic;
    if (!russian) {
        // For each language, the number of entries whose word has a Cyrillic letter. The highest
        // count wins and a tie keeps the earlier identifier: with 12 for identifier 0 and 300 for
        // identifier 1, identifier 1 is the Russian side.
        QHash<int, int> counts;
        for (const Entry& e : entries)
            for (auto it = e.texts.constBegin(); it != e.texts.constEnd(); ++it)
                if (hasCyrillicLetter(it.value())) ++counts[it.key()];
        for (const Identifier& id : identifiers) {
            const QString other = otherCyrillicLanguage(id.locale, id.name);
            if (!other.isEmpty()) {
                // Remembered for the message below, which can then say which languages were ruled
                // out and why.
                otherCyrillic << QStringLiteral("%1 is %2").arg(described(id), other);
                continue;
            }
            if (counts.value(id.id) > 0 &&
                (!russian || counts.value(id.id) > counts.value(*russian)))
                russian = id.id;
        }
    }
    if (!russian) {
        result.problems.append(
            {0, otherCyrillic.isEmpty()
                    ? QStringLiteral("no language of the file is Russian (no identifier has the "
                                     "locale \"ru\" or Russian words), so the file has no Russian "
                                     "side")
                    : QStringLiteral("no language of the file is Russian (%1), so the file has "
                                     "no Russian side")
                          .arg(otherCyrillic.join(QStringLiteral(", ")))});
        return result;
    }
    // Chosen in this order: the locale asked for, the identifier number asked for, then the first
    // language that is not Russian. A negative number means that none was asked for.
    std::optional<int> native;
    if (options.nativeIdentifier >= 0) native = options.nativeIdentifier;
    if (!options.nativeLocale.isEmpty()) {
        // Compared in lower case and up to a separator: "de" finds "de", "de_DE" and "de-AT", but
        // not "den".
        const QString wanted = options.nativeLocale.trimmed().toLower();
        for (const Identifier& id : identifiers) {
            const QString l = id.locale.trimmed().toLower();
            // KWordQuiz writes the language's name as its locale.
            if (id.id != *russian && (l == wanted || l.startsWith(wanted + QLatin1Char('_')) ||
                                      l.startsWith(wanted + QLatin1Char('-')) ||
                                      id.name.trimmed().toLower() == wanted)) {
                native = id.id;
                break;
            }
        }
        if (!native) {
            result.problems.append(
                {0, QStringLiteral("no language of the file other than the Russian one has the "
                                   "locale \"%1\"")
                        .arg(options.nativeLocale)});
            return result;
        }
    }
    if (native) {
        // The number may come straight from the options, so it has to be one the file declares,
        // and not the Russian side, or both columns would hold the same words.
        bool known = false;
        for (const Identifier& id : identifiers) known = known || id.id == *native;
        if (!known || *native == *russian) {
            result.problems.append(
                {0, QStringLiteral("the file has no native identifier %1").arg(*native)});
            return result;
        }
    } else {
        for (const Identifier& id : identifiers)
            if (id.id != *russian) {
                native = id.id;
                break;
            }
        if (!native) {
            result.problems.append({0, QStringLiteral("the file has only one language, the "
                                                      "Russian one; a native side is missing")});
            return result;
        }
    }
    // The choice may have been a guess from the letters or the order, so the result says which
    // languages were taken.
    for (const Identifier& id : identifiers) {
        if (id.id == *russian)
            result.notes.append(
                {0, QStringLiteral("the Russian words are those of %1").arg(described(id))});
        if (id.id == *native)
            result.notes.append(
                {0, QStringLiteral("the native words are those of %1").arg(described(id))});
    }

    // An entry with every translation empty is an empty grid row (KWordQuiz keeps them,
    // Parley leaves one after an edit): skipped as a blank line is.
    auto blank = [](const Entry& e) {
        // Looks at every language, not just the two chosen, and is true for an entry with no
        // translations at all. An entry with a word in a third language only is therefore kept, as
        // a pair with two empty sides.
        return std::all_of(e.texts.begin(), e.texts.end(),
                           [](const QString& t) { return t.trimmed().isEmpty(); });
    };
    // Adds one entry to `list`. The pair carries the line of the entry, where its words stand,
    // while a missing entry is reported at the line of the reference. A missing translation gives
    // an empty side.
    auto addPair = [&](TextList& list, int entryId, int referenceLine) {
        const auto it = entries.constFind(entryId);
        if (it == entries.constEnd()) {
            result.badLines.append(
                {referenceLine, QStringLiteral("the lesson names entry %1, which the file does "
                                               "not hold")
                                    .arg(entryId)});
            return;
        }
        if (blank(*it)) return;
        list.pairs.append(
            {it->line, it->texts.value(*native), it->texts.value(*russian), ownExport});
    };

    // Every id that some lesson names, blank entries included; what is left over goes into the
    // last list. An entry named by two lessons gives a pair in each.
    QSet<int> inLesson;
    for (const Lesson& l : lessons) {
        // A lesson that only groups other lessons is not a list of its own.
        if (l.hasChildren && l.entries.isEmpty()) continue;
        // Nested lessons become separate lists, in the order of their start tags. A lesson without
        // a name is a problem, but the loop goes on so that all of them are reported.
        TextList list;
        list.line = l.line;
        list.name = l.name;
        if (list.name.isEmpty())
            result.problems.append({l.line, QStringLiteral("the lesson has no name")});
        for (const Reference& r : l.entries) {
            inLesson.insert(r.id);
            addPair(list, r.id, r.line);
        }
        result.lists.append(list);
    }
    // Entries in no lesson make one list, named after the file's title.
    TextList rest;
    for (int id : entryOrder)
        if (!inLesson.contains(id)) {
            // Blank entries add no pair, so this ends as the line of the first entry that did. The
            // reference line of 0 below is never used, since these ids come from the file's own
            // entries.
            if (rest.pairs.isEmpty()) rest.line = entries.value(id).line;
            addPair(rest, id, 0);
        }
    if (!rest.pairs.isEmpty()) {
        rest.name = title;
        result.lists.append(rest);
    }
    return result;
}

// Writes what readKvtml reads back: identifier 0 is the native language and 1 is Russian, and each
// list becomes a lesson. Entries are numbered through all the lists and each pair gets its own,
// even when the same words occur twice.
QByteArray writeKvtml(const QList<ExportList>& lists, const WriteOptions& options) {
    const QString& nativeLocale = options.nativeLocale;
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral(
        "<!DOCTYPE kvtml PUBLIC \"kvtml2.dtd\" \"http://edu.kde.org/kvtml/kvtml2.dtd\">"));
    xml.writeStartElement(QStringLiteral("kvtml"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    xml.writeStartElement(QStringLiteral("information"));
    // readKvtml knows its own export by the beginning of this text, "veldim-lists", and marks the
    // pairs accordingly; the two places must change together.
    xml.writeTextElement(QStringLiteral("generator"), QStringLiteral("veldim-lists 0.90"));
    xml.writeTextElement(QStringLiteral("title"), options.title);
    xml.writeEndElement();

    // "de" gives the name "German"; a code that QLocale does not know is written as the name as
    // well.
    const QLocale locale(nativeLocale);
    QString nativeName = QLocale::languageToString(locale.language());
    if (locale.language() == QLocale::C || nativeName.isEmpty()) nativeName = nativeLocale;
    xml.writeStartElement(QStringLiteral("identifiers"));
    // The row is the identifier's id, and the texts of each entry below must stand in the same
    // order.
    const QString ids[2][2] = {{nativeName, nativeLocale},
                               {QStringLiteral("Russian"), QStringLiteral("ru")}};
    for (int i = 0; i < 2; ++i) {
        xml.writeStartElement(QStringLiteral("identifier"));
        xml.writeAttribute(QStringLiteral("id"), QString::number(i));
        xml.writeTextElement(QStringLiteral("name"), ids[i][0]);
        xml.writeTextElement(QStringLiteral("locale"), ids[i][1]);
        xml.writeEndElement();
    }
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("entries"));
    int id = 0;
    for (const ExportList& l : lists)
        for (const ExportPair& p : l.pairs) {
            xml.writeStartElement(QStringLiteral("entry"));
            xml.writeAttribute(QStringLiteral("id"), QString::number(id++));
            const QString texts[2] = {p.native, p.russian};
            for (int i = 0; i < 2; ++i) {
                xml.writeStartElement(QStringLiteral("translation"));
                xml.writeAttribute(QStringLiteral("id"), QString::number(i));
                xml.writeTextElement(QStringLiteral("text"), texts[i]);
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("lessons"));
    // Starts again from 0 and walks the same lists in the same order, so the numbers meet those of
    // the entries: lists of 2 and 3 pairs name 0 and 1, then 2, 3 and 4. Leaving out a pair in one
    // loop alone would shift all the later references.
    id = 0;
    for (const ExportList& l : lists) {
        xml.writeStartElement(QStringLiteral("container"));
        xml.writeTextElement(QStringLiteral("name"), l.name);
        xml.writeTextElement(QStringLiteral("inpractice"), QStringLiteral("true"));
        for (int k = 0; k < l.pairs.size(); ++k) {
            // An empty element closes itself: the attribute written next still goes into it, and
            // no writeEndElement() may follow, or it would close the container.
            xml.writeEmptyElement(QStringLiteral("entry"));
            xml.writeAttribute(QStringLiteral("id"), QString::number(id++));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

}  // namespace lists::formats
