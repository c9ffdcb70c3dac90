// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/formats/twosided.h"
#include "lists/cyrillic.h"
#include "lists/formats/shared.h"

#include <QHash>
#include <QMap>

namespace lists::formats {

// Turns two-sided cards into word lists in two passes. The first counts, for each kind, the cards
// with Cyrillic on either side and settles which side is Russian; the second files the cards under
// their lists, native side before Russian. No card can be placed until all are counted, since a
// kind's side depends on its whole count.
ReadResult listsOfCards(const QList<TwoSidedCard>& cards, const ReadOptions& options,
                        const QString (&sideNames)[2]) {
    ReadResult result;
    if (options.russianColumn > 2) {
        result.problems.append(
            {0, QStringLiteral("its cards have two sides; --russian-column takes 1 (%1) or 2 (%2)")
                    .arg(sideNames[0], sideNames[1])});
        return result;
    }
    QMap<QString, std::pair<int, int>> counts;  // Russian fronts and backs of each kind
    for (const TwoSidedCard& c : cards) {
        auto& k = counts[c.kind];
        k.first += hasCyrillicLetter(c.front) ? 1 : 0;
        k.second += hasCyrillicLetter(c.back) ? 1 : 0;
    }
    QHash<QString, int> russianOf;
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        // Columns 1 and 2 become the side indexes 0 and 1; a column of 0 becomes -1, which leaves
        // the choice to the counts. With 3 Russian fronts and 5 Russian backs the back is taken; a
        // tie of 4 and 4 takes the front.
        int russian = options.russianColumn - 1;
        if (russian < 0 && (it->first > 0 || it->second > 0))
            russian = it->second > it->first ? 1 : 0;
        // A kind without Cyrillic gets no entry, and the second pass reports its cards as bad
        // lines.
        if (russian < 0) continue;
        russianOf.insert(it.key(), russian);
        const QString whose =
            it.key().isEmpty() ? QString() : QStringLiteral(" of the %1 cards").arg(it.key());
        result.notes.append({0, QStringLiteral("the Russian words%1 are taken from %2, the native "
                                               "words from %3")
                                    .arg(whose, sideNames[russian], sideNames[1 - russian])});
    }
    if (russianOf.isEmpty()) {
        if (!cards.isEmpty())
            result.problems.append({0, QStringLiteral("neither side of its cards holds Russian "
                                                      "(Cyrillic) letters, so the file has no "
                                                      "Russian side")});
        return result;
    }
    QHash<QString, int> listOf;
    for (const TwoSidedCard& c : cards) {
        if (c.front.trimmed().isEmpty() && c.back.trimmed().isEmpty()) continue;
        if (!russianOf.contains(c.kind)) {
            result.badLines.append(
                {c.line, QStringLiteral("neither side of this card holds Russian letters (nor of "
                                        "any other %1 card)")
                             .arg(c.kind)});
            continue;
        }
        if (!listOf.contains(c.list)) {
            listOf.insert(c.list, int(result.lists.size()));
            // Only the last part of a "::" path is shown, but lists are told apart by the full
            // path: "A::Food" and "B::Food" stay two lists named "Food".
            result.lists.append(
                TextList{c.line, c.list.section(QStringLiteral("::"), -1).trimmed(), {}});
        }
        const bool front = russianOf.value(c.kind) == 0;
        result.lists[listOf.value(c.list)].pairs.append(
            {c.line, front ? c.back : c.front, front ? c.front : c.back});
    }
    return result;
}

}  // namespace lists::formats
