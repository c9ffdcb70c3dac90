#pragma once
// VDNX.dat (the pair index) and VDBU.dat (the pairs), used by the list editor,
// show and test screens, and the compaction of VDBU.dat.
#include "store/records.h"

#include <QFile>

#include <optional>

namespace store {

// The four-line message shown when the store is damaged.
QString storeDamagedMessage();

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
    void CompactPairFile();

private:
    QFile index_;
    QFile pairs_;
    bool closedByCheck_ = false;
};

}  // namespace store
