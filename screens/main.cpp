// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/main.h"

#include "glyphs/fonts.h"
#include "screens/Unit3.h"
#include "screens/Unit4.h"
#include "screens/Unit5.h"
#include "screens/screenparts.h"
#include "screens/screens.h"
#include "screens/tjecko.h"
#include "store/cp1252.h"
#include "store/filelayer.h"
#include "store/listops.h"

#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace veldim {
namespace {

const QString NewListName = QStringLiteral("NEW LIST");

// Every row of the list box is 20 pixels high, whatever the font asks for.
class FixedRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 20);
    }
};

QString listFileName() {
    return QLatin1String(store::ListFileName);
}

store::ListNameRecord header(const char* filler, int count) {
    return {QLatin1String(filler), count};
}

// A list screen that could not read its list (its show handler has said why) is not
// worked on: the menu takes over again at once.
template <class ListScreen>
void handOverTo(Form* menu, ListScreen* to) {
    SwitchScreen(menu, to);
    if (to->showFailed() && to->isVisible()) SwitchScreen(to, menu);
}

}  // namespace

TForm2::TForm2(Screens& screens)
    : Form(screens, "TForm2", QSize(792, 572), QColor(0xBA, 0xFF, 0x75)) {
    const QFont verdana16 = glyphs::screenFont(QStringLiteral("Verdana"), 16);
    const QFont courier20 = glyphs::screenFont(QStringLiteral("Courier"), 20);
    const QFont sansSerif16 = glyphs::screenFont(QStringLiteral("MS Sans Serif"), 16);
    const QFont sansSerif11 = glyphs::screenFont(QStringLiteral("MS Sans Serif"), 11);
    const QColor panel(0xD7, 0xFF, 0xAE);

    // Created in this order, so that later controls lie on top of the panels under them.
    Shape1 = new Shape(this, "Shape1", QRect(320, 8, 59, 20), false, Qt::white);
    lblNTALORD = MakeLabel(this, "lblNTALORD", QRect(321, 9, 57, 18), QStringLiteral("0"),
                           verdana16, Qt::AlignHCenter | Qt::AlignTop, QColor(0xDC, 0xFF, 0x97),
                           QColor(0x00, 0x00, 0x80));
    lblNTALORD->setToolTip(QStringLiteral("Current number of posts in the selected list"));

    Panel3 = MakePanel(this, "Panel3", QRect(39, 40, 210, 377), panel, Bevel::Lowered);
    buttTest = MakeGlyphButton(Panel3, "buttTest", QRect(24, 248, 161, 100), QStringLiteral("Test"),
                               verdana16, QColor(0xFF, 0xFF, 0xB3));
    buttTest->setToolTip(QStringLiteral("Test your knowledge"));

    Panel2 = MakePanel(this, "Panel2", QRect(290, 40, 463, 377), panel, Bevel::Lowered);
    Label3 = MakeLabel(Panel2, "Label3", QRect(32, 10, 109, 18), QStringLiteral("Selected list:"),
                       verdana16);
    buttRENAME = MakeButton(Panel2, "buttRENAME", QRect(28, 296, 405, 57),
                            QStringLiteral("Change listname"), verdana16);
    buttRENAME->setToolTip(
        QStringLiteral("Enter the desired listname then click ''Change listname''."));
    buttNEW = MakeButton(Panel2, "buttNEW", QRect(4, 176, 93, 20),
                         QStringLiteral("create new list"), sansSerif16);
    buttREMOVE = MakeButton(Panel2, "buttREMOVE", QRect(4, 200, 93, 25),
                            QStringLiteral("delete list"), sansSerif16);
    for (QPushButton* b : {buttNEW, buttREMOVE}) {
        b->hide();
        b->setEnabled(false);
        b->setFocusPolicy(Qt::NoFocus);
    }

    Panel1 = MakePanel(this, "Panel1", QRect(40, 448, 713, 102), panel, Bevel::Lowered);
    BitBtn1 = MakeGlyphButton(Panel1, "BitBtn1", QRect(32, 12, 337, 74), QStringLiteral("Info"),
                              verdana16, QColor(0xCF, 0x9F, 0xFF));
    buttEXIT =
        MakeButton(this, "buttEXIT", QRect(408, 460, 309, 74), QStringLiteral("Exit"), verdana16);

    lboxLISTOR = new QListWidget(this);
    lboxLISTOR->setObjectName(QStringLiteral("lboxLISTOR"));
    lboxLISTOR->setGeometry(320, 112, 405, 209);
    lboxLISTOR->setFont(courier20);
    lboxLISTOR->setSelectionMode(QAbstractItemView::SingleSelection);
    lboxLISTOR->setSortingEnabled(false);
    lboxLISTOR->setUniformItemSizes(true);
    lboxLISTOR->setItemDelegate(new FixedRowDelegate(lboxLISTOR));
    lboxLISTOR->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    edtLISTOR = new QLineEdit(QStringLiteral("name of the new list"), this);
    edtLISTOR->setObjectName(QStringLiteral("edtLISTOR"));
    edtLISTOR->setGeometry(320, 75, 385, 28);
    edtLISTOR->setFont(courier20);
    edtLISTOR->setMaxLength(store::ListNameMax);

    buttLearn = MakeGlyphButton(this, "buttLearn", QRect(64, 168, 161, 100), QStringLiteral("Show"),
                                verdana16, QColor(0xC4, 0xC4, 0xFF));
    buttLearn->setToolTip(
        QStringLiteral("Show the words from the selected list - useful for lazy training"));
    buttSave = MakeGlyphButton(this, "buttSave", QRect(64, 56, 161, 100), QStringLiteral("Save"),
                               verdana16, QColor(0xFF, 0x80, 0x80));
    buttSave->setToolTip(QStringLiteral("Edit the selected list"));

    lblLISTNR =
        MakeLabel(this, "lblLISTNR", QRect(769, 40, 9, 20), QStringLiteral("1"), sansSerif11);
    lblLISTNR->hide();
    lblSenastelista = MakeLabel(this, "lblSenastelista", QRect(768, 136, 10, 24),
                                QStringLiteral("0"), sansSerif11);
    lblSenastelista->hide();

    // Save, Show, the name field, the list box, then the bottom, left and right panels
    // (Info, Test, Change listname), then Exit.
    const QList<QWidget*> tabs = {buttSave, buttLearn, edtLISTOR,  lboxLISTOR,
                                  BitBtn1,  buttTest,  buttRENAME, buttEXIT};
    for (int i = 1; i < tabs.size(); ++i) setTabOrder(tabs[i - 1], tabs[i]);
    for (QFrame* p : {Panel1, Panel2, Panel3}) p->setFocusPolicy(Qt::NoFocus);
    // The first of the tab order has the focus when the menu first comes up. Left alone,
    // the toolkit would give it to the first control created (Test, or Change listname while
    // Test is disabled), since the window's own place in its focus chain lies inside the
    // tab order, between Info and Test.
    buttSave->setFocus();

    onClick(buttRENAME, [this] { buttRENAMEClick(); });
    onClick(buttNEW, [this] { buttNEWClick(); });
    onClick(buttREMOVE, [this] { buttREMOVEClick(); });
    onClick(buttSave, [this] { buttSaveClick(); });
    onClick(buttLearn, [this] { buttLearnClick(); });
    onClick(buttTest, [this] { buttTestClick(); });
    onClick(BitBtn1, [this] { BitBtn1Click(); });
    onClick(buttEXIT, [this] { buttEXITClick(); });
    // A change of the selection by the user: a click or an arrow key. Programmatic
    // selections block the signal (selectItem).
    ConnectGuarded(lboxLISTOR, &QListWidget::itemSelectionChanged, this, [this] {
        // As in a single-selection list box of the original platform, a click below the
        // lists or a Ctrl+click never leaves the box without a selection.
        if (lboxLISTOR->selectedItems().isEmpty()) {
            if (lboxLISTOR->currentRow() >= 0) selectItem(lboxLISTOR->currentRow());
            return;
        }
        lboxLISTORClick();
    });

    // A failure here is reported, and start-up goes on with the screen as far as it got.
    ask::guarded([this] { FormCreate(); });
}

