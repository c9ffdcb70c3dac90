// SPDX-License-Identifier: GPL-3.0-or-later
// The test screen: its controls, taking a test with real key events (typing, Continue,
// Enter, the progress texts), the grading marks and score, the review moves, a new test,
// the way back to the menu, and a slot without pairs.
#include "datafiles.h"
#include "render.h"
#include "screendriver.h"
#include "scriptedasker.h"
#include "testatlas.h"
#include "veldimtest.h"
#include "workdir.h"

#include "glyphs/atlas.h"
#include "glyphs/inputbox.h"
#include "glyphs/keymap.h"
#include "screens/Unit4.h"
#include "screens/main.h"
#include "screens/pairorder.h"
#include "screens/screens.h"
#include "screens/tjecko.h"
#include "store/pairstore.h"

#include <algorithm>

using namespace veldim;
using glyphs::GlyphWord;
using testatlas::AllOf;
using testatlas::AnyOf;
using testatlas::HoldsCell;

namespace {

constexpr QRgb White = 0xffffffff;
constexpr QRgb Black = 0xff000000;
constexpr QRgb Green = 0xff008000;
const QColor TestRunning(0xFF, 0xFF, 0xE1);
const QColor RightColour(0xC5, 0xFF, 0x8A);
const QColor WrongColour(0xFF, 0x99, 0x99);
const QString ScoreMessage =
    QStringLiteral("Click on the # and the correct answer will appear above");
const QString CorrectText = QStringLiteral("Correct answer!");
const QString WrongText = QStringLiteral("Wrong answer, the correct translation appears above.");
constexpr int MarkX = 373;
constexpr int TextX = 398;

// A pair of the fixture: the native word and the keys that type its Russian word.
struct Pair {
    QString native;
    QString keys;
};

int CodeOfKey(QChar c) {
    static const glyphs::KeyGlyphMap map;
    return map.lookup(c.toUpper().unicode(), 0);
}

GlyphWord WordOf(const QString& keys) {
    GlyphWord w;
    w.fill(store::BlankGlyph);
    for (int i = 0; i < keys.size(); ++i) w[i] = CodeOfKey(keys[i]);
    return w;
}

// VDNX.dat with the pairs in the block of `slot` (entry k refers to record k - 1) and
// VDBU.dat with one 128-byte record per pair, written byte by byte.
void WriteStore(const WorkDir& dir, int slot, const QList<Pair>& pairs) {
    QList<int> entries;
    QByteArray records;
    for (const Pair& p : pairs) {
        entries << int(entries.size());
        const GlyphWord w = WordOf(p.keys);
        records += datafiles::PairRecordBytes(p.native.toLatin1(), QList<int>(w.begin(), w.end()));
    }
    dir.write(QStringLiteral("VDNX.dat"), datafiles::IndexFileBytes({{slot, entries}}));
    dir.write(QStringLiteral("VDBU.dat"), records);
}

QList<Pair> ThreePairs() {
    return {{QStringLiteral("house"), QStringLiteral("dom")},
            {QStringLiteral("cat"), QStringLiteral("kot")},
            {QStringLiteral("water"), QStringLiteral("voda")}};
}

// Black ink of text in the rectangle.
bool Ink(const QImage& img, QRect r) {
    return AnyOf(img, r, Black);
}

QRect RowRect(int r, int x, int width) {
    return QRect(x, glyphs::RowTop(r), width, glyphs::RowHeight);
}

// Row r right of the typed cells holds the native word written at (398, row top) in
// Courier New 14 pt, black on white, padded to 25 characters, the "#" at (373, row top)
// when `marked`, and nothing else. The band stops short of the frame lines.
bool RowTextIs(const QImage& canvas, int r, const QString& native, bool marked) {
    QImage expected(glyphs::CanvasWidth, glyphs::RowHeight, QImage::Format_RGB32);
    expected.fill(Qt::white);
    glyphs::WritePictureText(expected, TextX, 0, glyphs::PadNativeText(native));
    if (marked) glyphs::WritePictureText(expected, MarkX, 0, QStringLiteral("#"));
    const QRect band(352, 0, glyphs::CanvasWidth - 352 - 2, 25);
    return canvas.copy(band.translated(0, glyphs::RowTop(r))) == expected.copy(band);
}

// The four sides of the review frame of row r: its lines 27(r - 1) - 1 and 27r - 1,
// and the canvas columns 0 and 756, drawn 2 pixels wide.
bool Framed(const QImage& pic, int r, QRgb c) {
    const int top = glyphs::RowTop(r) - 1, bottom = 27 * r - 1, mid = glyphs::RowTop(r) + 13;
    bool ok = pic.pixel(0, mid) == c && pic.pixel(756, mid) == c && pic.pixel(378, bottom) == c &&
              pic.pixel(378, bottom - 1) == c;
    if (top >= 0) ok = ok && pic.pixel(378, top) == c;
    return ok;
}

class Session {
public:
    explicit Session(const QList<Pair>& pairs, int slot = 2) : pairs_(pairs), slot_(slot) {
        WriteStore(dir_, slot, pairs);
        screens_ = CreateScreens();
        atlas_ = testatlas::SyntheticAtlas();
        screens_->form1->imgFONTS->setImage(atlas_);
        f = screens_->form4;
    }

