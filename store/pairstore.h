// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// VDNX.dat (the pair index) and VDBU.dat (the pairs), used by the list editor,
// show and test screens, and the compaction of VDBU.dat.
#include "store/filelayer.h"
#include "store/records.h"

#include <QFile>

#include <optional>

namespace store {

// The four-line message shown when the store is damaged.
QString storeDamagedMessage();

// Completes what a stop left unfinished (RecoverStore, store/transaction.h); kept under
// its old name for its callers.
void FinishInterruptedCompaction();

class PairStore {
public:
    PairStore();
    ~PairStore();
    PairStore(const PairStore&) = delete;
    PairStore& operator=(const PairStore&) = delete;

    // Opens both files of the working directory, creating whichever is missing, and
    // finishes or forgets a change or compaction that was interrupted.
    void OpenPairStore();
    // Opens both files for reading only: creates nothing, recovers nothing (refuses when
    // a change is waiting to be completed). A missing file reads as empty.
    void OpenPairStoreReadOnly();
    // The pair count of `slot` (as ReadPairCount); nullopt when the store is damaged (an
    // empty VDBU.dat under a count of 1 or more): then the damage has been reported
    // through the damage handler (the program shows the store-damaged box and ends),
    // both files are closed and the store is marked closed.
    std::optional<int32_t> CheckPairStore(int slot);
    bool closedByCheck() const;

    // The signed low 16 bits of the count record, so possibly negative (a list of no
    // pairs); a low half over 99 is damage.
    int32_t ReadPairCount(int slot);
    void WritePairCount(int slot, int32_t n);
    int32_t ReadIndexEntry(int slot, int k);
    void WriteIndexEntry(int slot, int k, int32_t r);
    WordPairRecord ReadPairRecord(int32_t r);
    int32_t AppendPairRecord(const WordPairRecord& record);
    WordPairRecord ReadPairAt(int slot, int k);
    // Closes both files; does nothing once CheckPairStore has closed them.
    void ClosePairStore();
    bool isOpen() const;
    qint64 pairRecordCount() const;

    // Rewrites VDBU.dat to hold exactly the pairs the index refers to, in index order,
    // copying the records as they are. The new pair file is written under a temporary
    // name and the change of the index goes through a journal, so that a stop or a power
    // cut at any moment leaves either the old store or the new one. A damaged block that
    // no list of VDLX.dat uses is emptied; damage in a list's block refuses the compaction.
    // A store that is compact already is left as it is.
    void CompactPairFile();
    // The same compaction, made later: by RunScheduledCompaction, or first thing in the
    // next use of this store (any read or change, closing, reopening), so that nothing
    // sees the store before it. The change before it is already durable, so a cut in
    // between loses nothing; the screen is drawn without waiting for the syncs.
    void ScheduleCompaction();
    void RunScheduledCompaction();
    bool compactionScheduled() const;

    // The list editor's three changes of a list, each one transaction (store/
    // transaction.h): after a kill or a power cut the list shows all of the change or
    // none of it. Each ends with the same bytes in both files as the editor's own steps.
    // Each refuses, writing nothing, a full list, a row outside the list, or a list whose
    // entries or pairs are damaged, and returns the new pair count.
    // Appends the pair at the end of the list.
    int32_t AppendPair(int slot, const WordPairRecord& record);
    // Inserts the pair at `row` (1 to the pair count); the pairs from there move down.
    int32_t InsertPair(int slot, int row, const WordPairRecord& record);
    // Removes the pair at `row`; its record stays in VDBU.dat until the next compaction.
    int32_t RemovePair(int slot, int row);

private:
    void requireOpen() const;
    void checkList(int slot, int32_t n);
    void openFiles(bool readOnly);
    qint64 wholePairRecords(qint64 forRecord) const;
    void checkEntry(int slot, int k, qint64 r, qint64 records) const;
    void refuseFullList(int slot, int32_t n) const;
    void refuseRow(int slot, int row, int32_t n) const;

    RecordFile index_;
    RecordFile pairs_;
    bool closedByCheck_ = false;
    bool compactionScheduled_ = false;
    bool readOnly_ = false;
    bool indexMissing_ = false;  // read-only, no VDNX.dat: every list is empty
    bool pairsMissing_ = false;  // read-only, no VDBU.dat: no records
};

}  // namespace store
