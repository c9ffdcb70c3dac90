// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Draws the pictures kept in resources/ (the glyph atlas, the phonetic keyboard and the
// two row arrows) from the bundled font. tools/gen_pictures writes them; a test draws them
// again and compares, so the committed files always match this code.
// Needs a QGuiApplication (the font).
#include <QImage>
#include <QString>

#include <vector>

namespace glyphs {

// 483 x 176: the 165 cells of the atlas, white background, and the caption below the grid.
QImage DrawAtlasPicture();
// 416 x 180: the 48 keys of the Swedish keyboard with the letter each one types; the
// letters are copied from `atlas`.
QImage DrawKeyboardPicture(const QImage& atlas);
// 15 x 28: a black arrow up or down in a black frame on light blue.
QImage DrawArrowPicture(bool up);

struct GeneratedPicture {
    QString fileName;  // under resources/
    QImage image;      // Format_RGB32
};
// Every generated picture, in the order they depend on each other.
std::vector<GeneratedPicture> DrawAllPictures();

}  // namespace glyphs
