// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/screenparts.h"

#include "glyphs/atlas.h"

#include <QRegion>

namespace veldim {
namespace {
const QColor MenuSquare(0xCB, 0xFF, 0x97);
const QColor Lavender(0xD9, 0xD9, 0xFF);
}  // namespace

QPushButton* MakeMenuButton(QWidget* parent, QRect geometry, const QFont& font) {
    return MakeGlyphButton(parent, "BitBtn1", geometry, QStringLiteral("Menu"), font, MenuSquare);
}

std::tuple<QFrame*, QPushButton*, QPushButton*, QPushButton*> MakeContinueMenuExitPanel(
    QWidget* form, QRect panel, const ButtonPlaces& buttons, const QFont& font) {
    // The buttons are children of this panel, so they move, hide and are destroyed with it.
    QFrame* p = MakePanel(form, "Panel1", panel, Lavender, Bevel::Lowered);
    QPushButton* next = MakeButton(p, "buttNEXT", buttons.next, QStringLiteral("Continue"), font);
    QPushButton* menu = MakeMenuButton(p, buttons.menu, font);
    QPushButton* exit = MakeButton(p, "buttEXIT", buttons.exit, QStringLiteral("Exit"), font);
    // The three buttons share one type: a changed order here would still compile, but would tie a
    // screen's handlers to the wrong buttons.
    return {p, next, menu, exit};
}

std::tuple<Shape*, QFrame*, glyphs::GlyphBox*> MakeInputBoxPanel(QWidget* form,
                                                                 const char* panelName, QRect frame,
                                                                 QRect panel, int boxLeft,
                                                                 int boxWidth) {
    // Made before the panel, so that the panel stacks above the frame that surrounds it.
    auto* shape = new Shape(form, "shapeC", frame, true);
    QFrame* p = MakePanel(form, panelName, panel, Qt::white, Bevel::SingleBorder);
    // Tab alone gives the panel focus; a screen that wants a click on the box to do so must call
    // setFocus itself, as the list editor does.
    p->setFocusPolicy(Qt::TabFocus);
    const QRect client = p->contentsRect();
    auto* box = new glyphs::GlyphBox(
        p, "imgCBOX",
        QRect(client.topLeft() + QPoint(boxLeft, 0), QSize(boxWidth, glyphs::BoxHeight)));
    const int room = client.width() - boxLeft;
    // The mask cuts what shows and takes clicks, not the box's size: with a client width of 361
    // and boxLeft 1, room is 360, so a box 400 wide shows columns 0 to 359.
    if (boxWidth > room) box->setMask(QRegion(0, 0, room, glyphs::BoxHeight));
    return {shape, p, box};
}

Picture* MakeRowArrow(QWidget* form, Arrow arrow, QRect geometry) {
    const bool up = arrow == Arrow::Up;
    auto* p = new Picture(form, up ? "imgUP" : "imgDOWN", geometry);
    p->setImageSource([up] { return glyphs::LoadArrowPicture(up); });
    p->setCursor(Qt::PointingHandCursor);
    p->setToolTip(up ? QStringLiteral("Click here or try the PageUp key.")
                     : QStringLiteral("Click here or try the PageDown key."));
    // Hidden explicitly, since otherwise showing the form would show the arrow too.
    p->hide();
    return p;
}

// Clicks are left unconnected here; each screen connects its own handler.
Picture* MakeKeyboardPicture(QWidget* form, QRect geometry) {
    auto* p = new Picture(form, "imgRUkeyboard", geometry);
    p->setImageSource(glyphs::LoadKeyboardPicture);
    p->setToolTip(QStringLiteral("Use the physical keyboard"));
    return p;
}

}  // namespace veldim
