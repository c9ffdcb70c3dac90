// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/indexfile.h"

#include "store/records.h"
#include "store/storeerror.h"

#include <QtEndian>

namespace store::indexfile {
namespace {
// Maps a list slot and an entry number to a record of the index file, and stores numbers there in
// little-endian form. An access first computes the record number, which refuses a bad slot or
// entry, then has the file's size checked, and only then touches the record. Nothing is kept
// between calls; the caller owns the open file. Each slot has one block of this many records, with
// its pair count first.
constexpr int BlockSize = IndexRecordCount / IndexBlocks;
}

QByteArray encodeNumber(int32_t value) {
    QByteArray bytes(IndexRecordSize, '\0');
    qToLittleEndian<qint32>(value, bytes.data());
    return bytes;
}

int32_t decodeNumber(const QByteArray& bytes) {
    return qFromLittleEndian<qint32>(bytes.constData());
}

qint64 recordOf(int slot, int k) {
    if (slot < 1 || slot > IndexBlocks)
        throw StoreError(QStringLiteral("%1: there is no list slot %2; slots run from 1 to %3.")
                             .arg(QLatin1String(IndexFileName))
                             .arg(slot)
                             .arg(IndexBlocks));
    if (k < 0 || k > MaxPairs)
        throw StoreError(QStringLiteral("%1: a list has no pair %2; pairs run from 1 to %3.")
                             .arg(QLatin1String(IndexFileName))
                             .arg(k)
                             .arg(MaxPairs));
    // Slots count from 1 but blocks from 0: slot 3, entry 5 is record 2 * 100 + 5 = 205, and slot
    // 100, entry 99 is 9999, the last one.
    return qint64(slot - 1) * BlockSize + k;
}

void checkSize(const RecordFile& file, qint64 recordNo) {
    const qint64 size = file.byteSize();
    const qint64 full = qint64(IndexRecordCount) * IndexRecordSize;
    // The whole file must be there, even when the wanted record lies before its end; `recordNo`
    // serves only the message.
    if (size < full)
        throw damagedRecord(
            file.fileName(), recordNo,
            QStringLiteral("the file holds only %1 bytes instead of %2.").arg(size).arg(full));
}

int32_t countOf(int32_t stored) {
    // Dropping the high half first makes 65636 read as 100, which checkCount refuses.
    return static_cast<int16_t>(static_cast<uint32_t>(stored) & 0xFFFFu);
}

int32_t checkCount(int32_t stored, int slot) {
    const int32_t n = countOf(stored);
    // A negative count passes; callers have to expect one.
    if (n > MaxPairs)
        throw damagedRecord(QLatin1String(IndexFileName), recordOf(slot, 0),
                            QStringLiteral("list slot %1 is said to hold %2 word pairs, but a list "
                                           "holds at most %3.")
                                .arg(slot)
                                .arg(n)
                                .arg(MaxPairs));
    return n;
}

int32_t readEntry(RecordFile& file, int slot, int k) {
    const qint64 recordNo = recordOf(slot, k);
    checkSize(file, recordNo);
    return decodeNumber(file.readRecord(recordNo));
}

void writeEntry(RecordFile& file, int slot, int k, int32_t r) {
    const qint64 recordNo = recordOf(slot, k);
    checkSize(file, recordNo);
    file.writeRecord(recordNo, encodeNumber(r));
}

int32_t readCount(RecordFile& file, int slot) {
    return checkCount(readEntry(file, slot, 0), slot);
}

void writeCount(RecordFile& file, int slot, int32_t n) {
    // Tested before the write, so no count that readCount would refuse is stored through here.
    if (n < 0 || n > MaxPairs)
        throw StoreError(QStringLiteral("%1, record %2: a list cannot hold %3 word pairs; it "
                                        "holds 0 to %4.")
                             .arg(QLatin1String(IndexFileName))
                             .arg(recordOf(slot, 0))
                             .arg(n)
                             .arg(MaxPairs));
    writeEntry(file, slot, 0, n);
}

}  // namespace store::indexfile
