// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/import.h"

#include "lists/cyrillic.h"
#include "lists/listrules.h"
#include "store/cp1252.h"

#include <QFileInfo>

#include <algorithm>

namespace lists {
namespace {

// The first character that Windows-1252 cannot hold, shown with its code point.
QString firstUnstorable(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text[i].unicode();
        QString shown(text[i]);
        if (QChar::isHighSurrogate(code) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            shown = text.mid(i, 2);
            ++i;
        }
        if (store::cp1252CanEncode(shown)) continue;
        // One outside the basic plane (an emoji) is named by its code point as well.
        if (code > 0xFFFF)
            return QStringLiteral("\"%1\" (U+%2)")
                .arg(shown, QString::number(uint(code), 16).toUpper());
        return QStringLiteral("\"%1\"").arg(shown);
    }
    return QString();
}

// C0 and C1 controls and DEL: never part of a word, and invisible in a message.
bool hasControl(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F);
    });
}

// A native word as stored: composed (a combining accent joined to its letter), the
// hyphens and dashes of U+2010 to U+2015 that Windows-1252 has not (all but – and —) as
// "-", blanks at both ends dropped unless the file says they are meant.
QString nativeWord(const TextPair& pair) {
    QString word = pair.native.normalized(QString::NormalizationForm_C);
    for (QChar& c : word)
        if (c.unicode() >= 0x2010 && c.unicode() <= 0x2015 && c.unicode() != 0x2013 &&
            c.unicode() != 0x2014)
            c = QLatin1Char('-');
    return pair.asWritten ? word : word.trimmed();
}

QString plural(int n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

}  // namespace

// Gives the first reason found, testing length, then control characters, then the code page. An
// empty name passes, since planImport has by then put the file's base name in its place. The
// length is counted in UTF-16 units.
QString nameProblem(const QString& name) {
    if (name.size() > store::ListNameMax)
        return QStringLiteral("the list name \"%1\" has %2 characters; at most %3 fit")
            .arg(shownInMessage(name))
            .arg(name.size())
            .arg(store::ListNameMax);
    if (hasControl(name))
        return QStringLiteral("the list name \"%1\" holds a tab or a control character")
            .arg(shownInMessage(name));
    const QString bad = firstUnstorable(name);
    if (!bad.isEmpty())
        return QStringLiteral(
                   "the list name \"%1\" holds the character %2, which cannot be "
                   "stored (only Western European letters can)")
            .arg(shownInMessage(name), bad);
    return QString();
}

// Trimming serves only the test for emptiness: spaces around a word are kept in the record and
// count towards NativeTextMax.
QString nativeProblem(const QString& native) {
    if (native.trimmed().isEmpty()) return QStringLiteral("the native word is empty");
    if (native.size() > store::NativeTextMax)
        return QStringLiteral("the native word \"%1\" has %2 characters; at most %3 fit")
            .arg(shownInMessage(native))
            .arg(native.size())
            .arg(store::NativeTextMax);
    // Line breaks become spaces in the quoted word so that the message stays on one line. "\r\n"
    // is replaced first, or it would leave two spaces. The replacing is done on a copy because
    // replace() changes the string it is called on.
    if (hasControl(native))
        return QStringLiteral(
                   "the native word \"%1\" holds a line break, a tab or another "
                   "control character")
            .arg(shownInMessage(QString(native)
                                    .replace(QLatin1String("\r\n"), QLatin1String(" "))
                                    .replace(QLatin1Char('\n'), QLatin1Char(' '))
                                    .replace(QLatin1Char('\r'), QLatin1Char(' '))));
    const QString bad = firstUnstorable(native);
    if (!bad.isEmpty())
        return QStringLiteral(
                   "the native word \"%1\" holds the character %2, which cannot be "
                   "stored (only Western European letters can)")
            .arg(shownInMessage(native), bad);
    return QString();
}

namespace {

// The name a file gives its one list: "words" of words.tsv, and of lesson.pau.gz too.
QString baseNameOf(const QString& fileName) {
    QString name = QFileInfo(fileName).completeBaseName();
    if (name.endsWith(QLatin1String(".pau"), Qt::CaseInsensitive)) name.chop(4);
    return name;
}

}  // namespace

