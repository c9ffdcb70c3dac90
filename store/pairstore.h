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

// Completes a compaction whose switch to the new files was decided but not finished
// (the program was stopped or a rename failed). OpenPairStore, PeekPairCount and
// ResetPairCount call it first; a compaction stopped before that point has left only
// temporary files, which the next compaction deletes.
void FinishInterruptedCompaction();

class PairStore {
public:
    PairStore();
    ~PairStore();
    PairStore(const PairStore&) = delete;
    PairStore& operator=(const PairStore&) = delete;

    // Opens both files of the working directory, creating whichever is missing, and
    // finishes or undoes a compaction that was interrupted.
    void OpenPairStore();
    // The pair count of `slot`; nullopt when the store is damaged (an empty VDBU.dat
    // under a count of 1 or more): then the damage message has been shown in an error
    // box, both files are closed, the store is marked closed and the program is ending.
    std::optional<int32_t> CheckPairStore(int slot);
    bool closedByCheck() const;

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

    // Rewrites VDBU.dat to hold exactly the pairs the index refers to, in index order.
    // The new pair file and the new index are written whole under temporary names and
    // then take the place of the old ones, so that a stop at any moment leaves either
    // the old store or the new one.
    void CompactPairFile();

    // The list editor's three changes of a list. Each ends with the same bytes in both
    // files as the editor's own steps, but orders its writes so that a stop between
    // any two of them loses no pair of the list (one may show twice for a moment).
    // Each refuses, writing nothing, a full list or a row outside the list, and returns
    // the new pair count.
    // Appends the pair at the end of the list.
    int32_t AppendPair(int slot, const WordPairRecord& record);
    // Inserts the pair at `row` (1 to the pair count); the pairs from there move down.
    int32_t InsertPair(int slot, int row, const WordPairRecord& record);
    // Removes the pair at `row`; its record stays in VDBU.dat until the next compaction.
    int32_t RemovePair(int slot, int row);

private:
    void requireOpen() const;
    qint64 wholePairRecords(qint64 forRecord) const;
    void checkEntry(int slot, int k, qint64 r, qint64 records) const;
    void refuseFullList(int slot, int32_t n) const;
    void refuseRow(int slot, int row, int32_t n) const;

    RecordFile index_;
    RecordFile pairs_;
    bool closedByCheck_ = false;
};

}  // namespace store
