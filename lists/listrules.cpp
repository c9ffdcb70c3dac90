// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/listrules.h"

#include "lists/cyrillic.h"
#include "store/cp1252.h"
#include "store/records.h"

#include <QSet>

namespace lists {
namespace {

// The name with `suffix` at its end, its beginning shortened so that the whole fits.
QString withSuffix(const QString& name, const QString& suffix) {
    // The cut makes room for the suffix, but keeps at least one character of the name. Trimming
    // after the cut avoids two blanks when it falls just behind a word, as in "Food " + " 2".
    return name.left(std::max<qsizetype>(1, store::ListNameMax - suffix.size())).trimmed() + suffix;
}

}  // namespace

// Spells Russian and Ukrainian letters in Latin ones and passes all other characters through, so a
// mixed name keeps its digits and Latin words.
QString transliterated(const QString& text) {
    static const QHash<QChar, QString> latin = [] {
        // The two arrays run in parallel: the spelling at position i belongs to the letter at
        // position i, so a letter added to one needs its entry at the same place in the other. The
        // hard and soft signs have empty spellings and vanish.
        const char16_t* const cyrillic = u"абвгдеёжзийклмнопрстуфхцчшщъыьэюяіїєґ";
        const char* const spelled[] = {"a", "b",  "v",  "g",  "d",  "e",  "e",    "zh", "z", "i",
                                       "y", "k",  "l",  "m",  "n",  "o",  "p",    "r",  "s", "t",
                                       "u", "f",  "kh", "ts", "ch", "sh", "shch", "",   "y", "",
                                       "e", "yu", "ya", "i",  "yi", "ye", "g"};
        QHash<QChar, QString> map;
        for (int i = 0; cyrillic[i]; ++i)
            map.insert(QChar(cyrillic[i]), QString::fromLatin1(spelled[i]));
        return map;
    }();
    QString out;
    // The table holds "й" and "ё" as single characters. Without composing, "и" with a separate
    // breve would come out as "i" followed by a loose accent.
    const QString composed = text.normalized(QString::NormalizationForm_C);
    for (qsizetype i = 0; i < composed.size(); ++i) {
        const QChar c = composed[i];
        const auto it = latin.constFind(c.toLower());
        if (it == latin.constEnd()) {
            out += c;
            continue;
        }
        QString l = *it;
        if (c.isUpper() && !l.isEmpty()) {
            // "Щука" → "Shchuka", but "ЩИ" → "SHCHI".
            const bool wordUpper = i + 1 < composed.size() && composed[i + 1].isUpper();
            l = wordUpper ? l.toUpper() : l.left(1).toUpper() + l.mid(1);
        }
        out += l;
    }
    return out;
}

// Reads one renaming per line, old name to new. A line without a usable separator is reported by
// its number and the rest is still read; when an old name comes twice, the later line wins.
QHash<QString, QString> readNameMap(const QByteArray& content, QList<Problem>& problems) {
    QHash<QString, QString> map;
    const QStringList lines = QString::fromUtf8(content).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        // The mark goes before the tests below, or it would hide a "#" at the start of the file or
        // become part of the first old name.
        if (i == 0 && line.startsWith(QChar(0xFEFF))) line.remove(0, 1);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        // A tab is looked for first, so that names which contain "=" can be given too: in "a=b",
        // tab, "c" the old name is "a=b".
        qsizetype at = line.indexOf(QLatin1Char('\t'));
        if (at < 0) at = line.indexOf(QLatin1Char('='));
        if (at <= 0) {
            problems.append({i + 1, QStringLiteral("holds no \"OLD=NEW\" (or OLD, a tab, NEW)")});
            continue;
        }
        map.insert(line.left(at).trimmed(), line.mid(at + 1).trimmed());
    }
    return map;
}