    // As the main menu hands over: it writes the heading, publishes the slot, switches.
    void open() {
        f->Label1->setText(QStringLiteral("Testing words from the list: Animals"));
        drive::openFromMenu(*screens_, f, slot_);
        QVERIFY(drive::activate(f));
    }

    QWidget* focus() const { return drive::focused(f); }
    void type(const QString& keys) { drive::type(keys, f); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { drive::key(k, m, f); }
    void enter() { drive::enter(f); }

    const Pair& current() const {
        for (const Pair& p : pairs_)
            if (p.native == f->lblNATIVE->text()) return p;
        qFatal("no pair for the native word '%s'", qPrintable(f->lblNATIVE->text()));
    }
    // Answers the question on the screen rightly, or with `wrong` appended.
    QString answer(const QString& wrong = QString()) {
        const QString native = current().native;
        type(current().keys + wrong);
        enter();
        return native;
    }

    // The question number of a native word, from the rows the answers went to.
    int rowOf(const QString& native) const { return rows_.value(native); }
    // Answers every question, wrong where `wrongNatives` says, noting each row.
    void answerAll(const QStringList& wrongNatives = {}) {
        for (int k = 1; k <= pairs_.size(); ++k) {
            const QString native = current().native;
            rows_[native] = k;
            answer(wrongNatives.contains(native) ? QStringLiteral("q") : QString());
        }
    }
    const Pair& pairAtRow(int r) const {
        for (const Pair& p : pairs_)
            if (rows_.value(p.native) == r) return p;
        qFatal("no pair at row %d", r);
    }

    const QImage& canvas() const { return f->imgMAIN->picture(); }
    const QImage& box() const { return f->imgCBOX->image(); }
    const QImage& atlas() const { return atlas_; }
    QColor panel3() const { return f->Panel3->palette().color(QPalette::Window); }
    bool boxHolds(const QString& keys) const {
        const GlyphWord w = WordOf(keys);
        for (int i = 0; i < 25; ++i)
            if (!HoldsCell(box(), atlas_, w[i], 17, 14 * i, 0)) return false;
        return true;
    }
    void clickCanvas(int y, Qt::MouseButton b = Qt::LeftButton) {
        drive::clickCanvas(f->imgMAIN, y, b);
    }

    Screens& screens() { return *screens_; }
    TForm4* f;

private:
    WorkDir dir_;
    QList<Pair> pairs_;
    int slot_;
    std::unique_ptr<Screens> screens_;
    QImage atlas_;
    QHash<QString, int> rows_;
};

}  // namespace

class TestTestScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void controls_data();
    void controls();
    void looksAndTexts();

    void startShowsTheFirstQuestion();
    void answersGoToTheirRows();
    void onePairEndsTheTestAtOnce();
    void leadingSpaceIsNothingEntered();
    void backspaceOnAFullBox();

    void allRight();
    void allWrong();
    void oneAnswer_data();
    void oneAnswer();

    void reviewKeysAndArrows();
    void reviewClicks();
    void clickWhileAnsweringDoesNothing();
    void newTest();
    void everyRowScrollsIntoView();

    void menuNoKeepsTheTest();
    void backFromTheMenuStartsAfresh();
    void exitAndKeyboardPicture();
    void slotWithoutPairs();
    void damagedStore();
    void screenshotOfTheReview();
};

void TestTestScreen::init() {
    ask::resetProgramEnd();
    SetPairOrderSeedSource([] { return 7u; });
}

void TestTestScreen::cleanup() {
    SetPairOrderSeedSource({});
}

void TestTestScreen::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    const QString form = QStringLiteral("TForm4");
    QTest::newRow("Label1") << "Label1" << form << QRect(16, 4, 764, 20);
    QTest::newRow("Shape1") << "Shape1" << form << QRect(13, 43, 372, 33);
    QTest::newRow("lblNATIVE") << "lblNATIVE" << form << QRect(32, 50, 337, 20);
    QTest::newRow("shapeC") << "shapeC" << form << QRect(392, 34, 390, 49);
    QTest::newRow("Panel2") << "Panel2" << form << QRect(400, 43, 372, 33);
    QTest::newRow("imgCBOX") << "imgCBOX"
                             << "Panel2" << QRect(4, 0, 368, 27);
    QTest::newRow("Panel3") << "Panel3" << form << QRect(16, 87, 750, 33);
    QTest::newRow("Label3") << "Label3"
                            << "Panel3" << QRect(8, 8, 729, 18);
    QTest::newRow("ScrollBox1") << "ScrollBox1" << form << QRect(16, 127, 761, 222);
    QTest::newRow("imgMAIN") << "imgMAIN"
                             << "" << QRect(0, 0, 757, 2727);
    QTest::newRow("imgUP") << "imgUP" << form << QRect(777, 128, 15, 28);
    QTest::newRow("imgDOWN") << "imgDOWN" << form << QRect(777, 320, 15, 28);
    QTest::newRow("imgRUkeyboard") << "imgRUkeyboard" << form << QRect(21, 376, 416, 180);
    QTest::newRow("Panel1") << "Panel1" << form << QRect(456, 376, 321, 180);
    QTest::newRow("buttNEXT") << "buttNEXT"
                              << "Panel1" << QRect(24, 10, 273, 50);
    QTest::newRow("BitBtn1") << "BitBtn1"
                             << "Panel1" << QRect(24, 64, 273, 50);
    QTest::newRow("buttEXIT") << "buttEXIT"
                              << "Panel1" << QRect(24, 114, 273, 50);
}

