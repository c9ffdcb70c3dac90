// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/inspect.h"

#include "store/filelayer.h"
#include "store/indexfile.h"
#include "store/journal.h"
#include "store/listfile.h"
#include "store/records.h"
#include "store/storeerror.h"
#include "store/transaction.h"

#include <QHash>
#include <QtEndian>

#include <array>

namespace store {
namespace {

// Checks the list file, the index and the pair file against each other and gathers what is wrong
// as findings instead of stopping at the first error. The list file comes first, because it tells
// which index blocks are in use; the pair file's record count comes next, because index entries
// are judged by it; then the index is walked block by block, and the pair records it refers to are
// read and checked. Errors thrown on the way are caught and become findings, so one bad record
// does not hide the next.
constexpr qint64 ListFileBytes = qint64(ListRecordCount) * ListRecordSize;
constexpr qint64 IndexFileBytes = qint64(IndexRecordCount) * IndexRecordSize;

// The file read whole (at most `limit` bytes); a finding when it cannot be.
std::optional<QByteArray> readWhole(const QString& name, qint64 limit, QList<Finding>& out) {
    // A missing file gives nullopt without a finding; one that cannot be read gives nullopt with
    // one.
    if (!fileExists(name)) return std::nullopt;
    try {
        RecordFile f(name, 1);
        f.openReadOnly();
        // Bytes past `limit` are ignored, and a short file comes back short, so callers must
        // compare the size before they pick numbers out of it.
        return f.readAll(std::min(f.byteSize(), limit));
    } catch (const StoreError& e) {
        out << Finding{name, -1, e.text(), true};
        return std::nullopt;
    }
}

// Does no bounds check: four bytes must exist from `at` on.
int32_t numberAt(const QByteArray& b, qint64 at) {
    return qFromLittleEndian<qint32>(b.constData() + at);
}

}  // namespace

QList<Finding> InspectStore() {
    // Stands before the first read and lasts for the whole call, so that damage errors raised and
    // caught below leave the damage latch alone.
    damage::InspectionScope quiet;
    QList<Finding> out;
    const QString listName = QLatin1String(ListFileName);
    const QString indexName = QLatin1String(IndexFileName);
    const QString pairsName = QLatin1String(PairFileName);

    for (const char* waiting : {journal::Name, journal::OldSwitchName})
        if (fileExists(QLatin1String(waiting)))
            out << Finding{QLatin1String(waiting), -1,
                           QStringLiteral("an unfinished change is waiting; the program completes "
                                          "it when it next opens the lists, or reports it when it "
                                          "does not belong to the files beside it."),
                           true};

    // Which slots the lists use; all of them when VDLX.dat cannot tell.
    std::array<bool, IndexBlocks + 1> used;
    // Stays this way when the list file is missing, unreadable or short, or has a bad count or
    // slot number, so that damage is then reported as in use rather than played down. Slot numbers
    // index the array directly; element 0 is spare.
    used.fill(true);
    if (const auto list = readWhole(listName, ListFileBytes, out)) {
        if (list->size() < ListFileBytes) {
            out << Finding{listName, -1,
                           QStringLiteral("the file holds only %1 bytes instead of %2.")
                               .arg(list->size())
                               .arg(ListFileBytes),
                           true};
        } else {
            // Record 0 is the header, and the number in its last four bytes, 32 to 35, is the
            // count of lists.
            const int32_t count = numberAt(*list, 32);
            if (count < 0 || count > MaxLists) {
                out << Finding{listName, 0,
                               QStringLiteral("it says it holds %1 lists, but it holds 0 to %2.")
                                   .arg(count)
                                   .arg(MaxLists),
                               true};
            } else {
                // Collected apart from `used`, which it replaces only if every slot number could
                // be read as a valid one.
                std::array<bool, IndexBlocks + 1> mine{};
                QHash<int32_t, int> positionOf;
                bool sound = true;
                for (int p = 1; p <= count; ++p) {
                    const QByteArray rec = list->mid(qint64(p) * ListRecordSize, ListRecordSize);
                    try {
                        // Called only for the error it may throw; a record refused here still has
                        // its slot number looked at below.
                        decodeListRecord(rec, listName, p);
                    } catch (const StoreError& e) {
                        out << Finding{listName, p, e.text(), true};
                    }
                    const int32_t slot = numberAt(rec, 32);
                    if (slot < 1 || slot > MaxLists) {
                        out << Finding{listName, p,
                                       QStringLiteral("the list has the slot number %1, but slot "
                                                      "numbers run from 1 to %2.")
                                           .arg(slot)
                                           .arg(MaxLists),
                                       true};
                        // The block this list meant is unknown, so no block can be called unused
                        // any more.
                        sound = false;
                        continue;
                    }
                    if (positionOf.contains(slot))
                        out << Finding{listName, p,
                                       QStringLiteral("the list has the slot number %1, which the "
                                                      "list in record %2 has too.")
                                           .arg(slot)
                                           .arg(positionOf[slot]),
                                       true};
                    // Overwrites an earlier position: if records 2, 5 and 7 all have slot 4, the
                    // finding for 5 names record 2 and the one for 7 names record 5.
                    positionOf.insert(slot, p);
                    mine[size_t(slot)] = true;
                }
                if (sound) used = mine;
            }
        }
    }

    qint64 records = 0;
    RecordFile pairs(pairsName, PairRecordSize);
    if (fileExists(pairsName)) {
        try {
            pairs.openReadOnly();
            // The division drops an incomplete record at the end. If the file is missing or fails
            // to open, the count stays 0, so every entry of the index is out of range below and no
            // read from the closed file is tried.
            records = pairs.byteSize() / PairRecordSize;
        } catch (const StoreError& e) {
            out << Finding{pairsName, -1, e.text(), true};
        }
    }
    const auto index = readWhole(indexName, IndexFileBytes, out);
    if (!index) return out;
    if (index->size() < IndexFileBytes) {
        out << Finding{indexName, -1,
                       QStringLiteral("the file holds only %1 bytes instead of %2.")
                           .arg(index->size())
                           .arg(IndexFileBytes),
                       true};
        return out;
    }
    // Maps a pair record to the slot and entry that claimed it first; later claims are reported
    // against that one and do not replace it.
    QHash<int32_t, QPair<int, int>> referredBy;
    for (int slot = 1; slot <= IndexBlocks; ++slot) {
        const bool inUse = used[size_t(slot)];
        // For slot 3 the count is record 200, at byte 800 of the image when records are 4 bytes
        // long; the block's entries follow it.
        const qint64 at = indexfile::recordOf(slot, 0);
        // Uses countOf and not readCount, which would throw; a negative count simply leaves the
        // entry loop below with nothing to do.
        const int32_t n = indexfile::countOf(numberAt(*index, at * IndexRecordSize));
        if (n > MaxPairs) {
            out << Finding{indexName, at,
                           QStringLiteral("list slot %1 is said to hold %2 word pairs, but a list "
                                          "holds at most %3.")
                               .arg(slot)
                               .arg(n)
                               .arg(MaxPairs),
                           inUse};
            // With an impossible count there is no telling which entries are real, so the block's
            // entries are left out.
            continue;
        }
        for (int k = 1; k <= n; ++k) {
            const int32_t r = numberAt(*index, (at + k) * IndexRecordSize);
            // Must come before the read below, which turns `r` into a file offset.
            if (r < 0 || r >= records) {
                out << Finding{indexName, at + k,
                               QStringLiteral("word pair %1 of list slot %2 is said to be record "
                                              "%3 of VDBU.dat, which holds %4 records.")
                                   .arg(k)
                                   .arg(slot)
                                   .arg(r)
                                   .arg(records),
                               inUse};
                continue;
            }
            if (referredBy.contains(r))
                out << Finding{indexName, at + k,
                               QStringLiteral("word pair %1 of list slot %2 is record %3 of "
                                              "VDBU.dat, which word pair %4 of list slot %5 is "
                                              "too; a record belongs to one entry at most.")
                                   .arg(k)
                                   .arg(slot)
                                   .arg(r)
                                   .arg(referredBy[r].second)
                                   .arg(referredBy[r].first),
                               inUse};
            else
                referredBy.insert(r, {slot, k});
            // A record with two claims is read again for the second, so a problem in it is listed
            // once per entry, each time with that slot's `inUse`.
            QByteArray rec(PairRecordSize, '\0');
            try {
                // Widening `r` first keeps the offset from overflowing 32 bits.
                if (pairs.readUpTo(qint64(r) * PairRecordSize, rec.data(), PairRecordSize) !=
                    PairRecordSize)
                    continue;
            } catch (const StoreError& e) {
                out << Finding{pairsName, r, e.text(), inUse};
                continue;
            }
            // Returns the problem as text, empty when there is none, so nothing has to be caught
            // here.
            const QString problem = pairRecordProblem(rec.constData());
            if (!problem.isEmpty()) out << Finding{pairsName, r, problem, inUse};
        }
    }
    return out;
}

}  // namespace store
