// SPDX-License-Identifier: GPL-3.0-or-later
#include "glyphs/keymap.h"

#include "store/records.h"

namespace glyphs {
namespace {

using store::BlankGlyph;

// The 47 character keys of a Swedish keyboard, row by row, left to right, as Windows
// virtual-key codes. A key's place in this order is its atlas cell without a modifier,
// and 47 + place with Shift; the atlas is laid out in the same order.
constexpr int KeyboardOrder[47] = {
    220, 49, 50, 51, 52, 53, 54, 55, 56,  57,  48,  187,  // § 1 .. 9 0 +
    81,  87, 69, 82, 84, 89, 85, 73, 79,  80,  221, 186,  // Q .. P å ¨
    65,  83, 68, 70, 71, 72, 74, 75, 76,  192, 222, 191,  // A .. L ö ä '
    226, 90, 88, 67, 86, 66, 78, 77, 188, 190, 189,       // < Z .. M , . -
};
constexpr int NumberRowKeys = 12;
constexpr int ShiftedCells = 47;
constexpr int AltCtrlCells = 94;

}  // namespace

int ShiftLevel(bool shift, bool alt, bool ctrl) {
    if (ctrl) return 3;
    if (alt) return 2;
    if (shift) return 1;
    return 0;
}

KeyGlyphMap::KeyGlyphMap() {
    for (auto& row : table_)
        for (int16_t& entry : row) entry = NoGlyph;

    for (int p = 0; p < 47; ++p) {
        int16_t* row = table_[KeyboardOrder[p]];
        row[0] = int16_t(p);
        row[1] = int16_t(ShiftedCells + p);
        if (p < NumberRowKeys) row[2] = row[3] = int16_t(AltCtrlCells + p);
    }

    // Keys whose cells in the order show a club on the keyboard picture but type symbols
    // from the spare cells at the end of the atlas.
    auto set = [this](int code, int plain, int shifted) {
        table_[code][0] = int16_t(plain);
        table_[code][1] = int16_t(shifted);
    };
    set(186, 145, 146);    // ¨
    set(222, 143, 144);    // ä
    set(191, 141, 142);    // '
    set(219, 137, 138);    // ´, not part of the order
    table_[188][1] = 139;  // Shift+comma
    table_[190][1] = 140;  // Shift+full stop

    for (int16_t& entry : table_[8]) entry = int16_t(BlankGlyph);  // Backspace, every level
    table_[32][0] = int16_t(BlankGlyph);                           // Space, no modifier only
}

int16_t KeyGlyphMap::lookup(int code, int level) const {
    if (code < 0 || code > 255 || level < 0 || level > 3) return NoGlyph;
    return table_[code][level];
}

}  // namespace glyphs
