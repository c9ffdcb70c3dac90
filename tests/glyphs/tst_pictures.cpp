// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures in resources/: the committed files are what the drawing code makes today,
// the program carries exactly those files, and the keyboard and arrow pictures look as
// published (keys, faces, letters, labels, arrows).
#include "glyphs/atlas.h"
#include "glyphs/fonts.h"
#include "glyphs/picturegen.h"
#include "render.h"
#include "scaled.h"

#include <QApplication>
#include <QPainter>
#include <QtTest>

using namespace glyphs;

namespace {

// These values carry a full alpha byte because QImage::pixel on an RGB32 image returns 0xFF there,
// and the helpers compare the whole 32-bit value.
constexpr QRgb White = 0xFFFFFFFF, Black = 0xFF000000, Grey = 0xFF808080, Background = 0xFFC0C0C0,
               NoLetterFace = 0xFFDADADA, Green = 0xFF008000, LightBlue = 0xFFC4C4FF;

// The macro must be a string literal, since it is joined to the folder name at compile time. The
// path points into the source tree, so it doesn't depend on the directory the test runs from.
QString committedPath(const QString& name) {
    return QStringLiteral(VELDIM_SOURCE_DIR "/resources/") + name;
}

// Draws the whole set afresh on every call, which is what lets a caller compare two calls to show
// that drawing is repeatable. An unknown name gives a null image, which then fails the size check
// in the caller.
QImage picture(const QString& name) {
    for (const GeneratedPicture& p : DrawAllPictures())
        if (p.fileName == name) return p.image;
    return QImage();
}

// An empty result means the images are equal. The comparison covers the alpha byte but the message
// masks it off, so pass both images in a format without alpha, or two pixels could be reported
// with the same six digits.
QString firstDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(a.width())
            .arg(a.height())
            .arg(b.width())
            .arg(b.height());
    // Sizes must already match here, because b is read at a's coordinates.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("pixel %1,%2 is #%3, expected #%4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                    .arg(b.pixel(x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    return QString();
}

// Smallest rectangle around the pixels of exactly this colour, or a null rectangle if there are
// none. The area must lie inside the image. QRect's bottom() and right() are the last row and
// column it contains, hence the <= in the loops.
QRect boundsOf(const QImage& img, const QRect& area, QRgb colour) {
    // Starting from a null rectangle works because uniting it with another one gives just the
    // other.
    QRect r;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.pixel(x, y) == colour) r |= QRect(x, y, 1, 1);
    return r;
}

// Only `colour` of `img` inside `area`, as black on white.
QImage inkOf(const QImage& img, const QRect& area, QRgb colour) {
    // Recolouring to black on white and cropping makes the result independent of the ink's colour
    // and place, so a grey label on the keyboard can be compared directly with one drawn on a
    // blank image. Pixels of any other shade count as paper.
    QImage out(area.size(), QImage::Format_RGB32);
    out.fill(White);
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            if (img.pixel(area.left() + x, area.top() + y) == colour) out.setPixel(x, y, Black);
    // With no matching pixel the bounds are null, and QImage::copy takes a null rectangle to mean
    // the whole image, so the result is then an all-white image as large as the area.
    return out.copy(boundsOf(out, out.rect(), Black));
}

// The large letter of a key as the bundled Courier New draws it, cropped to its ink.
QImage letterInk(QChar ch) {
    QImage img(60, 60, QImage::Format_RGB32);
    img.fill(White);
    QPainter p(&img);
    p.setFont(pictureFont(QStringLiteral("Courier New"), 24));
    p.setPen(Qt::black);
    // The point is the left end of the baseline, not a corner of the glyph, so 20,40 in a 60 x 60
    // image leaves room on all sides.
    p.drawText(20, 40, QString(ch));
    // Painting has to be finished before the image is read.
    p.end();
    return inkOf(img, img.rect(), Black);
}

// A key's small Latin label in mid grey, cropped to its ink.
QImage labelInk(QChar ch) {
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(White);
    QPainter p(&img);
    p.setFont(pictureFont(QStringLiteral("Verdana"), 9));
    // The pen must be exactly the grey that inkOf looks for below, as it matches one exact value.
    p.setPen(QColor(Grey));
    p.drawText(10, 30, QString(ch));
    p.end();
    return inkOf(img, img.rect(), Grey);
}

