// SPDX-License-Identifier: GPL-3.0-or-later
#include "glyphs/picturegen.h"

#include "glyphs/atlas.h"
#include "glyphs/atlascells.h"
#include "glyphs/fonts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <cstring>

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

// Draws in device pixels on a picture of `scale` device pixels to a layout pixel, given
// places in layout pixels: a layout pixel is a square of scale x scale.
struct Pen {
    QImage& img;  // the device pixels
    int scale;
    void set(int x, int y, QRgb c) const { fill(x, y, x, y, c); }
    void fill(int x0, int y0, int x1, int y1, QRgb c) const {
        for (int y = y0 * scale; y < (y1 + 1) * scale; ++y)
            for (int x = x0 * scale; x < (x1 + 1) * scale; ++x) img.setPixel(x, y, c);
    }
    void hline(int x0, int x1, int y, QRgb c) const { fill(x0, y, x1, y, c); }
    void vline(int x, int y0, int y1, QRgb c) const { fill(x, y0, x, y1, c); }
};

int shapeWidth(const Shape& s) {
    return int(std::strlen(s.rows[0]));
}

// At 100 % the suit is its pixel shape. At a higher scale it is the suit of the bundled
// sans-serif font filled into the same box, so its curves are drawn at the screen's
// resolution rather than as enlarged pixels.
void drawShape(const Pen& pen, QPainter& p, const Shape& s, QChar suit, int cellLeft, int cellTop) {
    if (pen.scale == 1) {
        for (int r = 0; r < int(s.rows.size()); ++r)
            for (int c = 0; s.rows[r][c]; ++c)
                if (s.rows[r][c] == '#')
                    pen.set(cellLeft + s.left + c, cellTop + s.top + r, s.colour);
        return;
    }
    QPainterPath path;
    path.addText(0, 0, pictureFont(QStringLiteral("Verdana"), 100), QString(suit));
    const QRectF from = path.boundingRect();
    const int k = pen.scale;
    const QRectF to((cellLeft + s.left) * k, (cellTop + s.top) * k, shapeWidth(s) * k,
                    int(s.rows.size()) * k);
    const QTransform fit =
        QTransform::fromTranslate(-from.left(), -from.top()) *
        QTransform::fromScale(to.width() / from.width(), to.height() / from.height()) *
        QTransform::fromTranslate(to.left(), to.top());
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setClipRect(to);
    p.fillPath(fit.map(path), QColor::fromRgb(s.colour));
    p.restore();
}

// Lower-case letters sit on cell row 19 (the last row of their body); the text origin is
// the baseline, one row below the ink.
constexpr int BaselineBelowCellTop = 20;

QFont glyphFont(int scale) {
    return pictureFont(QStringLiteral("Courier New"), 24 * scale);
}

const QChar ClubSuit(0x2663), SpadeSuit(0x2660), HeartSuit(0x2665), DiamondSuit(0x2666);

void drawAtlasCell(const Pen& pen, QPainter& p, QChar ch, int cellLeft, int cellTop) {
    if (ch == ClubSuit)
        drawShape(pen, p, Club, ch, cellLeft, cellTop);
    else if (ch == SpadeSuit)
        drawShape(pen, p, Spade, ch, cellLeft, cellTop);
    else if (ch == HeartSuit)
        drawShape(pen, p, Heart, ch, cellLeft, cellTop);
    else if (ch == DiamondSuit)
        drawShape(pen, p, Diamond, ch, cellLeft, cellTop);
    else if (ch != QChar(0x00B7)) {
        // Clipped to the cell: the larger font's щ reaches a little beyond its advance.
        const int k = pen.scale;
        p.setClipRect(QRect(cellLeft * k, cellTop * k, CellWidth * k, CellHeight * k));
        p.drawText(cellLeft * k, (cellTop + BaselineBelowCellTop) * k, QString(ch));
        p.setClipping(false);
    }
}

constexpr QRgb Black = qRgb(0, 0, 0);

// A key: black outline around a face of 26 x 30 pixels, corners cut by one pixel.
constexpr int KeyWidth = 28, KeyHeight = 32, KeyPitch = 30;

void drawKeyOutline(const Pen& pen, int x, int y, QRgb face) {
    pen.fill(x + 1, y + 1, x + KeyWidth - 2, y + KeyHeight - 2, face);
    pen.hline(x + 2, x + KeyWidth - 3, y, Black);
    pen.hline(x + 2, x + KeyWidth - 3, y + KeyHeight - 1, Black);
    pen.vline(x, y + 2, y + KeyHeight - 3, Black);
    pen.vline(x + KeyWidth - 1, y + 2, y + KeyHeight - 3, Black);
    pen.set(x + 1, y + 1, Black);
    pen.set(x + KeyWidth - 2, y + 1, Black);
    pen.set(x + 1, y + KeyHeight - 2, Black);
    pen.set(x + KeyWidth - 2, y + KeyHeight - 2, Black);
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

// The Latin labels of a key: ink right-aligned on column `right`, bottom on row `bottom`
// (in device pixels: the last ones of those layout pixels).
constexpr int LabelRight = 25, LabelBottom = 28, LabelAboveBottom = 17;

void drawLabel(QPainter& p, const QFontMetrics& fm, const QString& text, int right, int bottom,
               int scale) {
    const QRect ink = fm.tightBoundingRect(text);
    const int r = (right + 1) * scale - 1, b = (bottom + 1) * scale - 1;
    p.drawText(r - ink.right(), b - ink.bottom(), text);
}

}  // namespace

