#include "screens/Unit4.h"

#include "glyphs/fonts.h"
#include "screens/main.h"
#include "screens/screens.h"

namespace veldim {

TForm4::TForm4(Screens& screens)
    : Form(screens, "TForm4", QSize(792, 572), QColor(0xFF, 0xFF, 0xAE)) {
    const QFont verdana16 = glyphs::screenFont(QStringLiteral("Verdana"), 16);
    Label1 = MakeLabel(this, "Label1", QRect(16, 4, 764, 20), QStringLiteral("Label1"), verdana16,
                       Qt::AlignCenter, QColor(0xD9, 0xD9, 0xFF));
    Panel1 = MakePanel(this, "Panel1", QRect(456, 376, 321, 180), QColor(0xD9, 0xD9, 0xFF),
                       Bevel::Lowered);
    BitBtn1 = MakeGlyphButton(Panel1, "BitBtn1", QRect(24, 64, 273, 50), QStringLiteral("Menu"),
                              verdana16, QColor(0xCB, 0xFF, 0x97));
    buttEXIT = MakeButton(Panel1, "buttEXIT", QRect(24, 114, 273, 50), QStringLiteral("Exit"),
                          verdana16);
    onClick(BitBtn1, [this] { BitBtn1Click(); });
    onClick(buttEXIT, [this] { buttEXITClick(); });
}

void TForm4::BitBtn1Click() {
    if (ask::Confirm(QStringLiteral("Back to the main menu"))) SwitchScreen(this, screens().form2);
}
void TForm4::buttEXITClick() { ConfirmExit(QStringLiteral("exit program")); }

}  // namespace veldim