void TestTestScreen::controls() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    Session s(ThreePairs());
    auto* w = s.f->findChild<QWidget*>(name);
    QVERIFY(w);
    if (!parent.isEmpty()) QCOMPARE(w->parentWidget()->objectName(), parent);
    // Places inside a panel count from its client area, inside its border.
    const QPoint origin =
        parent == QStringLiteral("Panel2") ? s.f->Panel2->contentsRect().topLeft() : QPoint(0, 0);
    QCOMPARE(w->geometry().translated(-origin), geometry);
}

void TestTestScreen::looksAndTexts() {
    Session s(ThreePairs());
    TForm4* f = s.f;
    QCOMPARE(f->size(), QSize(792, 572));
    QCOMPARE(f->palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0xAE));
    QVERIFY(f->keyPreview());
    QCOMPARE(f->defaultButton(), f->buttNEXT);
    QCOMPARE(f->Label1->text(), QStringLiteral("Label1"));
    QCOMPARE(f->Label1->alignment(), Qt::AlignCenter);
    QCOMPARE(f->Label1->palette().color(QPalette::Window), QColor(0xD9, 0xD9, 0xFF));
    QCOMPARE(f->Label3->text(), QStringLiteral(" "));
    QVERIFY(!f->Label3->autoFillBackground());  // transparent on the coloured strip
    QCOMPARE(f->Panel3->palette().color(QPalette::Window), QColor(0xD9, 0xD9, 0xFF));
    QCOMPARE(f->Panel1->palette().color(QPalette::Window), QColor(0xD9, 0xD9, 0xFF));
    QCOMPARE(f->lblNATIVE->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(f->lblNATIVE->font().pixelSize(), 19);
    QCOMPARE(f->lblNATIVE->font().family(), QStringLiteral("Liberation Mono"));
    for (QWidget* w : {static_cast<QWidget*>(f->Label1), static_cast<QWidget*>(f->Label3),
                       static_cast<QWidget*>(f->buttNEXT), static_cast<QWidget*>(f->BitBtn1),
                       static_cast<QWidget*>(f->buttEXIT)}) {
        QCOMPARE(w->font().pixelSize(), 16);
        QCOMPARE(w->font().family(), QStringLiteral("DejaVu Sans"));
    }
    QCOMPARE(f->buttNEXT->text(), QStringLiteral("Continue"));
    QCOMPARE(f->BitBtn1->text(), QStringLiteral("Menu"));
    QVERIFY(!f->BitBtn1->icon().isNull());
    QCOMPARE(f->buttEXIT->text(), QStringLiteral("Exit"));
    QCOMPARE(f->imgUP->toolTip(), QStringLiteral("Click here or try the PageUp key."));
    QCOMPARE(f->imgDOWN->toolTip(), QStringLiteral("Click here or try the PageDown key."));
    QCOMPARE(f->imgRUkeyboard->toolTip(), QStringLiteral("Use the physical keyboard"));
    QCOMPARE(f->imgUP->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(f->imgDOWN->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(f->imgUP->image().size(), QSize(15, 28));
    QCOMPARE(f->imgDOWN->image().size(), QSize(15, 28));
    QCOMPARE(f->imgRUkeyboard->image(), glyphs::LoadKeyboardPicture());
    QVERIFY(!f->imgUP->isVisibleTo(f));
    QVERIFY(!f->imgDOWN->isVisibleTo(f));
    QCOMPARE(f->ScrollBox1->range(), 2216);
    QCOMPARE(f->shapeC->penWidth(), 2);
    QVERIFY(f->shapeC->dashed());
    QCOMPARE(f->FocusMode(), 1);
    QCOMPARE(f->SelectedRow(), 0);
}

void TestTestScreen::startShowsTheFirstQuestion() {
    ScriptedAsker asker;
    Session s(ThreePairs());
    s.open();
    TForm4* f = s.f;
    QCOMPARE(QApplication::focusWidget(), f->Panel2);
    QCOMPARE(f->Label3->text(), QStringLiteral("0 out of 3 pair of words rehearsed."));
    QCOMPARE(s.panel3(), TestRunning);
    // Question 1 is the pair at place 1 of the screen's order.
    const PairOrder& order = f->pairOrder();
    QCOMPARE(f->lblNATIVE->text(), ThreePairs()[order[1] - 1].native);
    QVERIFY(std::is_permutation(order.begin() + 1, order.begin() + 4,
                                std::array<int, 3>{1, 2, 3}.begin()));
    QCOMPARE(f->SelectedRow(), 1);
    QCOMPARE(f->FocusMode(), 1);
    QVERIFY(AllOf(s.canvas(), s.canvas().rect(), White));
    // Tab goes from the box to Continue, Exit, Menu; typing still goes to the box.
    s.key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f->buttNEXT);
    s.key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f->buttEXIT);
    s.key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f->BitBtn1);
    QCOMPARE(f->typing().TypeCursor, 0);
    VERIFY_ASKER(asker);
}

