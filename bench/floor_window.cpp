// The floor for the start-up benchmark (bench/startup.sh): the least a Qt Widgets program
// does to show one empty window of the size of the program's information screen.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("floor"));
    window.setFixedSize(792, 573);
    window.show();
    return app.exec();
}
