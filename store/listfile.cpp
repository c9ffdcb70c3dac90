#include "store/listfile.h"

#include "store/indexfile.h"
#include "store/pairstore.h"
#include "store/storeerror.h"

namespace store {
namespace {

// A new VDLX.dat is built under this name and then renamed, so that a program killed
// while creating it never leaves a short list file behind.
const char* const ListTempName = "czTLX.tmp";

constexpr qint64 ListFileBytes = qint64(ListRecordCount) * ListRecordSize;

QByteArray defaultListFile() {
    QByteArray bytes;
    bytes.reserve(ListFileBytes);
    for (int n = 0; n < ListRecordCount; ++n) {
        ListNameRecord r{QStringLiteral("empty"), -1};
        if (n == 0) r = {QStringLiteral("ici mNTAL"), 1};
        if (n == 1) r = {QStringLiteral("First list"), 1};
        bytes += encodeListRecord(r);
    }
    return bytes;
}

}  // namespace

ListFile::ListFile() : file_(QLatin1String(ListFileName), ListRecordSize) {}

ListFile::~ListFile() = default;

bool ListFile::OpenListFile() {
    if (fileExists(file_.fileName())) {
        file_.open();
        return false;
    }
    {
        RecordFile fresh(QLatin1String(ListTempName), ListRecordSize);
        fresh.create();
        fresh.writeAll(defaultListFile());
        fresh.sync();
    }
    replaceFile(QLatin1String(ListTempName), file_.fileName());
    syncWorkingDirectory();
    file_.open();
    return true;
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
    return decodeListRecord(file_.readRecord(n), file_.fileName(), n);
}

void ListFile::WriteListRecord(int n, const ListNameRecord& record) {
    checkListRecord(file_, n);
    refuseUnstorableText(record.name, ListNameMax, file_.fileName(), n);
    file_.writeRecord(n, encodeListRecord(record));
}

void ListFile::CloseListFile() {
    file_.close();
}

bool ListFile::isOpen() const {
    return file_.isOpen();
}

std::optional<int32_t> PeekPairCount(int slot) {
    FinishInterruptedCompaction();
    if (!fileExists(QLatin1String(IndexFileName))) return std::nullopt;
    RecordFile index(QLatin1String(IndexFileName), IndexRecordSize);
    index.openReadOnly();
    return indexfile::readCount(index, slot);
}

void ResetPairCount(int slot) {
    // A switch left half done must be finished first, or it would later undo this write.
    FinishInterruptedCompaction();
    if (!fileExists(QLatin1String(IndexFileName))) return;
    RecordFile index(QLatin1String(IndexFileName), IndexRecordSize);
    index.open();
    indexfile::writeCount(index, slot, 0);
}

}  // namespace store
