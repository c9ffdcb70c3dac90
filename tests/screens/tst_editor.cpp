// SPDX-License-Identifier: GPL-3.0-or-later
// The list editor, driven as a user drives it: keys through the key preview, the native
// field, Enter on the default button, clicks on rows, arrows and buttons, and every box
// answered from a script. The data files are written and read byte for byte.
#include "datafiles.h"
#include "render.h"
#include "screendriver.h"
#include "scriptedasker.h"
#include "veldimtest.h"
#include "workdir.h"

#include "glyphs/atlas.h"
#include "glyphs/fonts.h"
#include "glyphs/keymap.h"
#include "screens/Unit5.h"
#include "screens/main.h"
#include "screens/screens.h"
#include "screens/tjecko.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QScrollBar>

using namespace veldim;
using datafiles::IndexEntryAt;
using datafiles::IndexFileBytes;
using datafiles::PairRecordBytes;

namespace {

constexpr int Blank = 150;
// q, w, e on the phonetic keyboard: я, ш, е.
constexpr int Ya = 12, Sha = 13, Ye = 14;

// An atlas in which every cell is one solid colour of its own, so that a pixel of the
// canvas tells which cell landed there.
QRgb CellColour(int code) {
    return code == Blank ? qRgb(255, 255, 255) : qRgb(code, 100, 200);
}
QImage SolidAtlas() {
    QImage atlas(glyphs::AtlasWidth, glyphs::AtlasHeight, QImage::Format_RGB32);
    atlas.fill(Qt::white);
    for (int code = 0; code <= store::MaxGlyphCode; ++code) {
        const QRect r = glyphs::GlyphCellRect(code, glyphs::TopOffsetEditorTest) & atlas.rect();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) atlas.setPixel(x, y, CellColour(code));
    }
    return atlas;
}

QByteArray Concat(const QList<QByteArray>& parts) {
    QByteArray all;
    for (const QByteArray& p : parts) all += p;
    return all;
}

// A list of n pairs "p1".."pn" in slot 1, record r holding pair r + 1, whose first glyph
// is cell r (so that rows can be told apart on the canvas).
struct ListFiles {
    QByteArray pairs, index;
};
ListFiles NumberedList(int n, int slot = 1) {
    QList<QByteArray> records;
    QList<int> entries;
    for (int r = 0; r < n; ++r) {
        records << PairRecordBytes("p" + QByteArray::number(r + 1), {r % 100, Ya});
        entries << r;
    }
    return {Concat(records), IndexFileBytes({{slot, entries}})};
}

// Whether this process holds `name` of the working directory open (Linux).
bool HeldOpen(const WorkDir& dir, const QString& name) {
    const QString target = QFileInfo(dir.file(name)).canonicalFilePath();
    for (const QFileInfo& fd :
         QDir(QStringLiteral("/proc/self/fd"))
             .entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget() == target) return true;
    return false;
}

bool IsGreen(QRgb c) {
    return c == glyphs::FrameGreen.rgb();
}

// The list editor of a fresh program in a fresh working directory.
class Editor {
public:
    WorkDir dir;
    ScriptedAsker asker;
    std::unique_ptr<Screens> screens;
    TForm1* e = nullptr;

    Editor() : screens(CreateScreens()), e(screens->form1) { e->imgFONTS->setImage(SolidAtlas()); }

    void files(const ListFiles& f) {
        dir.write(QStringLiteral("VDBU.dat"), f.pairs);
        dir.write(QStringLiteral("VDNX.dat"), f.index);
    }
    QByteArray pairs() const { return dir.read(QStringLiteral("VDBU.dat")); }
    QByteArray index() const { return dir.read(QStringLiteral("VDNX.dat")); }

    // As the main menu hands over, and the editor becomes the active window.
    bool open(int slot = 1) {
        drive::openFromMenu(*screens, e, slot);
        return active();
    }
    bool active() const { return drive::waitActive(e); }

    QWidget* focused() const { return drive::focused(); }
    void type(const QString& keys) { drive::type(keys); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = {}) { drive::key(k, m); }
    void native(const QString& text) { drive::typeInto(e->edtNATIVE, text); }
    void clickRow(int k, Qt::MouseButton b = Qt::LeftButton) { drive::clickRow(e->imgMAIN, k, b); }
    void click(QWidget* w) { drive::click(w); }

    const QImage& canvas() const { return e->imgMAIN->picture(); }
    // The colour in the middle of glyph place `place` of row k, drawn from a stored pair.
    QRgb storedCell(int k, int place) const {
        return canvas().pixel(14 * place + 2 + 7, glyphs::RowTop(k) + 12);
    }
    bool frameOn(int k) const {
        return IsGreen(canvas().pixel(0, glyphs::RowTop(k) + 12)) &&
               IsGreen(canvas().pixel(400, glyphs::RowHeight * k - 1));
    }
    int greenRows() const {
        int rows = 0;
        for (int k = 1; k <= 101; ++k) rows += IsGreen(canvas().pixel(0, glyphs::RowTop(k) + 12));
        return rows;
    }
    QByteArray typedWord() const {
        QByteArray codes;
        for (int c : e->typing().TypedWord) codes += char(c);
        return codes;
    }
};

}  // namespace

class TestEditor : public QObject {
    Q_OBJECT

private slots:
    void controlsOfTheWindow_data();
    void controlsOfTheWindow();
    void fontsKeyPreviewDefaultButtonAndTabOrder();
    void screenshotMatchesThePlaces();

    void emptyList();
    void emptyInputIsRefused_data();
    void emptyInputIsRefused();
    void appendWritesThePairAndDrawsIt();
    void appendAfterAppendStoresAnEmptyNativeText();
    void clickIntoTheNativeFieldThenTyping_data();
    void clickIntoTheNativeFieldThenTyping();
    void appendInALongListScrollsToTheNewRow();
    void theNinetyNinthPairAndTheRefusal_data();
    void theNinetyNinthPairAndTheRefusal();
    void unstorableNativeTextIsRefused_data();
    void unstorableNativeTextIsRefused();
    void insertAtRowOneOfThree();
    void insertAnsweredNoKeepsTheNativeText();
    void remove_data();
    void remove();
    void removeAnsweredNoStillCompacts();
    void leavingBeforeTheCompactionStillCompacts();

    void rowsByClickArrowsAndPageKeys();
    void focusChanges();
    void menuAndBackShowsTheListAsStored();
    void wordLeftTypedIsGoneWhenShownAgain();
    void damagedStoreEndsTheProgramAndLeavesTheFiles();
    void keyboardPictureAndExit();
};

