// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's hands in the screen tests. Keys go where the window system sends them: to the
// focused control of the active window, through the program's key preview and default
// buttons. Clicks land on a control, a row of a list canvas or an item of a list box. A
// list screen is reached from the main menu as the menu hands over.
#include <QString>
#include <Qt>

class QLineEdit;
class QListWidget;
class QWidget;

namespace glyphs {
class ListCanvas;
}
namespace veldim {
class Form;
struct Screens;
}  // namespace veldim

namespace drive {

// Shows the main menu as the program does: from the information screen.
void showMenu(veldim::Screens& s);
// As the main menu hands over to the list editor, show or test screen: the menu is shown
// and publishes `slot` in lblLISTNR, then SwitchScreen.
void openFromMenu(veldim::Screens& s, veldim::Form* to, int slot);
// Waits until the window system has made `window` the active window (keys go to it).
bool waitActive(QWidget* window);
// The same, for the offscreen platform, which does not always pass the activation on.
bool activate(QWidget* window);

// The control with the keyboard focus; `window` when none has it (QTest then falls back to
// the active window when `window` is null too).
QWidget* focused(QWidget* window = nullptr);
void type(const QString& keys, QWidget* window = nullptr);
void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier, QWidget* window = nullptr);
void enter(QWidget* window = nullptr);
// Into an edit field as a user does: a click into it, Ctrl+A, then the text key by key. A
// letter beyond ASCII comes as text alone, as a key of another layout sends it.
void typeInto(QLineEdit* edit, const QString& text);

// A left click in the middle of a control: a button, a picture, the input box.
void click(QWidget* control);
// A press and release at height `y` of a list canvas, left of the row texts.
void clickCanvas(glyphs::ListCanvas* canvas, int y, Qt::MouseButton b = Qt::LeftButton);
// The same in the middle of row k.
void clickRow(glyphs::ListCanvas* canvas, int k, Qt::MouseButton b = Qt::LeftButton);
// A left click on item `row` of a list box.
void clickItem(QListWidget* box, int row);

}  // namespace drive