// The keys as published: row start, then each key's letter, its Latin label and the small
// letter printed above the label (♣ for a key that gives no letter).
const struct {
    // Top left corner of the outline of the row's first key; the keys that follow are 30 pixels
    // apart.
    int left, top;
    // UTF-8, with a single space between keys. In "ыYZ" the large letter is ы, the label Y and the
    // small letter above it Z; "," has a large character and no label.
    const char* keys;
} KeyboardRows[] = {
    {8, 18, "♣ ё1 щ2 ж3 э4 ю5 ь6 ъ7 !8 ?9 -0 ♣ ♣"},
    {43, 55, "яQ шW еE рR тT ыYZ уU иI оO пP ♣ ♣"},
    {52, 92, "аA сS дD фF гG чH йJ кK лL ♣ ♣ ♣"},
    {38, 129, "♣ зZY хX цC вV бB нN мM , . ♣"},
};

}  // namespace

class TestPictures : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before the first test function, so the fonts are there for both the
    // drawing code and the reference letters.
    void initTestCase() { loadBundledFonts(); }
    void committedFileIsAFreshDrawing_data();
    void committedFileIsAFreshDrawing();
    void programCarriesTheCommittedFiles();
    void keyboardFrame();
    void keyboardKeys();
    void arrows();
    void scaledAtlasCells_data();
    void scaledAtlasCells();
    void scaledKeyboardAndArrows_data();
    void scaledKeyboardAndArrows();
};

void TestPictures::committedFileIsAFreshDrawing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("atlas") << "atlas.png" << QSize(483, 176);
    QTest::newRow("keyboard") << "keyboard.png" << QSize(416, 180);
    QTest::newRow("arrow up") << "arrow_up.png" << QSize(15, 28);
    QTest::newRow("arrow down") << "arrow_down.png" << QSize(15, 28);
}

void TestPictures::committedFileIsAFreshDrawing() {
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QImage file(committedPath(name));
    // A missing or unreadable file gives a null image; checking that first names the path instead
    // of failing later on depth.
    QVERIFY2(!file.isNull(), qPrintable(committedPath(name)));
    QVERIFY(!file.hasAlphaChannel());
    QCOMPARE(file.depth(), 32);  // 24-bit colour, read as RGB32
    const QImage fresh = picture(name);
    QCOMPARE(fresh.size(), size);
    QCOMPARE(fresh, picture(name));  // drawing is repeatable
    // Converted so that both sides yield the same alpha byte from pixel().
    const QString diff = firstDifference(file.convertToFormat(QImage::Format_RGB32), fresh);
    if (!diff.isEmpty()) {
        // Saved before QFAIL, which returns from the function. For atlas.png the artifact is named
        // fresh-atlas.
        SaveArtifact(fresh, QStringLiteral("fresh-") + QFileInfo(name).baseName());
        QFAIL(qPrintable(name + QStringLiteral(": ") + diff +
                         QStringLiteral("; run tools/gen_pictures resources to renew it")));
    }
}

void TestPictures::programCarriesTheCommittedFiles() {
    auto committed = [](const char* name) {
        // QImage equality takes the format into account as well as the pixels, so the file is
        // brought to RGB32 first.
        return QImage(committedPath(QLatin1String(name))).convertToFormat(QImage::Format_RGB32);
    };
    QCOMPARE(LoadGlyphAtlas(), committed("atlas.png"));
    QCOMPARE(LoadKeyboardPicture(), committed("keyboard.png"));
    QCOMPARE(LoadArrowPicture(true), committed("arrow_up.png"));
    QCOMPARE(LoadArrowPicture(false), committed("arrow_down.png"));
}

void TestPictures::keyboardFrame() {
    const QImage kb = LoadKeyboardPicture();
    QCOMPARE(kb.size(), QSize(416, 180));
    for (int x = 0; x < 416; ++x) {
        QCOMPARE(kb.pixel(x, 0), Black);
        QCOMPARE(kb.pixel(x, 179), Black);
    }
    for (int y = 0; y < 180; ++y) {
        QCOMPARE(kb.pixel(0, y), Black);
        QCOMPARE(kb.pixel(415, y), Black);
    }
    QCOMPARE(kb.pixel(4, 4), Background);
    QCOMPARE(kb.pixel(410, 170), Background);
}

