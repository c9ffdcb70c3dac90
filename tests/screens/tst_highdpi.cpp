// SPDX-License-Identifier: GPL-3.0-or-later
// The screens on a desktop scaled to 200 % or 300 % (QT_SCALE_FACTOR, set by the CTest
// entry together with the whole scale it must give, VELDIM_EXPECT_SCALE): every window and
// control in the same layout pixels as at 100 %, the atlas cells, typed words and list
// texts drawn at the screen's resolution where they stand at 100 %, and typing, clicks on
// rows, the page keys and scrolling as at 100 %.
#include "datafiles.h"
#include "render.h"
#include "scaled.h"
#include "screendriver.h"
#include "scriptedasker.h"
#include "veldimtest.h"
#include "workdir.h"

#include "glyphs/atlas.h"
#include "glyphs/inputbox.h"
#include "screens/Unit3.h"
#include "screens/Unit4.h"
#include "screens/Unit5.h"
#include "screens/main.h"
#include "screens/screens.h"
#include "screens/tjecko.h"

#include <QLineEdit>
#include <QScrollBar>

using namespace veldim;
using datafiles::IndexFileBytes;
using datafiles::PairRecordBytes;

namespace {

constexpr QRgb White = 0xFFFFFFFF;
constexpr int Ya = 12, Sha = 13, Ye = 14;

QImage PlainAtlas() {
    return QImage(QStringLiteral(VELDIM_SOURCE_DIR "/resources/atlas.png"))
        .convertToFormat(QImage::Format_RGB32);
}

QRect Device(const QRect& r, int s) {
    return QRect(r.topLeft() * s, r.size() * s);
}

// What the 100 % atlas puts into a picture: cell `code` on the list editor grid at
// (left, top) of a white picture of `size`.
QImage PlainCells(QSize size, const QList<QPair<int, QPoint>>& cells) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    const QImage atlas = PlainAtlas();
    for (const auto& [code, at] : cells)
        glyphs::CopyGlyphCell(atlas, code, glyphs::TopOffsetEditorTest, img, at.x(), at.y());
    return img;
}

// The cell of the atlas at the screen's scale, device pixels.
QImage ScaledCell(int code) {
    const int s = glyphs::PictureScale();
    return glyphs::LoadGlyphAtlas().copy(
        Device(glyphs::GlyphCellRect(code, glyphs::TopOffsetEditorTest), s));
}

// A list of n pairs "p1".."pn" whose Russian words are я ш е.
void WriteList(const WorkDir& dir, int n) {
    QByteArray pairs;
    QList<int> entries;
    for (int r = 0; r < n; ++r) {
        pairs += PairRecordBytes("p" + QByteArray::number(r + 1), {Ya, Sha, Ye});
        entries << r;
    }
    dir.write(QStringLiteral("VDBU.dat"), pairs);
    dir.write(QStringLiteral("VDNX.dat"), IndexFileBytes({{1, entries}}));
}

}  // namespace

class TestHighDpi : public QObject {
    Q_OBJECT
    int s_ = 1;

private slots:
    void initTestCase();
    void wholeScaleFactors_data();
    void wholeScaleFactors();
    void windowsKeepTheirLayoutPixels();
    void typedWordAndRowAreDrawnAtTheScreensResolution();
    void rowClicksPageKeysAndScrolling();
    void showAndTestScreensDrawStoredWords();
};

void TestHighDpi::initTestCase() {
    s_ = qEnvironmentVariableIntValue("VELDIM_EXPECT_SCALE");
    QVERIFY2(s_ >= 2, "run with QT_SCALE_FACTOR and VELDIM_EXPECT_SCALE (CTest sets both)");
    QCOMPARE(glyphs::PictureScale(), s_);
    QCOMPARE(qApp->devicePixelRatio(), qreal(s_));
}

