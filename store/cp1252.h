// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names and native texts are stored as single bytes in Windows-1252.
#include <QByteArray>
#include <QString>

namespace store {

// True when every character of `text` has a Windows-1252 byte.
bool cp1252CanEncode(const QString& text);
// Characters without a byte become '?'; callers check cp1252CanEncode first.
QByteArray toCp1252(const QString& text);
// Every byte decodes; the five unassigned bytes (81 8D 8F 90 9D) map to U+0081 etc.
QString fromCp1252(const QByteArray& bytes);

}  // namespace store