void TestEditor::controlsOfTheWindow_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("visible");
    auto row = [](const char* name, const char* parent, QRect r, const QString& text,
                  const QString& hint, bool visible) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << r << text
                            << hint << visible;
    };
    row("Label5", "TForm1", {13, 4, 124, 20}, "selected list:", "", true);
    row("Label1", "TForm1", {136, 4, 625, 20}, "", "", true);
    row("shapeC", "TForm1", {8, 40, 377, 49}, "", "", true);
    row("Panel1", "TForm1", {14, 48, 363, 33}, "", "", true);
    row("imgCBOX", "Panel1", {1, 0, 358, 27}, "", "", true);
    row("edtNATIVE", "TForm1", {400, 48, 361, 33}, "", "", true);
    row("ScrollBox1", "TForm1", {16, 96, 761, 273}, "", "", true);
    row("imgUP", "TForm1", {777, 96, 15, 28}, "", "Click here or try the PageUp key.", false);
    row("imgDOWN", "TForm1", {777, 341, 15, 28}, "", "Click here or try the PageDown key.", false);
    row("imgRUkeyboard", "TForm1", {16, 376, 416, 180}, "", "Use the physical keyboard", true);
    row("Panel2", "TForm1", {440, 376, 337, 180}, "", "", true);
    row("BitBtn1", "Panel2", {176, 8, 145, 49}, "Menu", "", true);
    row("buttSPARA", "TForm1", {456, 384, 153, 49}, "Save words", "", true);
    row("buttTABORT", "TForm1", {456, 440, 153, 49}, "Remove words", "", true);
    row("buttSKJUTIN", "TForm1", {456, 496, 153, 49}, "Insert words", "", true);
    row("buttEXIT", "TForm1", {616, 440, 145, 49}, "Exit", "", true);
    row("buttUP", "TForm1", {624, 496, 137, 25}, "up", "", false);
    row("buttDOWN", "TForm1", {624, 520, 137, 25}, "down", "", false);
    row("imgFONTS", "TForm1", {384, 560, 483, 176}, "", "", false);
}

void TestEditor::controlsOfTheWindow() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, place);
    QFETCH(QString, text);
    QFETCH(QString, hint);
    QFETCH(bool, visible);
    Editor ed;
    ed.dir.write(QStringLiteral("VDNX.dat"), IndexFileBytes({{1, {0}}}));
    ed.dir.write(QStringLiteral("VDBU.dat"), PairRecordBytes("a", {1}));
    QVERIFY(ed.open());
    auto* w = ed.e->findChild<QWidget*>(name);
    QVERIFY(w);
    QCOMPARE(w->parentWidget()->objectName(), parent);
    // Places in the box panel count from inside its single border, as on the other screens.
    const QPoint client = parent == QLatin1String("Panel1")
                              ? w->parentWidget()->contentsRect().topLeft()
                              : QPoint(0, 0);
    QCOMPARE(w->geometry().translated(-client), place);
    QCOMPARE(w->toolTip(), hint);
    QCOMPARE(w->isVisible(), visible);
    if (auto* l = qobject_cast<QLabel*>(w)) QCOMPARE(l->text(), text);
    if (auto* b = qobject_cast<QPushButton*>(w)) QCOMPARE(b->text(), text);
    VERIFY_ASKER(ed.asker);
}

