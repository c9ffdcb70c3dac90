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

// Each picture is drawn at `scale` device pixels to a layout pixel (its devicePixelRatio):
// at 1 the files in resources/; above, the same layout with letters and curves drawn at
// that resolution.
// 483 x 176: the 165 cells of the atlas, white background, and the caption below the grid.
QImage DrawAtlasPicture(int scale = 1);
// 416 x 180: the 48 keys of the Swedish keyboard with the letter each one types; the
// letters are copied from `atlas` (of the same scale).
QImage DrawKeyboardPicture(const QImage& atlas, int scale = 1);
// 15 x 28: a black arrow up or down in a black frame on light blue.
QImage DrawArrowPicture(bool up, int scale = 1);

struct GeneratedPicture {
    QString fileName;  // under resources/
    QImage image;      // Format_RGB32
};
// Every generated picture, in the order they depend on each other.
std::vector<GeneratedPicture> DrawAllPictures();

}  // namespace glyphs