void TestPictures::keyboardKeys() {
    const QImage kb = LoadKeyboardPicture();
    int keys = 0;
    for (const auto& row : KeyboardRows) {
        // Decoded before splitting, so that key[0], key[1] and key[2] are whole characters and not
        // UTF-8 bytes.
        const QStringList row_keys = QString::fromUtf8(row.keys).split(QLatin1Char(' '));
        for (int i = 0; i < row_keys.size(); ++i, ++keys) {
            const QString key = row_keys[i];
            // For example щ2, at index 2 of the first row, starts at x = 8 + 60 = 68. Its outline
            // spans columns 68 to 95, columns 96 and 97 are background, and the next key starts at
            // 98.
            const int x = row.left + 30 * i, y = row.top;
            const QString where = QStringLiteral("key %1 at %2,%3").arg(key).arg(x).arg(y);
            // Black outline around a 26 x 30 face, background between the keys.
            QVERIFY2(kb.pixel(x + 13, y) == Black && kb.pixel(x + 13, y + 31) == Black &&
                         kb.pixel(x, y + 15) == Black && kb.pixel(x + 27, y + 15) == Black,
                     qPrintable(where));
            QVERIFY2(
                kb.pixel(x - 1, y + 15) == Background && kb.pixel(x + 28, y + 15) == Background,
                qPrintable(where));
            const QRect face(x + 1, y + 1, 26, 30);
            const QRect inner = face.adjusted(1, 1, -1, -1);  // without the rounded corners
            if (key == QString::fromUtf8("♣")) {
                QVERIFY2(kb.pixel(face.left(), y + 15) == NoLetterFace, qPrintable(where));
                QVERIFY2(kb.pixel(face.right(), y + 15) == NoLetterFace, qPrintable(where));
                const QRect club = boundsOf(kb, face, Green);
                QVERIFY2(!club.isNull(), qPrintable(where));
                // One pixel of slack, because QRect::center rounds to whole pixels when a width or
                // height is even.
                QVERIFY2(qAbs(club.center().x() - face.center().x()) <= 1 &&
                             qAbs(club.center().y() - face.center().y()) <= 1,
                         qPrintable(where));
                QVERIFY2(boundsOf(kb, inner, Black).isNull(), qPrintable(where));
                QVERIFY2(boundsOf(kb, inner, White).isNull(), qPrintable(where));
                continue;
            }
            QVERIFY2(kb.pixel(face.left(), y + 15) == White, qPrintable(where));
            QVERIFY2(boundsOf(kb, inner, NoLetterFace).isNull(), qPrintable(where));
            QVERIFY2(boundsOf(kb, inner, Green).isNull(), qPrintable(where));
            // Both sides are cropped to their ink, so this checks the shape pixel by pixel and not
            // where the letter sits on the face. The grey labels don't disturb it, since just
            // black pixels count.
            QVERIFY2(inkOf(kb, inner, Black) == letterInk(key[0]), qPrintable(where));
            // The Latin letter or digit small at the lower right, the swapped one above it.
            const QRect lower(x + 14, y + 18, 13, 13), upper(x + 14, y + 1, 13, 17);
            if (key.size() > 1)
                QVERIFY2(inkOf(kb, lower, Grey) == labelInk(key[1]), qPrintable(where));
            else
                QVERIFY2(boundsOf(kb, lower, Grey).isNull(), qPrintable(where));
            if (key.size() > 2)
                QVERIFY2(inkOf(kb, upper, Grey) == labelInk(key[2]), qPrintable(where));
            else
                QVERIFY2(boundsOf(kb, upper, Grey).isNull(), qPrintable(where));
            QVERIFY2(boundsOf(kb, QRect(x + 1, y + 1, 13, 30), Grey).isNull(), qPrintable(where));
        }
    }
    // 13 + 12 + 12 + 11 keys; guards against a row of the table being shortened by mistake.
    QCOMPARE(keys, 48);
}

void TestPictures::arrows() {
    const QImage up = LoadArrowPicture(true), down = LoadArrowPicture(false);
    QCOMPARE(up.size(), QSize(15, 28));
    // Down is up flipped top to bottom, so what is checked on up below holds for down as well.
    QCOMPARE(down, up.mirrored(false, true));
    const QRect inside(1, 1, 13, 26);
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 15; ++x) {
            if (!inside.contains(x, y))
                QCOMPARE(up.pixel(x, y), Black);  // the 1-pixel frame
            else
                QVERIFY(up.pixel(x, y) == Black || up.pixel(x, y) == LightBlue);
        }
    // The arrow: centred, clear of the frame, a point at the top and a narrower shaft.
    const QRect arrow = boundsOf(up, inside, Black);
    // An arrow without black pixels fails here too, as a null rectangle is not contained in any
    // other.
    QVERIFY(inside.adjusted(1, 1, -1, -1).contains(arrow));
    // Columns run from 0 to 14 with 7 in the middle, so a centred arrow has edges that add up to
    // 14, such as 2 and 12.
    QCOMPARE(arrow.left() + arrow.right(), 14);
    // Distance from the first to the last black pixel of the row, both included; gaps between them
    // are not noticed.
    auto widthAt = [&](int y) { return boundsOf(up, QRect(1, y, 13, 1), Black).width(); };
    QCOMPARE(widthAt(arrow.top()), 1);
    // The strict comparison keeps the topmost of several equally wide rows.
    int widest = arrow.top();
    for (int y = arrow.top(); y <= arrow.bottom(); ++y)
        if (widthAt(y) > widthAt(widest)) widest = y;
    QVERIFY(widest < (arrow.top() + arrow.bottom()) / 2);
    QVERIFY(widthAt(arrow.bottom()) < widthAt(widest));
    QVERIFY(widthAt(arrow.bottom()) >= 2);
}

