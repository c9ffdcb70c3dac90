// SPDX-License-Identifier: GPL-3.0-or-later
// The glyph atlas built into the program: where its cells are, what every cell shows, and
// how cells are copied onto the screens' pictures.
#include "glyphs/atlas.h"
#include "glyphs/fonts.h"

#include <QApplication>
#include <QPainter>
#include <QtTest>

#include <climits>

using namespace glyphs;

namespace {

// What every cell shows, eleven cells to a line, as published with the cell numbering.
const struct {
    // GlyphCode of the line's leftmost cell. Each line covers 11 codes, so the fifteen lines
    // starting at 0, 11, ... 154 describe codes 0 to 164 without a gap.
    int first;
    // Exactly 11 symbols with one space between them; a doubled space would shift every later cell
    // in cellContent(). The middle dot (U+00B7) stands for a blank cell.
    const char* cells;
} AtlasTable[] = {
    {0, "♣ ё щ ж э ю ь ъ ! ? -"},   {11, "♣ я ш е р т ы у и о п"},  {22, "♣ щ а с д ф г ч й к л"},
    {33, "♣ ♣ ♣ ♣ з х ц в б н м"},  {44, ", . ♣ ♠ ♠ ♠ ♥ ♦ ♠ ♠ ♠"},  {55, "♣ ♠ ♠ ♠ ♠ ♠ ♠ ♠ ♠ ♠ ♠"},
    {66, "♠ ♠ ♠ ♠ ♠ ♥ ♦ ♠ ♠ ♠ ♠"},  {77, "♠ ♠ ♥ ♦ ♠ ♠ ♠ ♣ ♠ ♠ ♠"},  {88, "♥ ♦ ♠ ♠ ♠ ♠ ♠ ♣ ♠ ♠ ♠"},
    {99, "♠ ♠ ♠ ♣ ♠ ♠ ♣ ♠ ♠ ♠ ♠"},  {110, "♠ ♠ ♠ ♠ ♠ ♣ ♠ ♠ ♠ ♠ ♠"}, {121, "♠ ♠ ♠ ♠ ♠ ♣ ♠ ♠ ♠ ♠ ♠"},
    {132, "♠ ♣ ♠ ♠ ♠ ♠ ♠ ♥ ♦ ♠ ♠"}, {143, "♥ ♦ ♠ ♠ · · · · · · ·"}, {154, "· · · · · · · · · · ·"},
};

// The symbol the table gives for `code`: 23 falls in the line starting at 22, index 1, which is щ.
// A code outside 0 to 164 matches no line and gives a null QChar.
QChar cellContent(int code) {
    for (const auto& line : AtlasTable) {
        if (code < line.first || code >= line.first + 11) continue;
        const QStringList cells = QString::fromUtf8(line.cells).split(QLatin1Char(' '));
        // at(0) is the whole symbol because every one used here is a single UTF-16 unit.
        return cells.at(code - line.first).at(0);
    }
    return QChar();
}

const QString Letters = QString::fromUtf8("абвгдеёжзийклмнопрстуфхцчшщъыьэюя");
const QString Marks = QStringLiteral("!?-,.");
// Letters whose ink goes below the baseline row; cellShows() checks them against a different
// bottom limit.
const QString Descenders = QString::fromUtf8("друфцщ");

// Opaque ARGB values, as QImage::pixel() returns them for an RGB32 picture, so they compare
// directly. Magenta is the ink of no cell and therefore marks pixels a copy has not touched.
constexpr QRgb White = 0xFFFFFFFF, Black = 0xFF000000, Magenta = 0xFFFF00FF;

// A cell on the list editor grid, independent of the code under test.
QImage cellBlock(const QImage& atlas, int code, int topOffset = 17) {
    // Code 150 is column 150 % 33 = 18 and row 150 / 33 = 4, so its block starts at x = 4 + 14 *
    // 18 = 256 and y = 17 + 27 * 4 = 125.
    return atlas.copy(4 + 14 * (code % 33), topOffset + 27 * (code / 33), 14, 27);
}

// Smallest rectangle around all pixels that are not white. It stays null for an all-white picture,
// which is how cellShows() recognises a blank cell.
QRect inkBounds(const QImage& img) {
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != White) r |= QRect(x, y, 1, 1);
    return r;
}

// Comparing the whole set with one colour also proves that the ink has no smoothed edges, since
// those would add intermediate shades.
QSet<QRgb> inkColours(const QImage& img) {
    QSet<QRgb> s;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != White) s.insert(img.pixel(x, y));
    return s;
}

