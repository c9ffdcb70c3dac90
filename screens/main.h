// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main menu: the word lists by name, and the way to every other screen. It owns
// VDLX.dat and publishes the slot number of the selected list in lblLISTNR.
#include "screens/controls.h"
#include "screens/shell.h"
#include "store/listfile.h"
#include "store/storeerror.h"

#include <QLineEdit>
#include <QListWidget>

#include <optional>
#include <vector>

namespace veldim {

class TForm2 : public Form {
    Q_OBJECT
public:
    explicit TForm2(Screens& screens);

    Shape* Shape1;
    QLabel* lblNTALORD;  // pair count of the selected list
    QFrame* Panel3;
    QPushButton* buttTest;
    QFrame* Panel2;
    QLabel* Label3;
    QPushButton* buttRENAME;
    QPushButton* buttNEW;     // hidden and disabled: create a list
    QPushButton* buttREMOVE;  // hidden and disabled: delete a list
    QFrame* Panel1;
    QPushButton* BitBtn1;  // Info
    QPushButton* buttEXIT;
    QListWidget* lboxLISTOR;
    QLineEdit* edtLISTOR;
    QPushButton* buttLearn;   // Show
    QPushButton* buttSave;    // to the list editor
    QLabel* lblLISTNR;        // the selected slot, read by the other screens
    QLabel* lblSenastelista;  // the selected list's position

    void FormCreate();
    void lboxLISTORClick();
    void buttRENAMEClick();
    void buttNEWClick();
    void buttREMOVEClick();
    void buttSaveClick();
    void buttLearnClick();
    void buttTestClick();
    void BitBtn1Click();
    void buttEXITClick();

    int listCount() const { return ListCount; }
    int currentPosition() const { return CurrentPosition; }
    const store::ListNameRecord& currentRecord() const { return CurrentRecord; }
    bool listFileOpen() const { return listFile_.isOpen(); }

protected:
    void FormShow() override;

private:
    // The list records 1 to ListCount, refused as damage when a slot number lies outside
    // 1..98 or is used twice.
    std::vector<store::ListNameRecord> readListRecords();
    store::StoreError listFileDamaged(int recordNo, const QString& what);
    // FormCreate's work on VDLX.dat; returns the slot whose pair count is to be shown.
    std::optional<int> readListFileAtStart();
    // After VDLX.dat was refused or could not be read at start: the menu holds no list, and
    // every action on the lists refuses with the same message until the program restarts.
    store::StoreError refuseLists(const QString& why);
    void refuseWhenListsUnusable() const;
    // The same, and after damage anywhere in the store: the refusal of every change of a
    // list (and of the list editor, which makes them).
    void refuseChanges() const;
    void fillListBox(const std::vector<store::ListNameRecord>& lists);
    void selectItem(int index);  // programmatic: lboxLISTORClick does not run
    void setShowAndTestFromCount(std::optional<int32_t> count);
    bool handOverToListScreen();  // false when the selected list is empty
    int selectedSlot() const { return lblLISTNR->text().toInt(); }

    store::ListFile listFile_;
    std::optional<QString> refusal_;
    int ListCount = 0;
    int CurrentPosition = 0;
    store::ListNameRecord CurrentRecord;
};

}  // namespace veldim
