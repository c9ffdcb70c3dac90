// SPDX-License-Identifier: GPL-3.0-or-later
// The main menu: the lists of VDLX.dat, selecting, renaming, creating and deleting a list,
// the hand-overs to the other screens, and the looks of the screen.
#include "datafiles.h"
#include "render.h"
#include "screendriver.h"
#include "scriptedasker.h"
#include "veldimtest.h"
#include "workdir.h"

#include "screens/Unit3.h"
#include "screens/Unit4.h"
#include "screens/Unit5.h"
#include "screens/main.h"
#include "screens/screens.h"
#include "screens/tjecko.h"
#include "store/filelayer.h"
#include "store/transaction.h"

#include <QMessageBox>
#include <QTimer>

using namespace veldim;
using datafiles::IndexEntryAt;
using datafiles::ListRecordBytes;

namespace {

// Runs the real menu screen on data files in a work directory and compares controls, dialogs and
// file bytes after each action. A test makes a WorkDir, usually fills it with writeStore(), queues
// the expected dialogs in a ScriptedAsker and then calls CreateScreens(), which already reads the
// files and may ask or report. Files are compared byte for byte, so a write that should not happen
// shows up as well as a missing one. Records of VDLX.dat are 36 bytes: a length byte, the name,
// and a little-endian 32-bit number at offset 32. Record 0 holds the list count, records from 1
// the lists, and record 100 the last selected one.
QByteArray recordAt(const QByteArray& file, int n) {
    return file.mid(n * 36, 36);
}

// One list as a test wants it stored. Its position in VDLX.dat is its place in the QList plus 1
// and is independent of the slot, which picks the block in VDNX.dat.
struct List {
    QByteArray name;
    int slot;
    int pairs;  // pair count in VDNX.dat
};

// A store as the program leaves it: VDLX.dat with `lists` in positions 1 to n, VDNX.dat
// with each list's pairs, and VDBU.dat holding those pairs (so that the other screens
// find a sound store when the menu hands over to them).
void writeStore(const WorkDir& dir, const QList<List>& lists, qint32 lastSelected,
                bool withIndex = true, const char* filler = "nehe") {
    // The layout holds for at most 99 lists: the loop below pads up to record 99, so that the
    // record named "last" lands at number 100. With three lists, records 4 to 99 become "empty"
    // with number -1 and the file is 101 * 36 = 3636 bytes long.
    QByteArray vdlx = ListRecordBytes(filler, qint32(lists.size()));
    for (const List& l : lists) vdlx += ListRecordBytes(l.name, l.slot);
    while (vdlx.size() < 100 * 36) vdlx += ListRecordBytes("empty", -1);
    vdlx += ListRecordBytes("last", lastSelected);
    dir.write(QStringLiteral("VDLX.dat"), vdlx);
    if (!withIndex) return;

    // Room for 100 slots of 100 four-byte entries. Entry 0 of a slot is its pair count, and
    // entries from 1 on hold record numbers in VDBU.dat. Slots without a list stay zero, which
    // reads as no pairs.
    QByteArray vdnx(40000, '\0');
    QByteArray vdbu;
    qint32 record = 0;
    for (const List& l : lists) {
        // A damaged slot number has no index block: nothing of it goes to VDNX.dat.
        if (l.slot < 1 || l.slot > 100) continue;
        datafiles::PutIndexRecord(vdnx, l.slot, 0, quint32(l.pairs));
        // record runs on across the lists, so no two pairs share a record in VDBU.dat. For
        // threeLists, Second gets records 0 to 3 and Third gets 4 to 10. The remainder by 33 keeps
        // the glyph code between 0 and 32 however many pairs there are.
        for (int k = 1; k <= l.pairs; ++k, ++record) {
            datafiles::PutIndexRecord(vdnx, l.slot, k, quint32(record));
            vdbu += datafiles::PairRecordBytes("word", {record % 33});
        }
    }
    dir.write(QStringLiteral("VDNX.dat"), vdnx);
    dir.write(QStringLiteral("VDBU.dat"), vdbu);
}

// Covers an empty list and two lists with different counts, so that a count read from the wrong
// slot is noticed. Positions and slots agree here; tests that must tell them apart bring their own
// lists.
const QList<List> threeLists = {{"First", 1, 0}, {"Second", 2, 4}, {"Third", 3, 7}};

QStringList items(const QListWidget* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->item(i)->text();
    return out;
}

using drive::clickItem;
using drive::showMenu;

// Runs a handler of a hidden button the way its click would.
void run(const std::function<void()>& handler) {
    ask::guarded(handler);
}

}  // namespace

class TestMainMenu : public QObject {
    Q_OBJECT

private slots:
    void startInEmptyDirectory();
    void controls_data();
    void controls();
    void tabOrder();
    void renderedMenu();
    void selectionIsRememberedAtNextStart();
    void lastSelectedRecordOutsideTheLists_data();
    void lastSelectedRecordOutsideTheLists();
    void damagedListFileIsNeverWritten_data();
    void damagedListFileIsNeverWritten();
    void rename_data();
    void rename();
    void thirtyCharacterName();
    void createTakesTheFreedSlot();
    void createRefusedOrAnsweredNo();
    void deleteTheSecondOfThree();
    void deleteStoppedAtAnyWriteIsAllOrNothing();
    void deleteTheOnlyListThenStartAgain();
    void handOverToShowAndTest_data();
    void handOverToShowAndTest();
    void enterTwiceFromTheInformationScreenOpensTheEditor_data();
    void enterTwiceFromTheInformationScreenOpensTheEditor();
    void boxesShowTheUsersTextAsTyped_data();
    void boxesShowTheUsersTextAsTyped();
};

