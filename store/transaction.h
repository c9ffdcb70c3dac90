// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A change of the store made all at once: record writes to VDLX.dat and VDNX.dat and pair
// records appended to VDBU.dat are staged, then commit() makes them take effect together.
// Through a kill or a power cut at any moment the store afterwards shows either all of the
// change or none of it, never a part; a change left unfinished is completed (or, when it
// never became durable, forgotten) by RecoverStore, which every opening of the store runs.
//
// How: the new pair records are appended beyond every record an entry refers to and made
// durable first. Then a redo journal (czJNL.dat) holding every changed range's bytes
// before and after is written and made durable; then the ranges are written in place and
// made durable; then the journal is deleted. A change that a single sector write carries
// (one index record, a list's count and its new last entry, a list record inside one
// 512-byte sector) needs no journal and is written in place directly.
#include "store/records.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>

#include <cstdint>

namespace store {

class Transaction {
public:
    Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Record n (0 to 100) of VDLX.dat. Refuses a name that cannot be stored.
    void writeListRecord(int n, const ListNameRecord& record);
    void writeListBytes(int n, const QByteArray& bytes);  // 36 bytes
    // Record k (0: the pair count, 1 to 99: the entries) of the index block of `slot`.
    void writeIndexRecord(int slot, int k, int32_t value);
    // Record `recordNo` (0 to 9 999) of VDNX.dat.
    void writeIndexNumber(qint64 recordNo, int32_t value);
    // A pair record to append to VDBU.dat; returns the record number it will have: the
    // number of whole records VDBU.dat holds now, then one more for each further pair.
    int32_t appendPair(const WordPairRecord& record);

    bool isEmpty() const;
    // All or nothing. Files that do not exist yet are first created with their default
    // contents (VDLX.dat: its default records; VDNX.dat: 10 000 zeros; VDBU.dat: empty).
    // Refuses (writing nothing) once damage has been reported.
    void commit();

private:
    int32_t appendBytes(const QByteArray& bytes);
    void createStore();

    QMap<qint64, QByteArray> list_;   // by byte position in VDLX.dat
    QMap<qint64, QByteArray> index_;  // by byte position in VDNX.dat
    QByteArray appended_;
    qint64 pairBase_ =
        -1;  // bytes of the whole records VDBU.dat held when the first pair was staged
};

// Completes or forgets what a stop left unfinished: a change whose journal is complete is
// finished, one whose journal is incomplete was never applied and is forgotten; a
// compaction decided but not installed is installed; temporary files of work that was
// never decided are deleted. A journal or switch file that does not belong to the files
// beside it (they were restored from a backup, say) replaces nothing and is reported as
// damage naming it. Every opening of the store runs it; cheap when there is nothing to do.
void RecoverStore();
// True when a journal or a switch file is waiting for RecoverStore. Writes nothing.
bool recoveryPending();
// Read only: why RecoverStore would refuse the change that is waiting (the message it would
// give), or empty when it would complete or forget it.
QString pendingChangeProblem();
// Every name the store uses in its directory: the three data files, the journal, the
// switch file and the temporaries.
QStringList storeFileNames();

}  // namespace store
