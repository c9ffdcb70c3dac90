// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/cyrillic.h"
#include "lists/peerformats.h"

#include <QHash>

namespace lists {

// Turns two-sided cards into lists of pairs: it counts the cards with Cyrillic letters on each
// side, settles which side is Russian, and then groups the cards by list name in the order they
// come. A column given in the options beats the counts, and one past 2 ends with a problem and no
// lists.
ReadResult listsOfCards(const QList<TwoSidedCard>& cards, const ReadOptions& options,
                        const QString (&sideNames)[2]) {
    ReadResult result;
    int counts[2] = {0, 0};
    for (const TwoSidedCard& c : cards) {
        counts[0] += hasCyrillicLetter(c.front) ? 1 : 0;
        counts[1] += hasCyrillicLetter(c.back) ? 1 : 0;
    }
    int russian = options.russianColumn - 1;
    if (russian > 1) {
        result.problems.append(
            {0, QStringLiteral("its cards have two sides; --russian-column takes 1 (%1) or 2 (%2)")
                    .arg(sideNames[0], sideNames[1])});
        return result;
    }
    if (russian < 0) {
        if (counts[0] == 0 && counts[1] == 0) {
            if (!cards.isEmpty())
                result.problems.append({0, QStringLiteral("neither side of its cards holds Russian "
                                                          "(Cyrillic) letters, so the file has no "
                                                          "Russian side")});
            return result;
        }
        // The side with more Cyrillic cards wins and a tie goes to the front: counts of 3 and 5
        // give 1, the back, while 4 and 4 give 0.
        russian = counts[1] > counts[0] ? 1 : 0;
    }
    if (!cards.isEmpty())
        result.notes.append({0, QStringLiteral("the Russian words are taken from %1, the native "
                                               "words from %2")
                                    .arg(sideNames[russian], sideNames[1 - russian])});
    // Maps a card's whole list name to an index in result.lists, so "A::Verbs" and "B::Verbs" stay
    // two lists though both are titled "Verbs".
    QHash<QString, int> listOf;
    for (const TwoSidedCard& c : cards) {
        if (c.front.trimmed().isEmpty() && c.back.trimmed().isEmpty()) continue;
        if (!listOf.contains(c.list)) {
            listOf.insert(c.list, int(result.lists.size()));
            result.lists.append(
                TextList{c.line, c.list.section(QStringLiteral("::"), -1).trimmed(), {}});
        }
        result.lists[listOf.value(c.list)].pairs.append(
            {c.line, russian == 0 ? c.back : c.front, russian == 0 ? c.front : c.back});
    }
    return result;
}

}  // namespace lists
