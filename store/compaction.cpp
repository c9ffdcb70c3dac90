// The compaction of VDBU.dat. The new pair file (czTBU.dat) and the new index are written
// whole and flushed to the disk while the store stays as it was. Renaming the new index
// to its switch name decides the change in one step; after that, renames put the new
// files in place of the old ones, and FinishInterruptedCompaction repeats whatever of
// that a stop left undone. So the files always describe the store before or after.
#include "store/indexfile.h"
#include "store/pairstore.h"
#include "store/storeerror.h"

namespace store {
namespace {

constexpr int BlockSize = IndexRecordCount / IndexBlocks;

QString tempPairs() {
    return QLatin1String(CompactTempName);
}
QString tempIndex() {
    return QLatin1String(indexfile::TempName);
}
QString switchIndex() {
    return QLatin1String(indexfile::SwitchName);
}

qint64 entryAt(int slot, int k) {
    return (qint64(slot - 1) * BlockSize + k) * IndexRecordSize;
}

int32_t entryOf(const QByteArray& index, int slot, int k) {
    return indexfile::decodeNumber(index.mid(entryAt(slot, k), IndexRecordSize));
}

void discardTemporaries() {
    // Best effort: what is left is deleted by the next compaction.
    for (const QString& name : {tempPairs(), tempIndex()}) {
        try {
            removeFile(name);
        } catch (...) {
        }
    }
}

}  // namespace

void FinishInterruptedCompaction() {
    if (!fileExists(switchIndex())) return;
    if (fileExists(tempPairs())) {
        replaceFile(tempPairs(), QLatin1String(PairFileName));
        syncWorkingDirectory();
    }
    replaceFile(switchIndex(), QLatin1String(IndexFileName));
    syncWorkingDirectory();
}

void PairStore::CompactPairFile() {
    requireOpen();
    const qint64 records = wholePairRecords(-1);
    indexfile::checkSize(index_, 0);
    QByteArray index = index_.readAll(index_.byteSize());
    // Every count and entry is checked before anything is written.
    for (int slot = 1; slot <= IndexBlocks; ++slot) {
        const int32_t m = entryOf(index, slot, 0);
        indexfile::checkCount(m, slot);
        for (int k = 1; k <= m; ++k) checkEntry(slot, k, entryOf(index, slot, k), records);
    }

    removeFile(tempPairs());
    removeFile(tempIndex());
    try {
        {
            // Read and written whole: the old file once, the new one in one write.
            const QByteArray old = pairs_.readAll(records * PairRecordSize);
            QByteArray compacted;
            qint64 n = 0;
            for (int slot = 1; slot <= IndexBlocks; ++slot) {
                const int32_t m = entryOf(index, slot, 0);
                for (int k = 1; k <= m; ++k, ++n) {
                    const int32_t r = entryOf(index, slot, k);
                    // Decoded and encoded again: a damaged record stops the compaction, and
                    // the unused bytes of the new file are zeros.
                    const WordPairRecord pair = decodePairRecord(
                        old.mid(qint64(r) * PairRecordSize, PairRecordSize), pairs_.fileName(), r);
                    compacted += encodePairRecord(pair);
                    index.replace(entryAt(slot, k), IndexRecordSize,
                                  indexfile::encodeNumber(int32_t(n)));
                }
            }
            RecordFile fresh(tempPairs(), PairRecordSize);
            fresh.create();
            if (!compacted.isEmpty()) fresh.writeAll(compacted);
            fresh.sync();
        }
        {
            RecordFile fresh(tempIndex(), IndexRecordSize);
            fresh.create();
            fresh.writeAll(index);
            fresh.sync();
        }
        // The new pair file's name must be on disk before the switch is decided: a next
        // open that finds the decision but no czTBU.dat takes it as already installed.
        syncWorkingDirectory();
        replaceFile(tempIndex(), switchIndex());
    } catch (...) {
        // A rename that reports a failure may still have happened; then the switch is
        // decided and must go on, and czTBU.dat must not be deleted.
        if (!fileExists(switchIndex())) {
            discardTemporaries();
            throw;
        }
    }

    // Decided: the old files must not be used again, whatever fails from here on.
    index_.close();
    pairs_.close();
    try {
        syncWorkingDirectory();
        FinishInterruptedCompaction();
        index_.open();
        pairs_.open();
    } catch (const StoreError& e) {
        index_.close();
        pairs_.close();
        throw StoreError(e.text() +
                         QStringLiteral(" The word pair files were closed; the compaction of %1 "
                                        "will be completed when a list is opened again.")
                             .arg(QLatin1String(PairFileName)));
    }
}

}  // namespace store
