// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/importfile.h"

#include "store/listops.h"

#include <QFile>
#include <QFileInfo>

namespace lists {

// Reads the user's file into memory under a size limit and writes a checked plan into the store.
// The limit follows from the suffix of the name, and both readers take it from the shown name, not
// from the path. readImportFile refuses what it can before opening and leaves the reading to
// readImportDevice, which checks the length again as the bytes arrive. writeImport comes last,
// with the plan that planImport made of those bytes.
qint64 importByteLimit(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("apkg") || suffix == QLatin1String("colpkg") ||
                   suffix == QLatin1String("cards")
               ? MaxPackageBytes
               : MaxImportBytes;
}

QString readImportDevice(QIODevice& device, const QString& shownName, QByteArray& content,
                         const ReadProgress& progress) {
    content.clear();
    const qint64 limit = importByteLimit(shownName);
    const qint64 expected = device.isSequential() ? 0 : device.size();
    // In pieces, so that a caller can show how far it got; one more byte than allowed tells
    // a file that is too long (a file can grow after it was looked at, and some report no
    // size at all).
    constexpr qint64 Piece = 1 << 20;
    while (content.size() <= limit) {
        // At exactly the limit the loop runs once more and asks for min(Piece, 1) = 1 byte: if it
        // comes, the file is too long; if not, it just fits.
        const QByteArray piece = device.read(std::min(Piece, limit + 1 - content.size()));
        // An empty piece means the end or a failed read alike; the error check after the loop
        // tells them apart.
        if (piece.isEmpty()) break;
        content += piece;
        if (progress && !progress(content.size(), expected)) {
            content.clear();
            return QStringLiteral("%1: the reading was stopped.").arg(shownName);
        }
    }
    if (auto* file = qobject_cast<QFileDevice*>(&device);
        file && file->error() != QFileDevice::NoError)
        return QStringLiteral("%1: could not be read: %2.").arg(shownName, file->errorString());
    if (content.size() > limit) {
        content.clear();
        return QStringLiteral("%1: is more than %2 bytes long, too long for word lists.")
            .arg(shownName)
            .arg(limit);
    }
    return QString();
}

QString readImportFile(const QString& path, const QString& shownName, QByteArray& content,
                       const ReadProgress& progress) {
    content.clear();
    const QFileInfo info(path);
    if (!info.exists()) return QStringLiteral("%1: there is no such file.").arg(shownName);
    if (info.isDir()) return QStringLiteral("%1: is a directory, not a file.").arg(shownName);
    if (!info.isFile())
        return QStringLiteral("%1: is not a plain file (a pipe or a device?).").arg(shownName);
    // A file that reports a smaller size than it has passes here and is caught while it is read.
    if (info.size() > importByteLimit(shownName))
        return QStringLiteral("%1: is %2 bytes long, too long for word lists (at most %3).")
            .arg(shownName)
            .arg(info.size())
            .arg(importByteLimit(shownName));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1: could not be opened: %2.").arg(shownName, file.errorString());
    return readImportDevice(file, shownName, content, progress);
}

ImportWritten writeImport(const ImportPlan& plan, std::optional<int> appendSlot) {
    ImportWritten written;
    for (const PlannedList& l : plan.lists) written.pairs += l.pairs.size();
    if (appendSlot) {
        // With an append count, planImport gathers the pairs of all the file's lists in one
        // planned list, so the first is the whole plan. The count of written lists stays 0 here.
        store::listops::AppendPairs(*appendSlot, plan.lists.isEmpty()
                                                     ? QList<store::WordPairRecord>{}
                                                     : plan.lists.first().pairs);
        return written;
    }
    QList<store::listops::NewList> lists;
    for (const PlannedList& l : plan.lists) lists.append({l.name, l.pairs});
    store::listops::AddLists(lists);
    written.lists = lists.size();
    return written;
}

}  // namespace lists