store::StoreError TForm2::listFileDamaged(int recordNo, const QString& what) {
    return store::damagedRecord(listFileName(), recordNo, what);
}

store::StoreError TForm2::refuseLists(const QString& why) {
    // No list was read that could be handed on: nothing may go to a made-up list, and
    // nothing is written to any file from now on.
    refusal_ = why + QStringLiteral(
                         " The lists cannot be used, and nothing is written to the "
                         "files until the program is started again.");
    listFile_.CloseListFile();
    {
        const QSignalBlocker block(lboxLISTOR);
        lboxLISTOR->clear();
    }
    CurrentPosition = 0;
    CurrentRecord = {};
    store::damage::latch(*refusal_);
    return store::StoreError(*refusal_);
}

void TForm2::refuseWhenListsUnusable() const {
    if (refusal_) throw store::StoreError(*refusal_);
}

void TForm2::refuseChanges() const {
    refuseWhenListsUnusable();
    // Damage was reported: no list is changed or edited until the program restarts.
    store::damage::refuseIfLatched();
}

std::vector<store::ListNameRecord> TForm2::readListRecords() {
    std::vector<store::ListNameRecord> lists;
    std::vector<int> positionOfSlot(store::MaxLists + 1, 0);
    for (int p = 1; p <= ListCount; ++p) {
        const store::ListNameRecord r = listFile_.ReadListRecord(p);
        if (r.number < 1 || r.number > store::MaxLists)
            throw listFileDamaged(p, QStringLiteral("the list \"%1\" has the slot number %2, but "
                                                    "slot numbers run from 1 to %3.")
                                         .arg(r.name)
                                         .arg(r.number)
                                         .arg(store::MaxLists));
        if (positionOfSlot[r.number] != 0)
            throw listFileDamaged(p, QStringLiteral("the list \"%1\" has the slot number %2, "
                                                    "which the list in record %3 has too.")
                                         .arg(r.name)
                                         .arg(r.number)
                                         .arg(positionOfSlot[r.number]));
        positionOfSlot[r.number] = p;
        lists.push_back(r);
    }
    return lists;
}

