// SPDX-License-Identifier: GPL-3.0-or-later
#include "glyphs/fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>

// Resources of a static library must be registered by name, outside any namespace.
static void initFontResources() {
    Q_INIT_RESOURCE(veldim_fonts);
}

namespace glyphs {
namespace {

QString bundledFamily(const QString& family) {
    if (family == QLatin1String("Courier New") || family == QLatin1String("Courier"))
        return QStringLiteral("Liberation Mono");
    if (family == QLatin1String("MS Sans Serif")) return QStringLiteral("Liberation Sans");
    return QStringLiteral("DejaVu Sans");  // Verdana and anything unnamed
}

}  // namespace

void loadBundledFonts() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    initFontResources();
    // Regular faces only: every visible text is regular, and each registered file costs
    // start-up time.
    for (const char* file :
         {"LiberationMono-Regular.ttf", "LiberationSans-Regular.ttf", "DejaVuSans.ttf"}) {
        QFontDatabase::addApplicationFont(QStringLiteral(":/veldim/fonts/") + QLatin1String(file));
    }
    QGuiApplication::setFont(screenFont(QStringLiteral("Verdana"), 13));
}

QFont screenFont(const QString& family, int pixelHeight, bool bold) {
    QFont f(bundledFamily(family));
    f.setPixelSize(pixelHeight);
    f.setBold(bold);
    f.setStyleHint(family.startsWith(QLatin1String("Courier")) ? QFont::TypeWriter
                                                               : QFont::SansSerif);
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setKerning(false);
    return f;
}

QFont pictureFont(const QString& family, int pixelHeight, bool bold) {
    QFont f = screenFont(family, pixelHeight, bold);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

}  // namespace glyphs