// The ink of `ch` in the bundled font the atlas names (Courier New 18 pt), cropped to it.
QImage renderedInk(QChar ch) {
    QImage img(60, 60, QImage::Format_RGB32);
    img.fill(White);
    QPainter p(&img);
    p.setFont(pictureFont(QStringLiteral("Courier New"), 24));
    p.setPen(Qt::black);
    // The position only has to leave room on all sides: the result is cropped to its ink, so it
    // tells the shape of the glyph but not its height in the cell.
    p.drawText(20, 40, QString(ch));
    p.end();
    return img.copy(inkBounds(img));
}

bool allOf(const QImage& img, const QRect& r, QRgb colour) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixel(x, y) != colour) return false;
    return true;
}

// Meaningful only for a target that started as magentaPicture(): any other colour outside `block`
// means the copy wrote there.
bool untouchedOutside(const QImage& img, const QRect& block) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (!block.contains(x, y) && img.pixel(x, y) != Magenta) return false;
    return true;
}

QImage magentaPicture(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Magenta);
    return img;
}

}  // namespace

class TestAtlas : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pictureSizeAndBackground();
    void cellRect_data();
    void cellRect();
    void cellShows_data();
    void cellShows();
    void bothSchtschaCellsAreTheSame();
    void lettersAreAllDifferent();
    void offset16IsOffset17OnePixelLower();
    void captionAndMargin();
    void copyIsPlain_data();
    void copyIsPlain();
    void codeOutsideTheAtlasCopiesWhite_data();
    void codeOutsideTheAtlasCopiesWhite();
    void drawWordFillsAllPlaces();
    void blankWordErasesAndZeroWordShowsClubs();

private:
    // Loaded once by initTestCase() and only read afterwards, so the tests do not depend on each
    // other's order.
    QImage atlas_;
};

// Qt Test runs this first and skips all the other tests if it fails, so they need not check for a
// null atlas.
void TestAtlas::initTestCase() {
    atlas_ = LoadGlyphAtlas();
    QVERIFY(!atlas_.isNull());
}

void TestAtlas::pictureSizeAndBackground() {
    QCOMPARE(atlas_.size(), QSize(483, 176));
    // The grid is 33 columns by 5 rows from (4, 17): it ends before x = 4 + 14 * 33 = 466 and y =
    // 17 + 27 * 5 = 152.
    QCOMPARE(atlas_.pixel(470, 80), White);  // right of the grid
    QCOMPARE(atlas_.pixel(3, 80), White);    // left of the grid, inside the margin
}

void TestAtlas::cellRect_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("topOffset");
    QTest::addColumn<QRect>("rect");  // left, top, right, bottom (exclusive)
    auto row = [](const char* name, int code, int off, int l, int t, int r, int b) {
        // The QRect constructor with two points takes inclusive corners, hence the - 1 on the
        // exclusive right and bottom.
        QTest::newRow(name) << code << off << QRect(QPoint(l, t), QPoint(r - 1, b - 1));
    };
    row("0 editor", 0, 17, 4, 17, 18, 44);
    row("0 show", 0, 16, 4, 16, 18, 43);
    // Codes 32 and 33 straddle the row change: 32 is the last column, left = 4 + 14 * 32 = 452,
    // and 33 returns to x = 4 one row down, top = 17 + 27 = 44.
    row("32 end of row 0", 32, 17, 452, 17, 466, 44);
    row("33 start of row 1", 33, 17, 4, 44, 18, 71);
    row("33 show", 33, 16, 4, 43, 18, 70);
    row("150 blank", 150, 17, 256, 125, 270, 152);
    row("150 blank show", 150, 16, 256, 124, 270, 151);
    row("164 last", 164, 17, 452, 125, 466, 152);
}

void TestAtlas::cellRect() {
    QFETCH(int, code);
    QFETCH(int, topOffset);
    QFETCH(QRect, rect);
    QCOMPARE(GlyphCellRect(code, topOffset), rect);
    QCOMPARE(rect.size(), QSize(14, 27));
    QVERIFY(QRect(QPoint(0, 0), atlas_.size()).contains(rect));
}

void TestAtlas::cellShows_data() {
    QTest::addColumn<int>("code");
    for (int code = 0; code <= 164; ++code)
        QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(code).arg(cellContent(code)))) << code;
}

