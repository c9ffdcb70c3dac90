// SPDX-License-Identifier: GPL-3.0-or-later
// The floor for the start-up benchmark (bench/startup.sh): the least a Qt Widgets program
// does to show one window of the size of the program's information screen, with one label.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("floor"));
    window.setFixedSize(792, 573);
    QLabel label(QStringLiteral("floor"), &window);
    label.move(16, 16);
    window.show();
    return app.exec();
}
