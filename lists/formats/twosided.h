// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The files of other flash-card programs whose cards have two sides: Mnemosyne's exports
// (the *.cards zip of Mnemosyne 2 and the XML of Mnemosyne 1), Pauker's lessons (.pau.gz,
// .pau) and (K)WordQuiz's WQL, their readers in shared.h. Which side is Russian is found
// by its letters (or ReadOptions::russianColumn: 1 the front, 2 the back).
#include "lists/formats.h"

namespace lists::formats {

// A card of such a file, before its Russian side is known.
struct TwoSidedCard {
    int line = 0;
    QString list;  // the list it belongs to ("" : the file's one list)
    QString front, back;
    QString kind;  // cards of one kind have their Russian on the same side ("": one kind)
};
// The lists of the cards (in the order their lists first come), the Russian side (for each
// kind of card) being the one whose cards hold Russian letters more often; `sideNames` name
// the two sides in the notes ("the question", "the answer").
ReadResult listsOfCards(const QList<TwoSidedCard>& cards, const ReadOptions& options,
                        const QString (&sideNames)[2]);

}  // namespace lists::formats
