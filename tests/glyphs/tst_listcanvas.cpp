// SPDX-License-Identifier: GPL-3.0-or-later
// The list canvas and its scroll box: where rows, typed rows, texts and frames land on the
// picture, how the selection moves and scrolls, and how the box keeps its position.
#include "glyphs/fonts.h"
#include "glyphs/inputbox.h"
#include "glyphs/keymap.h"
#include "glyphs/listcanvas.h"
#include "render.h"
#include "testatlas.h"

#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace glyphs;
using testatlas::AllOf;
using testatlas::AnyOf;
using testatlas::HoldsCell;
using testatlas::Word;

namespace {

constexpr QRgb White = 0xffffffff;
constexpr QRgb Black = 0xff000000;
constexpr QRgb Green = 0xff008000;
constexpr QRgb Marker = 0xffff00ff;  // what was there before; shows what an operation left alone
constexpr int Advance = 11;          // Courier New 14 pt

const GlyphWord Sample = Word({12, 13, 14, 15, 0,  44, 45, 93, 164, 16, 17, 18, 19,
                               20, 21, 24, 25, 26, 27, 28, 29, 30,  31, 32, 146});

// A window with one screen's scroll box and canvas, as the list editor places them.
struct Screen {
    QWidget window;
    ListScrollBox* box;
    ListCanvas* canvas;
    explicit Screen(const ListCanvasParams& params = EditorCanvasParams,
                    int h = EditorScrollBoxHeight, bool tracking = false) {
        window.resize(800, 500);
        box = new ListScrollBox(&window, "ScrollBox1", QRect(16, 96, 761, h), tracking);
        canvas = new ListCanvas(box, "imgMAIN", params);
    }
};

void Fill(QImage& image, QRect r, QRgb c) {
    QPainter p(&image);
    p.fillRect(r, QColor::fromRgb(c));
}

// The lines of `r` in which some pixel is green.
QList<int> GreenLines(const QImage& image, QRect r) {
    QList<int> lines;
    r &= image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        if (AnyOf(image, QRect(r.left(), y, r.width(), 1), Green)) lines << y;
    return lines;
}

// The frame of row k (k >= 2), as the rectangle (0, 27(k-1) - 1)..(757, 27k - 1) drawn with a
// 2-pixel pen: both pixel lines of each side inside the picture.
bool FrameOf(const QImage& img, int k, QRgb c) {
    const int y1 = 27 * (k - 1) - 1, y2 = 27 * k - 1;
    return AllOf(img, QRect(0, y1 - 1, 757, 2), c) && AllOf(img, QRect(0, y2 - 1, 757, 2), c) &&
           AllOf(img, QRect(0, y1 - 1, 1, y2 - y1 + 2), c) &&
           AllOf(img, QRect(756, y1 - 1, 1, y2 - y1 + 2), c);
}

}  // namespace

class TestListCanvas : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void pictureMadeWhenFirstDrawn();
    void pairRowPlaces_data();
    void pairRowPlaces();
    void textColumnPaddedAndOpaque();
    void textWrittenAgainLeavesTheSamePixels_data();
    void textWrittenAgainLeavesTheSamePixels();
    void aPreparedListIsPreparedWhole();
    void typedRowPlaces_data();
    void typedRowPlaces();
    void frameSides_data();
    void frameSides();
    void frameOfFirstAndLastRows();

    void pageWalkOnTheListEditor();
    void windowShowsWhatThePictureHolds();
    void selectionStopsAtTheEnds();
    void emptyListMovesNothing();
    void clickSelectsRow();
    void rangeRulesUseTheBox();

    void scrollBoxKeepsPosition();
    void thumbTracking_data();
    void thumbTracking();
    void scrollBoxLeavesKeysAndFocus();

    void clearingWhitensEverythingDrawn();

    void screenshot();

private:
    QImage atlas_;
};

void TestListCanvas::initTestCase() {
    loadBundledFonts();
    atlas_ = testatlas::SyntheticAtlas();
}