void TForm2::fillListBox(const std::vector<store::ListNameRecord>& lists) {
    const QSignalBlocker block(lboxLISTOR);
    lboxLISTOR->clear();
    for (const store::ListNameRecord& r : lists) lboxLISTOR->addItem(r.name);
}

void TForm2::selectItem(int index) {
    const QSignalBlocker block(lboxLISTOR);
    lboxLISTOR->setCurrentRow(index);
}

void TForm2::setShowAndTestFromCount(std::optional<int32_t> count) {
    if (!count) return;  // no VDNX.dat yet: nothing changes
    lblNTALORD->setText(QString::number(*count));
    if (*count == 0) {
        buttLearn->setEnabled(false);
        buttTest->setEnabled(false);
    } else if (*count > 0) {
        buttLearn->setEnabled(true);
        buttTest->setEnabled(true);
    }
}

void TForm2::FormCreate() {
    std::optional<int> slot;
    try {
        slot = readListFileAtStart();
    } catch (const std::exception& e) {
        throw refuseLists(QString::fromUtf8(e.what()));
    }
    // A failure here is about VDNX.dat, not the lists: they stay usable.
    if (slot) setShowAndTestFromCount(store::PeekPairCount(*slot));
}

std::optional<int> TForm2::readListFileAtStart() {
    {
        const QSignalBlocker block(lboxLISTOR);
        lboxLISTOR->clear();
    }
    CurrentPosition = 0;

    if (listFile_.OpenListFile()) {
        // A new file: its one list, "First list" in slot 1.
        ListCount = 1;
        CurrentPosition = 1;
        CurrentRecord = listFile_.ReadListRecord(1);
        edtLISTOR->setText(CurrentRecord.name);
        fillListBox({CurrentRecord});
        lblLISTNR->setText(QStringLiteral("1"));
        buttLearn->setEnabled(false);
        buttTest->setEnabled(false);
        return std::nullopt;
    }

    const store::ListNameRecord head = listFile_.ReadListRecord(0);
    if (head.number < 0 || head.number > store::MaxLists)
        throw listFileDamaged(0, QStringLiteral("it says it holds %1 lists, but it holds 0 to %2.")
                                     .arg(head.number)
                                     .arg(store::MaxLists));
    ListCount = head.number;

    if (ListCount == 0) {
        // Every list has been deleted: start again with one new list in slot 1.
        buttREMOVE->setEnabled(true);
        buttRENAME->setEnabled(true);
        buttSave->setEnabled(true);
        buttLearn->setEnabled(true);
        buttTest->setEnabled(true);
        edtLISTOR->setText(NewListName);
        ListCount = 1;
        CurrentPosition = 1;
        CurrentRecord = {edtLISTOR->text().left(store::ListNameMax), 1};
        listFile_.WriteListRecord(1, CurrentRecord);
        listFile_.WriteListRecord(0, header("nehe", 1));
        fillListBox({CurrentRecord});
        return std::nullopt;
    }

    const std::vector<store::ListNameRecord> lists = readListRecords();
    fillListBox(lists);

    // The last-selected record holds -1 until a list was first selected, and can point
    // beyond the count after deletions; list 1 is selected then.
    int p = listFile_.ReadListRecord(store::LastSelectedRecord).number;
    if (p < 1 || p > ListCount) p = 1;
    lblSenastelista->setText(QString::number(p));

    CurrentPosition = p;
    CurrentRecord = lists[p - 1];
    edtLISTOR->setText(CurrentRecord.name);
    lblLISTNR->setText(QString::number(CurrentRecord.number));
    return CurrentRecord.number;
}