// Nothing is in the directory, so CreateScreens() itself has to produce VDLX.dat. The test then
// follows the list file through showing the menu, handing over to the editor and coming back,
// checking at each stage whether the file is open and whether its bytes changed.
void TestMainMenu::startInEmptyDirectory() {
    WorkDir dir;
    ScriptedAsker asker;
    auto s = CreateScreens();
    TForm2* m = s->form2;

    // The default file, written out byte by byte: the header, "First list" in slot 1,
    // and 99 records "empty" with number -1.
    const QByteArray vdlx = dir.read(QStringLiteral("VDLX.dat"));
    // 101 records of 36 bytes. The size is checked first because recordAt() returns a short or
    // empty array past the end of the file.
    QCOMPARE(vdlx.size(), 3636);
    QCOMPARE(recordAt(vdlx, 0).toHex(' '),
             QByteArray("09 69 63 69 20 6d 4e 54 41 4c 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                        "00 00 00 00 00 00 00 00 00 01 00 00 00"));
    // The first byte, 0a, is the length of "First list", 10 characters. The last four bytes are
    // the slot number 1, lowest byte first.
    QCOMPARE(recordAt(vdlx, 1).toHex(' '),
             QByteArray("0a 46 69 72 73 74 20 6c 69 73 74 00 00 00 00 00 00 00 00 00 00 00 00 "
                        "00 00 00 00 00 00 00 00 00 01 00 00 00"));
    // The range includes record 100, the last selected one, so a new file starts with -1 there. No
    // position is remembered and the first list is opened.
    for (int n = 2; n <= 100; ++n)
        QCOMPARE(recordAt(vdlx, n).toHex(' '),
                 QByteArray("05 65 6d 70 74 79 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                            "00 00 00 00 00 00 00 00 00 00 ff ff ff ff"));
    QVERIFY(!dir.exists(QStringLiteral("VDNX.dat")));
    QVERIFY(!dir.exists(QStringLiteral("VDBU.dat")));

    QCOMPARE(items(m->lboxLISTOR), QStringList{QStringLiteral("First list")});
    QCOMPARE(m->edtLISTOR->text(), QStringLiteral("First list"));
    QCOMPARE(m->lblLISTNR->text(), QStringLiteral("1"));
    QCOMPARE(m->lblNTALORD->text(), QStringLiteral("0"));
    // Show and Test need pairs, and the list has none. Save and rename stay available because an
    // empty list can still be edited and named.
    QVERIFY(!m->buttLearn->isEnabled());
    QVERIFY(!m->buttTest->isEnabled());
    QVERIFY(m->buttSave->isEnabled());
    QVERIFY(m->buttRENAME->isEnabled());
    QVERIFY(m->listFileOpen());

    showMenu(*s);
    QCOMPARE(m->lboxLISTOR->currentRow(), 0);
    QVERIFY(m->lboxLISTOR->item(0)->isSelected());
    QVERIFY(m->listFileOpen());
    QCOMPARE(dir.read(QStringLiteral("VDLX.dat")), vdlx);  // showing writes nothing

    // Enter in the name field does nothing: the menu has no default button.
    m->edtLISTOR->setFocus();
    QTest::keyClick(m->edtLISTOR, Qt::Key_Return);
    QVERIFY(m->isVisible());
    QCOMPARE(dir.read(QStringLiteral("VDLX.dat")), vdlx);
    QVERIFY(!dir.exists(QStringLiteral("VDNX.dat")));  // the menu never creates it

    // Save: the file is closed and the editor gets the list's name and slot 1.
    m->buttSave->click();
    // The list file must be closed while another screen is shown, and returning through
    // SwitchScreen() opens it again. The Info screen is the exception, as
    // selectionIsRememberedAtNextStart() checks.
    QVERIFY(!m->listFileOpen());
    QVERIFY(s->form1->isVisible());
    QVERIFY(!m->isVisible());
    QCOMPARE(s->form1->Label1->text(), QStringLiteral("First list"));
    QCOMPARE(m->lblLISTNR->text(), QStringLiteral("1"));

    // Back in the menu the file is open again and the list is still selected.
    SwitchScreen(s->form1, m);
    QVERIFY(m->listFileOpen());
    QCOMPARE(m->lboxLISTOR->currentRow(), 0);
    QCOMPARE(recordAt(dir.read(QStringLiteral("VDLX.dat")), 1), recordAt(vdlx, 1));
    VERIFY_ASKER(asker);
}

void TestMainMenu::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("family");  // the bundled font that stands in
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("enabled");
    const QString verdana = QStringLiteral("DejaVu Sans");
    const QString courier = QStringLiteral("Liberation Mono");
    const QString sans = QStringLiteral("Liberation Sans");
    // clang-format off
    QTest::newRow("lblNTALORD") << "lblNTALORD" << "TForm2" << QRect(321, 9, 57, 18) << "7"
        << "Current number of posts in the selected list" << verdana << 16 << true << true;
    QTest::newRow("buttTest") << "buttTest" << "Panel3" << QRect(24, 248, 161, 100) << "Test"
        << "Test your knowledge" << verdana << 16 << true << true;
    QTest::newRow("Label3") << "Label3" << "Panel2" << QRect(32, 10, 109, 18) << "Selected list:"
        << "" << verdana << 16 << true << true;
    QTest::newRow("buttRENAME") << "buttRENAME" << "Panel2" << QRect(28, 296, 405, 57)
        << "Change listname"
        << "Enter the desired listname then click ''Change listname''." << verdana << 16
        << true << true;
    QTest::newRow("buttNEW") << "buttNEW" << "Panel2" << QRect(4, 176, 93, 20)
        << "create new list" << "" << sans << 16 << false << false;
    QTest::newRow("buttREMOVE") << "buttREMOVE" << "Panel2" << QRect(4, 200, 93, 25)
        << "delete list" << "" << sans << 16 << false << false;
    QTest::newRow("BitBtn1") << "BitBtn1" << "Panel1" << QRect(32, 12, 337, 74) << "Info" << ""
        << verdana << 16 << true << true;
    QTest::newRow("buttEXIT") << "buttEXIT" << "TForm2" << QRect(408, 460, 309, 74) << "Exit"
        << "" << verdana << 16 << true << true;
    QTest::newRow("lboxLISTOR") << "lboxLISTOR" << "TForm2" << QRect(320, 112, 405, 209) << ""
        << "" << courier << 20 << true << true;
    QTest::newRow("edtLISTOR") << "edtLISTOR" << "TForm2" << QRect(320, 75, 385, 28)
        << "Third" << "" << courier << 20 << true << true;
    QTest::newRow("buttLearn") << "buttLearn" << "TForm2" << QRect(64, 168, 161, 100) << "Show"
        << "Show the words from the selected list - useful for lazy training" << verdana << 16
        << true << true;
    QTest::newRow("buttSave") << "buttSave" << "TForm2" << QRect(64, 56, 161, 100) << "Save"
        << "Edit the selected list" << verdana << 16 << true << true;
    QTest::newRow("lblLISTNR") << "lblLISTNR" << "TForm2" << QRect(769, 40, 9, 20) << "3" << ""
        << sans << 11 << false << true;
    QTest::newRow("lblSenastelista") << "lblSenastelista" << "TForm2" << QRect(768, 136, 10, 24)
        << "3" << "" << sans << 11 << false << true;
    // clang-format on
}

void TestMainMenu::controls() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(QString, hint);
    QFETCH(QString, family);
    QFETCH(int, pixels);
    QFETCH(bool, shown);
    QFETCH(bool, enabled);
    WorkDir dir;
    // Selecting Third matters for the rows: its 7 pairs make buttLearn and buttTest enabled.
    writeStore(dir, threeLists, 3);
    ScriptedAsker asker;
    auto s = CreateScreens();
    // isVisible() is false for a child of a window that is not shown, so the menu has to be on
    // screen before the shown column can be compared.
    showMenu(*s);
    auto* w = s->form2->findChild<QWidget*>(name);
    QVERIFY(w);
    // Checked before the geometry, since the same rectangle means another place under another
    // parent.
    QCOMPARE(w->parentWidget()->objectName(), parent);
    QCOMPARE(w->geometry(), geometry);
    QCOMPARE(w->toolTip(), hint);
    QCOMPARE(w->font().family(), family);
    QCOMPARE(w->font().pixelSize(), pixels);
    QCOMPARE(w->isVisible(), shown);
    QCOMPARE(w->isEnabled(), enabled);
    QCOMPARE(w->font().bold(), false);
    // Three classes have a text to compare. The list box has none, so its empty text column is not
    // used and its rows are checked further down.
    if (auto* b = qobject_cast<QAbstractButton*>(w)) QCOMPARE(b->text(), text);
    if (auto* l = qobject_cast<QLabel*>(w)) QCOMPARE(l->text(), text);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        QCOMPARE(e->text(), text);
        QCOMPARE(e->maxLength(), 30);
    }
    if (auto* box = qobject_cast<QListWidget*>(w)) {
        QCOMPARE(items(box), QStringList({"First", "Second", "Third"}));  // not sorted
        QCOMPARE(box->selectionMode(), QAbstractItemView::SingleSelection);
        // Rows are exactly 20 pixels high with no gap, so the second one starts at y 20.
        // renderedMenu() relies on this when it picks its points in the list box.
        QCOMPARE(box->visualItemRect(box->item(1)).height(), 20);
        QCOMPARE(box->visualItemRect(box->item(1)).top(), 20);
    }
    if (name == QLatin1String("buttNEW") || name == QLatin1String("buttREMOVE"))
        QCOMPARE(w->focusPolicy(), Qt::NoFocus);
    VERIFY_ASKER(asker);
}

// The focus chain is a ring, so the walk starts at buttSave and ends when it comes round again.
// Controls that cannot be reached with Tab or are hidden are left out. Disabled ones are not: the
// first list has no pairs, yet buttLearn and buttTest belong in the expected order.
void TestMainMenu::tabOrder() {
    WorkDir dir;
    ScriptedAsker asker;
    auto s = CreateScreens();
    TForm2* m = s->form2;
    showMenu(*s);
    QStringList order;
    QWidget* w = m->buttSave;
    do {
        // isVisibleTo(m) asks whether a control would show along with the menu, so the answer
        // depends on the control and its parents inside the form and not on the state of the
        // window.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(m)) order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != m->buttSave);
    QCOMPARE(order, QStringList({"buttSave", "buttLearn", "edtLISTOR", "lboxLISTOR", "BitBtn1",
                                 "buttTest", "buttRENAME", "buttEXIT"}));
    VERIFY_ASKER(asker);
}

// Colours are compared exactly at points chosen to lie on plain areas, so moving a panel or
// control can make a point fall on something else. The sample points and the geometry in
// controls_data() have to be changed together.
void TestMainMenu::renderedMenu() {
    WorkDir dir;
    writeStore(dir, threeLists, 2);
    ScriptedAsker asker;
    auto s = CreateScreens();
    showMenu(*s);
    const QImage img = RenderWidget(s->form2);
    SaveArtifact(img, QStringLiteral("main-menu"));
    QCOMPARE(img.size(), QSize(792, 572));
    auto at = [&](int x, int y) { return QColor(img.pixel(x, y)); };
    const QColor form(0xBA, 0xFF, 0x75), panel(0xD7, 0xFF, 0xAE);
    QCOMPARE(at(5, 5), form);
    QCOMPARE(at(770, 300), form);  // right of the right panel
    QCOMPARE(at(270, 200), form);  // between the left and the right panel
    QCOMPARE(at(45, 430), form);   // between the left and the bottom panel
    // Inside the panels, away from the controls over them.
    QCOMPARE(at(45, 200), panel);   // left
    QCOMPARE(at(300, 400), panel);  // right, below the rename button
    QCOMPARE(at(50, 545), panel);   // bottom, below Info
    QCOMPARE(at(740, 500), panel);  // bottom, right of Exit
    // The count: a white frame with a black outline, the label on it, the count in navy.
    QCOMPARE(at(320, 8), QColor(Qt::black));
    QCOMPARE(at(378, 27), QColor(Qt::black));
    QCOMPARE(at(349, 8), QColor(Qt::black));
    QCOMPARE(at(322, 10), QColor(0xDC, 0xFF, 0x97));
    // One pixel of pure navy is enough. The shape of the digit depends on the font and its edges
    // may be blended with the background, so no fixed pixel can be named.
    bool navy = false;
    for (int x = 321; x < 378; ++x)
        for (int y = 9; y < 27; ++y) navy = navy || at(x, y) == QColor(0x00, 0x00, 0x80);
    QVERIFY(navy);
    // Each glyph square: 12 x 12 of its colour inside a black frame, left of the caption.
    struct Glyph {
        QPushButton* button;
        QColor square;
    };
    for (const Glyph& g : {Glyph{s->form2->buttSave, QColor(0xFF, 0x80, 0x80)},
                           Glyph{s->form2->buttLearn, QColor(0xC4, 0xC4, 0xFF)},
                           Glyph{s->form2->buttTest, QColor(0xFF, 0xFF, 0xB3)},
                           Glyph{s->form2->BitBtn1, QColor(0xCF, 0x9F, 0xFF)}}) {
        // The buttons have different parents, so their corners are mapped to the form, whose
        // coordinates the image uses.
        const QRect r(g.button->mapTo(s->form2, QPoint(0, 0)), g.button->size());
        QRect found;
        // Collects the bounding rectangle of the pixels in the glyph colour, looking only at the
        // left half because the square stands left of the caption. A square in the wrong place, or
        // stray pixels of that colour, makes the rectangle something other than 12 x 12.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.center().x(); ++x)
                if (at(x, y) == g.square) found |= QRect(x, y, 1, 1);
        QCOMPARE(found.size(), QSize(12, 12));
        // right() and bottom() are the last pixels inside the square, so one step further is the
        // frame. Checking the top left and bottom right ends covers both sides.
        QCOMPARE(at(found.left() - 1, found.top()), QColor(Qt::black));
        QCOMPARE(at(found.right() + 1, found.bottom()), QColor(Qt::black));
        QVERIFY(qAbs(found.center().y() - r.center().y()) <= 2);
    }
    // The selected list stands out in the list box (the second row, y 20 to 39).
    const QPoint box = s->form2->lboxLISTOR->viewport()->mapTo(s->form2, QPoint(0, 0));
    // x 380 lies far right of the short names, so both points hit row background: y 30 in the
    // selected second row, y 10 in the first. Only their difference is tested, not the highlight
    // colour.
    QVERIFY(at(box.x() + 380, box.y() + 30) != at(box.x() + 380, box.y() + 10));
    VERIFY_ASKER(asker);
}

// Each selection has to update the field, labels and buttons and also write record 100 at once,
// since the next start reads the choice from there. The two snapshots taken first prove that
// nothing else in VDLX.dat changes and that VDNX.dat is just read.
void TestMainMenu::selectionIsRememberedAtNextStart() {
    WorkDir dir;
    writeStore(dir, threeLists, -1);
    const QByteArray initial = dir.read(QStringLiteral("VDLX.dat"));
    const QByteArray vdnx = dir.read(QStringLiteral("VDNX.dat"));
    ScriptedAsker asker;
    auto s = CreateScreens();
    TForm2* m = s->form2;
    QVERIFY(!m->buttLearn->isEnabled());  // list 1 has no pairs
    showMenu(*s);
    QListWidget* box = m->lboxLISTOR;

    // Arrow keys select, as clicks do: Third, 7 pairs.
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->currentRow(), 2);
    QCOMPARE(m->edtLISTOR->text(), QStringLiteral("Third"));
    QCOMPARE(m->lblLISTNR->text(), QStringLiteral("3"));
    QCOMPARE(m->lblSenastelista->text(), QStringLiteral("3"));
    QCOMPARE(m->lblNTALORD->text(), QStringLiteral("7"));
    QVERIFY(m->buttLearn->isEnabled() && m->buttTest->isEnabled());
    QCOMPARE(recordAt(dir.read(QStringLiteral("VDLX.dat")), 100), ListRecordBytes("Third", 3));

    clickItem(box, 0);  // First, no pairs
    QCOMPARE(m->lblNTALORD->text(), QStringLiteral("0"));
    QVERIFY(!m->buttLearn->isEnabled() && !m->buttTest->isEnabled());
    QCOMPARE(recordAt(dir.read(QStringLiteral("VDLX.dat")), 100), ListRecordBytes("First", 1));

    // A click below the lists, or Ctrl with a click on the selected one, keeps the selection.
    const QByteArray selectedFirst = dir.read(QStringLiteral("VDLX.dat"));
    // Three rows of 20 pixels end at y 60, so y 150 is empty space in the box. Either click could
    // clear a plain selection, which would leave the menu without a current list.
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(100, 150));
    QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      box->visualItemRect(box->item(0)).center());
    QCOMPARE(box->selectedItems(), QList<QListWidgetItem*>{box->item(0)});
    QCOMPARE(box->currentRow(), 0);
    QCOMPARE(dir.read(QStringLiteral("VDLX.dat")), selectedFirst);

    clickItem(box, 1);  // Second, 4 pairs
    QCOMPARE(m->lblNTALORD->text(), QStringLiteral("4"));
    QVERIFY(m->buttLearn->isEnabled() && m->buttTest->isEnabled());
    const QByteArray vdlx = dir.read(QStringLiteral("VDLX.dat"));
    // The first 3600 bytes, records 0 to 99, must be as they were before three lists were selected
    // in turn. Only the final choice remains in record 100.
    QCOMPARE(vdlx, initial.left(100 * 36) + ListRecordBytes("Second", 2));  // only record 100
    QCOMPARE(dir.read(QStringLiteral("VDNX.dat")), vdnx);                   // only read

    // Info and back: the same list, the same count, and the file stayed open.
    m->BitBtn1->click();
    QVERIFY(s->form5->isVisible());
    QVERIFY(m->listFileOpen());
    s->form5->BitBtn1->click();
    QCOMPARE(box->currentRow(), 1);
    QCOMPARE(m->lblNTALORD->text(), QStringLiteral("4"));

    // The next start selects it again.
    s.reset();
    s = CreateScreens();
    m = s->form2;
    QCOMPARE(m->edtLISTOR->text(), QStringLiteral("Second"));
    QCOMPARE(m->lblLISTNR->text(), QStringLiteral("2"));
    QCOMPARE(m->lblSenastelista->text(), QStringLiteral("2"));
    QCOMPARE(m->lblNTALORD->text(), QStringLiteral("4"));
    QVERIFY(m->buttLearn->isEnabled() && m->buttTest->isEnabled());
    showMenu(*s);
    QCOMPARE(m->lboxLISTOR->currentRow(), 1);
    QCOMPARE(dir.read(QStringLiteral("VDLX.dat")), vdlx);
    VERIFY_ASKER(asker);
}

