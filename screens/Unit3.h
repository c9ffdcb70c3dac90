#pragma once
// The show screen: rehearses the pairs of a list in a random order.
#include "screens/controls.h"
#include "screens/shell.h"

namespace veldim {

class TForm3 : public Form {
    Q_OBJECT
public:
    explicit TForm3(Screens& screens);

    QFrame* Panel3;
    QLabel* Label1;  // the list's name, set by the main menu
    QFrame* Panel1;
    QPushButton* BitBtn1;  // Menu
    QPushButton* buttEXIT;

    void BitBtn1Click();
    void buttEXITClick();

protected:
    QString exitQuestion() const override { return QStringLiteral("exit program"); }
};

}  // namespace veldim
