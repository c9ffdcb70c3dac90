// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every atlas cell shows, row by row (33 cells a row, UTF-8): a letter or mark in
// black, a suit symbol, or nothing (·). The layout follows the Swedish keyboard: plain keys,
// Shift, Alt/Ctrl on the number row, and the spare cells at the end. Plain text only, so
// that the picture generator and the word-list converters read the same table.

namespace glyphs {

inline const char* const AtlasCells[5] = {
    "♣ёщжэюьъ!?-♣яшертыуиоп♣щасдфгчйкл", "♣♣♣♣зхцвбнм,.♣♠♠♠♥♦♠♠♠♣♠♠♠♠♠♠♠♠♠♠",
    "♠♠♠♠♠♥♦♠♠♠♠♠♠♥♦♠♠♠♣♠♠♠♥♦♠♠♠♠♠♣♠♠♠", "♠♠♠♣♠♠♣♠♠♠♠♠♠♠♠♠♣♠♠♠♠♠♠♠♠♠♠♣♠♠♠♠♠",
    "♠♣♠♠♠♠♠♥♦♠♠♥♦♠♠··················",
};

}  // namespace glyphs
