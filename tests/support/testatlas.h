// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A synthetic glyph atlas for pixel tests: every pixel of every cell (on the grid of top
// offset 17) has its own colour, red = GlyphCode, green = 60 + line, blue = 40 + 12 column,
// so a copied block shows exactly which atlas pixel landed where. Cell 150 is white, as
// the blank must be; the space between the cells is grey.
#include <QImage>

#include <array>
#include <cstdint>
#include <initializer_list>

namespace testatlas {

constexpr QRgb Grey = 0xffc8c8c8;

inline QImage SyntheticAtlas() {
    QImage atlas(483, 176, QImage::Format_RGB32);
    atlas.fill(Grey);
    for (int code = 0; code <= 164; ++code) {
        const int left = (code % 33) * 14 + 4;
        const int top = (code / 33) * 27 + 17;
        for (int line = 0; line < 27; ++line)
            for (int col = 0; col < 14; ++col) {
                if (top + line >= atlas.height()) continue;
                const QRgb c =
                    code == 150 ? qRgb(255, 255, 255) : qRgb(code, 60 + line, 40 + 12 * col);
                atlas.setPixel(left + col, top + line, c);
            }
    }
    return atlas;
}

// The atlas pixel that lands at (dx, dy) of a copied cell, by the cell formula:
// left = (code mod 33) * 14 + 4, top = (code div 33) * 27 + topOffset.
inline QRgb CellPixel(const QImage& atlas, int code, int topOffset, int dx, int dy) {
    return atlas.pixel((code % 33) * 14 + 4 + dx, (code / 33) * 27 + topOffset + dy);
}

// True when the block of `image` at (left, top), clipped to the image, is the cell `code`.
inline bool HoldsCell(const QImage& image, const QImage& atlas, int code, int topOffset, int left,
                      int top, int lines = 27) {
    for (int dy = 0; dy < lines; ++dy)
        for (int dx = 0; dx < 14; ++dx) {
            const int x = left + dx, y = top + dy;
            if (!image.rect().contains(x, y)) continue;
            if (image.pixel(x, y) != CellPixel(atlas, code, topOffset, dx, dy)) return false;
        }
    return true;
}

// True when every pixel of `r` (clipped to the image) has the colour `c`.
inline bool AllOf(const QImage& image, QRect r, QRgb c) {
    r &= image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixel(x, y) != c) return false;
    return true;
}

inline bool AnyOf(const QImage& image, QRect r, QRgb c) {
    r &= image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixel(x, y) == c) return true;
    return false;
}

// A GlyphWord of `codes`, BlankGlyph (150) in the places after them.
inline std::array<int32_t, 25> Word(std::initializer_list<int> codes) {
    std::array<int32_t, 25> w;
    w.fill(150);
    int i = 0;
    for (int c : codes) w[i++] = c;
    return w;
}

}  // namespace testatlas
