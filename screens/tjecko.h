#pragma once
// The list editor: the user fills and changes the selected list.
#include "screens/controls.h"
#include "screens/shell.h"

namespace veldim {

class TForm1 : public Form {
    Q_OBJECT
public:
    explicit TForm1(Screens& screens);

    QLabel* Label1;      // the name of the current list, set by the main menu
    Picture* imgFONTS;   // the glyph atlas, never visible; the show and test screens copy from it
    QFrame* Panel2;
    QPushButton* BitBtn1;  // Menu
    QPushButton* buttEXIT;

    const QImage& atlas() const { return imgFONTS->image(); }

    void BitBtn1Click();
    void buttEXITClick();
};

}  // namespace veldim