void TestEditor::fontsKeyPreviewDefaultButtonAndTabOrder() {
    Editor ed;
    ed.files(NumberedList(3));
    QVERIFY(ed.open());
    TForm1* e = ed.e;
    const QFont verdana = glyphs::screenFont(QStringLiteral("Verdana"), 16);
    for (QWidget* w :
         std::initializer_list<QWidget*>{e->Label5, e->Label1, e->BitBtn1, e->buttSPARA,
                                         e->buttTABORT, e->buttSKJUTIN, e->buttEXIT}) {
        QCOMPARE(w->font().family(), verdana.family());
        QCOMPARE(w->font().pixelSize(), 16);
    }
    QCOMPARE(e->edtNATIVE->font().family(),
             glyphs::screenFont(QStringLiteral("Courier New"), 23).family());
    QCOMPARE(e->edtNATIVE->font().pixelSize(), 23);
    QCOMPARE(e->edtNATIVE->maxLength(), 25);
    QVERIFY(e->buttUP->font().bold() && e->buttDOWN->font().bold());
    QVERIFY(!e->buttUP->isEnabled() && !e->buttDOWN->isEnabled());
    QCOMPARE(int(e->Label5->alignment() & Qt::AlignHorizontal_Mask), int(Qt::AlignHCenter));
    QVERIFY(e->keyPreview());
    QCOMPARE(e->defaultButton(), e->buttSPARA);
    QCOMPARE(e->imgUP->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(e->imgDOWN->cursor().shape(), Qt::PointingHandCursor);

    // Tab walks the window in its order, from the box panel that has the focus when shown.
    QCOMPARE(ed.focused(), e->Panel1);
    QStringList walk;
    for (int i = 0; i < 8; ++i) {
        ed.key(Qt::Key_Tab);
        walk << ed.focused()->objectName();
    }
    QCOMPARE(walk, QStringList({"edtNATIVE", "buttSPARA", "buttTABORT", "buttSKJUTIN", "ScrollBox1",
                                "buttEXIT", "BitBtn1", "Panel1"}));
    VERIFY_ASKER(ed.asker);
}

// The painted window against the places, colours and frames of its controls.
void TestEditor::screenshotMatchesThePlaces() {
    Editor ed;
    ed.files(NumberedList(3));
    QVERIFY(ed.open());
    QImage shot = RenderWidget(ed.e);
    SaveArtifact(shot, QStringLiteral("editor_shown"));
    const QRgb form = qRgb(0xFF, 0x7D, 0x7D), pale = qRgb(0xFF, 0xCE, 0xCE);
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    auto at = [&](int x, int y) { return shot.pixel(x, y); };
    // The two title labels, 13..760 x 4..23, on the pale background.
    QCOMPARE(at(13, 4), pale);
    QCOMPARE(at(12, 4), form);
    QCOMPARE(at(760, 23), pale);
    QCOMPARE(at(761, 23), form);
    QCOMPARE(at(760, 24), form);
    // shapeC at 8, 40, 377 x 49, solid two pixels wide while typing goes to the box.
    for (QPoint p : {QPoint(8, 60), QPoint(9, 60), QPoint(200, 40), QPoint(200, 41),
                     QPoint(384, 60), QPoint(383, 60), QPoint(200, 88), QPoint(200, 87)})
        QCOMPARE(at(p.x(), p.y()), black);
    for (QPoint p : {QPoint(7, 60), QPoint(10, 60), QPoint(200, 39), QPoint(200, 42),
                     QPoint(385, 60), QPoint(200, 89)})
        QCOMPARE(at(p.x(), p.y()), form);
    // Panel1 at 14, 48, 363 x 33: white inside a one-pixel black border.
    QCOMPARE(at(14, 70), black);
    QCOMPARE(at(376, 70), black);
    QCOMPARE(at(200, 80), black);
    QCOMPARE(at(375, 70), white);
    QCOMPARE(at(200, 79), white);
    QCOMPARE(at(13, 70), form);
    // The native field and the scroll box are white inside.
    QCOMPARE(at(580, 75), white);
    QCOMPARE(at(700, 300), white);
    QCOMPARE(at(15, 200), form);
    QCOMPARE(at(777, 200), form);
    QCOMPARE(at(200, 369), form);
    // Row 1 framed green inside the 2-pixel border of the box (canvas at 18, 98).
    QVERIFY(IsGreen(at(18, 98 + 12)));
    QVERIFY(IsGreen(at(300, 98 + 26)));
    QCOMPARE(at(18 + 2 + 7, 98 + 12), CellColour(0));
    QCOMPARE(at(18 + 2 + 7, 98 + 27 + 12), CellColour(1));
    // The arrows are hidden, so is the atlas.
    QCOMPARE(at(784, 110), form);
    QCOMPARE(at(784, 355), form);
    QCOMPARE(at(500, 565), form);
    // The keyboard picture at 16, 376, unchanged.
    const QImage keyboard = glyphs::LoadKeyboardPicture();
    QCOMPARE(keyboard.size(), QSize(416, 180));
    QCOMPARE(shot.copy(16, 376, 416, 180), keyboard.convertToFormat(QImage::Format_RGB32));
    // Panel2, pale, to the right of and below the buttons that stand on it.
    QCOMPARE(at(770, 540), pale);
    QCOMPARE(at(445, 550), pale);
    QCOMPARE(at(439, 450), form);
    QCOMPARE(at(778, 450), form);

    // A press on a row: the arrows show, the frame turns dashed and one pixel wide.
    ed.clickRow(2);
    shot = RenderWidget(ed.e);
    SaveArtifact(shot, QStringLiteral("editor_row_pressed"));
    const QImage up =
        QImage(QStringLiteral(":/veldim/arrow_up.png")).convertToFormat(QImage::Format_RGB32);
    const QImage down =
        QImage(QStringLiteral(":/veldim/arrow_down.png")).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(up.size(), QSize(15, 28));
    QCOMPARE(shot.copy(777, 96, 15, 28), up);
    QCOMPARE(shot.copy(777, 341, 15, 28), down);
    QCOMPARE(up.pixel(0, 0), black);
    QCOMPARE(up.pixel(1, 1), qRgb(0xC4, 0xC4, 0xFF));
    QCOMPARE(at(9, 60), form);
    QCOMPARE(at(200, 41), form);
    QVERIFY(IsGreen(at(18, 98 + 27 + 12)));
    QVERIFY(!IsGreen(at(18, 98 + 12)));
    VERIFY_ASKER(ed.asker);
}

void TestEditor::emptyList() {
    Editor ed;  // no data files at all
    QVERIFY(ed.open());
    TForm1* e = ed.e;
    QCOMPARE(ed.index(), QByteArray(40000, '\0'));
    QVERIFY(ed.dir.exists(QStringLiteral("VDBU.dat")));
    QCOMPARE(ed.pairs().size(), 0);
    QVERIFY(!e->buttTABORT->isEnabled());
    QVERIFY(!e->buttSKJUTIN->isEnabled());
    QVERIFY(e->buttSPARA->isEnabled());
    QCOMPARE(e->imgMAIN->SelectedRow(), 0);
    QCOMPARE(ed.greenRows(), 0);
    QCOMPARE(e->edtNATIVE->text(), QString(25, QLatin1Char(' ')));
    QCOMPARE(e->ScrollBox1->range(), 273);
    // A click anywhere selects row 0; PageDown and PageUp do nothing.
    ed.clickRow(3, Qt::RightButton);
    QCOMPARE(e->FocusMode(), glyphs::FocusList);
    QCOMPARE(e->imgMAIN->SelectedRow(), 0);
    ed.key(Qt::Key_PageDown);
    ed.key(Qt::Key_PageUp);
    QCOMPARE(e->imgMAIN->SelectedRow(), 0);
    QCOMPARE(ed.greenRows(), 0);
    VERIFY_ASKER(ed.asker);
}

// Enter right after showing with the native field untouched, a native text without a
// Russian word, and a word that begins with a typed Space: nothing is stored.
void TestEditor::emptyInputIsRefused_data() {
    QTest::addColumn<QString>("russian");
    QTest::addColumn<QString>("native");  // empty: the field is not touched
    QTest::addColumn<bool>("insert");
    QTest::newRow("untouched field, Enter") << "qwe"
                                            << "" << false;
    QTest::newRow("no Russian, Enter") << ""
                                       << "house" << false;
    QTest::newRow("typed Space first, Enter") << " qw"
                                              << "house" << false;
    QTest::newRow("untouched field, Insert") << "qwe"
                                             << "" << true;
    QTest::newRow("no Russian, Insert") << ""
                                        << "house" << true;
}

void TestEditor::emptyInputIsRefused() {
    QFETCH(QString, russian);
    QFETCH(QString, native);
    QFETCH(bool, insert);
    Editor ed;
    ed.files(NumberedList(2));
    QVERIFY(ed.open());
    const QByteArray pairs = ed.pairs(), index = ed.index();
    ed.type(russian);
    if (!native.isEmpty()) ed.native(native);
    const QByteArray typed = ed.typedWord();
    if (insert) {
        ed.asker.expectMessage(QStringLiteral("You have not written anything!"));
        ed.click(ed.e->buttSKJUTIN);
    } else {
        ed.asker.expectMessage(QStringLiteral("You have not entered anything!"));
        ed.key(Qt::Key_Return);
    }
    VERIFY_ASKER(ed.asker);
    QCOMPARE(ed.pairs(), pairs);
    QCOMPARE(ed.index(), index);
    // The input stays.
    QCOMPARE(ed.typedWord(), typed);
    QCOMPARE(ed.e->edtNATIVE->text(), native.isEmpty() ? QString(25, QLatin1Char(' ')) : native);
    QCOMPARE(ed.e->pairCount(), 2);
}

void TestEditor::appendWritesThePairAndDrawsIt() {
    Editor ed;
    QVERIFY(ed.open());
    TForm1* e = ed.e;
    ed.screens->form2->buttLearn->setEnabled(false);
    ed.screens->form2->buttTest->setEnabled(false);
    ed.type(QStringLiteral("qwe"));
    QCOMPARE(ed.typedWord().left(4), QByteArray("\x0c\x0d\x0e\x96"));
    // The typed cells in the box, from x = 1 and y = 2.
    QCOMPARE(e->imgCBOX->image().pixel(1 + 7, 2 + 10), CellColour(Ya));
    QCOMPARE(e->imgCBOX->image().pixel(15 + 7, 2 + 10), CellColour(Sha));
    ed.native(QStringLiteral("Åsa is here"));
    QCOMPARE(e->FocusMode(), glyphs::FocusNative);
    ed.type(QStringLiteral("q"));  // goes to the field, never to the box
    QCOMPARE(e->edtNATIVE->text(), QStringLiteral("Åsa is hereq"));
    ed.key(Qt::Key_Return);
    VERIFY_ASKER(ed.asker);

    QCOMPARE(ed.pairs(), PairRecordBytes("\xC5sa is hereq", {Ya, Sha, Ye}));
    QByteArray index(40000, '\0');
    index[0] = 1;  // count 1, entry 1 = record 0
    QCOMPARE(ed.index(), index);
    // The row is copied from the box: glyphs from x = 1, one pixel left of a stored row.
    QCOMPARE(ed.canvas().pixel(1, 12), CellColour(Ya));
    QCOMPARE(ed.canvas().pixel(15, 12), CellColour(Sha));
    QCOMPARE(ed.canvas().pixel(29, 12), CellColour(Ye));
    QCOMPARE(ed.canvas().pixel(43, 12), CellColour(Blank));
    QVERIFY(ed.frameOn(1));
    QCOMPARE(ed.greenRows(), 1);
    QCOMPARE(e->imgMAIN->SelectedRow(), 1);
    QCOMPARE(e->pairCount(), 1);
    // The input is cleared, the buttons are on, typing goes to the box again.
    QCOMPARE(e->edtNATIVE->text(), QString());
    QCOMPARE(ed.typedWord(), QByteArray(25, char(Blank)));
    QCOMPARE(e->imgCBOX->image().pixel(1 + 7, 2 + 10), qRgb(255, 255, 255));
    QVERIFY(e->buttTABORT->isEnabled() && e->buttSKJUTIN->isEnabled());
    QVERIFY(ed.screens->form2->buttLearn->isEnabled());
    QVERIFY(ed.screens->form2->buttTest->isEnabled());
    QCOMPARE(ed.focused(), e->Panel1);
    QCOMPARE(e->FocusMode(), glyphs::FocusBox);
    QCOMPARE(e->shapeC->penWidth(), 2);
}

// After an append the native field is empty, not 25 spaces, so a Russian word alone is
// stored with an empty native text (and after an insertion the one space is stored).
void TestEditor::appendAfterAppendStoresAnEmptyNativeText() {
    Editor ed;
    ed.files(NumberedList(1));
    QVERIFY(ed.open());
    ed.type(QStringLiteral("q"));
    ed.native(QStringLiteral("one"));
    ed.key(Qt::Key_Return);
    ed.type(QStringLiteral("we"));
    ed.key(Qt::Key_Return);
    ed.asker.expectConfirm(QStringLiteral("Insert the words at the selected position"), true);
    ed.type(QStringLiteral("e"));
    ed.click(ed.e->buttSKJUTIN);  // at row 3, the one just appended
    ed.type(QStringLiteral("w"));
    ed.key(Qt::Key_Return);  // the field holds one space after the insertion
    VERIFY_ASKER(ed.asker);
    const ListFiles one = NumberedList(1);
    QCOMPARE(ed.pairs(),
             Concat({one.pairs, PairRecordBytes("one", {Ya}), PairRecordBytes("", {Sha, Ye}),
                     PairRecordBytes("", {Ye}), PairRecordBytes(" ", {Sha})}));
    const QByteArray index = ed.index();
    QCOMPARE(IndexEntryAt(index, 1, 0), 5);
    QList<int> entries;
    for (int k = 1; k <= 5; ++k) entries << IndexEntryAt(index, 1, k);
    QCOMPARE(entries, QList<int>({0, 1, 3, 2, 4}));
    QCOMPARE(ed.e->imgMAIN->SelectedRow(), 5);
    QVERIFY(ed.frameOn(5));
    QCOMPARE(ed.greenRows(), 1);
}

// The field opens with its 25 blanks. Focus by a click selects them as focus by Tab does,
// so that what is typed replaces them; a field that holds anything else, or a drag over
// some of the blanks, keeps the caret or selection the mouse gave.
void TestEditor::clickIntoTheNativeFieldThenTyping_data() {
    QTest::addColumn<QString>("before");  // typed into the field first, then left by Tab
    QTest::addColumn<int>("dragTo");      // x where a drag from x = 4 ends; 0: a click
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("click into the opening blanks") << "" << 0 << "book"
                                                   << "book";
    QTest::newRow("click into a text of its own") << "bo" << 0 << "ok"
                                                  << "book";
    // Courier New 23 is 14 pixels a character: the drag selects the first few blanks.
    QTest::newRow("drag over some blanks") << "" << 60 << "book"
                                           << "book" + QString(21, QLatin1Char(' '));
}

void TestEditor::clickIntoTheNativeFieldThenTyping() {
    QFETCH(QString, before);
    QFETCH(int, dragTo);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Editor ed;
    QVERIFY(ed.open());
    QLineEdit* field = ed.e->edtNATIVE;
    if (!before.isEmpty()) {
        ed.native(before);
        ed.key(Qt::Key_Tab);
    }
    drive::click(ed.e->imgCBOX);
    ed.type(QStringLiteral("q"));
    const QPoint from(4, field->height() / 2);
    if (dragTo == 0) {
        QTest::mouseClick(field, Qt::LeftButton);
    } else {
        QTest::mousePress(field, Qt::LeftButton, {}, from);
        QTest::mouseMove(field, QPoint(dragTo, from.y()));
        QTest::mouseRelease(field, Qt::LeftButton, {}, QPoint(dragTo, from.y()));
    }
    QCOMPARE(ed.focused(), field);
    QCOMPARE(ed.e->FocusMode(), glyphs::FocusNative);
    ed.type(typed);
    ed.click(ed.e->buttSPARA);
    VERIFY_ASKER(ed.asker);
    QCOMPARE(ed.pairs(), PairRecordBytes(stored.toLatin1(), {Ya}));
    QCOMPARE(ed.e->pairCount(), 1);
}

void TestEditor::appendInALongListScrollsToTheNewRow() {
    Editor ed;
    ed.files(NumberedList(20));
    QVERIFY(ed.open());
    TForm1* e = ed.e;
    QCOMPARE(e->ScrollBox1->range(), 567);  // 27 x 21
    QCOMPARE(e->ScrollBox1->position(), 0);
    QCOMPARE(e->imgMAIN->SelectedRow(), 1);
    ed.type(QStringLiteral("w"));
    ed.native(QStringLiteral("x"));
    ed.key(Qt::Key_Return);
    QCOMPARE(e->ScrollBox1->range(), 594);               // 27 x 22
    QCOMPARE(e->ScrollBox1->position(), 27 * 21 - 246);  // row 21 ends 27 above the edge
    QVERIFY(!ed.frameOn(1));
    QVERIFY(ed.frameOn(21));
    QCOMPARE(ed.greenRows(), 1);
    QCOMPARE(IndexEntryAt(ed.index(), 1, 21), 20);
    QCOMPARE(IndexEntryAt(ed.index(), 1, 0), 21);
    VERIFY_ASKER(ed.asker);
}

void TestEditor::theNinetyNinthPairAndTheRefusal_data() {
    QTest::addColumn<int>("pairs");
    QTest::addColumn<bool>("insert");
    QTest::newRow("98, append") << 98 << false;
    QTest::newRow("98, insert") << 98 << true;
    QTest::newRow("99, append") << 99 << false;
    QTest::newRow("99, insert") << 99 << true;
}

void TestEditor::theNinetyNinthPairAndTheRefusal() {
    QFETCH(int, pairs);
    QFETCH(bool, insert);
    Editor ed;
    ed.files(NumberedList(pairs));
    QVERIFY(ed.open());
    const QByteArray before = ed.index(), beforePairs = ed.pairs();
    ed.type(QStringLiteral("qq"));
    ed.native(QStringLiteral("last"));
    if (pairs == 99)
        ed.asker.expectMessage(insert ? QStringLiteral("The list is full -create a new one")
                                      : QStringLiteral("This list is full -create a new one."));
    else if (insert)
        ed.asker.expectConfirm(QStringLiteral("Insert the words at the selected position"), true);
    if (insert)
        ed.click(ed.e->buttSKJUTIN);  // row 1 is selected
    else
        ed.click(ed.e->buttSPARA);
    VERIFY_ASKER(ed.asker);
    const QByteArray index = ed.index();
    if (pairs == 99) {
        QCOMPARE(index, before);
        QCOMPARE(ed.pairs(), beforePairs);
        QCOMPARE(ed.typedWord().left(2), QByteArray("\x0c\x0c"));
        return;
    }
    QCOMPARE(ed.pairs(), beforePairs + PairRecordBytes("last", {Ya, Ya}));
    QCOMPARE(IndexEntryAt(index, 1, 0), 99);
    QCOMPARE(IndexEntryAt(index, 1, insert ? 1 : 99), 98);
    QCOMPARE(IndexEntryAt(index, 1, insert ? 99 : 1), insert ? 97 : 0);
    QCOMPARE(IndexEntryAt(index, 2, 0), 0);  // the next block's count is untouched
    // The last row lies at 2646..2672 inside the canvas.
    QVERIFY(insert ? ed.frameOn(1) : ed.frameOn(99));
    // Row 99 holds the pair that was 98th (insert) or the one just typed (append).
    QCOMPARE(ed.storedCell(99, 0), CellColour(insert ? 97 : Ya));
}

// A native text that Windows-1252 has no bytes for is refused before anything is written.
void TestEditor::unstorableNativeTextIsRefused_data() {
    QTest::addColumn<bool>("insert");
    QTest::newRow("append") << false;
    QTest::newRow("insert") << true;
}

void TestEditor::unstorableNativeTextIsRefused() {
    QFETCH(bool, insert);
    Editor ed;
    ed.files(NumberedList(2));
    QVERIFY(ed.open());
    const QByteArray pairs = ed.pairs(), index = ed.index();
    ed.type(QStringLiteral("qwe"));
    ed.native(QStringLiteral("Łódź"));
    ed.asker.expectMessage(QStringLiteral(
        "The native words hold letters that cannot be stored (Łź). Please use Western "
        "European letters only."));
    if (insert)
        ed.click(ed.e->buttSKJUTIN);
    else
        ed.key(Qt::Key_Return);
    VERIFY_ASKER(ed.asker);
    QCOMPARE(ed.pairs(), pairs);
    QCOMPARE(ed.index(), index);
    QCOMPARE(ed.e->edtNATIVE->text(), QStringLiteral("Łódź"));
    QCOMPARE(ed.typedWord().left(3), QByteArray("\x0c\x0d\x0e"));
    QCOMPARE(ed.e->pairCount(), 2);
}

void TestEditor::insertAtRowOneOfThree() {
    Editor ed;
    ListFiles f = NumberedList(3, 2);  // slot 2: the block of records 100..199
    ed.files(f);
    QVERIFY(ed.open(2));
    ed.clickRow(1);
    ed.type(QStringLiteral("ww"));  // the list has the keys now: nothing is typed
    QCOMPARE(ed.typedWord(), QByteArray(25, char(Blank)));
    drive::click(ed.e->imgCBOX);
    ed.type(QStringLiteral("ww"));
    ed.native(QStringLiteral("new"));
    ed.asker.expectConfirm(QStringLiteral("Insert the words at the selected position"), true);
    ed.click(ed.e->buttSKJUTIN);
    VERIFY_ASKER(ed.asker);
    QCOMPARE(ed.pairs(), f.pairs + PairRecordBytes("new", {Sha, Sha}));
    const QByteArray index = ed.index();
    QCOMPARE(IndexEntryAt(index, 2, 0), 4);
    QList<int> entries;
    for (int k = 1; k <= 4; ++k) entries << IndexEntryAt(index, 2, k);
    QCOMPARE(entries, QList<int>({3, 0, 1, 2}));
    QCOMPARE(IndexEntryAt(index, 1, 0), 0);
    // Drawn afresh from the store: the new pair in row 1, framed; glyphs from x = 2.
    QCOMPARE(ed.storedCell(1, 0), CellColour(Sha));
    QCOMPARE(ed.canvas().pixel(15, 12), CellColour(Sha));  // x = 2..15 is place 0
    QCOMPARE(ed.storedCell(2, 0), CellColour(0));
    QCOMPARE(ed.storedCell(4, 0), CellColour(2));
    QVERIFY(ed.frameOn(1));
    QCOMPARE(ed.greenRows(), 1);
    QCOMPARE(ed.e->imgMAIN->SelectedRow(), 1);
    QCOMPARE(ed.e->edtNATIVE->text(), QStringLiteral(" "));
    QCOMPARE(ed.typedWord(), QByteArray(25, char(Blank)));
    QCOMPARE(ed.e->FocusMode(), glyphs::FocusBox);
    QCOMPARE(ed.e->shapeC->penWidth(), 2);
}

void TestEditor::insertAnsweredNoKeepsTheNativeText() {
    Editor ed;
    ed.files(NumberedList(3));
    QVERIFY(ed.open());
    const QByteArray pairs = ed.pairs(), index = ed.index();
    ed.type(QStringLiteral("qwe"));
    ed.native(QStringLiteral("kept"));
    ed.asker.expectConfirm(QStringLiteral("Insert the words at the selected position"), false);
    ed.click(ed.e->buttSKJUTIN);
    VERIFY_ASKER(ed.asker);
    QCOMPARE(ed.pairs(), pairs);
    QCOMPARE(ed.index(), index);
    QCOMPARE(ed.e->edtNATIVE->text(), QStringLiteral("kept"));
    QCOMPARE(ed.typedWord(), QByteArray(25, char(Blank)));
    QCOMPARE(ed.e->imgCBOX->image().pixel(1 + 7, 2 + 10), qRgb(255, 255, 255));
    QCOMPARE(ed.focused(), ed.e->Panel1);
    QCOMPARE(ed.e->FocusMode(), glyphs::FocusBox);
    QVERIFY(ed.frameOn(1));
}

void TestEditor::remove_data() {
    QTest::addColumn<int>("pairs");
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<int>>("rowsLeft");  // the pair number (1..) shown in each row
    QTest::addColumn<int>("selected");
    QTest::newRow("row 2 of 3") << 3 << 2 << QList<int>{1, 3} << 2;
    QTest::newRow("last row of 3") << 3 << 3 << QList<int>{1, 2} << 2;
    QTest::newRow("row 1 of 3") << 3 << 1 << QList<int>{2, 3} << 1;
    QTest::newRow("the only pair") << 1 << 1 << QList<int>{} << 1;
}

void TestEditor::remove() {
    QFETCH(int, pairs);
    QFETCH(int, row);
    QFETCH(QList<int>, rowsLeft);
    QFETCH(int, selected);
    Editor ed;
    const ListFiles f = NumberedList(pairs);
    ed.files(f);
    QVERIFY(ed.open());
    ed.clickRow(row);
    ed.type(QStringLiteral("q"));  // the list has the keys: nothing typed
    ed.native(QStringLiteral("gone"));
    ed.asker.expectConfirm(QStringLiteral("Remove the selected words"), true);
    ed.click(ed.e->buttTABORT);
    VERIFY_ASKER(ed.asker);

    // The removal is on the disk before the screen is drawn; the compaction waits for the
    // next turn of the event loop, so VDBU.dat still holds every record.
    QCOMPARE(IndexEntryAt(ed.index(), 1, 0), pairs - 1);
    QCOMPARE(ed.pairs(), f.pairs);
    QTest::qWait(veldim::CompactionDelayMs + 50);

    // Compacted: the remaining pairs in list order, renumbered; the entry behind the count
    // keeps its old value.
    QList<QByteArray> left;
    for (int p : rowsLeft) left << f.pairs.mid((p - 1) * 128, 128);
    QCOMPARE(ed.pairs(), Concat(left));
    const QByteArray index = ed.index();
    QCOMPARE(IndexEntryAt(index, 1, 0), pairs - 1);
    for (int k = 1; k < pairs; ++k) QCOMPARE(IndexEntryAt(index, 1, k), k - 1);
    QCOMPARE(IndexEntryAt(index, 1, pairs), pairs - 1);
    QCOMPARE(ed.dir.exists(QStringLiteral("czTBU.dat")), false);

    for (int k = 1; k <= rowsLeft.size(); ++k)
        QCOMPARE(ed.storedCell(k, 0), CellColour(rowsLeft[k - 1] - 1));
    QCOMPARE(ed.storedCell(pairs, 0), qRgb(255, 255, 255));
    QCOMPARE(ed.e->imgMAIN->SelectedRow(), selected);
    QCOMPARE(ed.greenRows(), rowsLeft.isEmpty() ? 0 : 1);
    if (!rowsLeft.isEmpty()) QVERIFY(ed.frameOn(selected));
    QCOMPARE(ed.e->buttTABORT->isEnabled(), !rowsLeft.isEmpty());
    QCOMPARE(ed.e->buttSKJUTIN->isEnabled(), !rowsLeft.isEmpty());
    QCOMPARE(ed.e->edtNATIVE->text(), QString());
    QCOMPARE(ed.focused(), ed.e->Panel1);
    QCOMPARE(ed.e->FocusMode(), glyphs::FocusBox);
    QCOMPARE(ed.e->shapeC->penWidth(), 2);
}

// Menu pressed before the event loop came round: the compaction is made as the list is
// closed, not lost.
void TestEditor::leavingBeforeTheCompactionStillCompacts() {
    Editor ed;
    const ListFiles f = NumberedList(3);
    ed.files(f);
    QVERIFY(ed.open());
    ed.clickRow(2);
    ed.asker.expectConfirm(QStringLiteral("Remove the selected words"), true);
    ed.e->buttTABORT->click();
    ed.e->BitBtn1->click();
    VERIFY_ASKER(ed.asker);
    QVERIFY(!ed.e->isVisible());
    QCOMPARE(ed.pairs(), f.pairs.mid(0, 128) + f.pairs.mid(256, 128));
    QCOMPARE(ed.dir.exists(QStringLiteral("czTBU.dat")), false);
}

void TestEditor::removeAnsweredNoStillCompacts() {
    Editor ed;
    // Record 1 belongs to no list any more; the list is records 2 and 0.
    const QByteArray a = PairRecordBytes("a", {1}), b = PairRecordBytes("orphan", {2}),
                     c = PairRecordBytes("c", {3});
    ed.dir.write(QStringLiteral("VDBU.dat"), a + b + c);
    ed.dir.write(QStringLiteral("VDNX.dat"), IndexFileBytes({{1, {2, 0}}}));
    QVERIFY(ed.open());
    ed.type(QStringLiteral("qw"));
    ed.native(QStringLiteral("typed"));
    ed.asker.expectConfirm(QStringLiteral("Remove the selected words"), false);
    ed.click(ed.e->buttTABORT);
    VERIFY_ASKER(ed.asker);
    QTRY_COMPARE(ed.pairs(), c + a);
    QCOMPARE(ed.index(), IndexFileBytes({{1, {0, 1}}}));
    QCOMPARE(ed.e->edtNATIVE->text(), QString());
    QCOMPARE(ed.typedWord(), QByteArray(25, char(Blank)));
    QCOMPARE(ed.e->pairCount(), 2);
    QCOMPARE(ed.e->imgMAIN->SelectedRow(), 1);
    QCOMPARE(ed.storedCell(1, 0), CellColour(3));
    QVERIFY(ed.frameOn(1));
}

void TestEditor::rowsByClickArrowsAndPageKeys() {
    Editor ed;
    ed.files(NumberedList(12));
    QVERIFY(ed.open());
    TForm1* e = ed.e;
    QCOMPARE(e->ScrollBox1->range(), 351);  // 27 x 13
    ed.clickRow(9);
    QCOMPARE(e->imgMAIN->SelectedRow(), 9);
    QCOMPARE(e->ScrollBox1->position(), 0);  // a click does not scroll
    QCOMPARE(ed.greenRows(), 1);
    QVERIFY(e->imgUP->isVisible() && e->imgDOWN->isVisible());
    QCOMPARE(ed.focused(), e->Panel1);  // a press on a row does not move the focus
    ed.key(Qt::Key_PageDown);
    QCOMPARE(e->imgMAIN->SelectedRow(), 10);
    QCOMPARE(e->ScrollBox1->position(), 24);
    ed.key(Qt::Key_PageUp);
    QCOMPARE(e->imgMAIN->SelectedRow(), 9);
    QCOMPARE(e->ScrollBox1->position(), 24);
    for (int i = 0; i < 9; ++i) ed.key(Qt::Key_PageUp);
    QCOMPARE(e->imgMAIN->SelectedRow(), 1);
    QCOMPARE(e->ScrollBox1->position(), 0);
    QVERIFY(ed.frameOn(1));
    QCOMPARE(ed.greenRows(), 1);
    drive::click(e->imgDOWN);
    drive::click(e->imgDOWN);
    QCOMPARE(e->imgMAIN->SelectedRow(), 3);
    drive::click(e->imgUP);
    QCOMPARE(e->imgMAIN->SelectedRow(), 2);
    // Scrolled to the end, a click below the last row selects the last row and does not
    // scroll; PageDown there keeps it.
    e->ScrollBox1->verticalScrollBar()->setValue(e->ScrollBox1->verticalScrollBar()->maximum());
    QCOMPARE(e->ScrollBox1->position(), 351 - e->ScrollBox1->visibleHeight());
    drive::clickCanvas(e->imgMAIN, 27 * 12 + 10);
    QCOMPARE(e->imgMAIN->SelectedRow(), 12);
    QCOMPARE(e->ScrollBox1->position(), 351 - e->ScrollBox1->visibleHeight());
    ed.key(Qt::Key_PageDown);
    QCOMPARE(e->imgMAIN->SelectedRow(), 12);
    QVERIFY(ed.frameOn(12));
    QCOMPARE(ed.greenRows(), 1);
    // Only the page keys act in this mode.
    ed.type(QStringLiteral("qwe"));
    QCOMPARE(ed.typedWord(), QByteArray(25, char(Blank)));
    VERIFY_ASKER(ed.asker);
}

// The focus changes of the box, the native field and the list.
void TestEditor::focusChanges() {
    Editor ed;
    ed.files(NumberedList(3));
    QVERIFY(ed.open());
    TForm1* e = ed.e;
    auto state = [&] {
        return QStringLiteral("%1 %2 %3")
            .arg(e->FocusMode())
            .arg(e->shapeC->penWidth())
            .arg(e->imgUP->isVisible() ? "arrows" : "-");
    };
    QCOMPARE(state(), QStringLiteral("1 2 -"));
    ed.key(Qt::Key_Tab);  // to the native field
    QCOMPARE(state(), QStringLiteral("2 1 -"));
    ed.key(Qt::Key_Tab);  // to Save words: the field's exit puts the list in charge
    QCOMPARE(state(), QStringLiteral("3 1 arrows"));
    ed.key(Qt::Key_PageDown);
    QCOMPARE(e->imgMAIN->SelectedRow(), 2);
    ed.key(Qt::Key_Tab);
    ed.key(Qt::Key_Tab);
    ed.key(Qt::Key_Tab);  // to the list
    QCOMPARE(ed.focused(), e->ScrollBox1);
    QCOMPARE(state(), QStringLiteral("3 1 arrows"));
    drive::click(e->imgCBOX);
    QCOMPARE(ed.focused(), e->Panel1);
    QCOMPARE(state(), QStringLiteral("1 2 -"));
    ed.type(QStringLiteral("e"));
    QCOMPARE(ed.typedWord().left(1), QByteArray("\x0e"));
    // From the field straight back to the box: ends in the box's mode, arrows hidden.
    drive::click(e->edtNATIVE);
    QCOMPARE(state(), QStringLiteral("2 1 -"));
    drive::click(e->imgCBOX);
    QCOMPARE(state(), QStringLiteral("1 2 -"));
    // A refused save keeps the mode it found.
    ed.clickRow(1);
    QCOMPARE(state(), QStringLiteral("3 1 arrows"));
    ed.asker.expectMessage(QStringLiteral("You have not entered anything!"));
    ed.key(Qt::Key_Return);
    QCOMPARE(state(), QStringLiteral("3 1 arrows"));
    // Another window taking the keyboard for a while (as a modal box does) is no change of
    // focus inside the editor: the box still types nothing.
    {
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(drive::waitActive(&other));
    }
    e->activateWindow();
    QVERIFY(ed.active());
    QCOMPARE(ed.focused(), e->Panel1);
    QCOMPARE(state(), QStringLiteral("3 1 arrows"));
    ed.type(QStringLiteral("q"));
    QCOMPARE(ed.typedWord().left(1), QByteArray("\x0e"));
    VERIFY_ASKER(ed.asker);
}

void TestEditor::menuAndBackShowsTheListAsStored() {
    Editor ed;
    QVERIFY(ed.open());
    TForm1* e = ed.e;
    ed.type(QStringLiteral("qwe"));
    ed.native(QStringLiteral("first"));
    ed.key(Qt::Key_Return);
    ed.type(QStringLiteral("ew"));
    ed.native(QStringLiteral("second"));
    ed.key(Qt::Key_Return);
    const QByteArray pairs = ed.pairs(), index = ed.index();
    QCOMPARE(ed.canvas().pixel(15, 27 + 12), CellColour(Sha));  // appended: place 1 from 15

    QVERIFY(HeldOpen(ed.dir, QStringLiteral("VDBU.dat")));
    QVERIFY(HeldOpen(ed.dir, QStringLiteral("VDNX.dat")));
    ed.click(e->BitBtn1);
    QVERIFY(ed.screens->form2->isVisible());
    QVERIFY(!e->isVisible());
    QVERIFY(!HeldOpen(ed.dir, QStringLiteral("VDBU.dat")));
    QVERIFY(!HeldOpen(ed.dir, QStringLiteral("VDNX.dat")));
    QVERIFY(!e->imgMAIN->hasPicture());  // hidden, the canvas gives its memory back
    // after the menu's frame, not within it
    QVERIFY(glyphs::ListCanvas::hasReleasedPictures());
    QTRY_VERIFY(!glyphs::ListCanvas::hasReleasedPictures());

    ed.screens->form2->lblLISTNR->setText(QStringLiteral("1"));
    ed.click(ed.screens->form2->buttSave);
    QVERIFY(ed.active());
    VERIFY_ASKER(ed.asker);
    QCOMPARE(ed.pairs(), pairs);
    QCOMPARE(ed.index(), index);
    QCOMPARE(e->pairCount(), 2);
    QCOMPARE(e->imgMAIN->SelectedRow(), 1);
    QVERIFY(ed.frameOn(1));
    QCOMPARE(ed.greenRows(), 1);
    // Drawn from the store now: place 0 reaches x = 15.
    QCOMPARE(ed.storedCell(1, 0), CellColour(Ya));
    QCOMPARE(ed.canvas().pixel(15, 12), CellColour(Ya));
    QCOMPARE(ed.storedCell(1, 2), CellColour(Ye));
    QCOMPARE(ed.storedCell(2, 0), CellColour(Ye));
    QCOMPARE(ed.canvas().pixel(15, 27 + 12), CellColour(Ye));
    QCOMPARE(ed.storedCell(2, 1), CellColour(Sha));
    QCOMPARE(e->edtNATIVE->text(), QString(25, QLatin1Char(' ')));
    QCOMPARE(ed.focused(), e->Panel1);
    QCOMPARE(e->FocusMode(), glyphs::FocusBox);
    QVERIFY(!e->imgUP->isVisible());
    QCOMPARE(e->ScrollBox1->position(), 0);
}

void TestEditor::wordLeftTypedIsGoneWhenShownAgain() {
    // A long word typed and left unsaved: nothing of it may stay in the box, since the
    // typed word is empty again when the editor comes back (and after a removal).
    Editor ed;
    ed.files(NumberedList(2));
    QVERIFY(ed.open());
    TForm1* e = ed.e;
    ed.type(QStringLiteral("qwertyuiopasdfghjklzxcvb"));  // 24 letters, to x = 336
    QCOMPARE(e->imgCBOX->image().pixel(14 * 23 + 1 + 7, 12), CellColour(41));
    ed.click(e->BitBtn1);
    ed.click(ed.screens->form2->buttSave);
    QVERIFY(ed.active());
    QVERIFY(e->typing().TypedWordIsEmpty());
    const QImage box = e->imgCBOX->image();
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x)
            QVERIFY2(box.pixel(x, y) == qRgb(255, 255, 255),
                     qPrintable(QStringLiteral("ink left at %1, %2").arg(x).arg(y)));

    ed.type(QStringLiteral("qwertyuiopasdfghjklzxcvb"));
    ed.asker.expectConfirm(QStringLiteral("Remove the selected words"), false);
    ed.click(e->buttTABORT);
    QCOMPARE(e->imgCBOX->image(), box);
    VERIFY_ASKER(ed.asker);
}