void TestHighDpi::wholeScaleFactors_data() {
    QTest::addColumn<bool>("screens");
    QTest::addColumn<QByteArray>("given");
    QTest::addColumn<QByteArray>("whole");
    QTest::newRow("2") << false << QByteArray("2") << QByteArray("2");
    QTest::newRow("1.5 up") << false << QByteArray("1.5") << QByteArray("2");
    QTest::newRow("1.25 down") << false << QByteArray("1.25") << QByteArray("1");
    QTest::newRow("2.75") << false << QByteArray("2.75") << QByteArray("3");
    QTest::newRow("0.5 at least 1") << false << QByteArray("0.5") << QByteArray("1");
    QTest::newRow("no number kept") << false << QByteArray("big") << QByteArray("big");
    QTest::newRow("screens in order") << true << QByteArray("1;1.5;2") << QByteArray("1;2;2");
    QTest::newRow("screens by name")
        << true << QByteArray("DP-1=1.25;HDMI-1=2.5") << QByteArray("DP-1=1;HDMI-1=3");
}

void TestHighDpi::wholeScaleFactors() {
    QFETCH(bool, screens);
    QFETCH(QByteArray, given);
    QFETCH(QByteArray, whole);
    QCOMPARE(screens ? WholeScreenScaleFactors(given) : WholeScaleFactor(given), whole);
}

// Each screen keeps its client size and its controls' places in layout pixels, and is
// painted with s x s device pixels to each of them: the editor's frames, panels and
// backgrounds are where they are at 100 %.
void TestHighDpi::windowsKeepTheirLayoutPixels() {
    WorkDir dir;
    WriteList(dir, 3);
    ScriptedAsker asker;
    auto screens = CreateScreens();
    const struct {
        Form* form;
        QSize client;
    } forms[] = {{screens->form5, {792, 573}},
                 {screens->form2, {792, 572}},
                 {screens->form1, {792, 573}},
                 {screens->form3, {792, 573}},
                 {screens->form4, {792, 572}}};
    for (const auto& f : forms) {
        QCOMPARE(f.form->size(), f.client);
        QCOMPARE(f.form->minimumSize(), f.client);
        QCOMPARE(f.form->maximumSize(), f.client);
    }
    TForm1* e = screens->form1;
    drive::openFromMenu(*screens, e, 1);
    QVERIFY(drive::waitActive(e));
    QCOMPARE(e->devicePixelRatio(), qreal(s_));
    QCOMPARE(e->Panel1->geometry(), QRect(14, 48, 363, 33));
    QCOMPARE(e->imgCBOX->geometry().size(), QSize(358, 27));
    QCOMPARE(e->ScrollBox1->geometry(), QRect(16, 96, 761, 273));
    QCOMPARE(e->imgMAIN->size(), QSize(757, 2727));
    QCOMPARE(e->imgRUkeyboard->geometry(), QRect(16, 376, 416, 180));
    QCOMPARE(e->buttSPARA->geometry(), QRect(456, 384, 153, 49));
    const QImage shot = RenderWidget(e);
    SaveArtifact(shot, QStringLiteral("highdpi-%1x-editor").arg(s_));
    QCOMPARE(shot.size(), QSize(792, 573) * s_);
    const QImage seen = scaled::Shrink(shot, s_);
    const QRgb form = qRgb(0xFF, 0x7D, 0x7D), black = qRgb(0, 0, 0);
    auto at = [&](int x, int y) { return seen.pixel(x, y); };
    // shapeC at 8, 40, 377 x 49, two layout pixels wide; Panel1's one-pixel border.
    for (QPoint p :
         {QPoint(8, 60), QPoint(9, 60), QPoint(200, 40), QPoint(200, 41), QPoint(384, 60),
          QPoint(383, 60), QPoint(200, 88), QPoint(14, 70), QPoint(376, 70), QPoint(200, 80)})
        QCOMPARE(at(p.x(), p.y()), black);
    for (QPoint p :
         {QPoint(7, 60), QPoint(10, 60), QPoint(200, 39), QPoint(200, 42), QPoint(385, 60),
          QPoint(200, 89), QPoint(13, 70), QPoint(15, 200), QPoint(777, 200), QPoint(200, 369)})
        QCOMPARE(at(p.x(), p.y()), form);
    QCOMPARE(at(375, 70), White);
    QCOMPARE(at(700, 300), White);
    // Row 1 framed green inside the scroll box's border (canvas at 18, 98).
    QCOMPARE(at(18, 98 + 12), glyphs::FrameGreen.rgb());
    QCOMPARE(at(300, 98 + 26), glyphs::FrameGreen.rgb());
    // The keyboard picture at 16, 376 is the one drawn at this scale, pixel for pixel.
    QCOMPARE(shot.copy(Device(QRect(16, 376, 416, 180), s_)),
             glyphs::LoadKeyboardPicture().convertToFormat(QImage::Format_RGB32));
    VERIFY_ASKER(asker);
}

