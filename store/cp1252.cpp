// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/cp1252.h"

#include <array>

namespace store {
namespace {

// Bytes 0x80..0x9F, the only ones where Windows-1252 differs from Latin-1. The five bytes
// that Windows-1252 leaves unassigned (81 8D 8F 90 9D) keep their Latin-1 code point, so
// that every byte read from a file survives being written back.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// The byte of `c`, or -1 when Windows-1252 has none.
int byteOf(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    for (int i = 0; i < int(HighControls.size()); ++i)
        if (HighControls[i] == u) return 0x80 + i;
    return -1;
}

}  // namespace

bool cp1252CanEncode(const QString& text) {
    for (QChar c : text)
        if (byteOf(c) < 0) return false;
    return true;
}

QByteArray toCp1252(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        const int b = byteOf(c);
        bytes.append(b < 0 ? '?' : char(b));
    }
    return bytes;
}

QString fromCp1252(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        text.append(b >= 0x80 && b <= 0x9F ? QChar(HighControls[b - 0x80]) : QChar(b));
    }
    return text;
}

}  // namespace store
