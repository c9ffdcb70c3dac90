// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The information screen: the first window, and the program's main window.
#include "screens/controls.h"
#include "screens/shell.h"

#include <QLabel>
#include <QPlainTextEdit>

namespace veldim {

// The fixed text of the information screen, 40 lines.
QStringList InformationText();

class TForm5 : public Form {
    Q_OBJECT
public:
    explicit TForm5(Screens& screens);

    QLabel* Label1;
    QPlainTextEdit* Memo1;
    QFrame* Panel1;
    QPushButton* BitBtn1;  // Continue, the default button
    QPushButton* Button2;  // Exit
    QLabel* lblPOSX;       // hand-over of the window position (SwitchScreen)
    QLabel* lblPOSY;

    void BitBtn1Click();
    void Button2Click();

protected:
    void CloseBox() override;
};

}  // namespace veldim
