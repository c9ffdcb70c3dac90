// SPDX-License-Identifier: GPL-3.0-or-later
#include "render.h"

#include <QDir>
#include <QPixmap>

// Renders a widget, which need not be on screen, into an image of one fixed pixel format, and
// saves images as PNG files under artifacts.
QImage RenderWidget(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QString SaveArtifact(const QImage& image, const QString& name) {
    const QString dir = QStringLiteral(VELDIM_BINARY_DIR "/artifacts");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    image.save(path);
    return path;
}