void TestEditor::damagedStoreEndsTheProgramAndLeavesTheFiles() {
    Editor ed;
    ed.dir.write(QStringLiteral("VDNX.dat"), IndexFileBytes({{1, {0, 1}}}));
    ed.dir.write(QStringLiteral("VDBU.dat"), QByteArray());
    const QByteArray index = ed.index();
    const QByteArray lists = ed.dir.read(QStringLiteral("VDLX.dat"));
    ed.asker.expectExactError(
        QStringLiteral("There are some file-related problems. Data is corrupt. \n"
                       "Data is normally stored in the files VDBU.dat, VDLX.dat and VDNX.dat.\n"
                       "If you have done backup you may restore those files.\n"
                       "This program shuts down now."));
    ed.open();
    VERIFY_ASKER(ed.asker);
    QVERIFY(ask::programEndRequested());
    QVERIFY(!HeldOpen(ed.dir, QStringLiteral("VDBU.dat")));
    QVERIFY(!HeldOpen(ed.dir, QStringLiteral("VDNX.dat")));
    QCOMPARE(ed.greenRows(), 0);  // nothing of the list was drawn
    // The hide handler leaves the files alone: no box, the same bytes.
    ed.e->hide();
    VERIFY_ASKER(ed.asker);
    QCOMPARE(ed.index(), index);
    QCOMPARE(ed.pairs(), QByteArray());
    QCOMPARE(ed.dir.read(QStringLiteral("VDLX.dat")), lists);
    QStringList names = QDir(ed.dir.path()).entryList(QDir::Files);
    names.removeAll(QStringLiteral("VDLX.dat"));
    QCOMPARE(names, QStringList({"VDBU.dat", "VDNX.dat"}));
}

void TestEditor::keyboardPictureAndExit() {
    Editor ed;
    QVERIFY(ed.open());
    ed.asker.expectMessage(QStringLiteral("Use your physical keyboard!"));
    QTest::mouseClick(ed.e->imgRUkeyboard, Qt::LeftButton, {}, QPoint(100, 100));
    ed.asker.expectConfirm(QStringLiteral("Exit program"), false);
    ed.click(ed.e->buttEXIT);
    QVERIFY(!ask::programEndRequested());
    QVERIFY(ed.e->isVisible());
    ed.asker.expectConfirm(QStringLiteral("Exit program"), true);
    ed.click(ed.e->buttEXIT);
    QVERIFY(ask::programEndRequested());
    VERIFY_ASKER(ed.asker);
}

VELDIM_TEST_MAIN(TestEditor)
#include "tst_editor.moc"
