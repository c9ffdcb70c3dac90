// SPDX-License-Identifier: GPL-3.0-or-later
#include "screendriver.h"

#include "glyphs/listcanvas.h"
#include "glyphs/scrollrules.h"
#include "screens/Unit5.h"
#include "screens/main.h"
#include "screens/screens.h"
#include "screens/shell.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

namespace drive {

void showMenu(veldim::Screens& s) {
    s.form5->show();
    veldim::SwitchScreen(s.form5, s.form2);
}

// The slot is in the label before the switch, so a screen that reads it while being shown finds
// the number there. A menu already visible is not shown again, and calls can follow one another.
void openFromMenu(veldim::Screens& s, veldim::Form* to, int slot) {
    veldim::TForm2* menu = s.form2;
    if (!menu->isVisible()) menu->show();
    menu->lblLISTNR->setText(QString::number(slot));
    veldim::SwitchScreen(menu, to);
}

// Events are handled while it waits, so the activation can arrive. False means the waiting time
// ran out first.
bool waitActive(QWidget* window) {
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

bool activate(QWidget* window) {
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

QWidget* focused(QWidget* window) {
    QWidget* w = QApplication::focusWidget();
    return w ? w : window;
}

// The focus is looked up once, before the first key: if a key moves the focus, the rest of `keys`
// still goes to the old control.
void type(const QString& keys, QWidget* window) {
    QTest::keyClicks(focused(window), keys);
}

void key(Qt::Key k, Qt::KeyboardModifiers m, QWidget* window) {
    QTest::keyClick(focused(window), k, m);
}

void enter(QWidget* window) {
    key(Qt::Key_Return, Qt::NoModifier, window);
}

// Ctrl+A selects the old content, so the first key replaces it. An empty `text` leaves the old
// content selected but in place.
void typeInto(QLineEdit* edit, const QString& text) {
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(edit, char(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_unknown, QString(c), {});
            QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_unknown, QString(c), {});
        }
    }
}

void click(QWidget* control) {
    QTest::mouseClick(control, Qt::LeftButton);
}

void clickCanvas(glyphs::ListCanvas* canvas, int y, Qt::MouseButton b) {
    QTest::mouseClick(canvas, b, {}, QPoint(200, y));
}

void clickRow(glyphs::ListCanvas* canvas, int k, Qt::MouseButton b) {
    clickCanvas(canvas, glyphs::RowTop(k) + 13, b);
}

// visualItemRect counts from the viewport's corner, so the click goes to the viewport and not to
// the box with its frame. The row must exist.
void clickItem(QListWidget* box, int row) {
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {},
                      box->visualItemRect(box->item(row)).center());
}

}  // namespace drive