// Typed cells land in the box where they land at 100 % (x = 14 place + 1, y = 2), as the
// device pixels of the atlas at this scale, not enlarged; the saved row on the canvas
// carries them at x = 14 place + 1 and its 25 letters at (388, row top + 1), drawn at the
// screen's resolution, and shrunk it shows what 100 % shows.
void TestHighDpi::typedWordAndRowAreDrawnAtTheScreensResolution() {
    WorkDir dir;
    ScriptedAsker asker;
    auto screens = CreateScreens();
    TForm1* e = screens->form1;
    drive::openFromMenu(*screens, e, 1);
    QVERIFY(drive::waitActive(e));
    drive::type(QStringLiteral("qwe"));
    const QImage& box = e->imgCBOX->image();
    QCOMPARE(box.size(), QSize(358, 27) * s_);
    QCOMPARE(box.devicePixelRatio(), qreal(s_));
    const int codes[] = {Ya, Sha, Ye};
    for (int place = 0; place < 3; ++place) {
        const QRect cell(14 * place + 1, 2, 14, 25);  // the rows inside the box
        QCOMPARE(box.copy(Device(cell, s_)), ScaledCell(codes[place]).copy(0, 0, 14 * s_, 25 * s_));
        QVERIFY(!scaled::OnlyEnlarged(box, cell, s_));
    }
    drive::typeInto(e->edtNATIVE, QStringLiteral("a book with 25 characters"));
    drive::enter();
    QCOMPARE(dir.read(QStringLiteral("VDBU.dat")),
             PairRecordBytes("a book with 25 characters", {Ya, Sha, Ye}));

    const QImage& canvas = e->imgMAIN->picture();
    QCOMPARE(canvas.size(), QSize(757, 2727) * s_);
    const QImage row = canvas.copy(Device(QRect(0, 0, 757, 27), s_));
    SaveArtifact(row, QStringLiteral("highdpi-%1x-row").arg(s_));
    for (int place = 0; place < 3; ++place)
        QCOMPARE(row.copy(Device(QRect(14 * place + 1, 0, 14, 25), s_)),
                 ScaledCell(codes[place]).copy(0, 0, 14 * s_, 25 * s_));
    // The 100 % row: the cells from the published atlas, the text in the 100 % font.
    QImage plain = PlainCells(QSize(757, 27), {{Ya, {1, 0}}, {Sha, {15, 0}}, {Ye, {29, 0}}});
    glyphs::WritePictureText(plain, 388, 1, QStringLiteral("a book with 25 characters"));
    const QImage shrunk = scaled::Shrink(row, s_);
    // The frame's lines (rows 0 and 25, 26) are left out: only the row's own drawing.
    for (const QRect& part : {QRect(1, 1, 42, 24), QRect(388, 1, 280, 24)}) {
        const int ink = scaled::Ink(plain, part, White);
        QVERIFY(ink > 20);
        QVERIFY(!scaled::OnlyEnlarged(row, part, s_));
        const int apart = scaled::FarApart(shrunk, plain, part, White);
        QVERIFY2(apart * 10 <= ink,
                 qPrintable(QStringLiteral("%1 of %2 ink pixels apart").arg(apart).arg(ink)));
    }
    // Nothing of the text outside its 100 % cell.
    QCOMPARE(scaled::Ink(shrunk, QRect(44, 1, 340, 24), White), 0);
    QCOMPARE(scaled::Ink(shrunk, QRect(700, 1, 50, 24), White), 0);
    VERIFY_ASKER(asker);
}