void TestTestScreen::answersGoToTheirRows() {
    ScriptedAsker asker;
    Session s(ThreePairs());
    s.open();
    TForm4* f = s.f;

    // Typing draws into the box at 1 + 14 place, 2 lines down.
    const QString first = s.current().native;
    const QString keys = s.current().keys;
    s.type(keys);
    for (int i = 0; i < keys.size(); ++i)
        QVERIFY(HoldsCell(s.box(), s.atlas(), CodeOfKey(keys[i]), 17, 1 + 14 * i, 2));
    QCOMPARE(f->Label3->text(), QStringLiteral("0 out of 3 pair of words rehearsed."));

    // Continue by mouse: the row, the texts, the empty box.
    drive::click(f->buttNEXT);
    QCOMPARE(f->Label3->text(), QStringLiteral("1 out of 3 pair of words rehearsed"));
    QCOMPARE(QApplication::focusWidget(), f->Panel2);
    QCOMPARE(s.panel3(), TestRunning);
    QVERIFY(f->lblNATIVE->text() != first);
    QCOMPARE(f->answer(1), WordOf(keys));
    QVERIFY(AllOf(s.box(), s.box().rect(), White));
    // Row 1: the typed cells at x = 1 + 14 i from the row top (the two lowest lines of
    // a typed cell lie below the box picture), the blanks after them, the native word
    // from x = 398, nothing in the mark column.
    for (int i = 0; i < 25; ++i)
        QVERIFY(HoldsCell(s.canvas(), s.atlas(), WordOf(keys)[i], 17, 1 + 14 * i, 0, 25));
    QVERIFY(RowTextIs(s.canvas(), 1, first, false));
    QVERIFY(AllOf(s.canvas(), RowRect(2, 0, 757), White));

    // Enter confirms like Continue; after the second answer there is still no full stop.
    const QString second = s.answer();
    QCOMPARE(f->Label3->text(), QStringLiteral("2 out of 3 pair of words rehearsed"));
    QVERIFY(RowTextIs(s.canvas(), 2, second, false));
    QCOMPARE(f->SelectedRow(), 3);
    QCOMPARE(f->FocusMode(), 1);
    QVERIFY(!f->imgUP->isVisible());
    VERIFY_ASKER(asker);
}

void TestTestScreen::onePairEndsTheTestAtOnce() {
    ScriptedAsker asker;
    Session s({{QStringLiteral("bread"), QStringLiteral("hleb")}});
    s.open();
    TForm4* f = s.f;
    QCOMPARE(f->Label3->text(), QStringLiteral("0 out of 1 pair of words rehearsed."));
    s.answer();
    QCOMPARE(f->Label3->text(), QStringLiteral("Excellent, no errors."));
    QCOMPARE(s.panel3(), RightColour);
    QCOMPARE(f->FocusMode(), 3);
    QCOMPARE(f->SelectedRow(), 1);
    QCOMPARE(f->shapeC->penWidth(), 1);
    QVERIFY(f->imgUP->isVisible());
    QVERIFY(f->imgDOWN->isVisible());
    QVERIFY(f->lblNATIVE->text().isEmpty());
    QVERIFY(AllOf(s.box(), s.box().rect(), White));
    // No frame yet.
    QVERIFY(!AnyOf(s.canvas(), s.canvas().rect(), Green));
    VERIFY_ASKER(asker);
}

void TestTestScreen::leadingSpaceIsNothingEntered() {
    ScriptedAsker asker;
    Session s(ThreePairs());
    s.open();
    TForm4* f = s.f;
    const QString native = f->lblNATIVE->text();
    s.type(QStringLiteral(" dom"));
    asker.expectMessage(QStringLiteral("Nothing is entered"));
    s.enter();
    VERIFY_ASKER(asker);
    QCOMPARE(f->lblNATIVE->text(), native);
    QCOMPARE(f->Label3->text(), QStringLiteral("0 out of 3 pair of words rehearsed."));
    QCOMPARE(f->SelectedRow(), 1);
    QCOMPARE(f->typing().TypeCursor, 4);
    QVERIFY(AllOf(s.canvas(), s.canvas().rect(), White));
    // An empty box says the same.
    asker.expectMessage(QStringLiteral("Nothing is entered"));
    for (int i = 0; i < 4; ++i) s.key(Qt::Key_Backspace);
    drive::click(f->buttNEXT);
    VERIFY_ASKER(asker);
    QVERIFY(AllOf(s.canvas(), s.canvas().rect(), White));
}

void TestTestScreen::backspaceOnAFullBox() {
    Session s(ThreePairs());
    s.open();
    TForm4* f = s.f;
    s.type(QString(26, QLatin1Char('q')));
    QCOMPARE(f->typing().TypeCursor, 25);
    const QImage before = s.box();
    s.key(Qt::Key_Backspace);
    QCOMPARE(f->typing().TypeCursor, 24);
    GlyphWord expected = WordOf(QString(24, QLatin1Char('q')));
    QCOMPARE(f->typing().TypedWord, expected);
    // Only the 25th cell was blanked.
    const QRect last(1 + 14 * 24, 2, 14, 25);
    QVERIFY(AllOf(s.box(), last, White));
    QCOMPARE(s.box().copy(0, 0, last.left(), 27), before.copy(0, 0, last.left(), 27));
    s.type(QStringLiteral("w"));
    expected[24] = CodeOfKey(QLatin1Char('w'));
    QCOMPARE(f->typing().TypedWord, expected);
}