void TestListCanvas::pictureMadeWhenFirstDrawn() {
    Screen s;
    QVERIFY(!s.canvas->hasPicture());
    s.window.show();
    const QImage shot = RenderWidget(&s.window);
    QVERIFY(!s.canvas->hasPicture());  // showing and painting alone cost no memory
    QCOMPARE(shot.pixel(16 + 2 + 100, 96 + 2 + 100), White);
    QCOMPARE(s.canvas->geometry(), QRect(0, 0, 757, 2727));

    s.canvas->ClearListCanvas();
    QVERIFY(s.canvas->hasPicture());
    const QImage& pic = s.canvas->picture();
    QCOMPARE(pic.size(), QSize(757, 2727));
    QCOMPARE(pic.format(), QImage::Format_RGB32);
    QVERIFY(AllOf(pic, pic.rect(), White));

    // Clearing leaves range, position and selection as they are.
    s.box->setRange(567);
    s.box->setPosition(50);
    s.canvas->SetSelectedRow(4);
    s.canvas->DrawPairRow(atlas_, 2, Sample, QStringLiteral("x"));
    s.canvas->ClearListCanvas();
    QVERIFY(AllOf(pic, pic.rect(), White));
    QCOMPARE(s.box->range(), 567);
    QCOMPARE(s.box->position(), 50);
    QCOMPARE(s.canvas->SelectedRow(), 4);
}

// Clearing paints white whatever was drawn, down to the last line of the picture, also
// where a caller drew on the picture itself.
void TestListCanvas::clearingWhitensEverythingDrawn() {
    Screen s;
    const ListCanvas& drawn = *s.canvas;
    QImage box(EditorBoxWidth, BoxHeight, QImage::Format_RGB32);
    box.fill(Qt::black);
    s.canvas->DrawPairRow(atlas_, 99, Sample, QStringLiteral("ninety-nine"));
    s.canvas->CopyTypedRow(100, box, QStringLiteral("a hundred"));
    s.canvas->DrawRowFrame(100, FrameGreen);
    s.canvas->WriteCanvasText(373, RowTop(101), QStringLiteral("#"));
    const QImage& pic = drawn.picture();
    QVERIFY(!AllOf(pic, QRect(0, RowTop(99), 757, 27), White));
    QVERIFY(!AllOf(pic, QRect(0, RowTop(101), 757, 27), White));
    s.canvas->ClearListCanvas();
    QVERIFY(AllOf(pic, pic.rect(), White));
    s.canvas->ClearListCanvas();  // nothing drawn since: stays white
    QVERIFY(AllOf(pic, pic.rect(), White));
    s.canvas->picture().setPixel(756, 2726, qRgb(1, 2, 3));
    s.canvas->ClearListCanvas();
    QVERIFY(AllOf(pic, pic.rect(), White));
    s.canvas->ReleasePicture();
    s.canvas->DrawPairRow(atlas_, 1, Sample, QStringLiteral("one"));
    s.canvas->ClearListCanvas();
    QVERIFY(AllOf(drawn.picture(), drawn.picture().rect(), White));
    s.canvas->ReleasePicture();  // a caller's drawing on a picture made for it
    s.canvas->picture().setPixel(756, 2726, qRgb(1, 2, 3));
    s.canvas->ClearListCanvas();
    QVERIFY(AllOf(drawn.picture(), drawn.picture().rect(), White));
}

void TestListCanvas::pairRowPlaces_data() {
    QTest::addColumn<ListCanvasParams>("params");
    QTest::addColumn<int>("topOffset");
    QTest::addColumn<int>("textX");
    QTest::addColumn<int>("textOffset");
    QTest::newRow("list editor") << EditorCanvasParams << 17 << 388 << 2;
    QTest::newRow("show screen") << ShowCanvasParams << 16 << 399 << 1;
}

