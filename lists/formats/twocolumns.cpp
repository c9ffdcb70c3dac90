// SPDX-License-Identifier: GPL-3.0-or-later
// The two-column files, TSV and CSV, once their lines are records: the Russian column
// found by its letters, column titles, #list: lines.
#include "lists/cyrillic.h"
#include "lists/formats/shared.h"

#include <QRegularExpression>

namespace lists::formats {
namespace {

// "Title:", "Author:", "License:" and the like (in the user's language, as the KDE
// vocabulary library writes them above the words of a CSV file): the key, lower case,
// without its colon; empty for a line of words.
QString headerKey(const QStringList& f) {
    static const QRegularExpression key(QStringLiteral("^\\p{L}{2,20}:$"));
    if (f.isEmpty() || f.size() > 2 || !key.match(f[0].trimmed()).hasMatch()) return QString();
    return f[0].trimmed().chopped(1).toLower();
}

bool isTitleKey(const QString& key) {
    static const QStringList titles = {
        QStringLiteral("title"),  QStringLiteral("titel"),    QStringLiteral("titre"),
        QStringLiteral("título"), QStringLiteral("titolo"),   QStringLiteral("tytuł"),
        QStringLiteral("titul"),  QStringLiteral("название"), QStringLiteral("заголовок")};
    return titles.contains(key);
}

}  // namespace

ReadResult readTwoColumns(const QList<Record>& records, const ReadOptions& options,
                          const QString& separatorName, QList<Problem> problems) {
    ReadResult result;
    result.problems = problems;
    if (options.russianColumn > 2) {
        result.problems.append(
            {0, QStringLiteral("the Russian words cannot be in column %1: the file has two "
                               "columns (--russian-column takes 1 or 2 here)")
                    .arg(options.russianColumn)});
        return result;
    }

    // The Russian column is the one whose words have Russian letters.
    int cyr[2] = {0, 0};
    bool header = true;  // the lines before the first of words
    for (const Record& r : records) {
        if (r.isDirective()) continue;
        const QStringList f = r.usedFields();
        if (header && (f.isEmpty() || !headerKey(f).isEmpty())) continue;
        header = false;
        if (f.size() != 2) continue;
        for (int c = 0; c < 2; ++c)
            if (hasCyrillicLetter(f[c])) ++cyr[c];
    }
    int russian = options.russianColumn;
    if (russian == 0) {
        if (cyr[0] == 0 && cyr[1] == 0) {
            bool anyPair = false;
            for (const Record& r : records)
                if (!r.isDirective() && r.usedFields().size() == 2) anyPair = true;
            if (anyPair) {
                result.problems.append(
                    {0, QStringLiteral("neither column holds Russian (Cyrillic) letters, so the "
                                       "file has no Russian side")});
                return result;
            }
            russian = 2;
        } else {
            russian = cyr[1] >= cyr[0] ? 2 : 1;
            if (russian == 1)
                result.notes.append({0, QStringLiteral("the Russian words are taken from column "
                                                       "1, the native words from column 2")});
        }
    }
    const int ru = russian - 1;
    const int nat = 1 - ru;

    // A file whose every cell is quoted (a spreadsheet's "quote all text cells") says
    // nothing by its quotes; elsewhere a quoted cell keeps the blanks at its ends.
    bool allQuoted = true;
    for (const Record& r : records)
        for (int c = 0; c < r.fields.size() && allQuoted; ++c)
            if (!r.isDirective() && !r.fields[c].isEmpty() && !r.isQuoted(c)) allQuoted = false;

    TextList* current = nullptr;
    bool firstPair = true;
    QString title;
    for (const Record& r : records) {
        if (r.isDirective()) {
            if (r.raw.startsWith(QLatin1String("#list:"))) {
                TextList list;
                list.line = r.line;
                list.name = r.raw.mid(6).trimmed();
                if (list.name.isEmpty())
                    result.problems.append({r.line, QStringLiteral("the list has no name")});
                result.lists.append(list);
                current = &result.lists.last();
            }
            continue;  // other lines beginning with '#' are comments
        }
        const QStringList f = r.usedFields();
        if (f.isEmpty()) continue;  // a blank line
        if (firstPair && !current) {
            if (const QString key = headerKey(f); !key.isEmpty()) {
                if (isTitleKey(key) && f.size() == 2) title = f[1].trimmed();
                result.notes.append(
                    {r.line, isTitleKey(key) && f.size() == 2
                                 ? QStringLiteral("\"%1\" is taken as the name of the list")
                                       .arg(shownInMessage(title))
                                 : QStringLiteral("the line \"%1\" is a header line, not a word "
                                                  "pair")
                                       .arg(shownInMessage(f.join(QLatin1Char(' '))))});
                continue;
            }
        }
        if (f.size() == 1) {
            result.badLines.append(
                {r.line, QStringLiteral("holds one word, \"%1\"; a line holds the native word and "
                                        "the Russian word, separated by %2")
                             .arg(f[0].left(40), separatorName)});
            firstPair = false;
            continue;
        }
        if (f.size() > 2) {
            result.badLines.append(
                {r.line, QStringLiteral("holds %1 columns; a line holds two, the native word and "
                                        "the Russian word, separated by %2")
                             .arg(r.used)
                             .arg(separatorName)});
            firstPair = false;
            continue;
        }
        // Titles: a first line without Russian letters, or one that names the Russian column
        // in Russian ("Английский,Русский": a native word in Cyrillic cannot be stored).
        const bool latinTitles =
            options.russianColumn == 0 && !hasCyrillicLetter(f[0]) && !hasCyrillicLetter(f[1]);
        const bool russianTitles =
            hasCyrillicLetter(f[nat]) && isRussianIdentifier(QString(), f[ru]);
        if (firstPair && (latinTitles || russianTitles)) {
            firstPair = false;
            result.notes.append({r.line, QStringLiteral("\"%1\" and \"%2\" are taken as the "
                                                        "titles of the columns, not as a word pair")
                                             .arg(f[0].left(40), f[1].left(40))});
            continue;
        }
        firstPair = false;
        if (!current) {
            result.lists.append(TextList{r.line, title, {}});
            current = &result.lists.last();
        }
        current->pairs.append({r.line, f[nat], f[ru], r.isQuoted(nat) && !allQuoted});
    }
    return result;
}

}  // namespace lists::formats