// With three lists, positions 1 to 3 can be remembered. Anything else must fall back to position 1
// without an error. The value 4 is the first beyond the count, and 100 is a record number that
// exists in the file but holds no list.
void TestMainMenu::lastSelectedRecordOutsideTheLists_data() {
    QTest::addColumn<int>("lastSelected");
    QTest::addColumn<int>("position");
    QTest::newRow("never selected (-1)") << -1 << 1;
    QTest::newRow("zero") << 0 << 1;
    QTest::newRow("beyond the count") << 4 << 1;
    QTest::newRow("the last-selected record's own number") << 100 << 1;
    QTest::newRow("a list") << 3 << 3;
}

void TestMainMenu::lastSelectedRecordOutsideTheLists() {
    QFETCH(int, lastSelected);
    QFETCH(int, position);
    WorkDir dir;
    // Slots differ from positions, as after deletions.
    const QList<List> lists = {{"Alpha", 5, 2}, {"Beta", 1, 0}, {"Gamma", 2, 3}};
    writeStore(dir, lists, lastSelected);
    const QByteArray before = dir.read(QStringLiteral("VDLX.dat"));
    ScriptedAsker asker;
    auto s = CreateScreens();
    TForm2* m = s->form2;
    const List& l = lists[position - 1];
    // currentPosition() and lblSenastelista count from 1, currentRow() from 0, and lblLISTNR shows
    // the slot.
    QCOMPARE(m->currentPosition(), position);
    QCOMPARE(m->edtLISTOR->text(), QString::fromLatin1(l.name));
    QCOMPARE(m->lblLISTNR->text(), QString::number(l.slot));
    QCOMPARE(m->lblSenastelista->text(), QString::number(position));
    QCOMPARE(m->lblNTALORD->text(), QString::number(l.pairs));
    showMenu(*s);
    QCOMPARE(m->lboxLISTOR->currentRow(), position - 1);
    QCOMPARE(dir.read(QStringLiteral("VDLX.dat")), before);  // start-up writes nothing

    // The editor works on the slot in lblLISTNR, so the hand-over must keep the slot and not
    // replace it by the position.
    m->buttSave->click();
    QCOMPARE(s->form1->Label1->text(), QString::fromLatin1(l.name));
    QCOMPARE(m->lblLISTNR->text(), QString::number(l.slot));
    VERIFY_ASKER(asker);
}