void TestListCanvas::pairRowPlaces() {
    QFETCH(ListCanvasParams, params);
    QFETCH(int, topOffset);
    QFETCH(int, textX);
    QFETCH(int, textOffset);
    Screen s(params);
    QImage& pic = s.canvas->picture();
    pic.fill(Marker);
    const int k = 3, top = 54;
    s.canvas->DrawPairRow(atlas_, k, Sample, QStringLiteral("Hello"));

    for (int i = 0; i < 25; ++i)
        QVERIFY2(HoldsCell(pic, atlas_, Sample[i], topOffset, 14 * i + 2, top),
                 qPrintable(QStringLiteral("place %1").arg(i)));
    // Nothing left of the strip, between the strip and the text, or above and below the row.
    QVERIFY(AllOf(pic, QRect(0, top, 2, 27), Marker));
    QVERIFY(AllOf(pic, QRect(352, top, textX - 352, 27), Marker));
    QVERIFY(AllOf(pic, QRect(0, 0, 757, top), Marker));
    QVERIFY(AllOf(pic, QRect(0, top + 27, 757, 60), Marker));

    // The text: black on white, starting at the column and the row's text offset.
    QImage reference(pic.size(), QImage::Format_RGB32);
    reference.fill(Marker);
    WritePictureText(reference, textX, top + textOffset,
                     QStringLiteral("Hello") + QString(20, ' '));
    const QRect column(textX, top, 757 - textX, 27);
    QCOMPARE(pic.copy(column), reference.copy(column));
    QVERIFY(AnyOf(pic, QRect(textX, top + textOffset, Advance, 19), Black));
    QVERIFY(AllOf(pic, QRect(textX, top, 757 - textX, textOffset), Marker));
}

void TestListCanvas::textColumnPaddedAndOpaque() {
    Screen s;
    QImage& pic = s.canvas->picture();
    const int x = 388, top = 27, y = top + 2;
    const QRect column(x, y, 25 * Advance, 19);

    // A 25-letter text is written whole: ink in its 25th cell.
    s.canvas->DrawPairRow(atlas_, 2, Sample, QString(25, 'W'));
    QVERIFY(AnyOf(pic, QRect(x + 24 * Advance, y, Advance, 19), Black));
    QVERIFY(AllOf(pic, QRect(x + 25 * Advance, top, 757 - x - 25 * Advance, 27), White));

    // A shorter text is padded to 25 characters, so nothing of the longer one stays; the
    // background is opaque white, whatever lay there.
    Fill(pic, QRect(x, top, 757 - x, 27), Marker);
    s.canvas->DrawPairRow(atlas_, 2, Sample, QStringLiteral("ab"));
    QVERIFY(AnyOf(pic, QRect(x, y, 2 * Advance, 19), Black));
    QVERIFY(AllOf(pic, QRect(x + 2 * Advance, y, 23 * Advance, 19), White));
    QVERIFY(!AnyOf(pic, column, Marker));
    QVERIFY(AnyOf(pic, QRect(x + 25 * Advance, y, 10, 19), Marker));  // and no further

    // An empty text writes 25 spaces: the column of that row is cleared.
    s.canvas->DrawPairRow(atlas_, 2, Sample, QString());
    QVERIFY(AllOf(pic, column, White));
}

// A text the canvas has written before is written again from what it left the first time:
// every pixel must be what writing it afresh leaves, over any background and where the
// picture's edges cut it off.
void TestListCanvas::textWrittenAgainLeavesTheSamePixels_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPoint>("first");
    QTest::addColumn<QPoint>("again");
    const QString padded = PadNativeText(QStringLiteral("Wjg|_ (q) @#$%"));
    QTest::newRow("row text") << padded << QPoint(388, 29) << QPoint(388, 29 + 27 * 40);
    QTest::newRow("review mark") << QStringLiteral("#") << QPoint(290, 2)
                                 << QPoint(290, 2 + 27 * 3);
    QTest::newRow("cut at the right edge") << padded << QPoint(388, 56) << QPoint(600, 83);
    QTest::newRow("cut at the left and top") << padded << QPoint(388, 110) << QPoint(-37, -9);
    QTest::newRow("cut at the bottom") << padded << QPoint(388, 137) << QPoint(10, 2727 - 8);
}

