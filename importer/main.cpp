// SPDX-License-Identifier: GPL-3.0-or-later
// veldim-import FILE: the import window a file manager opens for a word-list file. It
// imports into the lists of VELDIM's menu entry (veldim-launch, beside this program).
#include "importer/importwindow.h"
#include "screens/display.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <cstdio>

int main(int argc, char** argv) {
    // One line in place of Qt's abort, as veldim says it; the tool imports without a window.
    if (!display::displayLooksReachable()) {
        std::fprintf(stderr,
                     "veldim-import: no display found (DISPLAY is not set or not reachable) for "
                     "the import window; to import without a screen use: veldim-lists import "
                     "FILE\n");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("veldim-import"));
    QApplication::setApplicationVersion(QStringLiteral(VELDIM_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shows what a word-list file (TSV, CSV, Anki, KVTML ...) would add to "
                       "VELDIM's main menu, and imports it, all or nothing."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The file to import."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        std::fprintf(stderr,
                     "veldim-import: give one file to import.\nTry 'veldim-import --help'.\n");
        return 64;
    }
    QString file = parser.positionalArguments().first();
    // A file manager may hand over a file: URL.
    if (file.startsWith(QLatin1String("file:"))) file = QUrl(file).toLocalFile();
    const QString launcher =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("veldim-launch"));
    importer::ImportWindow window(QFileInfo(file).absoluteFilePath(), launcher);
    window.show();
    window.start();
    window.exec();
    // For a script: 0 when the file was imported.
    return window.state() == importer::ImportWindow::State::Done ? 0 : 1;
}
