#include "screens/tjecko.h"

#include "glyphs/atlas.h"
#include "glyphs/fonts.h"
#include "screens/main.h"
#include "screens/screens.h"

namespace veldim {

TForm1::TForm1(Screens& screens)
    : Form(screens, "TForm1", QSize(792, 573), QColor(0xFF, 0x7D, 0x7D)) {
    const QFont verdana16 = glyphs::screenFont(QStringLiteral("Verdana"), 16);
    Label1 = MakeLabel(this, "Label1", QRect(136, 4, 625, 20), QString(), verdana16,
                       Qt::AlignLeft | Qt::AlignTop, QColor(0xFF, 0xCE, 0xCE));
    Panel2 = MakePanel(this, "Panel2", QRect(440, 376, 337, 180), QColor(0xFF, 0xCE, 0xCE),
                       Bevel::Lowered);
    BitBtn1 = MakeGlyphButton(Panel2, "BitBtn1", QRect(176, 8, 145, 49), QStringLiteral("Menu"),
                              verdana16, QColor(0xCB, 0xFF, 0x97));
    buttEXIT = MakeButton(this, "buttEXIT", QRect(616, 440, 145, 49), QStringLiteral("Exit"),
                          verdana16);
    imgFONTS = new Picture(this, "imgFONTS", QRect(384, 560, 483, 176));
    imgFONTS->setImage(glyphs::LoadGlyphAtlas());
    imgFONTS->hide();

    onClick(BitBtn1, [this] { BitBtn1Click(); });
    onClick(buttEXIT, [this] { buttEXITClick(); });
}

void TForm1::BitBtn1Click() { SwitchScreen(this, screens().form2); }
void TForm1::buttEXITClick() { ConfirmExit(QStringLiteral("Exit program")); }

}  // namespace veldim