// The limit is 98 both for the count and for slots, so 99 is the first bad value of each. The
// record column is the part of the error that tells where the damage is: record 0 for the count,
// otherwise the record of the bad list. A doubled slot is reported at its second use, record 3 for
// the slots 4, 2, 4.
void TestMainMenu::damagedListFileIsNeverWritten_data() {
    QTest::addColumn<int>("headerCount");  // -1: the number of lists
    QTest::addColumn<QList<int>>("slotNumbers");
    QTest::addColumn<QString>("record");
    QTest::newRow("count 99") << 99 << QList<int>{1, 2, 3} << "record 0";
    QTest::newRow("count 1000") << 1000 << QList<int>{1, 2, 3} << "record 0";
    // Uses -5 because -1 in this column means that the count is left correct.
    QTest::newRow("negative count") << -5 << QList<int>{1, 2, 3} << "record 0";
    QTest::newRow("slot 0") << -1 << QList<int>{1, 0, 3} << "record 2";
    QTest::newRow("slot 99") << -1 << QList<int>{1, 2, 99} << "record 3";
    QTest::newRow("negative slot") << -1 << QList<int>{-1, 2, 3} << "record 1";
    QTest::newRow("slot used twice") << -1 << QList<int>{4, 2, 4} << "record 3";
}