void TestListCanvas::textWrittenAgainLeavesTheSamePixels() {
    QFETCH(QString, text);
    QFETCH(QPoint, first);
    QFETCH(QPoint, again);
    Screen s;
    QImage& pic = s.canvas->picture();
    s.canvas->WriteCanvasText(first.x(), first.y(), text);
    // A background of stripes: whatever lies outside the text's cell must stay.
    for (int y = 0; y < pic.height(); y += 2) Fill(pic, QRect(0, y, pic.width(), 1), Marker);
    QImage expected = pic.copy();
    PictureText().write(expected, again.x(), again.y(), text);
    s.canvas->WriteCanvasText(again.x(), again.y(), text);
    QVERIFY(pic == expected);
    QVERIFY(AnyOf(pic, pic.rect(), Black));
}

// Lists prepared one after the other, as the menu's selection moves: each list prepared
// last is ready whole, however many texts the lists before it held.
void TestListCanvas::aPreparedListIsPreparedWhole() {
    auto list = [](const char* name) {
        QStringList texts;
        for (int k = 1; k <= 99; ++k)
            texts << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(k);
        return texts;
    };
    for (const char* name : {"first", "second", "third", "fourth"}) {
        const QStringList texts = list(name);
        ListCanvas::PrepareTexts(texts);
        for (const QString& t : texts) QVERIFY2(ListCanvas::textPrepared(t), qPrintable(t));
    }
}

void TestListCanvas::typedRowPlaces_data() {
    QTest::addColumn<ListCanvasParams>("params");
    QTest::addColumn<int>("boxWidth");
    QTest::addColumn<int>("textOffset");
    QTest::newRow("list editor") << EditorCanvasParams << 358 << 1;
    QTest::newRow("test screen") << TestCanvasParams << 368 << 0;
}

void TestListCanvas::typedRowPlaces() {
    QFETCH(ListCanvasParams, params);
    QFETCH(int, boxWidth);
    QFETCH(int, textOffset);
    GlyphBox cbox(nullptr, "imgCBOX", QRect(0, 0, boxWidth, BoxHeight));
    for (int i = 0; i < 25; ++i) cbox.DrawTypedCell(atlas_, Sample[i], i);
    Fill(cbox.image(), QRect(351, 0, boxWidth - 351, 27), 0xff123456);  // the box's right end
    Fill(cbox.image(), QRect(0, 0, boxWidth, 2), 0xff654321);           // lines above the cells

    Screen s(params);
    QImage& pic = s.canvas->picture();
    pic.fill(Marker);
    const int k = 4, top = 81;
    s.canvas->CopyTypedRow(k, cbox.image(), QStringLiteral("Hej"));

    // Box (x, y + 2) -> canvas (x, top + y): typed cells land at 14 i + 1, the row top.
    for (int i = 0; i < 25; ++i)
        QVERIFY(HoldsCell(pic, atlas_, Sample[i], 17, 14 * i + 1, top, 25));
    QVERIFY(AllOf(pic, QRect(351, top, boxWidth - 351, 25), 0xff123456));
    QVERIFY(!AnyOf(pic, QRect(0, top, 757, 27), 0xff654321));
    // Beyond the box picture (its column x = width, the last two lines): white.
    QVERIFY(AllOf(pic, QRect(boxWidth, top, 1, 27), White));
    QVERIFY(AllOf(pic, QRect(1, top + 25, boxWidth, 2), White));
    QVERIFY(AllOf(pic, QRect(0, top, 1, 27), Marker));
    QVERIFY(AllOf(pic, QRect(boxWidth + 1, top, 29, 27), Marker));
    QVERIFY(AllOf(pic, QRect(0, top - 10, 757, 10), Marker));

    QImage reference(pic.size(), QImage::Format_RGB32);
    reference.fill(Marker);
    WritePictureText(reference, boxWidth + 30, top + textOffset,
                     QStringLiteral("Hej") + QString(22, ' '));
    const QRect column(boxWidth + 30, top, 757 - boxWidth - 30, 27);
    QCOMPARE(pic.copy(column), reference.copy(column));
}

