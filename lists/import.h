// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An import checked before anything is written: every list and pair of the file, converted
// to the store's records, and every line that cannot be stored, named.
#include "lists/formats.h"
#include "store/records.h"

#include <QHash>
#include <QStringList>

#include <optional>

namespace lists {

struct PlannedList {
    int line = 0;
    QString name;
    QList<store::WordPairRecord> pairs;
};

struct ImportOptions {
    std::optional<Format> format;     // guessed when not given
    QString listName;                 // --name: the name of a file's one list
    QHash<QString, QString> renames;  // --name OLD=NEW, --names FILE: by the file's names
    QStringList existingNames;        // the store's lists, which a new list's name avoids
    ReadOptions read;
    bool skipBad = false;
};

// A file of thousands of bad lines is told by its first errors and a count of the rest.
constexpr int MaxShownErrors = 100;

struct ImportPlan {
    Format format = Format::Tsv;
    QList<PlannedList> lists;
    // "FILE:LINE: what is wrong", in the order of the lines: the first MaxShownErrors, then
    // one line that counts the rest.
    QStringList errors;
    int errorCount = 0;  // every error, those past the first MaxShownErrors too
    QStringList notes;   // what was decided about the file, "FILE: ..."
    int skipped = 0;     // lines (or lists) left out with skipBad
};

// Reads and checks `content` (the file `fileName`, as the user named it). `freeSlots` is
// how many more lists the store can take; with `appendCount` (the pair count of an
// existing list) every pair of the file goes into that list instead of new ones.
// Without skipBad, any error leaves `lists` empty. With it, bad lines are left out and
// counted in `skipped`, and `errors` lists them.
ImportPlan planImport(const QString& fileName, const QByteArray& content,
                      const ImportOptions& options, int freeSlots,
                      std::optional<int> appendCount = std::nullopt);

// The reasons a list name cannot be stored (too long, a character outside Windows-1252);
// empty when it can.
QString nameProblem(const QString& name);
// The same for a native word.
QString nativeProblem(const QString& native);

}  // namespace lists
