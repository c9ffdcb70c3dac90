// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/pairstore.h"

#include "store/indexfile.h"
#include "store/journal.h"
#include "store/storeerror.h"
#include "store/transaction.h"

#include <QList>

#include <limits>

namespace store {
namespace {

// Keeps VDNX.dat and VDBU.dat open and gets from a slot and an entry number to a word pair. The
// single-record operations act directly on the open files, while AppendPair, InsertPair and
// RemovePair check the whole list first and then stage their change in a Transaction. A compaction
// is only scheduled at first and runs at the start of the next operation that reads, writes, opens
// or closes, so a record number kept from before it may no longer fit. Flags for missing files and
// for a failed check decide what counts as open.
QString indexName() {
    return QLatin1String(IndexFileName);
}
QString pairsName() {
    return QLatin1String(PairFileName);
}

// Built under a temporary name and then renamed, so that a stop while creating it never
// leaves a short index behind.
void createIndexFile() {
    // In an index of zeros each count reads as 0, so every slot starts as an empty list.
    detail::createFileWhole(indexName(), QLatin1String(indexfile::TempName),
                            QByteArray(IndexRecordCount * IndexRecordSize, '\0'));
}

}  // namespace

QString storeDamagedMessage() {
    return QStringLiteral(
        "There are some file-related problems. Data is corrupt. \n"
        "Data is normally stored in the files VDBU.dat, VDLX.dat and VDNX.dat.\n"
        "If you have done backup you may restore those files.\n"
        "This program shuts down now.");
}

void FinishInterruptedCompaction() {
    RecoverStore();
}

PairStore::PairStore()
    : index_(indexName(), IndexRecordSize), pairs_(pairsName(), PairRecordSize) {}

PairStore::~PairStore() {
    // A store left uncompacted is sound (the removed pair's record is merely unused), so
    // a compaction that cannot be made here is left to the next one.
    try {
        // An exception leaving a destructor would end the program, so it is caught here.
        RunScheduledCompaction();
    } catch (...) {
    }
}

// Sets a flag only, so several removals before the next operation cost one compaction.
void PairStore::ScheduleCompaction() {
    compactionScheduled_ = true;
}

void PairStore::RunScheduledCompaction() {
    if (!compactionScheduled_) return;
    // Cleared before the work starts: if CompactPairFile throws, the next operation goes ahead
    // instead of running into the same failure again.
    compactionScheduled_ = false;
    // A request made while the files are closed is dropped, not kept. After a failed check the
    // files must stay as they are for a backup to be put back.
    if (isOpen() && !closedByCheck_) CompactPairFile();
}

bool PairStore::compactionScheduled() const {
    return compactionScheduled_;
}

void PairStore::openFiles(bool readOnly) {
    // Has to run before the files are closed, since it works only on an open store.
    RunScheduledCompaction();
    index_.close();
    pairs_.close();
    closedByCheck_ = false;
    readOnly_ = readOnly;
    // An earlier read-only opening may have set these. Left set, they would make isOpen true for
    // files that are closed.
    indexMissing_ = pairsMissing_ = false;
    if (readOnly) {
        // Completing the change would mean writing, so a read-only opening refuses. Both files are
        // closed by now, so the store is left closed.
        if (recoveryPending())
            throw StoreError(QStringLiteral("A change of the lists in %1 was left unfinished; it "
                                            "is completed when the program next opens them.")
                                 .arg(workingDirectory()));
        // A missing file is no error here. It is remembered, and the reads then treat it as
        // holding nothing.
        indexMissing_ = !fileExists(indexName());
        pairsMissing_ = !fileExists(pairsName());
        if (!indexMissing_) index_.openReadOnly();
        if (!pairsMissing_) pairs_.openReadOnly();
        return;
    }
    // Comes before the tests for existence, because recovery may rename a waiting file into place;
    // an empty index must not be created where a complete one is waiting.
    RecoverStore();
    if (!fileExists(indexName())) createIndexFile();
    index_.open();
    if (fileExists(pairsName())) {
        pairs_.open();
        return;
    }
    // Needs no temporary name as the index does: a pair file without records is already complete.
    pairs_.create();
    // Its name must be on the disk before an entry can refer to a pair in it.
    syncWorkingDirectory(pairsName());
}

void PairStore::OpenPairStore() {
    openFiles(false);
}

void PairStore::OpenPairStoreReadOnly() {
    openFiles(true);
}

// Looks for one contradiction only: the slot claims pairs while VDBU.dat has no whole record. A
// count of 0 or below passes and is returned as read.
std::optional<int32_t> PairStore::CheckPairStore(int slot) {
    const int32_t n = ReadPairCount(slot);
    if (pairRecordCount() == 0 && n >= 1) {
        // The files stay as they are, so that the user can put back a backup.
        index_.close();
        pairs_.close();
        // Stops ClosePairStore and any scheduled compaction from doing anything more until the
        // files are opened again.
        closedByCheck_ = true;
        damage::report(storeDamagedMessage());
        return std::nullopt;
    }
    return n;
}

bool PairStore::closedByCheck() const {
    return closedByCheck_;
}

void PairStore::requireOpen() const {
    if (!isOpen())
        throw StoreError(QStringLiteral("The word pair files %1 and %2 are not open.")
                             .arg(indexName(), pairsName()));
}

// The number of whole records of VDBU.dat. A record cut short at the end (a power cut
// during an append, before any entry referred to it) is no record; the next append
// writes over it.
qint64 PairStore::wholePairRecords(qint64) const {
    requireOpen();
    // With 0 records every number is out of range, so callers refuse it before they touch the file
    // that is not there.
    if (pairsMissing_) return 0;
    return pairs_.byteSize() / PairRecordSize;
}

void PairStore::checkEntry(int slot, int k, qint64 r, qint64 records) const {
    if (r >= 0 && r < records) return;
    // Without its own wording an empty file would be said to hold "records 0 to -1".
    const QString held = records == 0 ? QStringLiteral("holds no records")
                                      : QStringLiteral("holds records 0 to %1").arg(records - 1);
    throw damagedRecord(indexName(), indexfile::recordOf(slot, k),
                        QStringLiteral("word pair %1 of list slot %2 is said to be record %3 of "
                                       "%4, but %4 %5.")
                            .arg(k)
                            .arg(slot)
                            .arg(r)
                            .arg(pairsName(), held));
}

namespace {
// Entries 1..99 refer to pairs; entry 0 is the count and has its own operations.
void refuseEntryNumber(int slot, int k) {
    if (k < 1 || k > MaxPairs)
        throw StoreError(QStringLiteral("%1: a list has no word pair %2; pairs run from 1 to %3.")
                             .arg(indexName())
                             .arg(k)
                             .arg(MaxPairs));
    // Called for its refusal of a bad slot; the record number is not needed.
    indexfile::recordOf(slot, k);
}
}  // namespace

int32_t PairStore::ReadPairCount(int slot) {
    RunScheduledCompaction();
    requireOpen();
    if (indexMissing_) {
        // A bad slot is refused even when there is no index to look in.
        indexfile::recordOf(slot, 0);
        return 0;
    }
    return indexfile::readCount(index_, slot);
}

void PairStore::WritePairCount(int slot, int32_t n) {
    RunScheduledCompaction();
    requireOpen();
    indexfile::writeCount(index_, slot, n);
}

int32_t PairStore::ReadIndexEntry(int slot, int k) {
    RunScheduledCompaction();
    requireOpen();
    refuseEntryNumber(slot, k);
    // This call never returns: 0 is not below 0 records, so checkEntry throws and the missing
    // index is not read.
    if (indexMissing_) checkEntry(slot, k, 0, 0);
    const int32_t r = indexfile::readEntry(index_, slot, k);
    checkEntry(slot, k, r, wholePairRecords(r));
    return r;
}

// The pair must already be in VDBU.dat, so AppendPairRecord comes first and its result is passed
// here as `r`.
void PairStore::WriteIndexEntry(int slot, int k, int32_t r) {
    RunScheduledCompaction();
    requireOpen();
    refuseEntryNumber(slot, k);
    const qint64 records = wholePairRecords(r);
    if (r < 0 || r >= records)
        throw StoreError(QStringLiteral("%1, record %2: word pair %3 of list slot %4 cannot be "
                                        "record %5 of %6, which holds %7 records. Nothing was "
                                        "written.")
                             .arg(indexName())
                             .arg(indexfile::recordOf(slot, k))
                             .arg(k)
                             .arg(slot)
                             .arg(r)
                             .arg(pairsName())
                             .arg(records));
    indexfile::writeEntry(index_, slot, k, r);
}

WordPairRecord PairStore::ReadPairRecord(int32_t r) {
    RunScheduledCompaction();
    const qint64 records = wholePairRecords(r);
    if (r < 0 || r >= records)
        throw recordError(
            pairsName(), r,
            QStringLiteral("there is no such word pair; the file holds %1 records.").arg(records));
    return decodePairRecord(pairs_.readRecord(r), pairsName(), r);
}

int32_t PairStore::AppendPairRecord(const WordPairRecord& record) {
    RunScheduledCompaction();
    const qint64 n = wholePairRecords(-1);
    // Record numbers are kept as int32_t, so the last one that can be given out is 2147483646.
    if (n >= std::numeric_limits<int32_t>::max())
        throw recordError(pairsName(), n, QStringLiteral("the file is full."));
    refuseUnstorableText(record.nativeText, NativeTextMax, pairsName(), n);
    // Record n lies just behind the whole records. No list shows the pair until an entry and the
    // count take it in.
    pairs_.writeRecord(n, encodePairRecord(record));
    return int32_t(n);
}

// A compaction can run only before the entry is read, so the number and the record come from the
// same state of the files.
WordPairRecord PairStore::ReadPairAt(int slot, int k) {
    RunScheduledCompaction();
    return ReadPairRecord(ReadIndexEntry(slot, k));
}

void PairStore::ClosePairStore() {
    if (closedByCheck_) return;
    RunScheduledCompaction();
    index_.close();
    pairs_.close();
}

// A file noted as missing counts as open. With both missing the store is open and every list in it
// is empty.
bool PairStore::isOpen() const {
    return (indexMissing_ || index_.isOpen()) && (pairsMissing_ || pairs_.isOpen());
}

// Gives 0 for a closed file where wholePairRecords would throw, so CheckPairStore can also judge a
// missing pair file.
qint64 PairStore::pairRecordCount() const {
    return pairs_.isOpen() ? pairs_.byteSize() / PairRecordSize : 0;
}

// With 99 pairs the next entry would be 100, outside the slot's block of 0..99.
void PairStore::refuseFullList(int slot, int32_t n) const {
    if (n >= MaxPairs)
        throw StoreError(QStringLiteral("%1, record %2: list slot %3 already holds %4 word pairs, "
                                        "the most a list can hold. Nothing was written.")
                             .arg(indexName())
                             .arg(indexfile::recordOf(slot, 0))
                             .arg(slot)
                             .arg(n));
}

// Row n + 1 is refused as well, so InsertPair cannot add at the end; AppendPair does that. In an
// empty list every row is refused.
void PairStore::refuseRow(int slot, int row, int32_t n) const {
    if (row < 1 || row > n)
        throw StoreError(QStringLiteral("%1: list slot %2 has no word pair %3; it holds %4. "
                                        "Nothing was written.")
                             .arg(indexName())
                             .arg(slot)
                             .arg(row)
                             .arg(n));
}

// A damaged list is never written to: every entry and every pair of it is read (and
// checked) before a change of it is staged.
void PairStore::checkList(int slot, int32_t n) {
    // The pairs are thrown away; the reads are made for the exceptions they raise.
    for (int k = 1; k <= n; ++k) ReadPairAt(slot, k);
}

int32_t PairStore::AppendPair(int slot, const WordPairRecord& record) {
    RunScheduledCompaction();
    damage::refuseIfLatched();
    const int32_t n = indexfile::pairsIn(ReadPairCount(slot));
    refuseFullList(slot, n);
    checkList(slot, n);
    Transaction t;
    const int32_t r = t.appendPair(record);
    t.writeIndexRecord(slot, n + 1, r);
    t.writeIndexRecord(slot, 0, n + 1);
    t.commit();
    return n + 1;
}

int32_t PairStore::InsertPair(int slot, int row, const WordPairRecord& record) {
    RunScheduledCompaction();
    damage::refuseIfLatched();
    const int32_t n = indexfile::pairsIn(ReadPairCount(slot));
    refuseFullList(slot, n);
    refuseRow(slot, row, n);
    checkList(slot, n);
    Transaction t;
    const int32_t r = t.appendPair(record);
    // With entries 10, 11, 12 and a new record 20 for row 2, 12 goes to entry 4 and 11 to entry 3,
    // then 20 to entry 2, giving 10, 20, 11, 12. Going downwards, each entry is read before its
    // own replacement is staged.
    for (int k = n; k >= row; --k) t.writeIndexRecord(slot, k + 1, ReadIndexEntry(slot, k));
    t.writeIndexRecord(slot, row, r);
    t.writeIndexRecord(slot, 0, n + 1);
    t.commit();
    return n + 1;
}

int32_t PairStore::RemovePair(int slot, int row) {
    RunScheduledCompaction();
    damage::refuseIfLatched();
    const int32_t n = indexfile::pairsIn(ReadPairCount(slot));
    refuseRow(slot, row, n);
    checkList(slot, n);
    // Entry n keeps its old value; it now lies beyond the count.
    Transaction t;
    // Upwards this time, for the same reason. Removing row 2 from 10, 11, 12, 13 gives 10, 12, 13
    // and a count of 3. Record 11 stays in VDBU.dat without an entry, and no compaction is
    // scheduled here.
    for (int k = row + 1; k <= n; ++k) t.writeIndexRecord(slot, k - 1, ReadIndexEntry(slot, k));
    t.writeIndexRecord(slot, 0, n - 1);
    t.commit();
    return n - 1;
}

}  // namespace store
