// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rules every reader's lists go through before they are checked word by word: each
// list gets its name (the user's choice, the file's, or the file's own name), a name in
// Cyrillic letters its Latin transliteration, a list of more than 99 pairs is split into
// lists of 99 in file order, and a name met twice (in the file, or in the store) a
// suffix. They act on ReadResult lists, whatever format they were read from.
#include "lists/formats.h"

#include <QHash>

namespace lists {

struct ListRules {
    QString listName;                 // --name NAME: the name of a file's one list
    QHash<QString, QString> renames;  // --name OLD=NEW and --names FILE, by the file's names
    QString baseName;                 // the file's base name, for lists the file names not
    QStringList existingNames;        // the names of the store's lists
};

// Applies the rules to `read.lists`; what was decided is appended to `read.notes`, what
// cannot be is appended to `read.problems`.
void applyListRules(ReadResult& read, const ListRules& rules);

// "Глаголы" → "Glagoly": the Russian letters (and Ukrainian і ї є ґ) by BGN/PCGN without
// its diacritics; other characters are kept.
QString transliterated(const QString& text);

// A --names FILE: one "OLD=NEW" (or "OLD<tab>NEW") a line, blank lines and lines
// beginning with '#' skipped. A line without either is a problem at its line.
QHash<QString, QString> readNameMap(const QByteArray& content, QList<Problem>& problems);

}  // namespace lists
