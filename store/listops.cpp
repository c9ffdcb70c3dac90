// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/listops.h"

#include <vector>
#include "store/cp1252.h"
#include "store/filelayer.h"
#include "store/indexfile.h"
#include "store/storeerror.h"
#include "store/transaction.h"

namespace store::listops {
namespace {

// Reads the lists and changes them straight on the files, keeping nothing in memory between calls.
// A list has two numbers: its position, which is its record in VDLX.dat and shifts when an earlier
// list is deleted, and its slot, which picks its block of VDNX.dat and stays the same. Every
// change starts from a fresh, checked copy of the list records, makes its refusals while nothing
// is staged, and then stages all its writes in one Transaction that ends in commit. The header
// record holds the number of lists, so a change of that number stages the header as well.
QString listName() {
    return QLatin1String(ListFileName);
}

// The cast comes first so that the product is computed in 64 bits; 101 records of 36 bytes make
// 3636.
constexpr qint64 ListFileBytes = qint64(ListRecordCount) * ListRecordSize;

// The header is not kept in `records`, so the list in file record p is records[p - 1].
struct Lists {
    bool exists = false;
    QList<ListNameRecord> records;  // records 1..count
};

// The list records, refused as damage where the menu would refuse them.
Lists readListFile() {
    Lists lists;
    // A missing list file is an empty store, not an error, so AddLists and CreateList can start
    // from nothing.
    if (!fileExists(listName())) return lists;
    lists.exists = true;
    RecordFile file(listName(), ListRecordSize);
    file.openReadOnly();
    // One size test covers every read in the loop below. A file longer than its 101 records
    // passes.
    if (file.byteSize() < ListFileBytes)
        throw damagedRecord(listName(), 0,
                            QStringLiteral("the file holds only %1 bytes instead of %2.")
                                .arg(file.byteSize())
                                .arg(ListFileBytes));
    const ListNameRecord head = decodeListRecord(file.readRecord(0), listName(), 0);
    // This number bounds the loop that follows, so it is checked before a list record is read.
    if (head.number < 0 || head.number > MaxLists)
        throw damagedRecord(listName(), 0,
                            QStringLiteral("it says it holds %1 lists, but it holds 0 to %2.")
                                .arg(head.number)
                                .arg(MaxLists));
    // Indexed by slot; 0 means not seen yet, which works because positions start at 1. If records
    // 2 and 5 both have slot 7, element 7 is 2 when p reaches 5, and the message can name record
    // 2.
    std::vector<int> positionOfSlot(MaxLists + 1, 0);
    for (int p = 1; p <= head.number; ++p) {
        const ListNameRecord r = decodeListRecord(file.readRecord(p), listName(), p);
        // Has to come before the lookup below, which uses the number as an index.
        if (r.number < 1 || r.number > MaxLists)
            throw damagedRecord(listName(), p,
                                QStringLiteral("the list \"%1\" has the slot number %2, but slot "
                                               "numbers run from 1 to %3.")
                                    .arg(r.name)
                                    .arg(r.number)
                                    .arg(MaxLists));
        // Two lists in one slot would share a count and entries, so changing one would change the
        // other.
        if (positionOfSlot[r.number] != 0)
            throw damagedRecord(listName(), p,
                                QStringLiteral("the list \"%1\" has the slot number %2, which the "
                                               "list in record %3 has too.")
                                    .arg(r.name)
                                    .arg(r.number)
                                    .arg(positionOfSlot[r.number]));
        positionOfSlot[r.number] = p;
        lists.records.append(r);
    }
    return lists;
}

// The pair counts of every slot; all 0 without VDNX.dat. A count that cannot be is damage
// in a slot of `records`; in a slot no list uses it is given as it reads (a new list there
// gets its count written afresh).
std::vector<int32_t> readCounts(const QList<ListNameRecord>& records) {
    std::vector<int32_t> counts(IndexBlocks + 1, 0);
    if (!fileExists(QLatin1String(IndexFileName))) return counts;
    std::vector<bool> used(IndexBlocks + 1, false);
    for (const ListNameRecord& r : records)
        if (r.number >= 1 && r.number <= IndexBlocks) used[r.number] = true;
    RecordFile index(QLatin1String(IndexFileName), IndexRecordSize);
    index.openReadOnly();
    // A stored -1 reads as 0 in a used slot but stays -1 in an unused one, and 120 is refused in a
    // used slot but returned as 120 in an unused one. CreateList relies on this to notice a
    // leftover count that is not 0.
    for (int slot = 1; slot <= IndexBlocks; ++slot)
        counts[slot] = used[slot] ? std::max<int32_t>(0, indexfile::readCount(index, slot))
                                  : indexfile::countOf(indexfile::readEntry(index, slot, 0));
    return counts;
}

// With slots 1, 2 and 4 taken the result is 3. The extra element at MaxLists + 1 is never marked,
// so the search ends even when every slot is taken; callers refuse a full store first and so get a
// slot within 1..MaxLists.
int smallestFreeSlot(const QList<ListNameRecord>& records) {
    std::vector<bool> used(MaxLists + 2, false);
    for (const ListNameRecord& r : records)
        if (r.number >= 1 && r.number <= MaxLists) used[r.number] = true;
    int slot = 1;
    while (used[slot]) ++slot;
    return slot;
}

// A name of exactly ListNameMax characters passes. Callers run this before they stage anything,
// which is what makes "Nothing was written" true.
void refuseName(const QString& name) {
    if (name.size() > ListNameMax)
        throw StoreError(QStringLiteral("The list name \"%1\" has %2 characters; at most %3 fit. "
                                        "Nothing was written.")
                             .arg(name)
                             .arg(name.size())
                             .arg(ListNameMax));
    if (!cp1252CanEncode(name))
        throw StoreError(QStringLiteral("The list name \"%1\" holds a character that cannot be "
                                        "stored; only Western European letters can. Nothing was "
                                        "written.")
                             .arg(name));
}

// `count` is the total after the change, not the number being added: a list of 95 pairs can take 4
// more, but 5 would make 100 and are refused.
void refusePairs(const QString& what, int count) {
    if (count > MaxPairs)
        throw StoreError(QStringLiteral("%1 would hold %2 word pairs; a list holds at most %3. "
                                        "Nothing was written.")
                             .arg(what)
                             .arg(count)
                             .arg(MaxPairs));
}

void refuseNative(const WordPairRecord& pair) {
    if (pair.nativeText.size() > NativeTextMax || !cp1252CanEncode(pair.nativeText))
        throw StoreError(QStringLiteral("The native word \"%1\" cannot be stored: at most %2 "
                                        "Western European characters fit. Nothing was written.")
                             .arg(pair.nativeText)
                             .arg(NativeTextMax));
}

// The header has the same layout as a list record: the filler word takes the place of the name and
// the number of lists takes the place of the slot.
ListNameRecord header(const char* filler, int count) {
    return {QLatin1String(filler), count};
}

}  // namespace

QList<ListInfo> ReadLists() {
    const Lists lists = readListFile();
    // Without lists the index is not opened at all, so damage in it does not stop an empty menu
    // from being read.
    const std::vector<int32_t> counts =
        lists.records.isEmpty() ? std::vector<int32_t>{} : readCounts(lists.records);
    QList<ListInfo> out;
    for (int p = 1; p <= lists.records.size(); ++p) {
        const ListNameRecord& r = lists.records[p - 1];
        // Indexing by r.number needs no test here, because readListFile has refused slots outside
        // 1..MaxLists.
        out.append({p, r.number, counts[r.number], r.name});
    }
    return out;
}

// Follows the slot's entries 1..n to their records in VDBU.dat. VDLX.dat is not consulted, so
// whether a list uses the slot makes no difference.
QList<WordPairRecord> ReadListPairs(int slot) {
    QList<WordPairRecord> pairs;
    if (!fileExists(QLatin1String(IndexFileName))) return pairs;
    RecordFile index(QLatin1String(IndexFileName), IndexRecordSize);
    index.openReadOnly();
    const int32_t n = std::max<int32_t>(0, indexfile::readCount(index, slot));
    if (n == 0) return pairs;
    const QString pairsName = QLatin1String(PairFileName);
    // Tested only once the count is known to be above 0: an empty list needs no pair file, but a
    // count without one is damage.
    if (!fileExists(pairsName))
        throw damagedRecord(QLatin1String(IndexFileName), indexfile::recordOf(slot, 0),
                            QStringLiteral("list slot %1 holds %2 word pairs, but %3 is missing.")
                                .arg(slot)
                                .arg(n)
                                .arg(pairsName));
    RecordFile file(pairsName, PairRecordSize);
    file.openReadOnly();
    // The division drops a record cut short at the end. With three whole records and a part of a
    // fourth this is 3, and entries may be 0 to 2.
    const qint64 records = file.byteSize() / PairRecordSize;
    for (int k = 1; k <= n; ++k) {
        const int32_t r = indexfile::readEntry(index, slot, k);
        if (r < 0 || r >= records)
            throw damagedRecord(QLatin1String(IndexFileName), indexfile::recordOf(slot, k),
                                QStringLiteral("word pair %1 of list slot %2 is said to be record "
                                               "%3 of %4, which holds %5 records.")
                                    .arg(k)
                                    .arg(slot)
                                    .arg(r)
                                    .arg(pairsName)
                                    .arg(records));
        pairs.append(decodePairRecord(file.readRecord(r), pairsName, r));
    }
    return pairs;
}

// `records` grows along with the staged writes, so each new list sees the slots given to those
// before it. With slots 1, 2 and 4 in use, two new lists get slots 3 and 5, go into file records 4
// and 5, and the header then says 5.
QList<int> AddLists(const QList<NewList>& lists) {
    const Lists current = readListFile();
    QList<ListNameRecord> records = current.records;
    if (records.size() + lists.size() > MaxLists)
        throw StoreError(QStringLiteral("The store holds %1 lists and has room for %2 more, not "
                                        "%3; at most %4 lists are allowed. Nothing was written.")
                             .arg(records.size())
                             .arg(MaxLists - records.size())
                             .arg(lists.size())
                             .arg(MaxLists));
    for (const NewList& l : lists) {
        refuseName(l.name);
        refusePairs(QStringLiteral("The list \"%1\"").arg(l.name), l.pairs.size());
        for (const WordPairRecord& p : l.pairs) refuseNative(p);
    }
    // Without this return an empty request would still rewrite the header.
    if (lists.isEmpty()) return {};

    Transaction t;
    QList<int> given;
    for (const NewList& l : lists) {
        const int slot = smallestFreeSlot(records);
        records.append({l.name.left(ListNameMax), slot});
        // The list was appended just above, so the new size is also its record number.
        t.writeListRecord(records.size(), records.last());
        // The pairs first, then their entries and the count of the slot (which a list
        // deleted earlier may have left set).
        int k = 0;
        // appendPair gives the record number of the new pair, and that number becomes the entry.
        // Entries start at 1 because entry 0 is the count.
        for (const WordPairRecord& p : l.pairs) t.writeIndexRecord(slot, ++k, t.appendPair(p));
        t.writeIndexRecord(slot, 0, k);
        given.append(slot);
    }
    // Staged after the loop, when the size includes every new list.
    t.writeListRecord(0, header("nehe", records.size()));
    t.commit();
    return given;
}

// Continues the entries behind the existing ones: with 3 pairs in the list, two new ones become
// entries 4 and 5 and the count becomes 5.
void AppendPairs(int slot, const QList<WordPairRecord>& pairs) {
    const Lists current = readListFile();
    bool found = false;
    for (const ListNameRecord& r : current.records) found = found || r.number == slot;
    if (!found)
        throw StoreError(QStringLiteral("No list is in slot %1. Nothing was written.").arg(slot));
    // This reads the counts of all lists, so a damaged count in another list stops the append too.
    // The result is not negative, because the slot is in use, and it is 0 when there is no
    // VDNX.dat.
    const int32_t n = readCounts(current.records)[slot];
    refusePairs(QStringLiteral("The list in slot %1").arg(slot), n + pairs.size());
    for (const WordPairRecord& p : pairs) refuseNative(p);
    if (pairs.isEmpty()) return;

    Transaction t;
    int k = n;
    for (const WordPairRecord& p : pairs) t.writeIndexRecord(slot, ++k, t.appendPair(p));
    t.writeIndexRecord(slot, 0, k);
    t.commit();
}

// The new list goes behind the last one, so the old records keep their positions. Its record and
// the raised header are in the same transaction, so the header never counts a list that is not
// there.
int CreateList(const QString& name) {
    const Lists current = readListFile();
    if (current.records.size() + 1 > MaxLists)
        throw StoreError(QStringLiteral("At most 98 lists are allowed."));
    refuseName(name);
    const int slot = smallestFreeSlot(current.records);
    const int count = current.records.size() + 1;
    Transaction t;
    t.writeListRecord(count, {name.left(ListNameMax), slot});
    t.writeListRecord(0, header("nehe", count));
    // A free slot's count is 0 already; a store damaged there must not give the new list
    // pairs it never had.
    if (fileExists(QLatin1String(IndexFileName)) && readCounts(current.records)[slot] != 0)
        t.writeIndexRecord(slot, 0, 0);
    t.commit();
    return slot;
}

// Only the name changes. The slot is copied from the old record, because it is what ties the list
// to its pairs.
void RenameList(int position, const QString& name) {
    const Lists current = readListFile();
    if (position < 1 || position > current.records.size())
        throw StoreError(QStringLiteral("There is no list %1; the lists are 1 to %2.")
                             .arg(position)
                             .arg(current.records.size()));
    refuseName(name);
    Transaction t;
    t.writeListRecord(position, {name.left(ListNameMax), current.records[position - 1].number});
    t.commit();
}

// Closes the gap in VDLX.dat only; the index blocks stay where they are, since each moved record
// carries its slot along. Deleting position 2 of 5 puts records 3, 4 and 5 into 2, 3 and 4 and
// sets the header to 4. Record 5 keeps its old contents, but readers stop at the header's number.
void DeleteList(int position) {
    const Lists current = readListFile();
    const int oldCount = current.records.size();
    if (position < 1 || position > oldCount)
        throw StoreError(QStringLiteral("There is no list %1; the lists are 1 to %2.")
                             .arg(position)
                             .arg(oldCount));
    const int slot = current.records[position - 1].number;
    Transaction t;
    t.writeListRecord(0, header("nada", oldCount - 1));
    // The source is the copy read at the start, where records[q - 1] is file record q, so the
    // staged writes cannot disturb it. For the last list the loop does not run.
    for (int q = position + 1; q <= oldCount; ++q) t.writeListRecord(q - 1, current.records[q - 1]);
    // The deleted list's pairs stay in VDBU.dat until the next compaction.
    if (fileExists(QLatin1String(IndexFileName))) t.writeIndexRecord(slot, 0, 0);
    t.commit();
}

}  // namespace store::listops