void TestMainMenu::damagedListFileIsNeverWritten() {
    QFETCH(int, headerCount);
    QFETCH(QList<int>, slotNumbers);
    QFETCH(QString, record);
    WorkDir dir;
    QList<List> lists;
    for (int i = 0; i < slotNumbers.size(); ++i)
        lists << List{"List " + QByteArray::number(i + 1), slotNumbers[i], 0};
    // No index is written, so the check near the end can tell that the menu did not create one
    // either.
    writeStore(dir, lists, 2, false);
    QByteArray vdlx = dir.read(QStringLiteral("VDLX.dat"));
    // Only record 0 is replaced, so the list records stay sound and the count is the one fault in
    // these rows.
    if (headerCount != -1) vdlx.replace(0, 36, ListRecordBytes("nehe", headerCount));
    dir.write(QStringLiteral("VDLX.dat"), vdlx);

    const QStringList error = {"VDLX.dat", record, "damaged", "nothing is written"};
    ScriptedAsker asker;
    // Queued before CreateScreens() because the file is read, and the error reported, while the
    // screens are being built.
    asker.expectError(error);
    auto s = CreateScreens();
    VERIFY_ASKER(asker);
    TForm2* m = s->form2;
    showMenu(*s);
    // Not even the sound records are listed, as a partial list would invite changes to a file that
    // cannot be relied on.
    QCOMPARE(m->lboxLISTOR->count(), 0);

    // Every action on the lists says the same, and none of them writes or hands over.
    for (QPushButton* b : {m->buttRENAME, m->buttSave, m->buttLearn, m->buttTest}) {
        // click() does nothing on a disabled button, so the expected error also proves that these
        // four stay enabled after the failed start.
        asker.expectError(error);
        b->click();
        VERIFY_ASKER(asker);
        QVERIFY2(m->isVisible(), qPrintable(b->objectName()));
    }
    // Two errors are queued for the two handlers that follow, one each.
    asker.expectError(error).expectError(error);
    run([m] { m->buttNEWClick(); });
    run([m] { m->buttREMOVEClick(); });
    VERIFY_ASKER(asker);
    QCOMPARE(dir.read(QStringLiteral("VDLX.dat")), vdlx);
    QVERIFY(!dir.exists(QStringLiteral("VDNX.dat")));

    // Info and Exit still work.
    m->BitBtn1->click();
    QVERIFY(s->form5->isVisible());
    VERIFY_ASKER(asker);
}

// Covers which box appears for a typed name and what reaches the file. An empty stored value means
// that nothing is written. The row with the empty name is not such a case: ListRecordBytes("", 2)
// is a full record of 36 bytes.
void TestMainMenu::rename_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("box");  // "message" or "confirm"
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QByteArray>("stored");  // the new record 2, empty when nothing is written
    QTest::newRow("unchanged") << "Second"
                               << "message"
                               << "Enter the desired listname then click 'Change listname'."
                               << false << QByteArray();
    // Names are compared with regard to letter case, so this counts as a change and asks, unlike
    // the unchanged name.
    QTest::newRow("other letter case")
        << "second"
        << "confirm"
        << "Rename the list: Second as: second" << true << ListRecordBytes("second", 2);
    QTest::newRow("answered No") << "Words"
                                 << "confirm"
                                 << "Rename the list: Second as: Words" << false << QByteArray();
    // The letter ä is stored as the single byte E4. The literal is split before the d because a
    // hex escape takes in every hex digit that follows, and d is one.
    QTest::newRow("answered Yes") << QString::fromUtf8("Växter och träd") << "confirm"
                                  << QString::fromUtf8(
                                         "Rename the list: Second as: Växter och träd")
                                  << true
                                  << ListRecordBytes(
                                         "V\xE4xter och tr\xE4"
                                         "d",
                                         2);
    QTest::newRow("empty name") << ""
                                << "confirm"
                                << "Rename the list: Second as: " << true << ListRecordBytes("", 2);
    // Cyrillic letters have no code in Windows-1252. The name is refused with a message before any
    // question, so it is not stored with substitutes.
    QTest::newRow("not Windows-1252") << QString::fromUtf8("Слова") << "message"
                                      << QString::fromUtf8(
                                             "The listname \"Слова\" cannot be stored: only "
                                             "Western European letters can be used in a "
                                             "listname. The list keeps its name.")
                                      << false << QByteArray();
}

// Runs one rename from the field to the file. Whatever the answer, the typed text stays in the
// field and the same list stays selected. Both files are then compared whole, so a rename may
// change record 2 of VDLX.dat and nothing else.
void TestMainMenu::rename() {
    QFETCH(QString, typed);
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(bool, yes);
    QFETCH(QByteArray, stored);
    WorkDir dir;
    writeStore(dir, threeLists, 2);
    const QByteArray vdlx = dir.read(QStringLiteral("VDLX.dat"));
    const QByteArray vdnx = dir.read(QStringLiteral("VDNX.dat"));
    ScriptedAsker asker;
    auto s = CreateScreens();
    TForm2* m = s->form2;
    showMenu(*s);
    m->edtLISTOR->setText(typed);
    if (box == QLatin1String("message"))
        asker.expectMessage(text);
    else
        asker.expectConfirm(text, yes);
    m->buttRENAME->click();
    VERIFY_ASKER(asker);
    QCOMPARE(m->edtLISTOR->text(), typed);
    QCOMPARE(m->lboxLISTOR->currentRow(), 1);
    QCOMPARE(m->lblLISTNR->text(), QStringLiteral("2"));

    QByteArray expected = vdlx;
    // Record 2 starts at byte 72. Record 100 is left alone, so it keeps the old name after a
    // rename. Its number is what the next start goes by.
    if (!stored.isEmpty()) expected.replace(2 * 36, 36, stored);
    QCOMPARE(dir.read(QStringLiteral("VDLX.dat")), expected);
    QCOMPARE(dir.read(QStringLiteral("VDNX.dat")), vdnx);
    if (stored.isEmpty()) {
        QCOMPARE(items(m->lboxLISTOR), QStringList({"First", "Second", "Third"}));
        return;
    }
    QCOMPARE(items(m->lboxLISTOR), QStringList({"First", typed, "Third"}));
    QCOMPARE(m->currentRecord().name, typed);
    // The pairs stay with the list: the show screen opens slot 2 under the new name.
    m->buttLearn->click();
    QVERIFY(s->form3->isVisible());
    QCOMPARE(s->form3->Label1->text(), typed);
    QCOMPARE(m->lblLISTNR->text(), QStringLiteral("2"));
    QCOMPARE(IndexEntryAt(dir.read(QStringLiteral("VDNX.dat")), 2, 0), 4);
    VERIFY_ASKER(asker);
}

