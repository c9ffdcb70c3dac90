// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text from a user's file or a store, as a message to a terminal or a window shows it.
#include <QString>

namespace lists {

// `text` with every character that would act instead of showing, or not show at all,
// written out: control characters as \xNN (escape, CR, LF, tab, DEL, C1 controls), bidi
// controls, zero-width and other format characters, line and paragraph separators and
// unpaired surrogates as <U+XXXX>. Everything else is kept as it is.
QString shownText(const QString& text);

}  // namespace lists