void TestTestScreen::allRight() {
    ScriptedAsker asker;  // no box at all
    Session s(ThreePairs());
    s.open();
    s.answerAll();
    QCOMPARE(s.f->Label3->text(), QStringLiteral("Excellent, no errors."));
    QCOMPARE(s.panel3(), RightColour);
    for (int r = 1; r <= 3; ++r) QVERIFY(RowTextIs(s.canvas(), r, s.pairAtRow(r).native, false));
    VERIFY_ASKER(asker);
}

void TestTestScreen::allWrong() {
    ScriptedAsker asker;
    Session s(ThreePairs());
    s.open();
    asker.expectMessage(ScoreMessage);
    s.answerAll({QStringLiteral("house"), QStringLiteral("cat"), QStringLiteral("water")});
    VERIFY_ASKER(asker);
    QCOMPARE(s.f->Label3->text(), QStringLiteral("0 correct answer(s), out of 3 possible."));
    QCOMPARE(s.panel3(), WrongColour);
    for (int r = 1; r <= 3; ++r) {
        QVERIFY(RowTextIs(s.canvas(), r, s.pairAtRow(r).native, true));
    }
    QVERIFY(!Ink(s.canvas(), RowRect(4, 0, 757)));
}

void TestTestScreen::oneAnswer_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("right");
    QTest::newRow("the stored word") << "hleb" << true;
    QTest::newRow("one letter more") << "hlebq" << false;
    QTest::newRow("last letter missing") << "hle" << false;
    QTest::newRow("one letter different") << "hlep" << false;
    QTest::newRow("a typed blank after it") << "hleb " << true;
}

void TestTestScreen::oneAnswer() {
    QFETCH(QString, typed);
    QFETCH(bool, right);
    ScriptedAsker asker;
    Session s({{QStringLiteral("bread"), QStringLiteral("hleb")}});
    s.open();
    if (!right) asker.expectMessage(ScoreMessage);
    s.type(typed);
    s.enter();
    VERIFY_ASKER(asker);
    QCOMPARE(s.f->Label3->text(), right
                                      ? QStringLiteral("Excellent, no errors.")
                                      : QStringLiteral("0 correct answer(s), out of 1 possible."));
    QVERIFY(RowTextIs(s.canvas(), 1, QStringLiteral("bread"), !right));
}

void TestTestScreen::reviewKeysAndArrows() {
    ScriptedAsker asker;
    Session s(ThreePairs());
    s.open();
    TForm4* f = s.f;
    asker.expectMessage(ScoreMessage);
    s.answerAll({QStringLiteral("cat")});
    VERIFY_ASKER(asker);
    QCOMPARE(f->Label3->text(), QStringLiteral("2 correct answer(s), out of 3 possible."));
    const int wrongRow = s.rowOf(QStringLiteral("cat"));
    for (int r = 1; r <= 3; ++r)
        QVERIFY(RowTextIs(s.canvas(), r, s.pairAtRow(r).native, r == wrongRow));

    auto shows = [&](int r) {
        const Pair& p = s.pairAtRow(r);
        QCOMPARE(f->SelectedRow(), r);
        QCOMPARE(f->lblNATIVE->text(), p.native);
        QVERIFY(s.boxHolds(p.keys));
        const bool right = r != wrongRow;
        QCOMPARE(f->Label3->text(), right ? CorrectText : WrongText);
        QCOMPARE(s.panel3(), right ? RightColour : WrongColour);
        QVERIFY(Framed(s.canvas(), r, Green));
        for (int other = 1; other <= 3; ++other)
            if (other != r) {
                const int mid = glyphs::RowTop(other) + 13;
                QCOMPARE(s.canvas().pixel(0, mid), White);
                QCOMPARE(s.canvas().pixel(756, mid), White);
            }
    };
    // The first PageDown frames and shows the last row; at the last row it stays.
    s.key(Qt::Key_PageDown);
    shows(3);
    s.key(Qt::Key_PageDown);
    shows(3);
    s.key(Qt::Key_PageUp);
    shows(2);
    QCOMPARE(s.canvas().pixel(378, 27 * 3 - 1), White);  // row 3's lower side is gone
    s.key(Qt::Key_PageUp);
    shows(1);
    s.key(Qt::Key_PageUp);
    shows(1);
    // The arrows do the same as the page keys.
    drive::click(f->imgDOWN);
    shows(2);
    drive::click(f->imgUP);
    shows(1);
    // Other keys do nothing in the review; nothing is typed.
    const QImage box = s.box();
    s.type(QStringLiteral("qw "));
    s.key(Qt::Key_Down);
    shows(1);
    QCOMPARE(s.box(), box);
    VERIFY_ASKER(asker);
}