// Of the 36 characters typed, the field keeps 26 letters and 4 digits. A name of 30 with its
// length byte takes 31 bytes, which still fits before the number at offset 32. The longest name
// must also survive the hand-over to the test screen uncut.
void TestMainMenu::thirtyCharacterName() {
    WorkDir dir;
    writeStore(dir, {{"Short", 1, 2}}, 1);
    ScriptedAsker asker;
    auto s = CreateScreens();
    TForm2* m = s->form2;
    showMenu(*s);
    m->edtLISTOR->clear();
    QTest::keyClicks(m->edtLISTOR, QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789"));
    const QString name = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123");  // the field takes 30
    QCOMPARE(m->edtLISTOR->text(), name);
    asker.expectConfirm(QStringLiteral("Rename the list: Short as: ") + name, true);
    m->buttRENAME->click();
    QCOMPARE(recordAt(dir.read(QStringLiteral("VDLX.dat")), 1),
             ListRecordBytes("abcdefghijklmnopqrstuvwxyz0123", 1));

    m->buttTest->click();
    QVERIFY(s->form4->isVisible());
    QVERIFY(!m->listFileOpen());
    QCOMPARE(s->form4->Label1->text(), QStringLiteral("Testing words from the list: ") + name);
    VERIFY_ASKER(asker);
}

// A new list goes to the end of the positions but takes the lowest unused slot. After deleting
// Second, slots 1 and 3 are in use, so the new list gets position 3 and slot 2. This shows that
// the two numbers are assigned separately.
void TestMainMenu::createTakesTheFreedSlot() {
    WorkDir dir;
    writeStore(dir, threeLists, 1);
    ScriptedAsker asker;
    auto s = CreateScreens();
    TForm2* m = s->form2;
    showMenu(*s);
    clickItem(m->lboxLISTOR, 1);
    // The questions are queued in the order the two handlers ask them.
    asker.expectConfirm(QStringLiteral("Remove the list: Second"), true)
        .expectConfirm(QStringLiteral("The list -NEW LIST is created."), true);
    run([m] { m->buttREMOVEClick(); });
    run([m] { m->buttNEWClick(); });
    VERIFY_ASKER(asker);

    const QByteArray vdlx = dir.read(QStringLiteral("VDLX.dat"));
    // Creating writes "nehe" in the header with the new count, while deleting writes "nada". Here
    // the create came last.
    QCOMPARE(recordAt(vdlx, 0), ListRecordBytes("nehe", 3));
    QCOMPARE(recordAt(vdlx, 1), ListRecordBytes("First", 1));
    QCOMPARE(recordAt(vdlx, 2), ListRecordBytes("Third", 3));
    QCOMPARE(recordAt(vdlx, 3), ListRecordBytes("NEW LIST", 2));  // slot 2 was free again
    QCOMPARE(items(m->lboxLISTOR), QStringList({"First", "Third", "NEW LIST"}));
    QCOMPARE(m->lboxLISTOR->currentRow(), 2);
    QCOMPARE(m->edtLISTOR->text(), QStringLiteral("NEW LIST"));
    QCOMPARE(m->lblLISTNR->text(), QStringLiteral("2"));
    QCOMPARE(m->listCount(), 3);
    QCOMPARE(m->currentPosition(), 3);
    // The name field gets the focus so that the user can type a name in place of NEW LIST.
    // m->focusWidget() reads the focus inside the menu and does not need the window to be active.
    QCOMPARE(m->focusWidget(), m->edtLISTOR);
    // The slot was used before with 4 pairs. If the delete had not cleared its count, the new list
    // would open with the old list's pairs.
    QCOMPARE(IndexEntryAt(dir.read(QStringLiteral("VDNX.dat")), 2, 0), 0);  // opens empty

    // A second new list takes slot 4, the smallest one no list uses.
    asker.expectConfirm(QStringLiteral("The list -NEW LIST is created."), true);
    run([m] { m->buttNEWClick(); });
    VERIFY_ASKER(asker);
    QCOMPARE(recordAt(dir.read(QStringLiteral("VDLX.dat")), 4), ListRecordBytes("NEW LIST", 4));
    QCOMPARE(recordAt(dir.read(QStringLiteral("VDLX.dat")), 0), ListRecordBytes("nehe", 4));
}

// Tests both sides of the limit of 98 lists, and that answering No leaves the file alone. Slots 1
// to 98 are all taken in the first part, so there would be no slot for one more.
void TestMainMenu::createRefusedOrAnsweredNo() {
    WorkDir dir;
    QList<List> lists;
    for (int i = 1; i <= 98; ++i) lists << List{"L" + QByteArray::number(i), i, 0};
    writeStore(dir, lists, 1, false);
    QByteArray vdlx = dir.read(QStringLiteral("VDLX.dat"));
    ScriptedAsker asker;
    auto s = CreateScreens();
    TForm2* m = s->form2;
    showMenu(*s);
    QCOMPARE(m->lboxLISTOR->count(), 98);
    asker.expectMessage(QStringLiteral("At most 98 lists are allowed."));
    run([m] { m->buttNEWClick(); });
    VERIFY_ASKER(asker);
    // The field is filled before the limit is checked or the question answered, so it shows NEW
    // LIST even when no list is made.
    QCOMPARE(m->edtLISTOR->text(), QStringLiteral("NEW LIST"));
    QCOMPARE(dir.read(QStringLiteral("VDLX.dat")), vdlx);
    QCOMPARE(m->lboxLISTOR->count(), 98);

    // With 97 lists a 98th may come; answered No, nothing is written.
    s.reset();
    // Leaves slots 1 to 97, so the one slot to give out is 98, the highest allowed. The old
    // screens are already gone when the files are rewritten.
    lists.removeLast();
    writeStore(dir, lists, 1, false);
    vdlx = dir.read(QStringLiteral("VDLX.dat"));
    s = CreateScreens();
    m = s->form2;
    showMenu(*s);
    asker.expectConfirm(QStringLiteral("The list -NEW LIST is created."), false)
        .expectConfirm(QStringLiteral("The list -NEW LIST is created."), true);
    run([m] { m->buttNEWClick(); });
    // After a No the field reads NEW LIST just as after a Yes, so the file is what tells that
    // nothing was created.
    QCOMPARE(m->edtLISTOR->text(), QStringLiteral("NEW LIST"));
    QCOMPARE(dir.read(QStringLiteral("VDLX.dat")), vdlx);
    run([m] { m->buttNEWClick(); });
    VERIFY_ASKER(asker);
    QCOMPARE(recordAt(dir.read(QStringLiteral("VDLX.dat")), 98), ListRecordBytes("NEW LIST", 98));
    QCOMPARE(recordAt(dir.read(QStringLiteral("VDLX.dat")), 0), ListRecordBytes("nehe", 98));
    // Creating a list selects it on the screen but does not store the selection. Record 100 still
    // has the value written by writeStore().
    QCOMPARE(recordAt(dir.read(QStringLiteral("VDLX.dat")), 100), recordAt(vdlx, 100));
}

// Deleting moves the later records down by one position and lowers the count, while each list
// keeps its slot. The pairs therefore do not have to move in VDNX.dat.
void TestMainMenu::deleteTheSecondOfThree() {
    WorkDir dir;
    writeStore(dir, threeLists, 1);
    const QByteArray vdnx = dir.read(QStringLiteral("VDNX.dat"));
    ScriptedAsker asker;
    auto s = CreateScreens();
    TForm2* m = s->form2;
    showMenu(*s);
    clickItem(m->lboxLISTOR, 1);
    // Taken after the click, because selecting Second has already rewritten record 100.
    const QByteArray before = dir.read(QStringLiteral("VDLX.dat"));

    asker.expectConfirm(QStringLiteral("Remove the list: Second"), false);
    run([m] { m->buttREMOVEClick(); });
    VERIFY_ASKER(asker);
    QCOMPARE(dir.read(QStringLiteral("VDLX.dat")), before);

    asker.expectConfirm(QStringLiteral("Remove the list: Second"), true);
    run([m] { m->buttREMOVEClick(); });
    VERIFY_ASKER(asker);
    const QByteArray vdlx = dir.read(QStringLiteral("VDLX.dat"));
    // Count 2 makes records 1 and 2 the lists. Record 3 still holds Third, but it lies beyond the
    // count and is not shown.
    QCOMPARE(recordAt(vdlx, 0), ListRecordBytes("nada", 2));
    QCOMPARE(recordAt(vdlx, 1), ListRecordBytes("First", 1));
    QCOMPARE(recordAt(vdlx, 2), ListRecordBytes("Third", 3));  // moved down, keeps its slot
    QCOMPARE(recordAt(vdlx, 3), ListRecordBytes("Third", 3));  // the old last record stays
    // Still what the click on Second wrote: the delete does not update the last selected record,
    // although the screen goes to the first list.
    QCOMPARE(recordAt(vdlx, 100), ListRecordBytes("Second", 2));
    QCOMPARE(items(m->lboxLISTOR), QStringList({"First", "Third"}));
    QCOMPARE(m->lboxLISTOR->currentRow(), 0);
    QCOMPARE(m->edtLISTOR->text(), QStringLiteral("First"));
    QCOMPARE(m->lblLISTNR->text(), QStringLiteral("1"));

    // Only the deleted list's count is cleared; the third keeps its pairs.
    QByteArray expected = vdnx;
    // Slot 2 starts after the 100 four-byte entries of slot 1, at byte 400, and its count is the
    // first entry. The deleted list's record numbers behind it stay, and a count of 0 makes them
    // meaningless.
    expected.replace(4 * 100, 4, QByteArray(4, '\0'));
    QCOMPARE(dir.read(QStringLiteral("VDNX.dat")), expected);

    // The third list opens with its own pairs, from slot 3.
    clickItem(m->lboxLISTOR, 1);
    // Position 2 now leads to slot 3. Taking the position for the slot would show 0 pairs instead
    // of 7.
    QCOMPARE(m->lblLISTNR->text(), QStringLiteral("3"));
    QCOMPARE(m->lblNTALORD->text(), QStringLiteral("7"));
    VERIFY_ASKER(asker);
}

// A kill at any write of a delete leaves the files as they were before it or after it,
// never a list hidden or shown twice, nor the deleted list's count kept.
void TestMainMenu::deleteStoppedAtAnyWriteIsAllOrNothing() {
    using namespace store::faultinjection;
    QByteArray before;
    // The files after a delete stopped after `okWrites` writes (a large number: not stopped),
    // as the next start finds them; whether it was stopped.
    const auto deleteSecond = [&](int okWrites, bool& killed) {
        // Every run gets its own directory and store, so no run starts from what an earlier kill
        // left.
        WorkDir dir;
        writeStore(dir, threeLists, 1);
        killed = false;
        {
            ScriptedAsker asker;
            auto s = CreateScreens();
            TForm2* m = s->form2;
            showMenu(*s);
            clickItem(m->lboxLISTOR, 1);  // writes the last selected list
            // Selecting the list writes to VDLX.dat too. Taking the snapshot after the click and
            // arming only after it makes the count of writes cover just the delete.
            before = dir.read(QStringLiteral("VDLX.dat")) + dir.read(QStringLiteral("VDNX.dat"));
            asker.expectConfirm(QStringLiteral("Remove the list: Second"), true);
            arm(Mode::Kill, okWrites);
            try {
                // Called directly and not through run(), so that SimulatedKill comes straight to
                // the catch below.
                m->buttREMOVEClick();
            } catch (const SimulatedKill&) {
                killed = true;
            }
            disarm();
        }
        // Runs after a completed delete as well, which shows that recovery does not undo or alter
        // finished work.
        store::RecoverStore();
        return dir.read(QStringLiteral("VDLX.dat")) + dir.read(QStringLiteral("VDNX.dat"));
    };
    bool killed = false;
    // 1000 is more writes than a delete makes, so this run completes and gives the state to expect
    // afterwards. It also sets before, which every later run fills again with the same bytes.
    const QByteArray after = deleteSecond(1000, killed);
    QVERIFY(!killed);
    // If the two states were equal, the comparison in the loop could not tell one from the other.
    QVERIFY(after != before);
    int k = 0;
    // Lets 0, 1, 2 and more writes through until a delete completes. The loop finds the number of
    // writes by itself and needs no change when the delete writes more or fewer times.
    for (;; ++k) {
        const QByteArray now = deleteSecond(k, killed);
        if (!killed) break;
        QVERIFY2(now == before || now == after,
                 qPrintable(QStringLiteral("killed after %1 writes").arg(k)));
    }
    QVERIFY(k > 0);  // the delete was stopped at least once
}

// Deleting down to zero lists is allowed, and the menu then has no current list. The next start
// must not stay in that state: it makes a list in slot 1, so that the user has something to edit.
void TestMainMenu::deleteTheOnlyListThenStartAgain() {
    WorkDir dir;
    writeStore(dir, {{"Only", 1, 3}}, 1);
    ScriptedAsker asker;
    auto s = CreateScreens();
    TForm2* m = s->form2;
    showMenu(*s);
    asker.expectConfirm(QStringLiteral("Remove the list: Only"), true);
    run([m] { m->buttREMOVEClick(); });
    VERIFY_ASKER(asker);
    QCOMPARE(recordAt(dir.read(QStringLiteral("VDLX.dat")), 0), ListRecordBytes("nada", 0));
    QCOMPARE(IndexEntryAt(dir.read(QStringLiteral("VDNX.dat")), 1, 0), 0);
    QCOMPARE(m->lboxLISTOR->count(), 0);
    QCOMPARE(m->edtLISTOR->text(), QString());
    // All five act on a current list and there is none. Info and Exit do not need one.
    for (QPushButton* b : {m->buttSave, m->buttLearn, m->buttTest, m->buttRENAME, m->buttREMOVE})
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    QVERIFY(m->BitBtn1->isEnabled() && m->buttEXIT->isEnabled());
    // No question is queued here, so the handler has to notice by itself that there is no list;
    // its disabled button does not hold back a direct call.
    run([m] { m->buttREMOVEClick(); });  // nothing left: no question
    VERIFY_ASKER(asker);

    // The next start makes a new list in slot 1.
    s.reset();
    s = CreateScreens();
    m = s->form2;
    const QByteArray vdlx = dir.read(QStringLiteral("VDLX.dat"));
    QCOMPARE(recordAt(vdlx, 0), ListRecordBytes("nehe", 1));
    QCOMPARE(recordAt(vdlx, 1), ListRecordBytes("NEW LIST", 1));
    QCOMPARE(items(m->lboxLISTOR), QStringList{QStringLiteral("NEW LIST")});
    QCOMPARE(m->edtLISTOR->text(), QStringLiteral("NEW LIST"));
    QCOMPARE(m->lblLISTNR->text(), QStringLiteral("1"));
    QCOMPARE(m->lblNTALORD->text(), QStringLiteral("0"));
    // Show and Test are enabled for this new list although it has no pairs, unlike on the very
    // first start. The message about the empty list further down is what stops them.
    for (QPushButton* b : {m->buttSave, m->buttLearn, m->buttTest, m->buttRENAME, m->buttREMOVE})
        QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
    // Enabled does not mean shown: buttREMOVE stays hidden in either state.
    QVERIFY(m->buttREMOVE->isHidden());
    showMenu(*s);
    QCOMPARE(m->lboxLISTOR->currentRow(), 0);

    // Show and Test are enabled, but the list is empty.
    asker.expectMessage(QStringLiteral("The choosen list is empty!"));
    m->buttLearn->click();
    VERIFY_ASKER(asker);
    QVERIFY(m->isVisible());
}

void TestMainMenu::handOverToShowAndTest_data() {
    QTest::addColumn<bool>("test");  // false: Show
    QTest::addColumn<int>("pairs");
    QTest::newRow("Show, empty list") << false << 0;
    QTest::newRow("Test, empty list") << true << 0;
    QTest::newRow("Show") << false << 2;
    QTest::newRow("Test") << true << 2;
}

// An empty list must keep the user in the menu with a message, and a list with pairs must hand
// over. Nouns is at position 2 with slot 4, so a target that took the position for the slot would
// find no pairs.
void TestMainMenu::handOverToShowAndTest() {
    QFETCH(bool, test);
    QFETCH(int, pairs);
    WorkDir dir;
    writeStore(dir, {{"Other", 1, 0}, {"Nouns", 4, pairs}}, 2);
    ScriptedAsker asker;
    auto s = CreateScreens();
    TForm2* m = s->form2;
    showMenu(*s);
    // As after the editor appended a pair and another was removed again.
    m->buttLearn->setEnabled(true);
    m->buttTest->setEnabled(true);
    // The cast gives both branches of the conditional a common type, as form3 and form4 point to
    // different classes.
    Form* target = test ? static_cast<Form*>(s->form4) : s->form3;
    QLabel* title = test ? s->form4->Label1 : s->form3->Label1;
    // Kept to show that a refused hand-over does not touch the other screen's title.
    const QString before = title->text();
    if (pairs == 0) asker.expectMessage(QStringLiteral("The choosen list is empty!"));
    (test ? m->buttTest : m->buttLearn)->click();
    VERIFY_ASKER(asker);

    if (pairs == 0) {
        QVERIFY(m->isVisible());
        QVERIFY(!target->isVisible());
        // The refusal must come before the list file is closed, or the menu would stay visible
        // without its file.
        QVERIFY(m->listFileOpen());
        QCOMPARE(title->text(), before);
        return;
    }
    QVERIFY(target->isVisible());
    QVERIFY(!m->isVisible());
    QVERIFY(!m->listFileOpen());
    QCOMPARE(m->lblLISTNR->text(), QStringLiteral("4"));
    QCOMPARE(title->text(),
             test ? QStringLiteral("Testing words from the list: Nouns") : QStringLiteral("Nouns"));
    SwitchScreen(target, m);
    QVERIFY(m->listFileOpen());
    // Row 1 is position 2: coming back selects the list that was handed over, not the first one.
    QCOMPARE(m->lboxLISTOR->currentRow(), 1);
    VERIFY_ASKER(asker);
}

void TestMainMenu::enterTwiceFromTheInformationScreenOpensTheEditor_data() {
    QTest::addColumn<bool>("pairs");
    // Test enabled: the focus used to land there; Test disabled: on Change listname.
    QTest::newRow("a list with pairs") << true;
    QTest::newRow("first start") << false;
}

// Enter is sent to whichever control has the focus and not to a chosen widget, so the test fails
// if the focus lands anywhere but buttSave. Two presses lead from Info to the menu and on to the
// editor.
void TestMainMenu::enterTwiceFromTheInformationScreenOpensTheEditor() {
    QFETCH(bool, pairs);
    WorkDir dir;
    // Without a store the start creates First list, which has no pairs and so leaves Test
    // disabled.
    if (pairs) writeStore(dir, threeLists, 3);
    ScriptedAsker asker;
    auto s = CreateScreens();
    // Confirms that the row really sets up the state it stands for, because the focus could go
    // elsewhere depending on it.
    QCOMPARE(s->form2->buttTest->isEnabled(), pairs);
    s->form5->show();  // as the program starts
    // Keys go where the window system sends them: to the focused control of the active
    // window.
    auto enter = [](QWidget* window) {
        QVERIFY(drive::waitActive(window));
        drive::enter();
    };
    enter(s->form5);
    QVERIFY(s->form2->isVisible());
    QVERIFY(drive::waitActive(s->form2));
    QCOMPARE(QApplication::focusWidget(), s->form2->buttSave);
    enter(s->form2);
    QVERIFY(s->form1->isVisible());
    QVERIFY(!s->form4->isVisible());
    QCOMPARE(s->form1->Label1->text(),
             pairs ? QStringLiteral("Third") : QStringLiteral("First list"));
    VERIFY_ASKER(asker);
}

void TestMainMenu::boxesShowTheUsersTextAsTyped_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("name");
    QTest::newRow("rename question") << "confirm"
                                     << "<b>bold</b> & Co";
    QTest::newRow("name that cannot be stored")
        << "message" << QString::fromUtf8("<i>Слова</i> &&");
    QTest::newRow("damaged list file") << "error"
                                       << "<u>Lists</u> & <br>more";
}

