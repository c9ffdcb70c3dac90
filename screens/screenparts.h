// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parts that several screens build alike: the Continue/Menu/Exit panel, the Cyrillic
// input box in its bordered panel with its focus frame, the row arrows and the keyboard
// picture. A screen gives the places; looks, hints and behaviour are the same everywhere.
#include "glyphs/inputbox.h"
#include "screens/ask.h"
#include "screens/controls.h"

#include <QFrame>
#include <QObject>
#include <QPushButton>

#include <tuple>

namespace veldim {

// The Menu button BitBtn1: a button with the light green square glyph.
QPushButton* MakeMenuButton(QWidget* parent, QRect geometry, const QFont& font);

// Panel1 of the show and test screens: a lowered lavender panel holding buttNEXT
// ("Continue"), BitBtn1 ("Menu") and buttEXIT ("Exit"), created in this order. Returns the
// panel and the three buttons, in this order, for std::tie.
struct ButtonPlaces {
    QRect next, menu, exit;  // within the panel
};
std::tuple<QFrame*, QPushButton*, QPushButton*, QPushButton*> MakeContinueMenuExitPanel(
    QWidget* form, QRect panel, const ButtonPlaces& buttons, const QFont& font);

// The input box of a typing or show screen: shapeC, the dashed focus frame, then the white
// panel with a single black border that takes the keyboard focus for the box (by Tab), and
// imgCBOX in it, `boxLeft` pixels right of the panel's client origin and `boxWidth` wide.
// The panel's border lies outside its client area: a box wider than the room left there is
// clipped to it, so the border stays whole. Returns the frame, the panel and the box.
std::tuple<Shape*, QFrame*, glyphs::GlyphBox*> MakeInputBoxPanel(QWidget* form,
                                                                 const char* panelName, QRect frame,
                                                                 QRect panel, int boxLeft,
                                                                 int boxWidth);

// imgUP or imgDOWN: the arrow picture that moves the selected row, with its hint and a
// pointing cursor; hidden until the screen shows it.
enum class Arrow { Up, Down };
Picture* MakeRowArrow(QWidget* form, Arrow arrow, QRect geometry);

// imgRUkeyboard: the picture of the key map, with its hint.
Picture* MakeKeyboardPicture(QWidget* form, QRect geometry);

// Connects `signal` of `sender` to `handler`, which runs guarded as every handler does (a
// failure is reported in an error box and the program goes on). For the signals of
// pictures and canvases; buttons use Form::onClick.
template <class Sender, class Owner, class Handler, class... Args>
void ConnectGuarded(Sender* sender, void (Owner::*signal)(Args...), QObject* context,
                    Handler handler) {
    QObject::connect(sender, signal, context,
                     [handler](Args... args) { ask::guarded([&] { handler(args...); }); });
}

}  // namespace veldim
