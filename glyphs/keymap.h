// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The phonetic key-to-glyph map: Windows virtual-key code x shift level -> GlyphCode.
// Plain C++ (no pictures), so that programs without a display can use it.
#include <cstdint>

namespace glyphs {

constexpr int NoGlyph = 4711;  // a key that types nothing

// 0 none, 1 Shift alone, 2 Alt (with or without Shift), 3 Ctrl (with anything; AltGr).
int ShiftLevel(bool shift, bool alt, bool ctrl);

class KeyGlyphMap {
public:
    KeyGlyphMap();  // fills the whole table
    // The GlyphCode for `code` at `level`; NoGlyph (4711) when the key types nothing,
    // also for codes or levels outside the table.
    int16_t lookup(int code, int level) const;

private:
    int16_t table_[256][4];
};

}  // namespace glyphs
