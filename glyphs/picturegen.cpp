// SPDX-License-Identifier: GPL-3.0-or-later
#include "glyphs/picturegen.h"

#include "glyphs/atlas.h"
#include "glyphs/atlascells.h"
#include "glyphs/fonts.h"

#include <QFontMetrics>
#include <QPainter>

namespace glyphs {
namespace {

// The suit symbols as solid shapes, in cell columns 0..13 (centred on column 6, like the
// letters) and cell rows counted from the top of a cell on the list editor grid.
struct Shape {
    QRgb colour;
    // Offset of the bitmap inside its cell. The left offset grows as the shape narrows (0 for 13
    // columns, 1 for 11, 2 for 9), which keeps the middle on column 6.
    int left, top;
    // One string per pixel row, # for ink. drawShape reads each string up to its terminating zero,
    // so no width is stored.
    std::vector<const char*> rows;
};

const Shape Club{qRgb(0x00, 0x80, 0x00),
                 0,
                 6,
                 {
                     ".....###.....",  //  6
                     "....#####....", "...#######...", "...#######...",
                     "...#######...",  // 10
                     ".###########.", "#############", "#############", "#############",
                     ".###########.",  // 15
                     "..###.#.###..", "......#......", ".....###.....",
                     "...#######...",  // 19
                 }};
const Shape Spade{qRgb(0xFF, 0x00, 0x00),
                  1,
                  6,
                  {
                      ".....#.....",  //  6
                      "....###....", "...#####...", "..#######..",
                      ".#########.",  // 10
                      "###########", "###########", "###########", ".#########.",
                      "..##.#.##..",  // 15
                      ".....#.....", "....###....",
                      "..#######..",  // 18
                  }};
const Shape Heart{qRgb(0x80, 0x00, 0xFF),
                  1,
                  9,
                  {
                      ".###...###.",  //  9
                      "#####.#####",  // 10
                      "###########", "###########", "###########", ".#########.",
                      "..#######..",  // 15
                      "...#####...", "....###....",
                      ".....#.....",  // 18
                  }};
const Shape Diamond{qRgb(0x00, 0x00, 0x00),
                    2,
                    9,
                    {
                        "....#....",  //  9
                        "...###...",  // 10
                        "..#####..", ".#######.", "#########", ".#######.",
                        "..#####..",  // 15
                        "...###...",
                        "....#....",  // 17
                    }};

// Sets only the # pixels and leaves the others as they are, so the background must be painted
// before the call.
void drawShape(QImage& img, const Shape& s, int cellLeft, int cellTop) {
    for (int r = 0; r < int(s.rows.size()); ++r)
        for (int c = 0; s.rows[r][c]; ++c)
            if (s.rows[r][c] == '#')
                img.setPixel(cellLeft + s.left + c, cellTop + s.top + r, s.colour);
}

// Lower-case letters sit on cell row 19 (the last row of their body); the text origin is
// the baseline, one row below the ink.
constexpr int BaselineBelowCellTop = 20;

QFont glyphFont() {
    return pictureFont(QStringLiteral("Courier New"), 24);
}

// The four suits come from the bitmaps above, in their own colours whatever the pen is. 0x00B7
// stands for a cell that stays blank. Other characters go through the painter, so its font and pen
// must be set before the call.
void drawAtlasCell(QImage& img, QPainter& p, QChar ch, int cellLeft, int cellTop) {
    switch (ch.unicode()) {
        case 0x2663:
            drawShape(img, Club, cellLeft, cellTop);
            return;
        case 0x2660:
            drawShape(img, Spade, cellLeft, cellTop);
            return;
        case 0x2665:
            drawShape(img, Heart, cellLeft, cellTop);
            return;
        case 0x2666:
            drawShape(img, Diamond, cellLeft, cellTop);
            return;
        case 0x00B7:
            return;
        default:
            p.drawText(cellLeft, cellTop + BaselineBelowCellTop, QString(ch));
    }
}

constexpr QRgb Black = qRgb(0, 0, 0);

// Both ends are included here and in vline and fill: 0 to 14 sets 15 pixels. An end smaller than
// the start draws nothing.
void hline(QImage& img, int x0, int x1, int y, QRgb c) {
    for (int x = x0; x <= x1; ++x) img.setPixel(x, y, c);
}
void vline(QImage& img, int x, int y0, int y1, QRgb c) {
    for (int y = y0; y <= y1; ++y) img.setPixel(x, y, c);
}
void fill(QImage& img, int x0, int y0, int x1, int y1, QRgb c) {
    for (int y = y0; y <= y1; ++y) hline(img, x0, x1, y, c);
}

// A key: black outline around a face of 26 x 30 pixels, corners cut by one pixel.
constexpr int KeyWidth = 28, KeyHeight = 32, KeyPitch = 30;

// The face is filled first because the four single pixels set last lie on its corners; filling
// later would erase them. The outermost three pixels at each corner are never written and keep the
// background, which makes the key look rounded.
void drawKeyOutline(QImage& img, int x, int y, QRgb face) {
    fill(img, x + 1, y + 1, x + KeyWidth - 2, y + KeyHeight - 2, face);
    hline(img, x + 2, x + KeyWidth - 3, y, Black);
    hline(img, x + 2, x + KeyWidth - 3, y + KeyHeight - 1, Black);
    vline(img, x, y + 2, y + KeyHeight - 3, Black);
    vline(img, x + KeyWidth - 1, y + 2, y + KeyHeight - 3, Black);
    img.setPixel(x + 1, y + 1, Black);
    img.setPixel(x + KeyWidth - 2, y + 1, Black);
    img.setPixel(x + 1, y + KeyHeight - 2, Black);
    img.setPixel(x + KeyWidth - 2, y + KeyHeight - 2, Black);
}

struct Key {
    // Cells are numbered row by row across the atlas, as in DrawAtlasPicture, so a change to the
    // cell order there needs new numbers here.
    int glyph;          // atlas cell of the letter; -1: the key types no letter
    const char* label;  // the Latin letter or digit of the key
    const char* above;  // printed above it (the keys that trade places on German keyboards)
};
// DrawKeyboardPicture tests for the negative glyph before it reads the labels, so they can stay
// empty.
constexpr Key NoLetter{-1, "", ""};

struct KeyRow {
    // Top left corner of the first key; the others follow at KeyPitch. The twelfth key of the
    // third row starts at 52 + 30 * 11 = 382 and ends at column 409, so a thirteenth would run
    // past the 416-pixel picture.
    int left, top;
    std::vector<Key> keys;
};

const KeyRow KeyRows[4] = {
    {8,
     18,
     {NoLetter,
      {1, "1", ""},
      {2, "2", ""},
      {3, "3", ""},
      {4, "4", ""},
      {5, "5", ""},
      {6, "6", ""},
      {7, "7", ""},
      {8, "8", ""},
      {9, "9", ""},
      {10, "0", ""},
      NoLetter,
      NoLetter}},
    {43,
     55,
     {{12, "Q", ""},
      {13, "W", ""},
      {14, "E", ""},
      {15, "R", ""},
      {16, "T", ""},
      {17, "Y", "Z"},
      {18, "U", ""},
      {19, "I", ""},
      {20, "O", ""},
      {21, "P", ""},
      NoLetter,
      NoLetter}},
    {52,
     92,
     {{24, "A", ""},
      {25, "S", ""},
      {26, "D", ""},
      {27, "F", ""},
      {28, "G", ""},
      {29, "H", ""},
      {30, "J", ""},
      {31, "K", ""},
      {32, "L", ""},
      NoLetter,
      NoLetter,
      NoLetter}},
    {38,
     129,
     {NoLetter,
      {37, "Z", "Y"},
      {38, "X", ""},
      {39, "C", ""},
      {40, "V", ""},
      {41, "B", ""},
      {42, "N", ""},
      {43, "M", ""},
      {44, "", ""},
      {45, "", ""},
      NoLetter}},
};

// The Latin labels of a key: ink right-aligned on column `right`, bottom on row `bottom`.
constexpr int LabelRight = 25, LabelBottom = 28, LabelAboveBottom = 17;

// The ink rectangle is relative to the text origin, so subtracting its right and bottom edges
// moves the ink itself, not the advance width, onto the wanted column and row. With ink.right() 7
// and right 33 the text starts at 26.
void drawLabel(QPainter& p, const QFontMetrics& fm, const QString& text, int right, int bottom) {
    const QRect ink = fm.tightBoundingRect(text);
    p.drawText(right - ink.right(), bottom - ink.bottom(), text);
}

}  // namespace

QImage DrawAtlasPicture() {
    loadBundledFonts();
    QImage img(AtlasWidth, AtlasHeight, QImage::Format_RGB32);
    img.fill(Qt::white);

    // Decoration below the grid, outside every cell in use.
    const QRgb margin = qRgb(0xBF, 0xBF, 0xBF);
    fill(img, 0, 0, AtlasWidth - 1, 1, margin);
    fill(img, 0, 0, 1, AtlasHeight - 1, margin);
    // The bottom band is three rows high and stops at column 201, unlike the top and left bands,
    // which run the full length.
    fill(img, 0, AtlasHeight - 3, 201, AtlasHeight - 1, margin);
    hline(img, 3, 362, 158, Black);
    hline(img, 377, 482, 158, Black);

    QPainter p(&img);
    p.setPen(Qt::black);
    QFont caption = pictureFont(QStringLiteral("Courier New"), 12);
    caption.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setFont(caption);
    p.drawText(8, 169, QStringLiteral("font 18 courier new"));

    // This replaces the caption font, whose extra letter spacing was set on its own copy and does
    // not reach the glyphs.
    p.setFont(glyphFont());
    for (int r = 0; r < 5; ++r) {
        const QString row = QString::fromUtf8(AtlasCells[r]);
        // The loop below takes one QChar per cell, so each string must decode to exactly
        // CellsPerRow UTF-16 units; a character outside the basic plane would count as two.
        Q_ASSERT(row.size() == CellsPerRow);
        for (int c = 0; c < CellsPerRow; ++c) {
            // Asking GlyphCellRect for the position keeps drawing on the same grid that
            // DrawKeyboardPicture names when it copies cells with TopOffsetEditorTest.
            const QRect cell = GlyphCellRect(r * CellsPerRow + c, TopOffsetEditorTest);
            drawAtlasCell(img, p, row[c], cell.left(), cell.top());
        }
    }
    return img;
}

// Each key is built from the back to the front: outline and face, then the atlas cell, then the
// grey labels. The atlas must have the layout made by DrawAtlasPicture.
QImage DrawKeyboardPicture(const QImage& atlas) {
    loadBundledFonts();
    QImage img(416, 180, QImage::Format_RGB32);
    img.fill(qRgb(0xC0, 0xC0, 0xC0));
    hline(img, 0, img.width() - 1, 0, Black);
    hline(img, 0, img.width() - 1, img.height() - 1, Black);
    vline(img, 0, 0, img.height() - 1, Black);
    vline(img, img.width() - 1, 0, img.height() - 1, Black);

    const QFont labelFont = pictureFont(QStringLiteral("Verdana"), 9);
    // The metrics must come from the same font the painter uses below, or the labels would miss
    // their right and bottom edges.
    const QFontMetrics fm(labelFont);
    for (const KeyRow& row : KeyRows) {
        for (int i = 0; i < int(row.keys.size()); ++i) {
            const Key& key = row.keys[i];
            const int x = row.left + KeyPitch * i, y = row.top;
            if (key.glyph < 0) {
                drawKeyOutline(img, x, y, qRgb(0xDA, 0xDA, 0xDA));
                // Subtracting Club.top cancels the offset drawShape adds, so the club covers rows
                // y + 9 to y + 22 and leaves nine rows of the key free above and below.
                drawShape(img, Club, x + 7, y + 9 - Club.top);
                continue;
            }
            drawKeyOutline(img, x, y, qRgb(0xFF, 0xFF, 0xFF));
            CopyGlyphCell(atlas, key.glyph, TopOffsetEditorTest, img, x + 2, y + 1);
            // The painter lives for one key only, so it has ended before the next outline is
            // written straight into the image.
            QPainter p(&img);
            p.setFont(labelFont);
            p.setPen(QColor(0x80, 0x80, 0x80));
            const QString label = QLatin1String(key.label), above = QLatin1String(key.above);
            drawLabel(p, fm, label, x + LabelRight, y + LabelBottom);
            // Only the keys Y and Z have a second label; it sits 11 rows higher, on the same right
            // edge.
            if (!above.isEmpty()) drawLabel(p, fm, above, x + LabelRight, y + LabelAboveBottom);
        }
    }
    return img;
}

// Only the upward arrow is drawn; the downward one is its mirror image.
QImage DrawArrowPicture(bool up) {
    QImage img(15, 28, QImage::Format_RGB32);
    img.fill(qRgb(0xC4, 0xC4, 0xFF));
    hline(img, 0, 14, 0, Black);
    hline(img, 0, 14, 27, Black);
    vline(img, 0, 0, 27, Black);
    vline(img, 14, 0, 27, Black);
    // Head of 6 rows from a point to 11 pixels, then a shaft 3 pixels wide.
    for (int i = 0; i < 6; ++i) hline(img, 7 - i, 7 + i, 5 + i, Black);
    fill(img, 6, 11, 8, 22, Black);
    // A vertical flip sends row r to 27 - r. The arrow fills rows 5 to 22, so it keeps those rows
    // and only its tip moves, from 5 to 22; the frame maps onto itself.
    return up ? img : img.mirrored(false, true);
}

// The atlas is drawn once and serves both as a result and as the source of the keyboard's letters,
// so the two always agree.
std::vector<GeneratedPicture> DrawAllPictures() {
    const QImage atlas = DrawAtlasPicture();
    return {
        {QStringLiteral("atlas.png"), atlas},
        {QStringLiteral("keyboard.png"), DrawKeyboardPicture(atlas)},
        {QStringLiteral("arrow_up.png"), DrawArrowPicture(true)},
        {QStringLiteral("arrow_down.png"), DrawArrowPicture(false)},
    };
}

}  // namespace glyphs