void TestTestScreen::reviewClicks() {
    ScriptedAsker asker;
    Session s(ThreePairs());
    s.open();
    TForm4* f = s.f;
    asker.expectMessage(ScoreMessage);
    s.answerAll({QStringLiteral("water")});
    const int wrongRow = s.rowOf(QStringLiteral("water"));
    const int rightRow = wrongRow == 1 ? 2 : 1;
    // A click on a row without "#" shows it as right; any button counts.
    s.clickCanvas(glyphs::RowTop(rightRow) + 5, Qt::RightButton);
    QCOMPARE(f->SelectedRow(), rightRow);
    QCOMPARE(f->Label3->text(), CorrectText);
    QCOMPARE(f->lblNATIVE->text(), s.pairAtRow(rightRow).native);
    QVERIFY(s.boxHolds(s.pairAtRow(rightRow).keys));
    QVERIFY(Framed(s.canvas(), rightRow, Green));
    // A click far below the last row selects the last row; the old frame is erased.
    s.clickCanvas(2000);
    QCOMPARE(f->SelectedRow(), 3);
    QVERIFY(Framed(s.canvas(), 3, Green));
    QCOMPARE(s.canvas().pixel(0, glyphs::RowTop(rightRow) + 13), White);
    QCOMPARE(f->Label3->text(), wrongRow == 3 ? WrongText : CorrectText);
    // A shorter word drawn after a longer one leaves nothing of the longer.
    s.clickCanvas(glyphs::RowTop(wrongRow));
    QVERIFY(s.boxHolds(QStringLiteral("voda")));
    QCOMPARE(f->Label3->text(), WrongText);
    QCOMPARE(s.panel3(), WrongColour);
    s.clickCanvas(glyphs::RowTop(s.rowOf(QStringLiteral("cat"))));
    QVERIFY(s.boxHolds(QStringLiteral("kot")));
    VERIFY_ASKER(asker);
}

void TestTestScreen::clickWhileAnsweringDoesNothing() {
    ScriptedAsker asker;
    Session s(ThreePairs());
    s.open();
    TForm4* f = s.f;
    s.answer();
    const QString native = f->lblNATIVE->text();
    const QImage canvas = s.canvas();
    s.clickCanvas(5);
    s.clickCanvas(40, Qt::RightButton);
    QCOMPARE(f->SelectedRow(), 2);
    QCOMPARE(f->lblNATIVE->text(), native);
    QCOMPARE(s.canvas(), canvas);
    QCOMPARE(f->Label3->text(), QStringLiteral("1 out of 3 pair of words rehearsed"));
    // The page keys do nothing either while answering.
    s.key(Qt::Key_PageDown);
    s.key(Qt::Key_PageUp);
    QCOMPARE(s.canvas(), canvas);
    QCOMPARE(f->typing().TypeCursor, 0);
    VERIFY_ASKER(asker);
}

void TestTestScreen::newTest() {
    ScriptedAsker asker;
    Session s(ThreePairs());
    s.open();
    TForm4* f = s.f;
    s.answerAll();
    s.key(Qt::Key_PageUp);
    const QImage canvas = s.canvas();
    const int range = f->ScrollBox1->range();
    // No keeps the review as it was.
    asker.expectConfirm(QStringLiteral("New test"), false);
    drive::click(f->buttNEXT);
    VERIFY_ASKER(asker);
    QCOMPARE(s.canvas(), canvas);
    QCOMPARE(f->Label3->text(), CorrectText);
    QCOMPARE(f->FocusMode(), 3);
    // Yes: a new order, an empty canvas and box, question 1 on #FFFFE1.
    SetPairOrderSeedSource([] { return 11u; });
    asker.expectConfirm(QStringLiteral("New test"), true);
    s.enter();
    VERIFY_ASKER(asker);
    QCOMPARE(f->FocusMode(), 1);
    QCOMPARE(f->SelectedRow(), 1);
    QCOMPARE(s.panel3(), TestRunning);
    QCOMPARE(f->Label3->text(), QStringLiteral("0 out of 3 pair of words rehearsed."));
    QCOMPARE(f->shapeC->penWidth(), 2);
    QVERIFY(!f->imgUP->isVisible());
    QVERIFY(!f->imgDOWN->isVisible());
    QVERIFY(AllOf(s.canvas(), s.canvas().rect(), White));
    QVERIFY(AllOf(s.box(), s.box().rect(), White));
    QCOMPARE(f->lblNATIVE->text(), ThreePairs()[f->pairOrder()[1] - 1].native);
    QCOMPARE(f->ScrollBox1->range(), range);
    for (int k = 1; k <= 3; ++k) QCOMPARE(f->answer(k), WordOf(QString()));
    // The new test runs to its end as the first did.
    asker.expectMessage(ScoreMessage);
    s.answerAll({QStringLiteral("house")});
    VERIFY_ASKER(asker);
    QCOMPARE(f->Label3->text(), QStringLiteral("2 correct answer(s), out of 3 possible."));
}

void TestTestScreen::everyRowScrollsIntoView() {
    ScriptedAsker asker;
    QList<Pair> pairs;
    for (int i = 1; i <= 99; ++i) pairs.append({QStringLiteral("w%1").arg(i), QStringLiteral("a")});
    Session s(pairs);
    s.open();
    glyphs::ListScrollBox* box = s.f->ScrollBox1;
    const int h = 222;
    for (int k = 1; k <= 99; ++k) {
        s.answer();
        // AnswerRule, and row k wholly within the view.
        QCOMPARE(box->range(), 27 * (k + 1) < h ? h : 27 * (k + 2));
        QVERIFY2(box->position() <= glyphs::RowTop(k) &&
                     27 * k <= box->position() + box->visibleHeight(),
                 qPrintable(QStringLiteral("row %1 at position %2").arg(k).arg(box->position())));
    }
    QCOMPARE(s.f->Label3->text(), QStringLiteral("Excellent, no errors."));
    // PageUp aligns the row it comes to with the top of the view.
    s.key(Qt::Key_PageDown);
    for (int i = 0; i < 10; ++i) s.key(Qt::Key_PageUp);
    QCOMPARE(s.f->SelectedRow(), 89);
    QCOMPARE(box->position(), glyphs::RowTop(89));
    VERIFY_ASKER(asker);
}

