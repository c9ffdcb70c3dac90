// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Russian words between Cyrillic text and the GlyphWords the store keeps: a letter becomes
// the atlas cell that typing it gives, and back.
#include "store/records.h"

#include <QString>

namespace lists {

struct RussianWord {
    store::GlyphWord word = store::blankGlyphWord();
    QString error;        // empty when the text could be converted
    int stressMarks = 0;  // dropped
    int capitals = 0;     // made lower case
    bool ok() const { return error.isEmpty(); }
};

// Each letter gets the code its key types without a modifier (so щ is always the cell of
// its digit key), a blank BlankGlyph, and "! ? - , ." their keys' codes. Capitals are
// lowered, a hyphen or dash of another code point becomes "-", a stress mark is dropped,
// blanks at both ends are dropped. Anything else (a Latin letter, a digit, any other sign),
// an empty word or one of more than 25 places is an error that says what is wrong.
RussianWord toGlyphWord(const QString& text);

struct CyrillicText {
    QString text;        // the word, its trailing blanks dropped
    int unwritable = 0;  // places that show a symbol, not a letter (typed with Shift)
};
// The Cyrillic letters of a stored word; a place without a letter is written as the
// symbol its cell shows (♣ ♠ ♥ ♦, or a blank for an empty cell) and counted.
CyrillicText toCyrillic(const store::GlyphWord& word);

// True when the text holds at least one Cyrillic letter.
bool hasCyrillicLetter(const QString& text);

// A word of the user's file as a message quotes it: whole up to 40 characters, else its
// beginning and "...", so that a line of megabytes does not become a message as long.
QString shownInMessage(const QString& text);

}  // namespace lists