void TestListCanvas::frameSides_data() {
    QTest::addColumn<int>("k");
    QTest::newRow("row 2") << 2;
    QTest::newRow("row 5") << 5;
    QTest::newRow("row 99") << 99;
}

void TestListCanvas::frameSides() {
    QFETCH(int, k);
    Screen s;
    QImage& pic = s.canvas->picture();
    const int top = 27 * (k - 1);
    s.canvas->DrawPairRow(atlas_, k, Sample, QStringLiteral("Mark me"));
    const QImage before = pic.copy(1, top, 755, 25);

    s.canvas->DrawRowFrame(k, FrameGreen);
    QVERIFY(FrameOf(pic, k, Green));
    // The frame lies on the row's lines 25 and 26 and on the two lines above the row only.
    QCOMPARE(GreenLines(pic, QRect(100, 0, 1, 2727)),
             (QList<int>{top - 2, top - 1, top + 25, top + 26}));
    QCOMPARE(pic.copy(1, top, 755, 25), before);  // the row's ink is untouched
    QVERIFY(AllOf(pic, QRect(757 - 1, top - 2, 1, 29), Green));

    s.canvas->DrawRowFrame(k, FrameWhite);
    QVERIFY(FrameOf(pic, k, White));
    QVERIFY(!AnyOf(pic, pic.rect(), Green));
    QCOMPARE(pic.copy(1, top, 755, 25), before);
}

void TestListCanvas::frameOfFirstAndLastRows() {
    Screen s;
    QImage& pic = s.canvas->picture();
    // Row 1: the top side lies on y = -1; at most one line of it may show.
    s.canvas->DrawRowFrame(1, FrameGreen);
    QVERIFY(GreenLines(pic, QRect(100, 0, 1, 3)).size() <= 1);
    QVERIFY(AllOf(pic, QRect(0, 25, 757, 2), Green));
    QVERIFY(AllOf(pic, QRect(0, 0, 1, 27), Green));
    QVERIFY(AllOf(pic, QRect(756, 0, 1, 27), Green));

    // Row 99 ends at y = 2672, inside the picture.
    pic.fill(White);
    s.canvas->DrawRowFrame(99, FrameGreen);
    QCOMPARE(pic.pixel(100, 2672), Green);
    QVERIFY(AllOf(pic, QRect(0, 2673, 757, 2727 - 2673), White));

    // Row 0 lies wholly above the picture.
    pic.fill(White);
    s.canvas->DrawRowFrame(0, FrameGreen);
    QVERIFY(AllOf(pic, pic.rect(), White));
}

