// SPDX-License-Identifier: GPL-3.0-or-later
// The compaction of VDBU.dat. The records the index refers to are copied as they are, in
// index order, into a new pair file (czTBU.dat) that is made durable while the store stays
// as it was. A journal (czJNL.dat) then records the index entries before and after and a
// checksum of the new pair file: from the moment it is durable the change is decided, and
// RecoverStore completes it after a stop, or refuses it when the files beside it are not
// the ones it was made for. Then the new pair file is renamed into place, the new entries
// are written into VDNX.dat in place, and the journal is deleted.
#include "store/indexfile.h"
#include "store/journal.h"
#include "store/listfile.h"
#include "store/pairstore.h"
#include "store/storeerror.h"
#include "store/transaction.h"

#include <QtEndian>

#include <array>

namespace store {
namespace {

constexpr int BlockSize = IndexRecordCount / IndexBlocks;

QString pairsName() {
    return QLatin1String(PairFileName);
}
QString indexName() {
    return QLatin1String(IndexFileName);
}

qint64 entryAt(int slot, int k) {
    return (qint64(slot - 1) * BlockSize + k) * IndexRecordSize;
}

int32_t entryOf(const QByteArray& index, int slot, int k) {
    return qFromLittleEndian<qint32>(index.constData() + entryAt(slot, k));
}

void setEntry(QByteArray& index, int slot, int k, int32_t v) {
    qToLittleEndian<qint32>(v, index.data() + entryAt(slot, k));
}

// The slots the lists of VDLX.dat use. When VDLX.dat cannot tell (missing, or not a list
// file the menu could read), every slot counts as used, so that no damage is passed over.
std::array<bool, IndexBlocks + 1> usedSlots() {
    std::array<bool, IndexBlocks + 1> all;
    all.fill(true);
    if (!fileExists(QLatin1String(ListFileName))) return all;
    try {
        damage::InspectionScope quiet;
        ListFile lists;
        lists.OpenListFileReadOnly();
        const int32_t count = lists.ReadListRecord(0).number;
        if (count < 0 || count > MaxLists) return all;
        std::array<bool, IndexBlocks + 1> used;
        used.fill(false);
        for (int p = 1; p <= count; ++p) {
            const int32_t slot = lists.ReadListRecord(p).number;
            if (slot < 1 || slot > MaxLists) return all;
            used[size_t(slot)] = true;
        }
        return used;
    } catch (const StoreError&) {
        return all;
    }
}

}  // namespace

void PairStore::CompactPairFile() {
    compactionScheduled_ = false;
    requireOpen();
    damage::refuseIfLatched();
    const qint64 pairBytes = pairs_.byteSize();
    const qint64 records = pairBytes / PairRecordSize;
    indexfile::checkSize(index_, 0);
    const QByteArray index = index_.readAll(qint64(IndexRecordCount) * IndexRecordSize);
    const std::array<bool, IndexBlocks + 1> used = usedSlots();

    // Every count and entry is checked before anything is written. A damaged block that
    // no list uses is emptied (its count set to 0) rather than copied: its entries would
    // point into the new file at pairs that are not its own, and a list created later in
    // that slot would show them.
    std::array<bool, IndexBlocks + 1> dropped{};
    const auto soundBlock = [&](int slot) {
        if (!indexfile::countIsSound(entryOf(index, slot, 0))) {
            if (used[size_t(slot)]) indexfile::checkCount(entryOf(index, slot, 0), slot);
            return false;
        }
        const int32_t m = indexfile::pairsIn(indexfile::countOf(entryOf(index, slot, 0)));
        for (int k = 1; k <= m; ++k) {
            const int32_t r = entryOf(index, slot, k);
            if (r >= 0 && r < records) continue;
            if (used[size_t(slot)]) checkEntry(slot, k, r, records);
            return false;
        }
        return true;
    };
    for (int slot = 1; slot <= IndexBlocks; ++slot) dropped[size_t(slot)] = !soundBlock(slot);

    // The records, read in few bounded reads and checked as a read of them would be.
    QByteArray copied;
    for (;;) {
        std::vector<int32_t> numbers;
        for (int slot = 1; slot <= IndexBlocks; ++slot) {
            if (dropped[size_t(slot)]) continue;
            const int32_t m = indexfile::pairsIn(indexfile::countOf(entryOf(index, slot, 0)));
            for (int k = 1; k <= m; ++k) numbers.push_back(entryOf(index, slot, k));
        }
        copied = journal::gatherRecords(pairs_, numbers);
        bool again = false;
        size_t at = 0;
        for (int slot = 1; slot <= IndexBlocks && !again; ++slot) {
            if (dropped[size_t(slot)]) continue;
            const int32_t m = indexfile::pairsIn(indexfile::countOf(entryOf(index, slot, 0)));
            for (int k = 1; k <= m; ++k, ++at) {
                const QString problem =
                    pairRecordProblem(copied.constData() + qint64(at) * PairRecordSize);
                if (problem.isEmpty()) continue;
                if (used[size_t(slot)]) throw damagedRecord(pairsName(), numbers[at], problem);
                dropped[size_t(slot)] = true;
                again = true;
                break;
            }
        }
        if (!again) break;
    }

    QByteArray renumbered = index;
    int32_t n = 0;
    for (int slot = 1; slot <= IndexBlocks; ++slot) {
        if (dropped[size_t(slot)]) {
            setEntry(renumbered, slot, 0, 0);
            continue;
        }
        const int32_t m = indexfile::pairsIn(indexfile::countOf(entryOf(index, slot, 0)));
        for (int k = 1; k <= m; ++k) setEntry(renumbered, slot, k, n++);
    }
    // Compact already: the new files would be the old ones byte for byte.
    if (renumbered == index && copied.size() == pairBytes) return;

    const QString tempPairs = QLatin1String(CompactTempName);
    removeFile(tempPairs, pairsName());
    journal::Journal j;
    try {
        RecordFile fresh(tempPairs, PairRecordSize, pairsName());
        fresh.create();
        if (!copied.isEmpty()) fresh.writeAll(copied);
        // The disk starts on the new file while the journal is made.
        fresh.startWriteback();
        j.kind = journal::Kind::Compaction;
        j.pairBytesBefore = pairBytes;
        j.pairBytesAfter = copied.size();
        j.pairCrc = journal::crc32(copied.constData(), copied.size());
        j.fileCrc[journal::IndexFileId] = journal::crc32(index.constData(), index.size());
        j.ranges = journal::differences(journal::IndexFileId, index, renumbered);
        fresh.sync();
        fresh.close();
        journal::write(j, indexName());
    } catch (const StoreError&) {
        for (const char* name : {CompactTempName, journal::Name}) {
            try {
                removeFile(QLatin1String(name), pairsName());
            } catch (const StoreError&) {
            }
        }
        throw;
    }

    // Decided: from here on a stop is completed by RecoverStore.
    try {
        replaceFile(tempPairs, pairsName());
        syncWorkingDirectory(pairsName());
        // One write from the first changed byte to the last: the bytes between are the
        // index's own, so the file ends as the ranges leave it.
        if (!j.ranges.isEmpty()) {
            const qint64 from = j.ranges.first().offset;
            const qint64 to = j.ranges.last().offset + j.ranges.last().after.size();
            index_.writeBytes(from, renumbered.constData() + from, to - from);
        }
        index_.sync();
        removeFile(QLatin1String(journal::Name), indexName());
        pairs_.open();
    } catch (const StoreError& e) {
        index_.close();
        pairs_.close();
        try {
            RecoverStore();
            index_.open();
            pairs_.open();
            return;
        } catch (const StoreError&) {
        }
        index_.close();
        pairs_.close();
        throw StoreError(e.text() +
                         QStringLiteral(" The word pair files were closed; the compaction of %1 "
                                        "will be completed when a list is opened again.")
                             .arg(pairsName()));
    }
}

}  // namespace store
