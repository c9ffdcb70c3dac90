// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program draws with fonts it ships, so that it looks the same on every machine.
// The family names used on the screens map to bundled open fonts of the same kind:
//   "Courier New", "Courier" -> Liberation Mono (the metrics of Courier New)
//   "Verdana"                -> DejaVu Sans
//   "MS Sans Serif"          -> Liberation Sans
#include <QFont>
#include <QString>

namespace glyphs {

// Registers the bundled fonts (once) and sets the application's default font.
// Needs a QGuiApplication.
void loadBundledFonts();

// A font of `family` (one of the names above) at `pixelHeight` pixels. Text drawn on
// pictures (the list canvas, the input box) has no antialiasing: pure black on white.
QFont screenFont(const QString& family, int pixelHeight, bool bold = false);
QFont pictureFont(const QString& family, int pixelHeight, bool bold = false);

}  // namespace glyphs