void TestListCanvas::pageWalkOnTheListEditor() {
    Screen s;
    const int n = 20;
    s.canvas->SetListScrollRange(ShownRule, n);
    QCOMPARE(s.box->range(), 567);
    s.canvas->ClearListCanvas();
    for (int k = 1; k <= n; ++k) s.canvas->DrawPairRow(atlas_, k, Sample, QString::number(k));
    s.canvas->SetSelectedRow(1);
    s.canvas->DrawRowFrame(1, FrameGreen);
    s.box->setPosition(0);

    for (int k = 2; k <= 9; ++k) s.canvas->SelectNextRow(n);
    QCOMPARE(s.canvas->SelectedRow(), 9);
    QCOMPARE(s.box->position(), 0);
    s.canvas->SelectNextRow(n);  // 9 -> 10: y = 270 > 246
    QCOMPARE(s.canvas->SelectedRow(), 10);
    QCOMPARE(s.box->position(), 24);
    QCOMPARE(s.canvas->y(), -24);  // the canvas moved with the position
    const QImage& pic = s.canvas->picture();
    QVERIFY(FrameOf(pic, 10, Green));
    QCOMPARE(GreenLines(pic, QRect(100, 0, 1, 2727)), (QList<int>{241, 242, 268, 269}));

    s.canvas->SelectPreviousRow(n);  // 10 -> 9: y - p = 219, no move
    QCOMPARE(s.canvas->SelectedRow(), 9);
    QCOMPARE(s.box->position(), 24);
    QVERIFY(FrameOf(pic, 9, Green));
    QCOMPARE(GreenLines(pic, QRect(100, 0, 1, 2727)), (QList<int>{214, 215, 241, 242}));

    for (int k = 8; k >= 1; --k) s.canvas->SelectPreviousRow(n);
    QCOMPARE(s.canvas->SelectedRow(), 1);
    QCOMPARE(s.box->position(), 0);  // row 1: y - p = 3 < 54
    QCOMPARE(GreenLines(pic, QRect(100, 0, 1, 2727)), (QList<int>{25, 26}));
}

void TestListCanvas::windowShowsWhatThePictureHolds() {
    // Rows are repainted only where they lie in the view; rows drawn out of view, or across
    // its lower edge, must still show right once they are scrolled in.
    Screen s;
    s.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));
    const int n = 30;
    s.canvas->SetListScrollRange(ShownRule, n);
    s.canvas->ClearListCanvas();
    s.window.repaint();  // the window holds a white list before anything is drawn
    auto shown = [&] {
        QCoreApplication::processEvents();
        const QPoint at = s.box->viewport()->mapTo(&s.window, QPoint(0, 0));
        const QImage real =
            s.window.screen()
                ->grabWindow(s.window.winId(), at.x(), at.y(), s.box->viewport()->width(),
                             s.box->viewport()->height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        const QImage expected = s.canvas->picture()
                                    .copy(0, s.box->position(), real.width(), real.height())
                                    .convertToFormat(QImage::Format_RGB32);
        return real == expected;
    };
    for (int k = 1; k <= n; ++k) {
        GlyphWord w = Sample;
        w[0] = k;
        s.canvas->DrawPairRow(atlas_, k, w, QString::number(k));
    }
    s.canvas->DrawRowFrame(10, FrameGreen);  // across the lower edge of the view
    QVERIFY(shown());
    s.box->setPosition(200);
    QVERIFY(shown());
    s.canvas->DrawRowFrame(10, FrameWhite);
    s.canvas->DrawRowFrame(25, FrameGreen);
    s.box->setPosition(500);
    QVERIFY(shown());
}

void TestListCanvas::selectionStopsAtTheEnds() {
    Screen s;
    s.canvas->SetListScrollRange(ShownRule, 3);
    s.canvas->SetSelectedRow(3);
    s.canvas->DrawRowFrame(3, FrameGreen);
    s.canvas->SelectNextRow(3);
    QCOMPARE(s.canvas->SelectedRow(), 3);
    QVERIFY(FrameOf(s.canvas->picture(), 3, Green));  // the shared line is drawn green again

    for (int i = 0; i < 4; ++i) s.canvas->SelectPreviousRow(3);
    QCOMPARE(s.canvas->SelectedRow(), 1);
    QCOMPARE(GreenLines(s.canvas->picture(), QRect(100, 0, 1, 2727)), (QList<int>{25, 26}));
}

void TestListCanvas::emptyListMovesNothing() {
    Screen s;
    s.box->setRange(567);
    s.box->setPosition(40);
    s.canvas->SetSelectedRow(2);  // after removing the only pair the number stays
    s.canvas->SelectNextRow(0);
    s.canvas->SelectPreviousRow(0);
    QCOMPARE(s.canvas->SelectedRow(), 2);
    QCOMPARE(s.box->position(), 40);
    QVERIFY(!s.canvas->hasPicture());  // nothing was drawn
}

