// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The glyph atlas: one picture of 483 x 176 pixels whose 14 x 27 cells are the Russian
// letters and the symbols the program types. A letter is the number of its cell.
#include "glyphs/keymap.h"
#include "store/records.h"

#include <QImage>
#include <QRect>

namespace glyphs {

using store::BlankGlyph;
using store::GlyphWord;
constexpr int CellWidth = 14;
constexpr int CellHeight = 27;
constexpr int CellsPerRow = 33;
constexpr int AtlasWidth = 483;
constexpr int AtlasHeight = 176;
constexpr int TopOffsetEditorTest = 17;  // list editor and test screen
constexpr int TopOffsetShow = 16;        // show screen

// The source rectangle of a cell: left = (code mod 33) * 14 + 4,
// top = (code div 33) * 27 + topOffset, 14 x 27 pixels.
QRect GlyphCellRect(int code, int topOffset);

// Copies the cell of `code` from `atlas` onto `target` at (left, top), pixel for pixel
// (white pixels too: no blending, no scaling). A code outside 0..164 copies a white cell,
// so nothing is ever read from outside the picture. Places are layout pixels; an atlas of
// the target's scale is copied device pixel for device pixel.
void CopyGlyphCell(const QImage& atlas, int code, int topOffset, QImage& target, int left, int top);

// Copies all 25 places of `word`: place i goes to (x0 + 14 i, y0).
void DrawGlyphWord(const QImage& atlas, const GlyphWord& word, int topOffset, QImage& target,
                   int x0, int y0);

// Device pixels to a pixel of the screens' layout: 1 on an ordinary screen, 2 or 3 on a
// desktop scaled to 200 % or 300 %. Every place and size above is in layout pixels; the
// pictures are made with this many device pixels to each (QImage::devicePixelRatio), so
// their glyphs are drawn at the screen's resolution instead of being enlarged. Fixed at
// the first call (the highest ratio of the screens then, whole, at least 1).
int PictureScale();
// The whole device pixel ratio of a picture (1, 2, 3 ...).
int ScaleOf(const QImage& picture);
// A white picture of `size` layout pixels at `scale` (Format_RGB32).
QImage MakeScaledPicture(QSize size, int scale);
// The same pixels seen as a picture of ratio 1, to draw on in device pixels. It shares
// the memory of `picture`, which must outlive it.
QImage DevicePixels(QImage& picture);
// The size of a picture in layout pixels.
QRect LayoutRect(const QImage& picture);

// The atlas picture at PictureScale (Format_RGB32): at 1 the one built into the program,
// else drawn once from the bundled fonts.
QImage LoadGlyphAtlas();
// The keyboard picture of the phonetic key map, 416 x 180, at PictureScale.
QImage LoadKeyboardPicture();
// The row arrow of the list editor and test screens, 15 x 28, pointing up or down, at
// PictureScale.
QImage LoadArrowPicture(bool up);

}  // namespace glyphs
