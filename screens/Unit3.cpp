// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/Unit3.h"

#include "glyphs/atlas.h"
#include "glyphs/fonts.h"
#include "glyphs/scrollrules.h"
#include "screens/main.h"
#include "screens/screenparts.h"
#include "screens/screens.h"
#include "screens/tjecko.h"

namespace veldim {

namespace {
const QColor ScreenColour(0xA8, 0xA8, 0xFF);
}  // namespace

TForm3::TForm3(Screens& screens) : Form(screens, "TForm3", QSize(792, 573), ScreenColour) {
    const QFont verdana16 = glyphs::screenFont(QStringLiteral("Verdana"), 16);

    Panel3 = MakePanel(this, "Panel3", QRect(13, 2, 372, 33), ScreenColour, Bevel::None);
    Label2 =
        MakeLabel(Panel3, "Label2", QRect(16, 4, 0, 0), QStringLiteral("the list:"), verdana16);
    Label2->adjustSize();
    Label1 = MakeLabel(Panel3, "Label1", QRect(88, 4, 281, 20), QString(), verdana16);

    Panel4 = MakePanel(this, "Panel4", QRect(400, 2, 372, 33), ScreenColour, Bevel::None);
    Label3 = MakeLabel(Panel4, "Label3", QRect(16, 4, 337, 20),
                       QStringLiteral("3 av 7 ordpar visade"), verdana16);

    // Shapes and labels lie below the panels and the scroll box, as on the original.
    Shape1 = new Shape(this, "Shape1", QRect(13, 43, 372, 33), false, Qt::white);
    lblNATIVE = MakeLabel(this, "lblNATIVE", QRect(29, 50, 340, 20), QString(),
                          glyphs::screenFont(QStringLiteral("Courier New"), 19),
                          Qt::AlignRight | Qt::AlignTop, Qt::white);
    std::tie(shapeC, Panel2, imgCBOX) = MakeInputBoxPanel(
        this, "Panel2", QRect(394, 38, 386, 43), QRect(400, 43, 372, 33), 4, glyphs::ShowBoxWidth);

    ScrollBox1 = new glyphs::ListScrollBox(this, "ScrollBox1", QRect(13, 85, 761, 370), true);
    imgMAIN = new glyphs::ListCanvas(ScrollBox1, "imgMAIN", glyphs::ShowCanvasParams);

    std::tie(Panel1, buttNEXT, BitBtn1, buttEXIT) = MakeContinueMenuExitPanel(
        this, QRect(16, 470, 761, 94),
        {QRect(16, 16, 233, 65), QRect(264, 16, 233, 65), QRect(514, 16, 222, 65)}, verdana16);

    // Tab order: the box panel, the buttons panel (Exit, Continue, Menu), the list.
    setTabOrder(Panel2, buttEXIT);
    setTabOrder(buttEXIT, buttNEXT);
    setTabOrder(buttNEXT, BitBtn1);
    setTabOrder(BitBtn1, ScrollBox1);

    onClick(buttNEXT, [this] { buttNEXTClick(); });
    onClick(BitBtn1, [this] { BitBtn1Click(); });
    onClick(buttEXIT, [this] { buttEXITClick(); });
}

QString TForm3::CounterText(int p, int n) {
    return QString::number(p) + QStringLiteral(" out of ") + QString::number(n) +
           QStringLiteral(" pair of words shown.");
}

QString TForm3::EmptyListMessage() {
    return QStringLiteral("The list is empty.\nUse the \"\"save\"\"-function.");
}

const QImage& TForm3::atlas() const {
    return screens().form1->atlas();
}

void TForm3::readCurrentPair(int p) {
    // Until the read has succeeded there is no pair to reveal.
    current_.reset();
    current_ = store_.ReadPairAt(slot_, order_[p]);
    lblNATIVE->setText(current_->nativeText);
}

void TForm3::FormShow() {
    showFailed_ = false;
    try {
        showList();
    } catch (const std::exception& e) {
        // Nothing is written from now on, as after damage.
        store::damage::latch(QString::fromUtf8(e.what()));
        // The list could not be read: nothing is left to reveal, and the main menu takes
        // the screen back as soon as it has been shown.
        showFailed_ = true;
        current_.reset();
        throw;
    }
}

void TForm3::showList() {
    phase_ = ShowPhase::Hidden;
    p_ = 1;
    current_.reset();
    slot_ = screens().form2->lblLISTNR->text().toInt();
    store_.OpenPairStore();
    imgMAIN->ClearListCanvas();
    const std::optional<int32_t> count = store_.CheckPairStore(slot_);
    if (!count) return;  // the store is damaged and the program is ending
    // The low half of the count record; a negative count is no pair.
    n_ = static_cast<int16_t>(*count);
    if (n_ < 0) n_ = 0;
    if (n_ == 0) {
        ask::ShowMessage(EmptyListMessage());
        return;
    }
    imgMAIN->SetListScrollRange(glyphs::ShownRule, n_);
    DrawPairOrder(order_, n_);
    readCurrentPair(1);
    Label3->setText(CounterText(0, n_));
    imgCBOX->ClearGlyphBox();
    buttNEXT->setFocus();
    p_ = 1;
}

void TForm3::buttNEXTClick() {
    if (!current_) return;
    if (phase_ == ShowPhase::Hidden) {
        imgCBOX->DrawGlyphWordInBox(atlas(), current_->word, glyphs::TopOffsetShow);
        Label3->setText(CounterText(p_, n_));
        phase_ = ShowPhase::Revealed;
        return;
    }
    imgMAIN->DrawPairRow(atlas(), p_, current_->word, current_->nativeText);
    if (p_ < n_) {
        ++p_;
        imgMAIN->SetListScrollRange(glyphs::ShowStepRule, p_ - 1);
        // Keeps the empty row where the next pair will be written in view.
        imgMAIN->ScrollRowIntoView(p_, glyphs::MarginDown);
        readCurrentPair(p_);
        imgCBOX->ClearGlyphBox();
        phase_ = ShowPhase::Hidden;
        return;
    }
    BitBtn1->setFocus();
    if (!ask::Confirm(AgainQuestion())) return;
    phase_ = ShowPhase::Hidden;
    p_ = 1;
    DrawPairOrder(order_, n_);
    imgMAIN->ClearListCanvas();
    readCurrentPair(1);
    imgMAIN->SetListScrollRange(glyphs::RestartRule, n_);
    imgCBOX->ClearGlyphBox();
    Label3->setText(CounterText(0, n_));
    buttNEXT->setFocus();
}

void TForm3::BitBtn1Click() {
    SwitchScreen(this, screens().form2);
}

void TForm3::buttEXITClick() {
    ConfirmExit(QStringLiteral("exit program"));
}

void TForm3::FormHide() {
    store_.ClosePairStore();
    imgMAIN->ReleasePicture();
}

}  // namespace veldim