void TestListCanvas::clickSelectsRow() {
    Screen s;
    QLineEdit field(&s.window);
    field.setGeometry(16, 20, 100, 20);
    s.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));
    s.window.activateWindow();
    field.setFocus();
    s.box->setRange(567);
    s.box->setPosition(24);
    s.canvas->SetSelectedRow(1);
    s.canvas->DrawRowFrame(1, FrameGreen);

    QSignalSpy presses(s.canvas, &ListCanvas::pressed);
    QTest::mousePress(s.canvas, Qt::RightButton, {}, QPoint(300, 100));
    QCOMPARE(presses.count(), 1);
    QCOMPARE(presses[0][0].value<Qt::MouseButton>(), Qt::RightButton);
    QCOMPARE(presses[0][1].toPoint(), QPoint(300, 100));  // canvas coordinates
    QVERIFY(field.hasFocus());                            // a click does not take the focus

    s.canvas->SelectRowAtPoint(100, 5);
    QCOMPARE(s.canvas->SelectedRow(), 4);
    QCOMPARE(GreenLines(s.canvas->picture(), QRect(100, 0, 1, 2727)),
             (QList<int>{79, 80, 106, 107}));
    s.canvas->SelectRowAtPoint(2000, 5);  // below the last row: the last row
    QCOMPARE(s.canvas->SelectedRow(), 5);
    QVERIFY(FrameOf(s.canvas->picture(), 5, Green));
    QCOMPARE(s.box->position(), 24);  // a click does not scroll

    s.canvas->SelectRowAtPoint(10, 0);  // an empty list
    QCOMPARE(s.canvas->SelectedRow(), 0);
    QVERIFY(!AnyOf(s.canvas->picture(), s.canvas->picture().rect(), Green));
}

void TestListCanvas::rangeRulesUseTheBox() {
    Screen editor;
    editor.box->setRange(330);
    editor.canvas->SetListScrollRange(RemoveRule, 11);
    QCOMPARE(editor.box->range(), 303);
    editor.canvas->SetListScrollRange(InsertRule, 12);
    QCOMPARE(editor.box->range(), 330);

    Screen test(TestCanvasParams, TestScrollBoxHeight);
    test.box->setRange(2216);  // the test screen's range before its first answer
    test.canvas->SetListScrollRange(AnswerRule, 8);
    QCOMPARE(test.box->range(), 270);
    test.canvas->ScrollRowIntoView(8, MarginDown);
    QCOMPARE(test.box->position(), 21);
}

void TestListCanvas::scrollBoxKeepsPosition() {
    Screen s;
    QCOMPARE(s.box->visibleHeight(), 269);  // 273 less a 2-pixel border above and below
    QCOMPARE(s.box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    s.box->setRange(567);
    s.box->setPosition(1000);
    QCOMPARE(s.box->position(), 298);
    QCOMPARE(s.canvas->y(), -298);
    s.box->setPosition(-5);
    QCOMPARE(s.box->position(), 0);
    s.box->setPosition(200);
    s.box->setRange(297);  // a smaller range pulls the position back
    QCOMPARE(s.box->position(), 28);
    QCOMPARE(s.canvas->y(), -28);
    s.box->setRange(200);
    QCOMPARE(s.box->position(), 0);
    QCOMPARE(s.box->range(), 200);
}

void TestListCanvas::thumbTracking_data() {
    QTest::addColumn<bool>("tracking");
    QTest::newRow("show screen: follows the thumb") << true;
    QTest::newRow("list editor: moves on release") << false;
}

void TestListCanvas::thumbTracking() {
    QFETCH(bool, tracking);
    Screen s(ShowCanvasParams, ShowScrollBoxHeight, tracking);
    s.box->setRange(1000);
    QScrollBar* bar = s.box->verticalScrollBar();
    bar->setSliderDown(true);
    bar->setSliderPosition(120);
    QCOMPARE(s.box->position(), tracking ? 120 : 0);
    QCOMPARE(s.canvas->y(), tracking ? -120 : 0);
    bar->setSliderDown(false);
    QCOMPARE(s.box->position(), 120);
    QCOMPARE(s.canvas->y(), -120);
}

void TestListCanvas::scrollBoxLeavesKeysAndFocus() {
    Screen s;
    QLineEdit field(&s.window);
    field.setGeometry(16, 20, 100, 20);
    QWidget::setTabOrder(&field, s.box);
    s.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));
    s.window.activateWindow();
    field.setFocus();
    s.box->setRange(1000);
    QSignalSpy entered(s.box, &ListScrollBox::focusEntered);

    QTest::keyClick(&field, Qt::Key_Tab);
    QVERIFY(s.box->hasFocus());
    QCOMPARE(entered.count(), 1);
    for (int key : {Qt::Key_PageDown, Qt::Key_Down, Qt::Key_End})
        QTest::keyClick(s.box, Qt::Key(key));
    QCOMPARE(s.box->position(), 0);
}

