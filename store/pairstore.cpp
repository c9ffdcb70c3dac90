#include "store/pairstore.h"

#include "screens/ask.h"
#include "store/indexfile.h"
#include "store/storeerror.h"

#include <QList>

#include <limits>

namespace store {
namespace {

QString indexName() {
    return QLatin1String(IndexFileName);
}
QString pairsName() {
    return QLatin1String(PairFileName);
}

// Built under a temporary name and then renamed, so that a stop while creating it never
// leaves a short index behind.
void createIndexFile() {
    {
        RecordFile fresh(QLatin1String(indexfile::TempName), IndexRecordSize);
        fresh.create();
        fresh.writeAll(QByteArray(IndexRecordCount * IndexRecordSize, '\0'));
        fresh.sync();
    }
    replaceFile(QLatin1String(indexfile::TempName), indexName());
    syncWorkingDirectory();
}

}  // namespace

QString storeDamagedMessage() {
    return QStringLiteral(
        "There are some file-related problems. Data is corrupt. \n"
        "Data is normally stored in the files VDBU.dat, VDLX.dat and VDNX.dat.\n"
        "If you have done backup you may restore those files.\n"
        "This program shuts down now.");
}

PairStore::PairStore()
    : index_(indexName(), IndexRecordSize), pairs_(pairsName(), PairRecordSize) {}

PairStore::~PairStore() = default;

void PairStore::OpenPairStore() {
    index_.close();
    pairs_.close();
    closedByCheck_ = false;
    FinishInterruptedCompaction();
    if (!fileExists(indexName())) createIndexFile();
    index_.open();
    if (fileExists(pairsName()))
        pairs_.open();
    else
        pairs_.create();
}

std::optional<int32_t> PairStore::CheckPairStore(int slot) {
    const int32_t n = ReadPairCount(slot);
    if (pairRecordCount() == 0 && n >= 1) {
        ask::ShowError(storeDamagedMessage());
        // The files stay as they are, so that the user can put back a backup.
        index_.close();
        pairs_.close();
        closedByCheck_ = true;
        ask::EndProgram();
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

// The number of whole records of VDBU.dat. A file that ends inside a record is damaged;
// the record named in the error is the one the caller was about to use.
qint64 PairStore::wholePairRecords(qint64 forRecord) const {
    requireOpen();
    const qint64 size = pairs_.byteSize();
    if (size % PairRecordSize != 0)
        throw damagedRecord(pairsName(), forRecord < 0 ? size / PairRecordSize : forRecord,
                            QStringLiteral("the file holds %1 bytes, which is not a whole number "
                                           "of %2-byte word pair records.")
                                .arg(size)
                                .arg(PairRecordSize));
    return size / PairRecordSize;
}

void PairStore::checkEntry(int slot, int k, qint64 r, qint64 records) const {
    if (r >= 0 && r < records) return;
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
    indexfile::recordOf(slot, k);
}
}  // namespace

int32_t PairStore::ReadPairCount(int slot) {
    requireOpen();
    return indexfile::readCount(index_, slot);
}

void PairStore::WritePairCount(int slot, int32_t n) {
    requireOpen();
    indexfile::writeCount(index_, slot, n);
}

int32_t PairStore::ReadIndexEntry(int slot, int k) {
    requireOpen();
    refuseEntryNumber(slot, k);
    const int32_t r = indexfile::readEntry(index_, slot, k);
    checkEntry(slot, k, r, wholePairRecords(r));
    return r;
}

void PairStore::WriteIndexEntry(int slot, int k, int32_t r) {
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
    const qint64 records = wholePairRecords(r);
    if (r < 0 || r >= records)
        throw recordError(
            pairsName(), r,
            QStringLiteral("there is no such word pair; the file holds %1 records.").arg(records));
    return decodePairRecord(pairs_.readRecord(r), pairsName(), r);
}

int32_t PairStore::AppendPairRecord(const WordPairRecord& record) {
    const qint64 n = wholePairRecords(-1);
    if (n >= std::numeric_limits<int32_t>::max())
        throw recordError(pairsName(), n, QStringLiteral("the file is full."));
    refuseUnstorableText(record.nativeText, NativeTextMax, pairsName(), n);
    pairs_.writeRecord(n, encodePairRecord(record));
    return int32_t(n);
}

WordPairRecord PairStore::ReadPairAt(int slot, int k) {
    return ReadPairRecord(ReadIndexEntry(slot, k));
}

void PairStore::ClosePairStore() {
    if (closedByCheck_) return;
    index_.close();
    pairs_.close();
}

bool PairStore::isOpen() const {
    return index_.isOpen() && pairs_.isOpen();
}

qint64 PairStore::pairRecordCount() const {
    return pairs_.isOpen() ? pairs_.byteSize() / PairRecordSize : 0;
}

void PairStore::refuseFullList(int slot, int32_t n) const {
    if (n >= MaxPairs)
        throw StoreError(QStringLiteral("%1, record %2: list slot %3 already holds %4 word pairs, "
                                        "the most a list can hold. Nothing was written.")
                             .arg(indexName())
                             .arg(indexfile::recordOf(slot, 0))
                             .arg(slot)
                             .arg(n));
}

void PairStore::refuseRow(int slot, int row, int32_t n) const {
    if (row < 1 || row > n)
        throw StoreError(QStringLiteral("%1: list slot %2 has no word pair %3; it holds %4. "
                                        "Nothing was written.")
                             .arg(indexName())
                             .arg(slot)
                             .arg(row)
                             .arg(n));
}

int32_t PairStore::AppendPair(int slot, const WordPairRecord& record) {
    const int32_t n = ReadPairCount(slot);
    refuseFullList(slot, n);
    const int32_t r = AppendPairRecord(record);
    // The entry lies beyond the count until the count is written, so a stop in between
    // leaves the list as it was.
    WriteIndexEntry(slot, n + 1, r);
    WritePairCount(slot, n + 1);
    return n + 1;
}

int32_t PairStore::InsertPair(int slot, int row, const WordPairRecord& record) {
    const int32_t n = ReadPairCount(slot);
    refuseFullList(slot, n);
    refuseRow(slot, row, n);
    // Every entry that moves is read (and checked) before the first write, so that a
    // damaged one stops the insertion before it has changed anything.
    QList<int32_t> moving;  // entries row..n
    for (int k = row; k <= n; ++k) moving << ReadIndexEntry(slot, k);
    const auto old = [&](int k) { return moving[k - row]; };
    // The new record is referred to by nothing until its entry is written last.
    const int32_t r = AppendPairRecord(record);
    // Copy the last entry beyond the count and only then raise the count: from here on
    // every shift overwrites an entry that already has a copy one place further down, so
    // a stop at any point shows one pair twice but never loses one.
    WriteIndexEntry(slot, n + 1, old(n));
    WritePairCount(slot, n + 1);
    for (int k = n - 1; k >= row; --k) WriteIndexEntry(slot, k + 1, old(k));
    WriteIndexEntry(slot, row, r);
    return n + 1;
}

int32_t PairStore::RemovePair(int slot, int row) {
    const int32_t n = ReadPairCount(slot);
    refuseRow(slot, row, n);
    QList<int32_t> moving;  // entries row+1..n, read and checked before the first write
    for (int k = row + 1; k <= n; ++k) moving << ReadIndexEntry(slot, k);
    // The first entry moves first: each shift overwrites either the removed pair or one
    // that is still referred to one place further down. Entry n keeps its old value.
    for (int k = row + 1; k <= n; ++k) WriteIndexEntry(slot, k - 1, moving[k - row - 1]);
    WritePairCount(slot, n - 1);
    return n - 1;
}

}  // namespace store
