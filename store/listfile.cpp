// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/listfile.h"

#include "store/indexfile.h"
#include "store/journal.h"
#include "store/storeerror.h"
#include "store/transaction.h"

namespace store {
namespace {

constexpr qint64 ListFileBytes = qint64(ListRecordCount) * ListRecordSize;

}  // namespace

ListFile::ListFile() : file_(QLatin1String(ListFileName), ListRecordSize) {}

ListFile::~ListFile() = default;

bool ListFile::OpenListFile() {
    RecoverStore();
    if (fileExists(file_.path())) {
        file_.open();
        return false;
    }
    // Built under a temporary name and renamed, so that a program stopped while creating
    // it never leaves a short list file behind.
    detail::createFileWhole(file_.path(), QLatin1String(detail::ListTempName),
                            defaultListFileBytes());
    file_.open();
    return true;
}

void ListFile::OpenListFileReadOnly() {
    if (!fileExists(file_.path()))
        throw StoreError(
            QStringLiteral("%1 does not exist in %2.").arg(file_.fileName(), workingDirectory()));
    file_.openReadOnly();
}

// Refuses a record number outside the file and a file shorter than its 101 records, so
// that neither a read nor a write ever goes past the records the file should have.
static void checkListRecord(const RecordFile& file, int n) {
    if (n < 0 || n >= ListRecordCount)
        throw StoreError(QStringLiteral("%1: there is no record %2; records run from 0 to %3.")
                             .arg(file.fileName())
                             .arg(n)
                             .arg(ListRecordCount - 1));
    const qint64 size = file.byteSize();
    if (size < ListFileBytes)
        throw damagedRecord(file.fileName(), n,
                            QStringLiteral("the file holds only %1 bytes instead of %2.")
                                .arg(size)
                                .arg(ListFileBytes));
}

ListNameRecord ListFile::ReadListRecord(int n) {
    checkListRecord(file_, n);
    // Nothing shows the header's filler word or the last-selected record's name.
    if (n == 0 || n == LastSelectedRecord)
        return decodeListRecordUnchecked(file_.readRecord(n), file_.fileName(), n);
    return decodeListRecord(file_.readRecord(n), file_.fileName(), n);
}

void ListFile::WriteListRecord(int n, const ListNameRecord& record) {
    damage::refuseIfLatched();
    checkListRecord(file_, n);
    refuseUnstorableText(record.name, ListNameMax, file_.fileName(), n);
    if (n == LastSelectedRecord) {
        // Written on every selection, so it must be cheap: it lies inside one sector, so a
        // power cut leaves the old record or the new one, and losing the latest only
        // changes which list is selected at the next start.
        file_.writeRecord(n, encodeListRecord(record));
        return;
    }
    Transaction t;
    t.writeListRecord(n, record);
    t.commit();
}

void ListFile::CloseListFile() {
    file_.close();
}

bool ListFile::isOpen() const {
    return file_.isOpen();
}

std::optional<int32_t> PeekPairCount(int slot) {
    RecoverStore();
    if (!fileExists(QLatin1String(IndexFileName))) return std::nullopt;
    RecordFile index(QLatin1String(IndexFileName), IndexRecordSize);
    index.openReadOnly();
    return indexfile::readCount(index, slot);
}

void ResetPairCount(int slot) {
    damage::refuseIfLatched();
    // A change left half done must be finished first, or it would later undo this write.
    RecoverStore();
    if (!fileExists(QLatin1String(IndexFileName))) return;
    indexfile::recordOf(slot, 0);
    {
        // Refuses a short file before anything is written.
        RecordFile index(QLatin1String(IndexFileName), IndexRecordSize);
        index.openReadOnly();
        indexfile::checkSize(index, indexfile::recordOf(slot, 0));
    }
    Transaction t;
    t.writeIndexRecord(slot, 0, 0);
    t.commit();
}

}  // namespace store