// The order of the steps matters: the user's names, then the fallback name and Latin spelling,
// then splitting, and unique names last, so that the names made by the earlier steps are checked
// as well. `lists` refers to read.lists, so each change lands in the result. A problem added here
// makes planImport refuse the whole file, even with skipBad.
void applyListRules(ReadResult& read, const ListRules& rules) {
    QList<TextList>& lists = read.lists;
    // The user's names first: --name for a file of one list, OLD=NEW by the file's names.
    if (!rules.listName.isNull()) {
        if (lists.size() > 1)
            read.problems.append({0, QStringLiteral("holds %1 lists; --name names the list of a "
                                                    "file that holds one (--name OLD=NEW renames "
                                                    "one of many)")
                                         .arg(lists.size())});
        else if (lists.size() == 1)
            lists[0].name = rules.listName;
        else
            lists.append(TextList{0, rules.listName, {}});
    }
    // Collects the file's own names that were matched, since the lists no longer carry them
    // afterwards; a renaming not found here is reported after the loop.
    QSet<QString> renamed;
    for (TextList& l : lists) {
        const auto it = rules.renames.constFind(l.name);
        if (it != rules.renames.constEnd()) {
            renamed.insert(l.name);
            l.name = *it;
            // A name the user chose is kept as given, without transliteration; nameProblem judges
            // it later.
            continue;
        }
        if (l.name.isEmpty() && l.line >= 0) l.name = rules.baseName;
        if (hasCyrillicLetter(l.name)) {
            const QString latin = transliterated(l.name);
            read.notes.append({l.line, QStringLiteral("the list name \"%1\" is written \"%2\" in "
                                                      "Latin letters (--name OLD=NEW chooses "
                                                      "another)")
                                           .arg(shownInMessage(l.name), shownInMessage(latin))});
            l.name = latin;
        }
    }
    for (auto it = rules.renames.constBegin(); it != rules.renames.constEnd(); ++it)
        if (!renamed.contains(it.key()))
            read.problems.append(
                {0, QStringLiteral("holds no list named \"%1\" to be renamed").arg(it.key())});

    // A list of more than 99 pairs (a frequency list, a dictionary extract): lists of 99,
    // in the order of the file.
    QList<TextList> split;
    for (const TextList& l : lists) {
        if (l.pairs.size() <= store::MaxPairs) {
            split.append(l);
            continue;
        }
        // Division rounded up: with a maximum of 99, 250 pairs give (250 + 98) / 99 = 3 lists of
        // 99, 99 and 52, and 198 pairs give exactly 2. No part is ever empty, which the first()
        // below relies on.
        const int parts = int((l.pairs.size() + store::MaxPairs - 1) / store::MaxPairs);
        for (int k = 0; k < parts; ++k) {
            TextList part;
            part.pairs = l.pairs.mid(k * store::MaxPairs, store::MaxPairs);
            part.line = k == 0 ? l.line : part.pairs.first().line;
            part.name = withSuffix(l.name, QStringLiteral(" %1").arg(k + 1));
            split.append(part);
        }
        read.notes.append({l.line, QStringLiteral("the list \"%1\" has %2 word pairs; it becomes "
                                                  "%3 lists of at most %4, \"%5\" to \"%6\"")
                                       .arg(shownInMessage(l.name))
                                       .arg(l.pairs.size())
                                       .arg(parts)
                                       .arg(store::MaxPairs)
                                       .arg(split[split.size() - parts].name, split.last().name)});
    }
    lists = split;

    // A name met before (in the store, or earlier in the file) gets " (2)", " (3)", ...
    QSet<QString> taken(rules.existingNames.begin(), rules.existingNames.end());
    // Names are compared exactly, so "Food" and "food" do not clash.
    for (TextList& l : lists) {
        if (!taken.contains(l.name)) {
            taken.insert(l.name);
            continue;
        }
        QString unique;
        // Each try starts again from the list's own name, so suffixes do not pile up. If the store
        // has "Food" and the file brings it twice, the first becomes "Food (2)"; the second finds
        // that taken and becomes "Food (3)".
        for (int n = 2; unique.isEmpty() || taken.contains(unique); ++n)
            unique = withSuffix(l.name, QStringLiteral(" (%1)").arg(n));
        read.notes.append({l.line, QStringLiteral("a list \"%1\" is there already; this one is "
                                                  "named \"%2\"")
                                       .arg(shownInMessage(l.name), unique)});
        l.name = unique;
        taken.insert(unique);
    }
}

}  // namespace lists