void TForm2::FormShow() {
    if (CurrentPosition > 0) selectItem(CurrentPosition - 1);
    if (refusal_) return;  // a refused file stays closed
    if (store::fileExists(listFileName())) {
        if (listFile_.isOpen()) listFile_.CloseListFile();
        listFile_.OpenListFile();
    }
}

void TForm2::lboxLISTORClick() {
    const int index = lboxLISTOR->currentRow();
    if (index < 0 || lboxLISTOR->selectedItems().isEmpty()) return;
    refuseWhenListsUnusable();
    CurrentPosition = index + 1;
    edtLISTOR->setText(lboxLISTOR->item(index)->text());

    CurrentRecord = listFile_.ReadListRecord(CurrentPosition);
    lblLISTNR->setText(QString::number(CurrentRecord.number));
    lblSenastelista->setText(QString::number(CurrentPosition));

    // Remembered on every change, so that the same list is selected at the next start;
    // not once damage was reported, when nothing is written.
    if (!store::damage::latched())
        listFile_.WriteListRecord(store::LastSelectedRecord, {CurrentRecord.name, CurrentPosition});

    setShowAndTestFromCount(store::PeekPairCount(CurrentRecord.number));
}

void TForm2::buttRENAMEClick() {
    refuseChanges();
    if (CurrentPosition < 1 || CurrentPosition > lboxLISTOR->count()) return;
    const QString oldName = lboxLISTOR->item(CurrentPosition - 1)->text();
    const QString newName = edtLISTOR->text();

    if (newName == oldName) {
        ask::ShowMessage(
            QStringLiteral("Enter the desired listname then click 'Change listname'."));
        edtLISTOR->setFocus();
        return;
    }
    // Names are stored in Windows-1252; refuse any other letter before anything is asked
    // or written.
    const QString stored = newName.left(store::ListNameMax);
    if (!store::cp1252CanEncode(stored)) {
        ask::ShowMessage(QStringLiteral("The listname \"%1\" cannot be stored: only Western "
                                        "European letters can be used in a listname. The list "
                                        "keeps its name.")
                             .arg(stored));
        edtLISTOR->setFocus();
        return;
    }
    if (!ask::Confirm(QStringLiteral("Rename the list: ") + oldName + QStringLiteral(" as: ") +
                      newName))
        return;

    store::ListNameRecord r = listFile_.ReadListRecord(CurrentPosition);
    r.name = stored;  // the slot number, and with it the pairs, stay
    listFile_.WriteListRecord(CurrentPosition, r);

    fillListBox(readListRecords());
    CurrentRecord = listFile_.ReadListRecord(CurrentPosition);
    edtLISTOR->setText(newName);
    selectItem(CurrentPosition - 1);
    edtLISTOR->setFocus();
}

