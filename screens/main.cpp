#include "screens/main.h"

#include "glyphs/fonts.h"
#include "screens/Unit3.h"
#include "screens/Unit4.h"
#include "screens/Unit5.h"
#include "screens/screens.h"
#include "screens/tjecko.h"

namespace veldim {

TForm2::TForm2(Screens& screens)
    : Form(screens, "TForm2", QSize(792, 572), QColor(0xBA, 0xFF, 0x75)) {
    const QFont verdana16 = glyphs::screenFont(QStringLiteral("Verdana"), 16);
    const QColor panel(0xD7, 0xFF, 0xAE);
    Panel3 = MakePanel(this, "Panel3", QRect(39, 40, 210, 377), panel, Bevel::Lowered);
    buttTest = MakeGlyphButton(Panel3, "buttTest", QRect(24, 248, 161, 100), QStringLiteral("Test"),
                               verdana16, QColor(0xFF, 0xFF, 0xB3));
    Panel1 = MakePanel(this, "Panel1", QRect(40, 448, 713, 102), panel, Bevel::Lowered);
    BitBtn1 = MakeGlyphButton(Panel1, "BitBtn1", QRect(32, 12, 337, 74), QStringLiteral("Info"),
                              verdana16, QColor(0xCF, 0x9F, 0xFF));
    buttEXIT = MakeButton(this, "buttEXIT", QRect(408, 460, 309, 74), QStringLiteral("Exit"),
                          verdana16);
    buttLearn = MakeGlyphButton(this, "buttLearn", QRect(64, 168, 161, 100),
                                QStringLiteral("Show"), verdana16, QColor(0xC4, 0xC4, 0xFF));
    buttSave = MakeGlyphButton(this, "buttSave", QRect(64, 56, 161, 100), QStringLiteral("Save"),
                               verdana16, QColor(0xFF, 0x80, 0x80));
    lblLISTNR = MakeLabel(this, "lblLISTNR", QRect(769, 40, 9, 20), QStringLiteral("1"),
                          glyphs::screenFont(QStringLiteral("MS Sans Serif"), 11));
    lblLISTNR->hide();

    onClick(buttSave, [this] { buttSaveClick(); });
    onClick(buttLearn, [this] { buttLearnClick(); });
    onClick(buttTest, [this] { buttTestClick(); });
    onClick(BitBtn1, [this] { BitBtn1Click(); });
    onClick(buttEXIT, [this] { buttEXITClick(); });
}

void TForm2::buttSaveClick() { SwitchScreen(this, screens().form1); }
void TForm2::buttLearnClick() { SwitchScreen(this, screens().form3); }
void TForm2::buttTestClick() { SwitchScreen(this, screens().form4); }
void TForm2::BitBtn1Click() { SwitchScreen(this, screens().form5); }
void TForm2::buttEXITClick() { ConfirmExit(QStringLiteral("Exit program")); }

}  // namespace veldim
