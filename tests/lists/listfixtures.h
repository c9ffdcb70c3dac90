// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the reader tests of lists/ share: their fixture files and a plan put in words.
#include "lists/cyrillic.h"
#include "lists/import.h"

#include <QFile>
#include <QString>
#include <QStringList>

// A file under tests/lists/data; a missing one ends the test.
inline QByteArray listFixture(const QString& path) {
    QFile f(QStringLiteral(VELDIM_SOURCE_DIR "/tests/lists/data/") + path);
    if (!f.open(QIODevice::ReadOnly)) qFatal("missing fixture %s", qPrintable(path));
    return f.readAll();
}

// A list as "name: native=russian; native=russian", the Russian word read back from the
// GlyphWord the import would store.
inline QStringList describe(const lists::ImportPlan& plan) {
    QStringList out;
    for (const lists::PlannedList& l : plan.lists) {
        QStringList pairs;
        for (const store::WordPairRecord& r : l.pairs)
            pairs << r.nativeText + QLatin1Char('=') + lists::toCyrillic(r.word).text;
        out << l.name + QStringLiteral(": ") + pairs.join(QStringLiteral("; "));
    }
    return out;
}
