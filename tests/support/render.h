// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Renders a window offscreen into a picture, and keeps pictures as test artefacts.
#include <QImage>
#include <QWidget>

// The widget as it would appear on screen (RGB32).
QImage RenderWidget(QWidget* widget);
// Saves `image` as <build>/artifacts/<name>.png and returns the path.
QString SaveArtifact(const QImage& image, const QString& name);