namespace {
QImage committed(const char* name) {
    return QImage(committedPath(QLatin1String(name))).convertToFormat(QImage::Format_RGB32);
}
// Scales the corner and the size, since scaling QRect's inclusive bottom right corner would lose
// pixels. At scale 2, 1,5 with size 13 x 6 becomes 2,10 with size 26 x 12.
QRect scaledRect(const QRect& r, int s) {
    return QRect(r.topLeft() * s, r.size() * s);
}
// White is taken as paper and left out, so a blank cell gives an empty set.
QSet<QRgb> coloursOf(const QImage& img, const QRect& area) {
    QSet<QRgb> c;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.pixel(x, y) != White) c.insert(img.pixel(x, y));
    return c;
}
QRect inkBounds(const QImage& img, const QRect& area) {
    QRect r;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.pixel(x, y) != White) r |= QRect(x, y, 1, 1);
    return r;
}
}  // namespace

void TestPictures::scaledAtlasCells_data() {
    QTest::addColumn<int>("scale");
    QTest::newRow("200 %") << 2;
    QTest::newRow("300 %") << 3;
}

// Above 100 % every cell shows what the 100 % atlas shows in it, in the same colours and
// the same rows, drawn at the higher resolution rather than enlarged.
void TestPictures::scaledAtlasCells() {
    QFETCH(int, scale);
    const int s = scale;
    const QImage atlas = DrawAtlasPicture(s), plain = committed("atlas.png");
    SaveArtifact(atlas, QStringLiteral("atlas-%1x").arg(s));
    QCOMPARE(atlas.size(), plain.size() * s);
    QCOMPARE(atlas.devicePixelRatio(), qreal(s));
    QCOMPARE(atlas.format(), QImage::Format_RGB32);
    QCOMPARE(DrawAtlasPicture(s), atlas);  // repeatable
    const QImage shrunk = scaled::Shrink(atlas, s);
    // Faults are collected rather than failing at once, so one run lists all the bad cells.
    QStringList faults;
    for (int code = 0; code <= 164; ++code) {
        const QRect cell = GlyphCellRect(code, TopOffsetEditorTest);
        const QRect device = scaledRect(cell, s);
        const QString where = QStringLiteral("cell %1").arg(code);
        const QSet<QRgb> colours = coloursOf(plain, cell);
        if (coloursOf(atlas, device) != colours) faults << where + QStringLiteral(": colours");
        // A blank cell has no ink to measure; its colours were already compared above.
        if (colours.isEmpty()) continue;
        // Rows 0 and 26 stay white, so both top offsets copy the whole glyph.
        const QRect ink = inkBounds(atlas, device);
        // At scale 2 the ink may use device rows 2 to 51 of the cell; rows 0 and 1 stand for row
        // 0, and 52 and 53 for row 26.
        if (ink.top() < device.top() + s || ink.bottom() >= device.top() + 26 * s)
            faults << where + QStringLiteral(": ink in row 0 or 26");
        if (scaled::OnlyEnlarged(atlas, cell, s)) faults << where + QStringLiteral(": enlarged");
        // Shrunk, the cell's ink covers nearly the same pixels as at 100 %.
        const QRect inkPlain = inkBounds(plain, cell), inkShrunk = inkBounds(shrunk, cell);
        // QMargins serves just as a holder for four signed differences, one for each edge.
        const QMargins moved(inkShrunk.left() - inkPlain.left(), inkShrunk.top() - inkPlain.top(),
                             inkShrunk.right() - inkPlain.right(),
                             inkShrunk.bottom() - inkPlain.bottom());
        if (qAbs(moved.left()) > 1 || qAbs(moved.top()) > 1 || qAbs(moved.right()) > 1 ||
            qAbs(moved.bottom()) > 1)
            faults << where + QStringLiteral(": ink edges moved by %1 %2 %3 %4")
                                  .arg(moved.left())
                                  .arg(moved.top())
                                  .arg(moved.right())
                                  .arg(moved.bottom());
        const int apart = scaled::FarApart(shrunk, plain, cell, White);
        const int inkPixels = scaled::Ink(plain, cell, White);
        // A limit of one tenth, kept in whole numbers: with 40 ink pixels, 4 apart still pass and
        // 5 give 500 > 400.
        if (apart * 100 > inkPixels * 10)
            faults << where + QStringLiteral(": %1 of %2 ink pixels more than a pixel apart")
                                  .arg(apart)
                                  .arg(inkPixels);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void TestPictures::scaledKeyboardAndArrows_data() {
    scaledAtlasCells_data();
}

// The keyboard keeps its keys, faces and frame where they are at 100 %; its letters and
// the arrows' heads are drawn at the higher resolution.
void TestPictures::scaledKeyboardAndArrows() {
    QFETCH(int, scale);
    const int s = scale;
    // The keyboard is drawn from an atlas of the same scale, so both calls need the same s.
    const QImage kb = DrawKeyboardPicture(DrawAtlasPicture(s), s),
                 plain = committed("keyboard.png");
    SaveArtifact(kb, QStringLiteral("keyboard-%1x").arg(s));
    QCOMPARE(kb.size(), plain.size() * s);
    QCOMPARE(kb.devicePixelRatio(), qreal(s));
    const QImage shrunk = scaled::Shrink(kb, s);
    int keys = 0;
    for (const auto& row : KeyboardRows) {
        const QStringList rowKeys = QString::fromUtf8(row.keys).split(QLatin1Char(' '));
        for (int i = 0; i < rowKeys.size(); ++i, ++keys) {
            const int x = row.left + 30 * i, y = row.top;
            const QString where = QStringLiteral("key %1 at %2,%3").arg(rowKeys[i]).arg(x).arg(y);
            // The outline and the face exactly as at 100 %.
            for (QPoint p : {QPoint(x + 13, y), QPoint(x + 13, y + 31), QPoint(x, y + 15),
                             QPoint(x + 27, y + 15), QPoint(x + 1, y + 15), QPoint(x - 1, y + 15)})
                QVERIFY2(shrunk.pixel(p) == plain.pixel(p), qPrintable(where));
            // The left part of the face, clear of the outline and of the label area that starts at
            // x+14.
            const QRect letter(x + 2, y + 1, 12, 27);
            QVERIFY2(!scaled::OnlyEnlarged(kb, letter, s), qPrintable(where));
            // Shrunk, the face differs from 100 % only by moves of at most a pixel.
            const QRect face(x + 1, y + 1, 26, 30);
            // Sampled from the plain picture because keys without a letter have a grey face and
            // the others a white one.
            const QRgb faceColour = plain.pixel(x + 1, y + 15);
            const int apart = scaled::FarApart(shrunk, plain, face, faceColour);
            QVERIFY2(apart * 10 <= scaled::Ink(plain, face, faceColour),
                     qPrintable(where + QStringLiteral(": %1 pixels apart").arg(apart)));
        }
    }
    QCOMPARE(keys, 48);

    for (bool up : {true, false}) {
        const QImage arrow = DrawArrowPicture(up, s);
        const QImage arrowPlain = committed(up ? "arrow_up.png" : "arrow_down.png");
        QCOMPARE(arrow.size(), arrowPlain.size() * s);
        QCOMPARE(arrow.devicePixelRatio(), qreal(s));
        const QImage arrowShrunk = scaled::Shrink(arrow, s);
        QVERIFY(scaled::Differing(arrowShrunk, arrowPlain, arrowPlain.rect()) <= 12);
        QCOMPARE(scaled::FarApart(arrowShrunk, arrowPlain, arrowPlain.rect(), LightBlue), 0);
        // The two areas mirror each other in a picture 28 rows high: rows 5 to 10 become 27-10 =
        // 17 to 27-5 = 22.
        const QRect head = up ? QRect(1, 5, 13, 6) : QRect(1, 17, 13, 6);
        QVERIFY(!scaled::OnlyEnlarged(arrow, head, s));
        QCOMPARE(arrow.mirrored(false, true), DrawArrowPicture(!up, s));
    }
}

int main(int argc, char** argv) {
    // Has to come before QApplication is constructed, which is when Qt picks its platform plugin.
    // A value already set in the environment is kept, so the test can still be run on a real
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestPictures tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_pictures.moc"