// The rules of the list in layout pixels at every scale: a click selects the row under
// it, the page keys move the frame and the view as at 100 % (Part 2.4's example: the view
// moves to 24 from row 9 to 10, back to 0 at row 1), and the frame's lines are s device
// pixels to each of their two layout pixels.
void TestHighDpi::rowClicksPageKeysAndScrolling() {
    WorkDir dir;
    WriteList(dir, 20);
    ScriptedAsker asker;
    auto screens = CreateScreens();
    TForm1* e = screens->form1;
    drive::openFromMenu(*screens, e, 1);
    QVERIFY(drive::waitActive(e));
    QCOMPARE(e->ScrollBox1->range(), 567);
    drive::clickRow(e->imgMAIN, 5);
    QCOMPARE(e->imgMAIN->SelectedRow(), 5);
    QCOMPARE(e->FocusMode(), glyphs::FocusList);
    const QImage& canvas = e->imgMAIN->picture();
    auto greenAt = [&](int x, int y) {  // every device pixel of layout pixel (x, y)
        for (int dy = 0; dy < s_; ++dy)
            for (int dx = 0; dx < s_; ++dx)
                if (canvas.pixel(x * s_ + dx, y * s_ + dy) != glyphs::FrameGreen.rgb())
                    return false;
        return true;
    };
    QVERIFY(greenAt(0, glyphs::RowTop(5) + 12) && greenAt(400, 27 * 5 - 1) &&
            greenAt(400, 27 * 5 - 2));
    QVERIFY(!greenAt(0, glyphs::RowTop(1) + 12));
    for (int k = 6; k <= 9; ++k) drive::key(Qt::Key_PageDown);
    QCOMPARE(e->imgMAIN->SelectedRow(), 9);
    QCOMPARE(e->ScrollBox1->position(), 0);
    drive::key(Qt::Key_PageDown);
    QCOMPARE(e->imgMAIN->SelectedRow(), 10);
    QCOMPARE(e->ScrollBox1->position(), 24);
    QCOMPARE(e->imgMAIN->pos(), QPoint(0, -24));
    // A click 30 pixels into the view, scrolled by 24, is on canvas line 54: row 3.
    drive::clickCanvas(e->imgMAIN, 24 + 30);
    QCOMPARE(e->imgMAIN->SelectedRow(), 3);
    for (int i = 0; i < 3; ++i) drive::key(Qt::Key_PageUp);
    QCOMPARE(e->imgMAIN->SelectedRow(), 1);
    QCOMPARE(e->ScrollBox1->position(), 0);
    // The painted view: row 1's frame at the top of the box, seen through its border.
    const QImage seen = scaled::Shrink(RenderWidget(e), s_);
    QCOMPARE(seen.pixel(18, 98 + 12), glyphs::FrameGreen.rgb());
    QCOMPARE(seen.pixel(18, 98 + 27 + 12), White);
    VERIFY_ASKER(asker);
}

// The show screen draws a stored word into its box from x = 0, the test screen takes a
// typed answer and grades it: at this scale, from the atlas at this scale.
void TestHighDpi::showAndTestScreensDrawStoredWords() {
    WorkDir dir;
    WriteList(dir, 1);
    ScriptedAsker asker;
    auto screens = CreateScreens();
    TForm3* show = screens->form3;
    drive::openFromMenu(*screens, show, 1);
    QVERIFY(drive::waitActive(show));
    drive::click(show->buttNEXT);  // the Russian word of the first pair
    const QImage& box = show->imgCBOX->image();
    QCOMPARE(box.devicePixelRatio(), qreal(s_));
    const QImage atlas = glyphs::LoadGlyphAtlas();
    QCOMPARE(box.copy(Device(QRect(0, 0, 14, 27), s_)),
             atlas.copy(Device(glyphs::GlyphCellRect(Ya, glyphs::TopOffsetShow), s_)));
    QVERIFY(!scaled::OnlyEnlarged(box, QRect(0, 0, 42, 27), s_));

    TForm4* test = screens->form4;
    drive::openFromMenu(*screens, test, 1);
    QVERIFY(drive::waitActive(test));
    drive::type(QStringLiteral("qwe"));
    drive::enter();
    QCOMPARE(test->Label3->text(), QStringLiteral("Excellent, no errors."));
    QCOMPARE(test->imgMAIN->picture().copy(Device(QRect(1, 0, 14, 25), s_)),
             ScaledCell(Ya).copy(0, 0, 14 * s_, 25 * s_));
    VERIFY_ASKER(asker);
}

VELDIM_TEST_MAIN(TestHighDpi)
#include "tst_highdpi.moc"
