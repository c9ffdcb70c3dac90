// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures in resources/: the committed files are what the drawing code makes today,
// the program carries exactly those files, and the keyboard and arrow pictures look as
// published (keys, faces, letters, labels, arrows).
#include "glyphs/atlas.h"
#include "glyphs/fonts.h"
#include "glyphs/picturegen.h"
#include "render.h"

#include <QApplication>
#include <QPainter>
#include <QtTest>

using namespace glyphs;

namespace {

// Checks the same pictures from three sources: the PNG files in the source tree, a fresh drawing
// from DrawAllPictures() and what the Load functions return. Two tests tie these sources together,
// and the layout tests then look only at the loaded keyboard and arrows. For the keys they draw
// the expected letters and labels themselves, crop both sides to their ink and compare the shapes.
// Colours are matched exactly, so any blended edge pixels are ignored on both sides. Fonts have to
// be loaded before anything is drawn, which is why initTestCase() loads them.
constexpr QRgb White = 0xFFFFFFFF, Black = 0xFF000000, Grey = 0xFF808080, Background = 0xFFC0C0C0,
               NoLetterFace = 0xFFDADADA, Green = 0xFF008000, LightBlue = 0xFFC4C4FF;

// VELDIM_SOURCE_DIR has to be a string literal, as it is joined to the path at compile time.
QString committedPath(const QString& name) {
    return QStringLiteral(VELDIM_SOURCE_DIR "/resources/") + name;
}

// Draws the whole set again on each call and keeps one picture, so two calls give two separate
// drawings. An unknown name gives a null image, which fails the caller's size check.
QImage picture(const QString& name) {
    for (const GeneratedPicture& p : DrawAllPictures())
        if (p.fileName == name) return p.image;
    return QImage();
}

// The first image is the one found, the second the one expected. An empty result means they agree.
QString firstDifference(const QImage& a, const QImage& b) {
    // Sizes go first because the loops take their limits from the first image and would read
    // outside a smaller second one.
    if (a.size() != b.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(a.width())
            .arg(a.height())
            .arg(b.width())
            .arg(b.height());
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

// Smallest rectangle around the pixels of exactly this colour. It is null when there are none, and
// the tests use that to prove a colour absent.
QRect boundsOf(const QImage& img, const QRect& area, QRgb colour) {
    QRect r;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.pixel(x, y) == colour) r |= QRect(x, y, 1, 1);
    return r;
}

// Only `colour` of `img` inside `area`, as black on white.
QImage inkOf(const QImage& img, const QRect& area, QRgb colour) {
    QImage out(area.size(), QImage::Format_RGB32);
    out.fill(White);
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            if (img.pixel(area.left() + x, area.top() + y) == colour) out.setPixel(x, y, Black);
    // Without a pixel of the colour the bounds are null, and QImage::copy() then returns the whole
    // white area rather than an empty image.
    return out.copy(boundsOf(out, out.rect(), Black));
}

// The large letter of a key as the bundled Courier New draws it, cropped to its ink.
QImage letterInk(QChar ch) {
    QImage img(60, 60, QImage::Format_RGB32);
    img.fill(White);
    QPainter p(&img);
    p.setFont(pictureFont(QStringLiteral("Courier New"), 24));
    p.setPen(Qt::black);
    // The point is the left end of the baseline, not a corner. Its place does not affect the
    // result, since the ink is cropped afterwards.
    p.drawText(20, 40, QString(ch));
    p.end();
    return inkOf(img, img.rect(), Black);
}

// A key's small Latin label in mid grey, cropped to its ink.
QImage labelInk(QChar ch) {
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(White);
    QPainter p(&img);
    p.setFont(pictureFont(QStringLiteral("Verdana"), 9));
    // The pen has to be the very grey that inkOf() picks out below.
    p.setPen(QColor(Grey));
    p.drawText(10, 30, QString(ch));
    p.end();
    return inkOf(img, img.rect(), Grey);
}

// The keys as published: row start, then each key's letter, its Latin label and the small
// letter printed above the label (♣ for a key that gives no letter).
const struct {
    // Top left corner of the first key's outline. Key i starts 30 * i pixels further right: шW,
    // key 1 of the second row, is at 43 + 30 = 73,55.
    int left, top;
    // Single blanks part the keys, and a key's characters are read by place: ыYZ is the letter ы,
    // the label Y and the Z above it. A lone comma or full stop has no label.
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
    // Qt Test runs this slot once before the tests, so the fonts are there for the pictures and
    // for the expected letters alike.
    void initTestCase() { loadBundledFonts(); }
    void committedFileIsAFreshDrawing_data();
    void committedFileIsAFreshDrawing();
    void programCarriesTheCommittedFiles();
    void keyboardFrame();
    void keyboardKeys();
    void arrows();
};

// The sizes are written out here so that a change of size fails even when file and drawing still
// agree.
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
    QVERIFY2(!file.isNull(), qPrintable(committedPath(name)));
    QVERIFY(!file.hasAlphaChannel());
    QCOMPARE(file.depth(), 32);  // 24-bit colour, read as RGB32
    const QImage fresh = picture(name);
    QCOMPARE(fresh.size(), size);
    QCOMPARE(fresh, picture(name));  // drawing is repeatable
    const QString diff = firstDifference(file.convertToFormat(QImage::Format_RGB32), fresh);
    if (!diff.isEmpty()) {
        // Must come before QFAIL, which leaves the function. For atlas.png the artifact is named
        // fresh-atlas.
        SaveArtifact(fresh, QStringLiteral("fresh-") + QFileInfo(name).baseName());
        QFAIL(qPrintable(name + QStringLiteral(": ") + diff +
                         QStringLiteral("; run tools/gen_pictures resources to renew it")));
    }
}

void TestPictures::programCarriesTheCommittedFiles() {
    // Converted to RGB32 because QImage's comparison also takes the format into account.
    auto committed = [](const char* name) {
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
        const QStringList row_keys = QString::fromUtf8(row.keys).split(QLatin1Char(' '));
        // The key count is raised in the loop header, so keys left early by the continue below are
        // counted too.
        for (int i = 0; i < row_keys.size(); ++i, ++keys) {
            const QString key = row_keys[i];
            // The outline covers x to x + 27, so the step of 30 leaves two background columns
            // between neighbours.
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
                // The face's centre is x + 13, y + 15. The club may be one pixel off it in either
                // direction.
                const QRect club = boundsOf(kb, face, Green);
                QVERIFY2(!club.isNull(), qPrintable(where));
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
            // The first character is the large letter. Cropping makes this a test of shape, not of
            // position on the key.
            QVERIFY2(inkOf(kb, inner, Black) == letterInk(key[0]), qPrintable(where));
            // The Latin letter or digit small at the lower right, the swapped one above it.
            const QRect lower(x + 14, y + 18, 13, 13), upper(x + 14, y + 1, 13, 17);
            // The two label areas are the right half of the face, split between rows y + 17 and y
            // + 18. Grey has to be absent where the table names no character.
            if (key.size() > 1)
                QVERIFY2(inkOf(kb, lower, Grey) == labelInk(key[1]), qPrintable(where));
            else
                QVERIFY2(boundsOf(kb, lower, Grey).isNull(), qPrintable(where));
            if (key.size() > 2)
                QVERIFY2(inkOf(kb, upper, Grey) == labelInk(key[2]), qPrintable(where));
            else
                QVERIFY2(boundsOf(kb, upper, Grey).isNull(), qPrintable(where));
            // The left half, columns x + 1 to x + 13, completes the face, so no grey can go
            // unnoticed.
            QVERIFY2(boundsOf(kb, QRect(x + 1, y + 1, 13, 30), Grey).isNull(), qPrintable(where));
        }
    }
    // The rows hold 13 + 12 + 12 + 11 keys; a lost or doubled blank in the table would change the
    // sum.
    QCOMPARE(keys, 48);
}

void TestPictures::arrows() {
    const QImage up = LoadArrowPicture(true), down = LoadArrowPicture(false);
    QCOMPARE(up.size(), QSize(15, 28));
    // Down is up flipped top to bottom, so the checks below on the up picture cover both.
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
    // Leaves at least one light blue pixel between arrow and frame. A picture without an arrow
    // fails here too, as a null rectangle is never contained.
    QVERIFY(inside.adjusted(1, 1, -1, -1).contains(arrow));
    // Columns run from 0 to 14, so ends that mirror each other add up to 14, such as 3 and 11.
    QCOMPARE(arrow.left() + arrow.right(), 14);
    // Measured from the leftmost to the rightmost black pixel of a row, so a gap between them
    // would count as width.
    auto widthAt = [&](int y) { return boundsOf(up, QRect(1, y, 13, 1), Black).width(); };
    QCOMPARE(widthAt(arrow.top()), 1);
    int widest = arrow.top();
    // The strict comparison keeps the topmost of equally wide rows.
    for (int y = arrow.top(); y <= arrow.bottom(); ++y)
        if (widthAt(y) > widthAt(widest)) widest = y;
    QVERIFY(widest < (arrow.top() + arrow.bottom()) / 2);
    QVERIFY(widthAt(arrow.bottom()) < widthAt(widest));
    QVERIFY(widthAt(arrow.bottom()) >= 2);
}

int main(int argc, char** argv) {
    // Has to be set before QApplication is built, which is when the platform plugin is chosen. A
    // value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestPictures tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_pictures.moc"