QImage DrawAtlasPicture(int scale) {
    loadBundledFonts();
    QImage img(AtlasWidth * scale, AtlasHeight * scale, QImage::Format_RGB32);
    img.fill(Qt::white);
    const Pen pen{img, scale};

    // Decoration below the grid, outside every cell in use.
    const QRgb margin = qRgb(0xBF, 0xBF, 0xBF);
    pen.fill(0, 0, AtlasWidth - 1, 1, margin);
    pen.fill(0, 0, 1, AtlasHeight - 1, margin);
    pen.fill(0, AtlasHeight - 3, 201, AtlasHeight - 1, margin);
    pen.hline(3, 362, 158, Black);
    pen.hline(377, 482, 158, Black);

    {
        QPainter p(&img);
        p.setPen(Qt::black);
        QFont caption = pictureFont(QStringLiteral("Courier New"), 12 * scale);
        caption.setLetterSpacing(QFont::AbsoluteSpacing, 2 * scale);
        p.setFont(caption);
        p.drawText(8 * scale, 169 * scale, QStringLiteral("font 18 courier new"));

        p.setFont(glyphFont(scale));
        for (int r = 0; r < 5; ++r) {
            const QString row = QString::fromUtf8(AtlasCells[r]);
            Q_ASSERT(row.size() == CellsPerRow);
            for (int c = 0; c < CellsPerRow; ++c) {
                const QRect cell = GlyphCellRect(r * CellsPerRow + c, TopOffsetEditorTest);
                drawAtlasCell(pen, p, row[c], cell.left(), cell.top());
            }
        }
    }
    img.setDevicePixelRatio(scale);
    return img;
}

QImage DrawKeyboardPicture(const QImage& atlas, int scale) {
    loadBundledFonts();
    QImage img = MakeScaledPicture(QSize(416, 180), scale);
    QImage device = DevicePixels(img);
    const Pen pen{device, scale};
    pen.fill(0, 0, 415, 179, qRgb(0xC0, 0xC0, 0xC0));
    pen.hline(0, 415, 0, Black);
    pen.hline(0, 415, 179, Black);
    pen.vline(0, 0, 179, Black);
    pen.vline(415, 0, 179, Black);

    const QFont labelFont = pictureFont(QStringLiteral("Verdana"), 9 * scale);
    const QFontMetrics fm(labelFont);
    for (const KeyRow& row : KeyRows) {
        for (int i = 0; i < int(row.keys.size()); ++i) {
            const Key& key = row.keys[i];
            const int x = row.left + KeyPitch * i, y = row.top;
            if (key.glyph < 0) {
                drawKeyOutline(pen, x, y, qRgb(0xDA, 0xDA, 0xDA));
                QPainter p(&device);
                drawShape(pen, p, Club, ClubSuit, x + 7, y + 9 - Club.top);
                continue;
            }
            drawKeyOutline(pen, x, y, qRgb(0xFF, 0xFF, 0xFF));
            CopyGlyphCell(atlas, key.glyph, TopOffsetEditorTest, img, x + 2, y + 1);
            QPainter p(&device);
            p.setFont(labelFont);
            p.setPen(QColor(0x80, 0x80, 0x80));
            const QString label = QLatin1String(key.label), above = QLatin1String(key.above);
            drawLabel(p, fm, label, x + LabelRight, y + LabelBottom, scale);
            if (!above.isEmpty())
                drawLabel(p, fm, above, x + LabelRight, y + LabelAboveBottom, scale);
        }
    }
    return img;
}

QImage DrawArrowPicture(bool up, int scale) {
    QImage img(15 * scale, 28 * scale, QImage::Format_RGB32);
    const Pen pen{img, scale};
    pen.fill(0, 0, 14, 27, qRgb(0xC4, 0xC4, 0xFF));
    pen.hline(0, 14, 0, Black);
    pen.hline(0, 14, 27, Black);
    pen.vline(0, 0, 27, Black);
    pen.vline(14, 0, 27, Black);
    // Head of 6 rows from a point to 11 pixels, then a shaft 3 pixels wide.
    if (scale == 1) {
        for (int i = 0; i < 6; ++i) pen.hline(7 - i, 7 + i, 5 + i, Black);
    } else {  // the same triangle with its slopes drawn at the screen's resolution
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.scale(scale, scale);
        p.drawPolygon(QPolygonF({QPointF(7.5, 5), QPointF(13, 11), QPointF(2, 11)}));
    }
    pen.fill(6, 11, 8, 22, Black);
    QImage out = up ? img : img.mirrored(false, true);
    out.setDevicePixelRatio(scale);
    return out;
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