// Takes the kinds of cell in turn: blank cells and suits return as soon as they are checked, so
// whatever reaches the end has to be a letter or mark.
void TestAtlas::cellShows() {
    QFETCH(int, code);
    const QChar shows = cellContent(code);
    const QImage cell = cellBlock(atlas_, code);
    const QRect ink = inkBounds(cell);

    if (shows == QChar(0x00B7)) {
        QVERIFY2(ink.isNull(), "a blank cell has ink");
        return;
    }
    QVERIFY(!ink.isNull());
    // Rows 0 and 26 stay white, so both top offsets copy the whole glyph.
    QVERIFY2(ink.top() >= 1 && ink.bottom() <= 25,
             qPrintable(QStringLiteral("ink rows %1..%2").arg(ink.top()).arg(ink.bottom())));
    struct Suit {
        ushort symbol;
        QRgb colour;
        // Measured inside the 14 x 27 cell, with `bottom` inclusive: a club inks rows 6 to 19, 14
        // rows in all.
        int width, top, bottom;
    };
    const Suit suits[] = {{0x2663, 0xFF008000, 13, 6, 19},
                          {0x2660, 0xFFFF0000, 11, 6, 18},
                          {0x2665, 0xFF8000FF, 11, 9, 18},
                          {0x2666, 0xFF000000, 9, 9, 17}};
    for (const Suit& s : suits) {
        if (shows.unicode() != s.symbol) continue;
        QCOMPARE(inkColours(cell), QSet<QRgb>{s.colour});
        QCOMPARE(ink.width(), s.width);
        QCOMPARE(ink.top(), s.top);
        QCOMPARE(ink.bottom(), s.bottom);
        return;
    }

    // A letter or mark: pure black, exactly the glyph of the font, sitting on row 19.
    QVERIFY(Letters.contains(shows) || Marks.contains(shows));
    QCOMPARE(inkColours(cell), QSet<QRgb>{Black});
    // Only the shape is compared here, because both pictures are cropped; the row the glyph sits
    // on is checked by the lines that follow.
    QCOMPARE(cell.copy(ink), renderedInk(shows));
    // Ink below row 19 is required of these, not merely allowed, so a descender cut off at the
    // baseline fails. The hyphen floats above the baseline and has to be wider than tall.
    if (Descenders.contains(shows) || shows == QLatin1Char(','))
        QVERIFY(ink.bottom() > 19 && ink.bottom() <= 24);
    else if (shows == QLatin1Char('-'))
        QVERIFY(ink.top() >= 9 && ink.bottom() <= 18 && ink.width() > ink.height());
    else
        QCOMPARE(ink.bottom(), 19);
}

void TestAtlas::bothSchtschaCellsAreTheSame() {
    QCOMPARE(cellContent(2), QString::fromUtf8("щ").at(0));
    QCOMPARE(cellBlock(atlas_, 2), cellBlock(atlas_, 23));
    // With offset 16 the block also takes in the atlas line above each cell, so that line has to
    // match too.
    QCOMPARE(cellBlock(atlas_, 2, 16), cellBlock(atlas_, 23, 16));
}

void TestAtlas::lettersAreAllDifferent() {
    // 33 letters and 5 marks in 39 cells (щ twice): no two different ones look alike.
    QMap<QChar, QImage> seen;
    for (int code = 0; code <= 45; ++code) {
        const QChar c = cellContent(code);
        if (!Letters.contains(c) && !Marks.contains(c)) continue;
        const QImage cell = cellBlock(atlas_, code);
        // Compares with the cells of other characters only; the second щ may equal the first, and
        // its insert() just replaces it. That leaves 39 - 1 = 38 entries.
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            if (it.key() != c) QVERIFY2(it.value() != cell, qPrintable(QString(c)));
        seen.insert(c, cell);
    }
    QCOMPARE(seen.size(), 38);
}

void TestAtlas::offset16IsOffset17OnePixelLower() {
    for (int code = 0; code <= 164; ++code) {
        QImage show = magentaPicture(14, 27), editor = magentaPicture(14, 27);
        CopyGlyphCell(atlas_, code, 16, show, 0, 0);
        CopyGlyphCell(atlas_, code, 17, editor, 0, 0);
        QVERIFY2(allOf(show, QRect(0, 0, 14, 1), White), qPrintable(QString::number(code)));
        QVERIFY2(allOf(editor, QRect(0, 26, 14, 1), White), qPrintable(QString::number(code)));
        QVERIFY2(show.copy(0, 1, 14, 26) == editor.copy(0, 0, 14, 26),
                 qPrintable(QString::number(code)));
    }
}

void TestAtlas::captionAndMargin() {
    const QRgb grey = 0xFFBFBFBF;
    QVERIFY(allOf(atlas_, QRect(0, 0, 483, 2), grey));    // top edge
    QVERIFY(allOf(atlas_, QRect(0, 0, 2, 176), grey));    // left edge
    QVERIFY(allOf(atlas_, QRect(0, 173, 202, 3), grey));  // bottom edge, x = 0..201
    QCOMPARE(atlas_.pixel(202, 174), White);
    QVERIFY(allOf(atlas_, QRect(3, 158, 360, 1), Black));  // rule x = 3..362
    // The gap in the rule: 3 + 360 = 363 is its first column and 363 + 14 = 377 the first of the
    // right part, which runs to the picture's edge at 377 + 106 = 483.
    QVERIFY(allOf(atlas_, QRect(363, 158, 14, 1), White));
    QVERIFY(allOf(atlas_, QRect(377, 158, 106, 1), Black));  // rule x = 377..482
    // The crop leaves out the grey left edge (x = 0 and 1), the rule at y = 158 and the grey
    // bottom edge from y = 173, which would all count as ink. translated() turns the result back
    // into atlas coordinates.
    const QRect caption = inkBounds(atlas_.copy(2, 159, 481, 14)).translated(2, 159);
    QVERIFY(!caption.isNull());
    QVERIFY2(QRect(QPoint(9, 160), QPoint(177, 168)).contains(caption),
             qPrintable(QStringLiteral("caption at %1,%2 %3x%4")
                            .arg(caption.x())
                            .arg(caption.y())
                            .arg(caption.width())
                            .arg(caption.height())));
}

