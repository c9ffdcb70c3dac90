// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/displaytext.h"

namespace lists {

// Walks the text by UTF-16 units, taking a valid surrogate pair as one character, and copies what
// shows while replacing the rest with visible escapes.
QString shownText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        // An unpaired half fails this test and is written out further down as Other_Surrogate.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, text[i + 1]);
            const auto category = QChar::category(code);
            if (category == QChar::Other_Format)
                out += QStringLiteral("<U+%1>").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper();
            else
                out += text.mid(i, 2);
            // Steps over the low half, which has been handled with the high one.
            ++i;
            continue;
        }
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) {
            out += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
            continue;
        }
        // The Hangul fillers are letters by category though they show nothing, so they are listed
        // by code.
        const auto category = c.category();
        if (category == QChar::Other_Format || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph || category == QChar::Other_Surrogate ||
            u == 0x115F || u == 0x1160 || u == 0x3164 || u == 0xFFA0) {  // the Hangul fillers
            out += QStringLiteral("<U+%1>").arg(uint(u), 4, 16, QLatin1Char('0')).toUpper();
            continue;
        }
        out += c;
    }
    return out;
}

}  // namespace lists
