// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two ends of an import that the list tool and the import window share: the user's
// file read with its checks (what is not a plain file, or too long, is refused before it
// is read), and a checked plan written into the store.
#include "lists/import.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <optional>

namespace lists {

// More than a full store's worth of words in any format, many times over.
constexpr qint64 MaxImportBytes = 32 * 1024 * 1024;
// Anki and Mnemosyne packages carry their sounds and pictures: shared decks run to hundreds
// of megabytes, of which only the collection is unpacked.
constexpr qint64 MaxPackageBytes = 1024 * 1024 * 1024;
// The most a file of this name may hold: MaxPackageBytes for a package (.apkg, .colpkg,
// .cards), MaxImportBytes for anything else.
qint64 importByteLimit(const QString& fileName);

// Told the bytes read so far and the size expected (0 when unknown); false stops the read.
using ReadProgress = std::function<bool(qint64 done, qint64 total)>;

// Reads an open device whole into `content`. Returns what is wrong, "NAME: ..." (a read
// error, more than importByteLimit(NAME)), or an empty text; a stop through `progress`
// gives "NAME: the reading was stopped.".
QString readImportDevice(QIODevice& device, const QString& shownName, QByteArray& content,
                         const ReadProgress& progress = {});
// The same for the file at `path`, which must be a plain file within importByteLimit.
QString readImportFile(const QString& path, const QString& shownName, QByteArray& content,
                       const ReadProgress& progress = {});

// True when the plan may be written: no error, or only errors of lines left out.
inline bool planWritable(const ImportPlan& plan) {
    return plan.errors.isEmpty() || (!plan.lists.isEmpty() && plan.skipped > 0);
}

struct ImportWritten {
    int lists = 0;
    int pairs = 0;
};
// Writes a writable plan into the store of the working directory in one transaction: its
// lists at the end of the main menu, or with `appendSlot` its pairs at the end of that
// list. Throws store::StoreError, having written nothing, when the store refuses.
ImportWritten writeImport(const ImportPlan& plan, std::optional<int> appendSlot = std::nullopt);

}  // namespace lists