// Names with tags and ampersands must appear in message boxes exactly as typed. The three rows
// cover a question, a message and an error, each through the real box, because a scripted asker
// would not show how the text is displayed.
void TestMainMenu::boxesShowTheUsersTextAsTyped() {
    QFETCH(QString, box);
    QFETCH(QString, name);
    WorkDir dir;
    writeStore(dir,
               {{box == QLatin1String("error") ? name.toLatin1() : QByteArray("Old"),
                 box == QLatin1String("error") ? 0 : 1, 0}},
               1);
    // The real boxes. Each is read while it is open, then answered No or OK.
    MessageBoxAsker boxes;
    ask::setAsker(&boxes);
    QString shown;
    // Starts as the value the test must not find, so the check fails if no label was read.
    Qt::TextFormat format = Qt::RichText;
    // A modal box blocks the code that opened it but still runs timers, so the box is read and
    // closed from one. Until a box is open the function calls itself again every 10 ms. It refers
    // to itself and to the locals by reference and must therefore stay in scope until the box has
    // been closed.
    std::function<void()> readBox = [&] {
        auto* open = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!open) {
            QTimer::singleShot(10, readBox);
            return;
        }
        // This is the object name Qt gives to the text label inside a QMessageBox.
        if (auto* label = open->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            shown = label->text();
            format = label->textFormat();
        }
        // Closes the box, which lets the blocked call return. It counts as No for the question and
        // simply ends a box that has just OK.
        open->done(QMessageBox::No);
    };
    // Started before CreateScreens(), as the error row opens its box in there and nothing after
    // that call would run until it is closed.
    QTimer::singleShot(0, readBox);
    auto s = CreateScreens();
    if (box != QLatin1String("error")) {
        showMenu(*s);
        s->form2->edtLISTOR->setText(name);
        s->form2->buttRENAME->click();
    }
    // boxes is a local object, so its pointer is taken back before it goes out of scope.
    ask::setAsker(nullptr);

    QCOMPARE(format, Qt::PlainText);
    // Finding the name unchanged in the label text shows that nothing was escaped or cut. Together
    // with the plain text format this means that tags and ampersands are displayed and not
    // interpreted.
    QVERIFY2(shown.contains(name), qPrintable(shown));
    if (box == QLatin1String("confirm"))
        QCOMPARE(shown, QStringLiteral("Rename the list: Old as: ") + name);
    // The first byte of a record is the length of the name. It is 3 for "Old" when no rename took
    // place, and the length of the damaged list's own name in the error row, where the file must
    // stay untouched.
    QCOMPARE(recordAt(dir.read(QStringLiteral("VDLX.dat")), 1).at(0),
             char(box == QLatin1String("error") ? name.size() : 3));  // answered No
}

VELDIM_TEST_MAIN(TestMainMenu)
#include "tst_mainmenu.moc"
