// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the generated pictures (glyph atlas, keyboard, row arrows) into a resources
// directory. Run from the top of the checkout after changing how they are drawn:
//   build/tools/gen_pictures resources
// The test glyphs.tst_pictures fails until the committed files match the drawing code.
#include "glyphs/picturegen.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: gen_pictures <resources directory>\n");
        return 2;
    }
    const QDir dir(args[1]);
    if (!dir.exists()) {
        std::fprintf(stderr, "gen_pictures: no directory %s\n", qPrintable(args[1]));
        return 1;
    }
    for (const glyphs::GeneratedPicture& pic : glyphs::DrawAllPictures()) {
        const QString path = dir.filePath(pic.fileName);
        // 24-bit colour, no alpha channel.
        if (!pic.image.convertToFormat(QImage::Format_RGB888).save(path, "PNG")) {
            std::fprintf(stderr, "gen_pictures: cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
