#include "screens/Unit3.h"

#include "glyphs/fonts.h"
#include "screens/main.h"
#include "screens/screens.h"

namespace veldim {

TForm3::TForm3(Screens& screens)
    : Form(screens, "TForm3", QSize(792, 573), QColor(0xA8, 0xA8, 0xFF)) {
    const QFont verdana16 = glyphs::screenFont(QStringLiteral("Verdana"), 16);
    Panel3 = MakePanel(this, "Panel3", QRect(13, 2, 372, 33), QColor(0xA8, 0xA8, 0xFF), Bevel::None);
    Label1 = MakeLabel(Panel3, "Label1", QRect(88, 4, 281, 20), QString(), verdana16);
    Panel1 = MakePanel(this, "Panel1", QRect(16, 470, 761, 94), QColor(0xD9, 0xD9, 0xFF),
                       Bevel::Lowered);
    BitBtn1 = MakeGlyphButton(Panel1, "BitBtn1", QRect(264, 16, 233, 65), QStringLiteral("Menu"),
                              verdana16, QColor(0xCB, 0xFF, 0x97));
    buttEXIT = MakeButton(Panel1, "buttEXIT", QRect(514, 16, 222, 65), QStringLiteral("Exit"),
                          verdana16);
    onClick(BitBtn1, [this] { BitBtn1Click(); });
    onClick(buttEXIT, [this] { buttEXITClick(); });
}

void TForm3::BitBtn1Click() { SwitchScreen(this, screens().form2); }
void TForm3::buttEXITClick() { ConfirmExit(QStringLiteral("exit program")); }

}  // namespace veldim
