// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A word pair for store tests: the text, and a first letter that follows from it, so that
// pairs of different texts differ in both halves.
#include "store/records.h"

#include <QHash>
#include <QString>

inline store::WordPairRecord samplePair(const QString& text) {
    store::WordPairRecord r;
    r.nativeText = text;
    r.word[0] = int32_t(qHash(text) % 150);
    return r;
}