void TestAtlas::copyIsPlain_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("topOffset");
    for (int off : {17, 16})
        for (int code : {0, 12, 51, 150, 164})
            QTest::newRow(qPrintable(QStringLiteral("%1 at %2").arg(code).arg(off))) << code << off;
}

void TestAtlas::copyIsPlain() {
    QFETCH(int, code);
    QFETCH(int, topOffset);
    QImage target = magentaPicture(40, 40);
    // Unequal x and y reveal swapped coordinates, and the block (x = 5 to 18, y = 6 to 32) leaves
    // a magenta border on all four sides of the target.
    CopyGlyphCell(atlas_, code, topOffset, target, 5, 6);
    // Every pixel of the block, white ones too, replaces the target's; nothing else changes.
    QCOMPARE(target.copy(5, 6, 14, 27), cellBlock(atlas_, code, topOffset));
    QVERIFY(untouchedOutside(target, QRect(5, 6, 14, 27)));
    // A blank cell still has to overwrite the block with white; skipping it would leave an erased
    // letter on the screen.
    if (code == 150) QVERIFY(allOf(target, QRect(5, 6, 14, 27), White));
}

void TestAtlas::codeOutsideTheAtlasCopiesWhite_data() {
    QTest::addColumn<int>("code");
    for (int code : {-1, 165, 197, NoGlyph, INT_MAX, INT_MIN})
        QTest::newRow(qPrintable(QString::number(code))) << code;
}

void TestAtlas::codeOutsideTheAtlasCopiesWhite() {
    QFETCH(int, code);
    for (int off : {17, 16}) {
        QImage target = magentaPicture(40, 40);
        CopyGlyphCell(atlas_, code, off, target, 3, 4);
        QVERIFY(allOf(target, QRect(3, 4, 14, 27), White));
        QVERIFY(untouchedOutside(target, QRect(3, 4, 14, 27)));
    }
}

void TestAtlas::drawWordFillsAllPlaces() {
    // Typed into the box at (1, 2), stored words at (0, 0): 25 cells side by side.
    GlyphWord word;
    // Gives 0, 7, 14, ... 42, 3, 10 and so on: 25 different codes from 0 to 45, so a cell drawn at
    // the wrong place is noticed.
    for (int i = 0; i < 25; ++i) word[i] = (i * 7) % 46;  // letters, marks and clubs
    for (const QPoint origin : {QPoint(1, 2), QPoint(0, 0)}) {
        QImage target = magentaPicture(360, 31);
        DrawGlyphWord(atlas_, word, 17, target, origin.x(), origin.y());
        for (int i = 0; i < 25; ++i)
            QCOMPARE(target.copy(origin.x() + 14 * i, origin.y(), 14, 27),
                     cellBlock(atlas_, word[i]));
        // x = 1..350 for a typed word, 0..349 for a stored one.
        QVERIFY(untouchedOutside(target, QRect(origin, QSize(350, 27))));
    }
}

// Code 0 is a club and not an empty place, so an empty word has to be made of blank cells. The
// second word is drawn over the clubs to show that blanks erase what was there.
void TestAtlas::blankWordErasesAndZeroWordShowsClubs() {
    QImage target = magentaPicture(350, 27);
    GlyphWord zeros;
    zeros.fill(0);
    DrawGlyphWord(atlas_, zeros, 16, target, 0, 0);
    for (int i = 0; i < 25; ++i) QCOMPARE(target.copy(14 * i, 0, 14, 27), cellBlock(atlas_, 0, 16));
    DrawGlyphWord(atlas_, store::blankGlyphWord(), 16, target, 0, 0);
    QVERIFY(allOf(target, target.rect(), White));
}

int main(int argc, char** argv) {
    // Has to come before the QApplication, which chooses its platform plugin when constructed. A
    // value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Needs the application object, and has to run before the tests because renderedInk() draws
    // with a bundled font.
    loadBundledFonts();
    TestAtlas tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_atlas.moc"
