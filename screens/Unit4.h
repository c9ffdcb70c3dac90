#pragma once
// The test screen: asks for the Russian word of each native word, grades, reviews.
#include "screens/controls.h"
#include "screens/shell.h"

namespace veldim {

class TForm4 : public Form {
    Q_OBJECT
public:
    explicit TForm4(Screens& screens);

    QLabel* Label1;  // heading, set by the main menu
    QFrame* Panel1;
    QPushButton* BitBtn1;  // Menu
    QPushButton* buttEXIT;

    void BitBtn1Click();
    void buttEXITClick();

protected:
    QString exitQuestion() const override { return QStringLiteral("exit program"); }
};

}  // namespace veldim
