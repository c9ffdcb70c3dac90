// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text of a user's file made safe to show: control characters and the characters that turn
// the direction of writing are shown by their code, so a name cannot hide or reorder what
// stands around it.
#include <QString>

namespace lists {

inline QString shownText(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool control = u < 0x20 || (u >= 0x7F && u < 0xA0);
        const bool direction = u == 0x061C || u == 0x200E || u == 0x200F ||
                               (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
        if (control || direction)
            shown += QStringLiteral("<U+%1>").arg(int(u), 4, 16, QLatin1Char('0')).toUpper();
        else
            shown += c;
    }
    return shown;
}

}  // namespace lists