void TestListCanvas::screenshot() {
    // The list editor's corner: the input box in its panel, the list below it.
    const QImage real = LoadGlyphAtlas();
    const QImage atlas = real.isNull() ? atlas_ : real;
    Screen s;
    s.window.setStyleSheet(QString());
    GlyphBox* cbox = new GlyphBox(&s.window, "imgCBOX", QRect(15, 48, EditorBoxWidth, BoxHeight));
    KeyGlyphMap map;
    TypingState typing;
    for (int key : {'K', 'N', 'I', 'G', 'A'}) {
        VirtualKey k;
        k.code = key;
        InputBoxKeyDown(FocusBox, k, map, typing, *cbox, atlas);
    }
    QCOMPARE(typing.TypedWord, Word({31, 42, 19, 28, 24}));  // книга

    s.canvas->SetListScrollRange(ShownRule, 4);
    s.canvas->ClearListCanvas();
    s.canvas->DrawPairRow(atlas, 1, Word({41, 18, 31, 40, 24}), QStringLiteral("letter"));
    s.canvas->DrawPairRow(atlas, 2, Word({25, 32, 20, 40, 20}), QStringLiteral("word"));
    s.canvas->DrawPairRow(atlas, 3, Word({31, 20, 13, 31, 24}), QStringLiteral("cat"));
    s.canvas->CopyTypedRow(4, cbox->image(), QStringLiteral("book"));
    s.canvas->SetSelectedRow(1);
    s.canvas->DrawRowFrame(1, FrameGreen);
    s.canvas->SelectNextRow(4);
    s.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));

    const QImage shot = RenderWidget(&s.window);
    SaveArtifact(shot, QStringLiteral("listcanvas_editor"));
    // The places on the screen: the typed cells at 14 place + 1, 2 inside the box; the rows
    // and the frame inside the scroll box's 2-pixel border.
    const QPoint boxAt(15, 48), listAt(16 + 2, 96 + 2);
    for (int i = 0; i < 5; ++i)
        QVERIFY(HoldsCell(shot.copy(QRect(boxAt, cbox->size())), atlas, typing.TypedWord[i], 17,
                          14 * i + 1, 2, 25));
    const QImage view = shot.copy(QRect(listAt, QSize(740, 269)));
    QVERIFY(HoldsCell(view, atlas, 40, 17, 14 * 3 + 2, 27, 25));  // row 2, place 3
    QVERIFY(HoldsCell(view, atlas, 28, 17, 14 * 3 + 1, 81, 25));  // typed row 4, place 3
    QCOMPARE(GreenLines(view, QRect(100, 0, 1, 269)), (QList<int>{25, 26, 52, 53}));
    QVERIFY(AllOf(view, QRect(0, 25, 1, 29), Green));
}

QTEST_MAIN(TestListCanvas)
#include "tst_listcanvas.moc"