void TForm2::buttNEWClick() {
    refuseChanges();
    edtLISTOR->setText(NewListName);
    if (ListCount + 1 > store::MaxLists) {
        ask::ShowMessage(QStringLiteral("At most 98 lists are allowed."));
        return;
    }
    if (!ask::Confirm(QStringLiteral("The list -NEW LIST is created."))) return;
    edtLISTOR->setText(NewListName);

    // The smallest slot number that no list uses.
    std::vector<bool> used(ListCount + 2, false);
    for (const store::ListNameRecord& r : readListRecords())
        if (r.number <= ListCount + 1) used[r.number] = true;
    int slot = 1;
    while (used[slot]) ++slot;

    listFile_.WriteListRecord(ListCount + 1, {edtLISTOR->text().left(store::ListNameMax), slot});
    {
        const QSignalBlocker block(lboxLISTOR);
        lboxLISTOR->addItem(edtLISTOR->text());
    }
    ++ListCount;
    listFile_.WriteListRecord(0, header("nehe", ListCount));

    CurrentPosition = ListCount;
    CurrentRecord = listFile_.ReadListRecord(CurrentPosition);
    buttREMOVE->setEnabled(true);
    buttRENAME->setEnabled(true);
    buttSave->setEnabled(true);
    edtLISTOR->setText(CurrentRecord.name);
    selectItem(CurrentPosition - 1);
    lblLISTNR->setText(QString::number(slot));
    // The user types the list's name and presses Change listname.
    edtLISTOR->setFocus();
}

void TForm2::buttREMOVEClick() {
    refuseChanges();
    if (ListCount == 0) return;
    if (lboxLISTOR->selectedItems().isEmpty()) selectItem(0);
    const int index = lboxLISTOR->currentRow();
    if (index < 0) return;
    if (!ask::Confirm(QStringLiteral("Remove the list: ") + lboxLISTOR->item(index)->text()))
        return;

    int p = index + 1;
    // The header "nada", the lists behind moved down (the old last record stays, now beyond
    // the count) and the deleted list's pair count 0, as one change: a cut in the middle
    // would hide a list or show one twice. Its pairs stay in VDBU.dat until the next
    // compaction.
    store::listops::DeleteList(p);
    --ListCount;
    {
        const QSignalBlocker block(lboxLISTOR);
        lboxLISTOR->clear();
    }

    if (ListCount == 0) {
        buttREMOVE->setEnabled(false);
        buttRENAME->setEnabled(false);
        buttSave->setEnabled(false);
        buttLearn->setEnabled(false);
        buttTest->setEnabled(false);
        edtLISTOR->clear();
        return;
    }
    fillListBox(readListRecords());
    p = std::max(p - 1, 1);
    CurrentRecord = listFile_.ReadListRecord(p);
    edtLISTOR->setText(CurrentRecord.name);
    selectItem(p - 1);
    CurrentPosition = p;
    lblLISTNR->setText(QString::number(CurrentRecord.number));
}

void TForm2::buttSaveClick() {
    refuseChanges();
    listFile_.CloseListFile();
    screens().form1->Label1->setText(CurrentRecord.name);
    handOverTo(this, screens().form1);
}

bool TForm2::handOverToListScreen() {
    refuseWhenListsUnusable();
    const std::optional<int32_t> count = store::PeekPairCount(selectedSlot());
    if (count && *count == 0) {
        ask::ShowMessage(QStringLiteral("The choosen list is empty!"));
        return false;
    }
    listFile_.CloseListFile();
    return true;
}

void TForm2::buttLearnClick() {
    if (!handOverToListScreen()) return;
    screens().form3->Label1->setText(CurrentRecord.name);
    handOverTo(this, screens().form3);
}

void TForm2::buttTestClick() {
    if (!handOverToListScreen()) return;
    screens().form4->Label1->setText(QStringLiteral("Testing words from the list: ") +
                                     CurrentRecord.name);
    handOverTo(this, screens().form4);
}

void TForm2::BitBtn1Click() {
    SwitchScreen(this, screens().form5);
}  // VDLX.dat stays open

void TForm2::buttEXITClick() {
    ConfirmExit(QStringLiteral("Exit program"));
}

}  // namespace veldim