ImportPlan planImport(const QString& fileName, const QByteArray& content,
                      const ImportOptions& options, int freeSlots, std::optional<int> appendCount) {
    ImportPlan plan;
    plan.format = options.format ? *options.format : guessFormat(fileName, content);
    ReadResult read = readFile(plan.format, content, options.read);
    // Only a package's fields have names: elsewhere the option would choose nothing.
    if (!options.read.russianField.isEmpty() && plan.format != Format::Apkg)
        read.problems.prepend({0, QStringLiteral("is a %1 file; --russian-field names a field of "
                                                 "an Anki package (use --russian-column)")
                                      .arg(formatName(plan.format))});
    // Names, splitting and duplicates: the same for every format. Appended pairs go into
    // one list of the store, whatever lists the file has.
    if (!appendCount && read.problems.isEmpty())
        applyListRules(
            read, {options.listName, options.renames, baseNameOf(fileName), options.existingNames});

    struct Message {
        int line;
        QString text;
    };
    QList<Message> errors;
    auto error = [&](int line, const QString& what) { errors.append({line, what}); };
    for (const Problem& p : read.problems) error(p.line, p.what);
    for (const Problem& p : read.notes)
        plan.notes << (p.line > 0
                           ? QStringLiteral("%1:%2: %3").arg(fileName).arg(p.line).arg(p.what)
                           : QStringLiteral("%1: %2").arg(fileName, p.what));
    // Problems of reading (a line that is not text, a quote never closed) cannot be skipped:
    // what follows them is not known.
    const bool unreadable = !read.problems.isEmpty();

    const QList<TextList>& lists = read.lists;
    if (lists.isEmpty() && read.problems.isEmpty())
        error(0, QStringLiteral("holds no word pairs and no lists"));

    int skipped = 0;
    for (const Problem& p : read.badLines) {
        error(p.line, p.what);
        ++skipped;
    }
    int appendTotal = appendCount.value_or(0);
    int stressMarks = 0, capitals = 0;
    for (const TextList& l : lists) {
        PlannedList planned{l.line, l.name, {}};
        bool listBad = false;
        if (!appendCount) {
            const QString why = nameProblem(l.name);
            if (!why.isEmpty()) {
                error(l.line, why);
                listBad = true;
            }
        }
        int count = appendCount ? appendTotal : 0;
        for (const TextPair& p : l.pairs) {
            const QString native = nativeWord(p);
            QString why = nativeProblem(native);
            store::WordPairRecord record;
            RussianWord ru;
            if (why.isEmpty()) {
                ru = toGlyphWord(p.russian);
                if (!ru.ok()) why = ru.error;
                record.nativeText = native;
                record.word = ru.word;
            }
            if (why.isEmpty() && count >= store::MaxPairs)
                why = appendCount ? QStringLiteral(
                                        "the list it is added to would hold more "
                                        "than %1 word pairs")
                                        .arg(store::MaxPairs)
                                  : QStringLiteral(
                                        "the list \"%1\" would hold more than %2 word "
                                        "pairs")
                                        .arg(shownInMessage(l.name))
                                        .arg(store::MaxPairs);
            if (!why.isEmpty()) {
                error(p.line, why);
                ++skipped;
                continue;
            }
            ++count;
            stressMarks += ru.stressMarks;
            capitals += ru.capitals;
            planned.pairs.append(record);
        }
        if (appendCount) {
            appendTotal = count;
            if (plan.lists.isEmpty()) plan.lists.append(PlannedList{l.line, QString(), {}});
            plan.lists[0].pairs += planned.pairs;
            continue;
        }
        if (listBad) {
            skipped += 1;
            continue;
        }
        // With skipBad, a list whose every pair was left out is not made empty.
        if (!l.pairs.isEmpty() && planned.pairs.isEmpty()) continue;
        if (plan.lists.size() >= freeSlots) {
            error(l.line, QStringLiteral("the list \"%1\" finds no room: the store holds at most "
                                         "%2 lists, and has room for %3 more")
                              .arg(shownInMessage(l.name))
                              .arg(store::MaxLists)
                              .arg(freeSlots));
            ++skipped;
            continue;
        }
        plan.lists.append(planned);
    }

    if (appendCount && !plan.lists.isEmpty() && plan.lists[0].pairs.isEmpty() && skipped > 0)
        plan.lists.clear();  // nothing is left to add

    // Correct, but said once, so that no change to a word goes unnoticed.
    QStringList changed;
    if (stressMarks > 0)
        changed << plural(stressMarks, "stress mark", "stress marks") + QStringLiteral(" dropped");
    if (capitals > 0)
        changed << plural(capitals, "capital", "capitals") + QStringLiteral(" made lower case");
    if (!changed.isEmpty())
        plan.notes << QStringLiteral("%1: %2").arg(fileName, changed.join(QStringLiteral(", ")));

    std::stable_sort(errors.begin(), errors.end(),
                     [](const Message& a, const Message& b) { return a.line < b.line; });
    plan.errorCount = int(errors.size());
    for (const Message& m : errors.mid(0, MaxShownErrors))
        plan.errors << (m.line > 0
                            ? QStringLiteral("%1:%2: %3").arg(fileName).arg(m.line).arg(m.text)
                            : QStringLiteral("%1: %2").arg(fileName, m.text));
    if (errors.size() > MaxShownErrors)
        plan.errors << QStringLiteral("%1: %2 more error(s) after these first %3")
                           .arg(fileName)
                           .arg(errors.size() - MaxShownErrors)
                           .arg(MaxShownErrors);
    // Errors that no skipping mends (the file as a whole, a line that cannot be read)
    // refuse the import even with skipBad.
    const bool fatal = unreadable || errors.size() > skipped;
    if (!errors.isEmpty() && (!options.skipBad || fatal)) {
        plan.lists.clear();
        plan.skipped = 0;
    } else {
        plan.skipped = skipped;
    }
    return plan;
}

}  // namespace lists