void TestTestScreen::menuNoKeepsTheTest() {
    ScriptedAsker asker;
    Session s(ThreePairs());
    s.open();
    TForm4* f = s.f;
    s.answer();
    s.type(QStringLiteral("ko"));
    const QString native = f->lblNATIVE->text();
    const QImage box = s.box();
    asker.expectConfirm(QStringLiteral("Back to the main menu"), false);
    drive::click(f->BitBtn1);
    VERIFY_ASKER(asker);
    QVERIFY(f->isVisible());
    QVERIFY(!s.screens().form2->isVisible());
    QCOMPARE(f->lblNATIVE->text(), native);
    QCOMPARE(s.box(), box);
    QCOMPARE(f->typing().TypeCursor, 2);
    QCOMPARE(f->Label3->text(), QStringLiteral("1 out of 3 pair of words rehearsed"));
    // The test goes on where it was.
    f->Panel2->setFocus();
    s.type(QStringLiteral("t"));
    s.enter();
    QCOMPARE(f->Label3->text(), QStringLiteral("2 out of 3 pair of words rehearsed"));
    VERIFY_ASKER(asker);
}

void TestTestScreen::backFromTheMenuStartsAfresh() {
    ScriptedAsker asker;
    Session s(ThreePairs());
    s.open();
    TForm4* f = s.f;
    asker.expectMessage(ScoreMessage);
    s.answerAll({QStringLiteral("house")});
    s.key(Qt::Key_PageDown);
    asker.expectConfirm(QStringLiteral("Back to the main menu"), true);
    drive::click(f->BitBtn1);
    VERIFY_ASKER(asker);
    QVERIFY(!f->isVisible());
    QVERIFY(s.screens().form2->isVisible());
    QCOMPARE(f->focusWidget(), f->BitBtn1);
    QVERIFY(!f->imgMAIN->hasPicture());  // hidden, the canvas gives its memory back
    s.open();
    QCOMPARE(f->focusWidget(), f->Panel2);
    QVERIFY(!f->imgUP->isVisible());
    QVERIFY(!f->imgDOWN->isVisible());
    QCOMPARE(f->shapeC->penWidth(), 2);
    QCOMPARE(f->FocusMode(), 1);
    QCOMPARE(s.panel3(), TestRunning);
    QCOMPARE(f->Label3->text(), QStringLiteral("0 out of 3 pair of words rehearsed."));
    QVERIFY(AllOf(s.canvas(), s.canvas().rect(), White));
    // The page keys do nothing until the new test is over.
    s.key(Qt::Key_PageDown);
    s.key(Qt::Key_PageUp);
    QVERIFY(!AnyOf(s.canvas(), s.canvas().rect(), Green));
    QCOMPARE(f->SelectedRow(), 1);
    QCOMPARE(f->Label3->text(), QStringLiteral("0 out of 3 pair of words rehearsed."));
    s.answerAll();
    s.key(Qt::Key_PageDown);
    QVERIFY(Framed(s.canvas(), 3, Green));
    VERIFY_ASKER(asker);
}

void TestTestScreen::exitAndKeyboardPicture() {
    ScriptedAsker asker;
    Session s(ThreePairs());
    s.open();
    TForm4* f = s.f;
    s.type(QStringLiteral("do"));
    asker.expectMessage(QStringLiteral("Use your physical keyboard!"));
    drive::click(f->imgRUkeyboard);
    VERIFY_ASKER(asker);
    QCOMPARE(f->typing().TypeCursor, 2);
    asker.expectConfirm(QStringLiteral("exit program"), false);
    drive::click(f->buttEXIT);
    VERIFY_ASKER(asker);
    QVERIFY(!ask::programEndRequested());
    QCOMPARE(f->typing().TypeCursor, 2);
    asker.expectConfirm(QStringLiteral("exit program"), true);
    drive::click(f->buttEXIT);
    VERIFY_ASKER(asker);
    QVERIFY(ask::programEndRequested());
}

