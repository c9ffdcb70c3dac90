#pragma once
// The main menu: the word lists by name, and the way to every other screen.
#include "screens/controls.h"
#include "screens/shell.h"

namespace veldim {

class TForm2 : public Form {
    Q_OBJECT
public:
    explicit TForm2(Screens& screens);

    QFrame* Panel3;
    QPushButton* buttTest;
    QPushButton* buttSave;
    QPushButton* buttLearn;
    QFrame* Panel1;
    QPushButton* BitBtn1;  // Info
    QPushButton* buttEXIT;
    QLabel* lblLISTNR;  // the selected slot, read by the other screens

    void buttSaveClick();
    void buttLearnClick();
    void buttTestClick();
    void BitBtn1Click();
    void buttEXITClick();
};

}  // namespace veldim