void TestTestScreen::slotWithoutPairs() {
    ScriptedAsker asker;
    Session s(ThreePairs());
    s.open();
    TForm4* f = s.f;
    asker.expectMessage(ScoreMessage);
    s.answerAll({QStringLiteral("cat")});
    s.key(Qt::Key_PageUp);  // the review shows a native word and a status
    asker.expectConfirm(QStringLiteral("Back to the main menu"), true);
    drive::click(f->BitBtn1);
    VERIFY_ASKER(asker);
    // VDNX.dat goes missing; showing the screen makes it anew, every list empty.
    QVERIFY(QFile::remove(QStringLiteral("VDNX.dat")));
    s.open();
    QCOMPARE(QFile(QStringLiteral("VDNX.dat")).size(), 40000);
    QCOMPARE(f->pairCount(), 0);
    QVERIFY(f->lblNATIVE->text().isEmpty());
    QCOMPARE(f->Label3->text(), QStringLiteral(" "));
    QCOMPARE(s.panel3(), TestRunning);
    QVERIFY(AllOf(s.canvas(), s.canvas().rect(), White));
    // Continue with and without letters: no row, no score, no crash.
    asker.expectMessage(QStringLiteral("Nothing is entered"));
    drive::click(f->buttNEXT);
    VERIFY_ASKER(asker);
    s.type(QStringLiteral("dom"));
    s.enter();
    s.enter();
    s.key(Qt::Key_PageDown);
    s.clickCanvas(5);
    VERIFY_ASKER(asker);
    QVERIFY(AllOf(s.canvas(), s.canvas().rect(), White));
    QCOMPARE(f->FocusMode(), 1);
    QVERIFY(!f->imgUP->isVisible());
    QCOMPARE(f->Label3->text(), QStringLiteral(" "));
    QCOMPARE(f->ScrollBox1->range(), 222);  // left as the first test's answers set it
    QVERIFY(f->isVisible());
}

void TestTestScreen::damagedStore() {
    ScriptedAsker asker;
    Session s(ThreePairs());
    QVERIFY(QFile::resize(QStringLiteral("VDBU.dat"), 0));
    asker.expectExactError(store::storeDamagedMessage());
    s.open();
    VERIFY_ASKER(asker);
    QVERIFY(ask::programEndRequested());
    QVERIFY(s.f->lblNATIVE->text().isEmpty());
    QCOMPARE(QFile(QStringLiteral("VDBU.dat")).size(), 0);
    QCOMPARE(QFile(QStringLiteral("VDNX.dat")).size(), 40000);
    // Hiding does not close the files a second time, nor fail.
    s.f->hide();
    VERIFY_ASKER(asker);
}

void TestTestScreen::screenshotOfTheReview() {
    ScriptedAsker asker;
    Session s(ThreePairs());
    s.open();
    TForm4* f = s.f;
    asker.expectMessage(ScoreMessage);
    s.answerAll({QStringLiteral("cat")});
    const int wrongRow = s.rowOf(QStringLiteral("cat"));
    s.clickCanvas(glyphs::RowTop(wrongRow) + 3);
    const QImage shot = RenderWidget(f);
    SaveArtifact(shot, QStringLiteral("testscreen-review"));
    auto at = [&](int x, int y) { return QColor(shot.pixel(x, y)); };
    QCOMPARE(at(5, 300), QColor(0xFF, 0xFF, 0xAE));            // the window
    QCOMPARE(at(17, 5), QColor(0xD9, 0xD9, 0xFF));             // Label1
    QCOMPARE(at(16 + 3, 87 + 3), WrongColour);                 // Panel3 inside its bevel
    QCOMPARE(at(16 + 746, 87 + 29), WrongColour);              // ... to its far corner
    QCOMPARE(at(15, 100), QColor(0xFF, 0xFF, 0xAE));           // ... and not beyond it
    QCOMPARE(at(456 + 4, 376 + 4), QColor(0xD9, 0xD9, 0xFF));  // Panel1
    QCOMPARE(at(14, 44), QColor(Qt::white));                   // Shape1's fill
    QCOMPARE(at(13, 60), QColor(Qt::black));                   // ... and its border
    // shapeC's left side is a dashed 1-pixel line now.
    QVERIFY(AnyOf(shot, QRect(392, 40, 1, 36), Black));
    QVERIFY(!AllOf(shot, QRect(392, 40, 1, 36), Black));
    QVERIFY(!AnyOf(shot, QRect(393, 40, 1, 36), Black));
    QVERIFY(at(777 + 7, 128 + 14) != QColor(0xFF, 0xFF, 0xAE));  // the arrows are shown
    QVERIFY(at(777 + 7, 320 + 14) != QColor(0xFF, 0xFF, 0xAE));
    // The canvas lies inside ScrollBox1's 2-pixel border at (18, 129), scrolled to 0 here:
    // the review frame's lower side on line 27r - 1, the "#" from x = 373.
    QCOMPARE(f->ScrollBox1->position(), 0);
    const int x0 = 18, y0 = 129;
    QCOMPARE(shot.pixel(x0 + 378, y0 + 27 * wrongRow - 1), Green);
    QCOMPARE(shot.pixel(x0, y0 + glyphs::RowTop(wrongRow) + 13), Green);
    QVERIFY(Ink(shot, QRect(x0 + MarkX, y0 + glyphs::RowTop(wrongRow), 14, 27)));
    // The input box shows the correct word at 14 i in Panel2 (400, 43), inside its 1-pixel
    // border, + imgCBOX (4, 0); the border stays whole around it.
    const GlyphWord w = WordOf(QStringLiteral("kot"));
    for (int i = 0; i < 3; ++i)
        QVERIFY(HoldsCell(shot, s.atlas(), w[i], 17, 401 + 4 + 14 * i, 44, 27));
    QVERIFY(AllOf(shot, QRect(400, 43, 372, 1), Black));
    QVERIFY(AllOf(shot, QRect(771, 43, 1, 33), Black));
    VERIFY_ASKER(asker);
}

VELDIM_TEST_MAIN(TestTestScreen)
#include "tst_testscreen.moc"
