// SPDX-License-Identifier: GPL-3.0-or-later
// VDNX.dat and VDBU.dat through the pair store: default files, the store check, the
// list editor's three changes and what damaged files do.
#include "damagerecorder.h"
#include "datafiles.h"
#include "errorof.h"
#include "store/listfile.h"
#include "store/pairstore.h"
#include "workdir.h"

#include <QtTest>

#include <functional>

using namespace store;

namespace {

// A store written out byte by byte, without the store's own encoder.
struct Fixture {
    // The index is a fixed 40000 bytes of little-endian 4-byte records, 100 to a slot: record 0 of
    // a block is the pair count, records 1 to 99 are the entries. Slot 2's block therefore starts
    // at file record 100 and its second entry is record 102, the numbers the damage messages
    // quote.
    QByteArray index = QByteArray(40000, '\0');
    // Whole records of 128 bytes in the order they were added; a record's number is its offset
    // divided by 128, and that number is what an index entry stores.
    QByteArray pairs;

    // Takes the raw 32 bits, so a test can store counts that the store itself reads differently,
    // such as 65539. It touches no entries: a count set alone promises pairs that are not there.
    void count(int slot, quint32 n) { datafiles::PutIndexRecord(index, slot, 0, n); }
    // `k` starts at 1, since position 0 of the block is the count. Nothing checks `r`, which lets
    // the damage tests point an entry past the end of the pairs.
    void entry(int slot, int k, quint32 r) { datafiles::PutIndexRecord(index, slot, k, r); }
    // Appends a pair "pN" whose first letter is glyph N; returns its record number.
    int pair(int n) {
        // The remainder keeps the glyph number below 165 however many pairs a test makes: p20 gets
        // glyph 20, p197 gets 197 - 165 = 32. A glyph of 200 is one of the damage cases further
        // down.
        pairs += datafiles::PairRecordBytes("p" + QByteArray::number(n), {n % 165});
        return int(pairs.size() / 128) - 1;
    }
    // A list in `slot` of the given pairs, each a new record.
    void list(int slot, const QList<int>& pairNumbers) {
        // The count goes to position 0 and the entries follow from position 1. After pair(99) has
        // taken record 0, list(2, {10, 11, 12}) stores count 3 and entries 1, 2, 3.
        count(slot, quint32(pairNumbers.size()));
        for (int k = 0; k < pairNumbers.size(); ++k) entry(slot, k + 1, pair(pairNumbers[k]));
    }
    // Both files are replaced whole. Call it before the store is opened; the list names in
    // VDLX.dat are not written, as these tests reach lists by slot only.
    void writeTo(const WorkDir& dir) const {
        dir.write("VDNX.dat", index);
        dir.write("VDBU.dat", pairs);
    }
};

// Slot 2: p10 p11 p12 (records 1, 2, 3; entry 4 holds a left-over 0); slot 5: p20, with
// an unreferenced record 0 (p99) before everything.
Fixture smallStore() {
    // Five records in all, 0 to 4, so the next record appended to this store is number 5. Many
    // expected values below rest on that.
    Fixture f;
    f.pair(99);
    f.list(2, {10, 11, 12});
    // The left-over lies just past the count of 3 and points at p99, so code that reads one row
    // too many shows p99 instead of failing quietly.
    f.entry(2, 4, 0);
    f.list(5, {20});
    return f;
}

// Only the first letter is set; the others keep the default of WordPairRecord. That equals what
// Fixture::pair() writes when the glyph is the pair number modulo 165, as pairRecord("p20", 20)
// does.
WordPairRecord pairRecord(const QString& text, int firstGlyph) {
    WordPairRecord r;
    r.nativeText = text;
    r.word[0] = firstGlyph;
    return r;
}

// Rows are numbered from 1. A negative count gives an empty list, because the loop then never
// runs.
QStringList listTexts(PairStore& s, int slot) {
    QStringList texts;
    const int n = s.ReadPairCount(slot);
    for (int k = 1; k <= n; ++k) texts << s.ReadPairAt(slot, k).nativeText;
    return texts;
}

// The list editor's own steps, written out as it does them, with the plain operations.
void editorAppend(PairStore& s, int slot, const WordPairRecord& rec) {
    // These three helpers are the reference for AppendPair, InsertPair and RemovePair: they check
    // no limits, so the caller must pass a row and a count that fit. Appending to slot 2 of the
    // small store adds record 5, then stores count 4 and entry 4 = 5.
    int n = s.ReadPairCount(slot);
    const int r = s.AppendPairRecord(rec);
    n = n + 1;
    s.WritePairCount(slot, n);
    s.WriteIndexEntry(slot, n, r);
}

// The shift runs from the last entry down, so that each entry is copied before it is overwritten.
// At row 1 of entries 1, 2, 3 it gives 1, 1, 2, 3, and then row 1 takes the new record 5. Going
// upwards would spread the first entry over the whole list.
void editorInsert(PairStore& s, int slot, int t, const WordPairRecord& rec) {
    int n = s.ReadPairCount(slot);
    for (int k = n; k >= t; --k) s.WriteIndexEntry(slot, k + 1, s.ReadIndexEntry(slot, k));
    const int r = s.AppendPairRecord(rec);
    s.WriteIndexEntry(slot, t, r);
    n = n + 1;
    s.WritePairCount(slot, n);
}

// Entries move up from the row after the removed one, and the old last entry stays in place beyond
// the new count. Removing row 2 of entries 1, 2, 3 leaves 1, 3, 3 with count 2. The pair's record
// stays in VDBU.dat.
void editorRemove(PairStore& s, int slot, int t) {
    int n = s.ReadPairCount(slot);
    for (int k = t + 1; k <= n; ++k) s.WriteIndexEntry(slot, k - 1, s.ReadIndexEntry(slot, k));
    n = n - 1;
    s.WritePairCount(slot, n);
}

// Travels through the test tables as an int and is cast back with Edit(edit), which spares
// registering the type with Qt's meta-type system.
enum class Edit { Append, Insert, Remove };

}  // namespace

// Qt Test runs the private slots in the order declared here, and a slot with the suffix _data
// fills the table for the test of the same name. A new test must be declared here as well as
// defined.
class TestPairStore : public QObject {
    Q_OBJECT
private slots:
    void newStoreFiles();
    void existingFilesAreKept();
    void damagedStoreEndsTheProgram_data();
    void damagedStoreEndsTheProgram();
    void emptyListWithoutPairFileIsNoDamage();
    void listsUseTheBlockOfTheirSlot();
    void appendWritesRecordN();
    void editsEndWithTheEditorsBytes_data();
    void editsEndWithTheEditorsBytes();
    void editsRefuseWithoutWriting_data();
    void editsRefuseWithoutWriting();
    void damagedFilesFailWithoutWriting_data();
    void damagedFilesFailWithoutWriting();
    void countsAreTheSignedLowHalf_data();
    void countsAreTheSignedLowHalf();
    void unfinishedAppendIsWrittenOver();
    void scheduledCompactionComesBeforeTheNextUse_data();
    void scheduledCompactionComesBeforeTheNextUse();
};

// With no files present, opening must create an index of zeros, which means 100 empty lists, and
// an empty pair file. The exact directory listing also proves that the pair store neither creates
// VDLX.dat nor leaves a temporary.
void TestPairStore::newStoreFiles() {
    WorkDir dir;
    DamageRecorder damage;
    PairStore s;
    s.OpenPairStore();
    QCOMPARE(dir.read("VDNX.dat"), QByteArray(40000, '\0'));
    QVERIFY(dir.exists("VDBU.dat"));
    QCOMPARE(dir.read("VDBU.dat").size(), 0);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"VDBU.dat", "VDNX.dat"}));
    QCOMPARE(s.CheckPairStore(1), 0);
    QVERIFY(s.isOpen());
    QCOMPARE(damage.reported, QStringList());
    s.ClosePairStore();
    QVERIFY(!s.isOpen());
}

void TestPairStore::existingFilesAreKept() {
    WorkDir dir;
    const Fixture f = smallStore();
    f.writeTo(dir);
    PairStore s;
    s.OpenPairStore();
    QCOMPARE(s.CheckPairStore(2), 3);
    // The unreferenced p99 counts too: this is the number of records in the file, not of pairs in
    // lists.
    QCOMPARE(s.pairRecordCount(), 5);
    QCOMPARE(listTexts(s, 2), (QStringList{"p10", "p11", "p12"}));
    QCOMPARE(s.ReadPairAt(5, 1), pairRecord("p20", 20));
    s.ClosePairStore();
    // Compared after closing, so that neither opening, reading nor closing may tidy the files: p99
    // and the left-over entry must survive.
    QCOMPARE(dir.read("VDNX.dat"), f.index);
    QCOMPARE(dir.read("VDBU.dat"), f.pairs);
}

void TestPairStore::damagedStoreEndsTheProgram_data() {
    QTest::addColumn<QByteArray>("pairFile");
    QTest::addColumn<bool>("pairFileExists");
    // All three rows end with no whole record (100 / 128 is 0) while the index promises two pairs.
    // A deleted file is made anew, empty, by the opening, so the check meets it in the same state
    // as the second row.
    QTest::newRow("VDBU.dat deleted") << QByteArray() << false;
    QTest::newRow("VDBU.dat empty") << QByteArray() << true;
    QTest::newRow("VDBU.dat shorter than a record") << QByteArray(100, 'x') << true;
}

void TestPairStore::damagedStoreEndsTheProgram() {
    QFETCH(QByteArray, pairFile);
    QFETCH(bool, pairFileExists);
    WorkDir dir;
    Fixture f;
    f.count(3, 2);
    dir.write("VDNX.dat", f.index);
    if (pairFileExists) dir.write("VDBU.dat", pairFile);
    DamageRecorder damage;
    const QString message =
        "There are some file-related problems. Data is corrupt. \n"
        "Data is normally stored in the files VDBU.dat, VDLX.dat and VDNX.dat.\n"
        "If you have done backup you may restore those files.\n"
        "This program shuts down now.";
    PairStore s;
    s.OpenPairStore();
    // An empty result tells the caller that the store was found damaged; a list without pairs
    // gives 0 instead.
    QCOMPARE(s.CheckPairStore(3), std::nullopt);
    // The list holds the message once: a second report of the same damage would fail here too.
    QCOMPARE(damage.reported, QStringList{message});
    QVERIFY(store::damage::latched());
    QVERIFY(!s.isOpen());
    QVERIFY(s.closedByCheck());
    s.ClosePairStore();  // the hide handler's call does nothing
    QCOMPARE(dir.read("VDNX.dat"), f.index);
    QVERIFY(dir.exists("VDBU.dat"));
    // For the deleted file this compares with empty bytes, the file the opening made. The 100
    // stray bytes of the third row must still be there, as the check repairs nothing.
    QCOMPARE(dir.read("VDBU.dat"), pairFile);
}

void TestPairStore::emptyListWithoutPairFileIsNoDamage() {
    WorkDir dir;
    Fixture f;
    f.count(3, 2);  // another list has pairs, but this one is empty
    dir.write("VDNX.dat", f.index);
    DamageRecorder damage;
    PairStore s;
    s.OpenPairStore();
    // The check looks only at the slot it is asked about, so the missing pairs of slot 3 go
    // unnoticed until that list is opened.
    QCOMPARE(s.CheckPairStore(1), 0);
    QCOMPARE(damage.reported, QStringList());
    QVERIFY(s.isOpen());
    QCOMPARE(dir.read("VDBU.dat").size(), 0);
    QVERIFY(dir.exists("VDBU.dat"));
}

void TestPairStore::listsUseTheBlockOfTheirSlot() {
    WorkDir dir;
    PairStore s;
    s.OpenPairStore();
    // A list in slot 5 at list position 1 (the lists before it were deleted).
    QCOMPARE(s.AppendPair(5, pairRecord("hus", 7)), 1);
    // AppendPair returns the new number of pairs, not the record number: here 2, while the pair
    // sits in record 1.
    QCOMPARE(s.AppendPair(5, pairRecord("bok", 8)), 2);
    Fixture expected;
    expected.count(5, 2);
    expected.entry(5, 1, 0);
    expected.entry(5, 2, 1);
    // The whole index is compared, so a write into any other slot's block would show.
    QCOMPARE(dir.read("VDNX.dat"), expected.index);
    QCOMPARE(s.ReadPairAt(5, 2), pairRecord("bok", 8));
    QCOMPARE(s.ReadPairCount(1), 0);
}

void TestPairStore::appendWritesRecordN() {
    WorkDir dir;
    const Fixture f = smallStore();
    f.writeTo(dir);
    PairStore s;
    s.OpenPairStore();
    // AppendPairRecord adds a record but no entry, and returns its number, which equals the number
    // of records before it.
    QCOMPARE(s.AppendPairRecord(pairRecord("ny", 3)), 5);
    const QByteArray pairs = dir.read("VDBU.dat");
    QCOMPARE(pairs.size(), 6 * 128);
    QCOMPARE(pairs.left(5 * 128), f.pairs);
    QCOMPARE(pairs.mid(5 * 128), encodePairRecord(pairRecord("ny", 3)));
    QCOMPARE(s.AppendPair(2, pairRecord("ny2", 4)), 4);
    // Record 5 from the plain append belongs to no list but still takes up its place, so this pair
    // becomes record 6.
    QCOMPARE(s.ReadIndexEntry(2, 4), 6);
}

void TestPairStore::editsEndWithTheEditorsBytes_data() {
    QTest::addColumn<int>("edit");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("row");
    QTest::newRow("append to an empty list") << int(Edit::Append) << 1 << 0;
    QTest::newRow("append to three") << int(Edit::Append) << 2 << 0;
    QTest::newRow("insert at row 1 of three") << int(Edit::Insert) << 2 << 1;
    QTest::newRow("insert at row 3 of three") << int(Edit::Insert) << 2 << 3;
    QTest::newRow("insert into a list of one") << int(Edit::Insert) << 5 << 1;
    // Slot 7 holds 98 pairs here, so an insertion or an append brings it to 99, the most a list
    // can hold: the last entry of the block is used, and one step further would hit the count of
    // slot 8.
    QTest::newRow("insert the 99th pair at row 50") << int(Edit::Insert) << 7 << 50;
    QTest::newRow("append the 99th pair") << int(Edit::Append) << 7 << 0;
    QTest::newRow("remove row 2 of three") << int(Edit::Remove) << 2 << 2;
    QTest::newRow("remove row 1 of three") << int(Edit::Remove) << 2 << 1;
    QTest::newRow("remove the last row") << int(Edit::Remove) << 2 << 3;
    QTest::newRow("remove the only pair") << int(Edit::Remove) << 5 << 1;
}

void TestPairStore::editsEndWithTheEditorsBytes() {
    QFETCH(int, edit);
    QFETCH(int, slot);
    QFETCH(int, row);
    Fixture f = smallStore();
    QList<int> many;
    // Pairs p100 to p197 take records 5 to 102, so the edited pair becomes record 103.
    for (int i = 0; i < 98; ++i) many << 100 + i;
    f.list(7, many);
    const WordPairRecord rec = pairRecord("nytt ord", 33);
    // Runs the same edit on a fresh copy of the same files, by the helpers or by the store's own
    // operation, and returns both files' bytes. They are read while the store is still open, so an
    // edit has to be in the files by the time it returns.
    auto run = [&](bool editorsOwn) {
        WorkDir dir;
        f.writeTo(dir);
        PairStore s;
        s.OpenPairStore();
        // The casts to void give both arms of the conditional one type, as the store's operations
        // return a count and the helpers return nothing.
        if (Edit(edit) == Edit::Append)
            editorsOwn ? editorAppend(s, slot, rec) : void(s.AppendPair(slot, rec));
        else if (Edit(edit) == Edit::Insert)
            editorsOwn ? editorInsert(s, slot, row, rec) : void(s.InsertPair(slot, row, rec));
        else
            editorsOwn ? editorRemove(s, slot, row) : void(s.RemovePair(slot, row));
        return std::make_pair(dir.read("VDNX.dat"), dir.read("VDBU.dat"));
    };
    const auto editors = run(true);
    const auto ours = run(false);
    // Guards against a comparison that proves nothing: two runs that both left the index alone
    // would also agree.
    QVERIFY(editors.first != f.index);
    // Byte equality covers the entries beyond the count as well, so RemovePair must leave the same
    // old last entry behind that editorRemove does.
    QCOMPARE(ours.first, editors.first);
    QCOMPARE(ours.second, editors.second);
}

void TestPairStore::editsRefuseWithoutWriting_data() {
    QTest::addColumn<int>("edit");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("what");
    QTest::newRow("append to 99") << int(Edit::Append) << 7 << 0 << "x"
                                  << "already holds 99";
    // Row 1 would be valid, so only the full list can cause this refusal.
    QTest::newRow("insert into 99") << int(Edit::Insert) << 7 << 1 << "x"
                                    << "already holds 99";
    QTest::newRow("insert at row 0") << int(Edit::Insert) << 2 << 0 << "x"
                                     << "no word pair 0";
    QTest::newRow("insert at row 4 of 3") << int(Edit::Insert) << 2 << 4 << "x"
                                          << "no word pair 4";
    // An insertion needs an existing row to go before, from 1 to the count; the first pair of a
    // list can only be appended.
    QTest::newRow("insert into an empty list") << int(Edit::Insert) << 1 << 1 << "x"
                                               << "no word pair 1";
    QTest::newRow("remove row 0") << int(Edit::Remove) << 2 << 0 << ""
                                  << "no word pair 0";
    QTest::newRow("remove row 4 of 3") << int(Edit::Remove) << 2 << 4 << ""
                                       << "no word pair 4";
    // Text that the record format cannot hold is refused under the number the new record would
    // have had: 5 records of the small store plus 99 in slot 7 make 0 to 103, so the next is 104.
    QTest::newRow("append Cyrillic text") << int(Edit::Append) << 2 << 0 << "дом"
                                          << "VDBU.dat, record 104";
    QTest::newRow("insert Cyrillic text") << int(Edit::Insert) << 2 << 1 << "дом"
                                          << "VDBU.dat, record 104";
    QTest::newRow("slot 0") << int(Edit::Append) << 0 << 0 << "x"
                            << "no list slot 0";
}

void TestPairStore::editsRefuseWithoutWriting() {
    QFETCH(int, edit);
    QFETCH(int, slot);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(QString, what);
    WorkDir dir;
    Fixture f = smallStore();
    QList<int> many;
    for (int i = 0; i < 99; ++i) many << 100 + i;
    f.list(7, many);
    f.writeTo(dir);
    PairStore s;
    s.OpenPairStore();
    const QString error = errorOf([&] {
        if (Edit(edit) == Edit::Append) s.AppendPair(slot, pairRecord(text, 1));
        if (Edit(edit) == Edit::Insert) s.InsertPair(slot, row, pairRecord(text, 1));
        if (Edit(edit) == Edit::Remove) s.RemovePair(slot, row);
    });
    QVERIFY2(error.contains(what), qPrintable(error));
    // Both files must be untouched, so an insertion has to check the text before it shifts any
    // entry.
    QCOMPARE(dir.read("VDNX.dat"), f.index);
    QCOMPARE(dir.read("VDBU.dat"), f.pairs);
}

void TestPairStore::damagedFilesFailWithoutWriting_data() {
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<QByteArray>("pairs");
    QTest::addColumn<QString>("what");
    const Fixture f = smallStore();
    // Slot 2's block ends at byte 800, well inside the 39000 that are left, yet the read is
    // refused: the index must have its full length, whichever slot is wanted.
    QTest::newRow("short VDNX.dat")
        << f.index.left(39000) << f.pairs << "VDNX.dat, record 100: the file holds only 39000";
    Fixture bad = f;
    bad.count(2, 100);
    QTest::newRow("pair count 100") << bad.index << f.pairs << "VDNX.dat, record 100: list slot 2";
    bad = f;
    // 0x00010064 is 65636. The count is taken from the low 16 bits, 0x0064 = 100, one more than a
    // block can hold, and the message quotes that 100.
    bad.count(2, 0x00010064u);  // the low half is 100
    QTest::newRow("pair count 65636") << bad.index << f.pairs << "said to hold 100 word pairs";
    bad = f;
    // The file holds records 0 to 4, so 5 is the lowest number that is out of range.
    bad.entry(2, 2, 5);
    QTest::newRow("entry one past VDBU.dat")
        << bad.index << f.pairs << "VDNX.dat, record 102: word pair 2 of list slot 2";
    bad = f;
    bad.entry(2, 3, 0xFFFFFFFFu);
    QTest::newRow("entry -1") << bad.index << f.pairs << "VDNX.dat, record 103";
    bad = f;
    // The letters of a record start at byte 28 with 4 bytes each, so this is letter 2 of record 2,
    // which is p11 in row 2 of slot 2.
    datafiles::PutLE32(bad.pairs, 2 * 128 + 28 + 4, 200);
    QTest::newRow("glyph 200") << f.index << bad.pairs << "VDBU.dat, record 2: letter 2";
    bad = f;
    // The first byte of a record is the length of its text; this one belongs to record 3, p12.
    bad.pairs[3 * 128] = char(26);
    QTest::newRow("text length 26") << f.index << bad.pairs << "VDBU.dat, record 3";
}

// Showing, appending to, inserting into or removing from a damaged list: each meets the
// damage before it writes, and from then on nothing at all is written, not even to a
// sound list, until the program starts again.
void TestPairStore::damagedFilesFailWithoutWriting() {
    QFETCH(QByteArray, index);
    QFETCH(QByteArray, pairs);
    QFETCH(QString, what);
    const QList<std::function<void(PairStore&)>> actions{
        [](PairStore& s) {
            // Showing reads all three rows, since the damage may sit in the last one or only in a
            // pair record, which the check of the count need not meet.
            s.CheckPairStore(2);
            for (int k = 1; k <= 3; ++k) s.ReadPairAt(2, k);
        },
        [](PairStore& s) { s.AppendPair(2, pairRecord("x", 1)); },
        [](PairStore& s) { s.InsertPair(2, 1, pairRecord("x", 1)); },
        [](PairStore& s) { s.RemovePair(2, 1); },
        [](PairStore& s) { s.CompactPairFile(); },
    };
    for (int i = 0; i < actions.size(); ++i) {
        WorkDir dir;
        dir.write("VDNX.dat", index);
        dir.write("VDBU.dat", pairs);
        DamageRecorder damage;  // no store-damaged box: that is only for an empty VDBU.dat
        PairStore s;
        s.OpenPairStore();
        const QString error = errorOf([&] { actions[i](s); });
        QCOMPARE(damage.reported, QStringList());
        // Only showing has to give the row's exact text. The other actions may come upon the
        // damage by another way, so for them a record number and the word "damaged" are enough.
        if (i == 0) QVERIFY2(error.contains(what), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral(", record ")) && error.contains("damaged"),
                 qPrintable(QStringLiteral("action %1: %2").arg(i).arg(error)));
        QVERIFY(store::damage::latched());
        // Slot 5 is sound, but the store has reported damage: it refuses with that message.
        QCOMPARE(errorOf([&] { s.AppendPair(5, pairRecord("y", 2)); }), error);
        QCOMPARE(errorOf([&] { s.RemovePair(5, 1); }), error);
        // ResetPairCount works without the PairStore object, so this shows that the refusal holds
        // for the whole store and not just for `s`.
        QCOMPARE(errorOf([&] { ResetPairCount(5); }), error);
        QCOMPARE(dir.read("VDNX.dat"), index);
        QCOMPARE(dir.read("VDBU.dat"), pairs);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"VDBU.dat", "VDNX.dat"}));
    }
}

void TestPairStore::countsAreTheSignedLowHalf_data() {
    QTest::addColumn<quint32>("stored");
    QTest::addColumn<int>("count");  // as read
    QTest::addColumn<int>("pairs");  // what the list holds
    QTest::newRow("3") << 3u << 3 << 3;
    // 65539 is 0x00010003: the upper half is ignored and 3 is left.
    QTest::newRow("65539") << 65539u << 3 << 3;
    QTest::newRow("0xFFFF0003") << 0xFFFF0003u << 3 << 3;
    QTest::newRow("-1") << 0xFFFFFFFFu << -1 << 0;
    // The sign bit of the low half is set, so it reads as -32768; 0x10000 has a low half of 0 and
    // is plainly empty.
    QTest::newRow("0x8000") << 0x8000u << -32768 << 0;
    QTest::newRow("0x10000") << 0x10000u << 0 << 0;
}

// The count is the signed low 16 bits of its record; a negative one is an empty list,
// which the edits treat as 0 pairs.
void TestPairStore::countsAreTheSignedLowHalf() {
    QFETCH(quint32, stored);
    QFETCH(int, count);
    QFETCH(int, pairs);
    WorkDir dir;
    Fixture f = smallStore();
    f.count(2, stored);
    f.writeTo(dir);
    PairStore s;
    s.OpenPairStore();
    QCOMPARE(s.CheckPairStore(2), count);
    QCOMPARE(s.ReadPairCount(2), count);
    QCOMPARE(PeekPairCount(2), std::optional<int32_t>(count));
    // For a stored -1 the first append must return 1 and not 0, so the edit has to raise the
    // negative count to 0 before adding.
    QCOMPARE(s.AppendPair(2, pairRecord("ny", 3)), pairs + 1);
    QStringList expected = QStringList{"p10", "p11", "p12"}.mid(0, pairs);
    // The << also changes `expected` itself, so the comparison after the compaction includes "ny"
    // as well.
    QCOMPARE(listTexts(s, 2), expected << "ny");
    s.CompactPairFile();
    QCOMPARE(listTexts(s, 2), expected);
    // The compaction drops p99 and so moves the records behind it; slot 5 still finds p20 only if
    // its entry was renumbered along with them.
    QCOMPARE(s.ReadPairAt(5, 1), pairRecord("p20", 20));
}

// A record cut short at the end of VDBU.dat (a power cut while it was being appended, so
// no entry refers to it) is no record: the lists read, and the next append writes over it.
void TestPairStore::unfinishedAppendIsWrittenOver() {
    WorkDir dir;
    Fixture f = smallStore();
    dir.write("VDNX.dat", f.index);
    dir.write("VDBU.dat", f.pairs + QByteArray(70, 'z'));
    PairStore s;
    s.OpenPairStore();
    // 5 * 128 + 70 is 710 bytes, and 710 / 128 gives 5 whole records. The tail must not be
    // counted, or the next append would become record 6 and leave a broken record 5 in between.
    QCOMPARE(s.pairRecordCount(), 5);
    QCOMPARE(listTexts(s, 2), (QStringList{"p10", "p11", "p12"}));
    QCOMPARE(s.AppendPair(2, pairRecord("ny", 3)), 4);
    QCOMPARE(dir.read("VDBU.dat"), f.pairs + encodePairRecord(pairRecord("ny", 3)));
    QCOMPARE(s.ReadIndexEntry(2, 4), 5);
    QVERIFY(!store::damage::latched());
}

// Builds a main without a GUI application, so the tests need no display. The test functions below
// it still belong to the run, as the class declares them.
QTEST_GUILESS_MAIN(TestPairStore)
#include "tst_pairstore.moc"

// A compaction put off until after the screen is drawn is made before anything else reads
// or changes the store through it, and when it is closed or dropped.
void TestPairStore::scheduledCompactionComesBeforeTheNextUse_data() {
    // The numbers are the cases of the switch in the test; 6 has no case and leaves the work to
    // the destructor.
    QTest::addColumn<int>("use");
    QTest::addColumn<QStringList>("list2");
    const QStringList left{"p11", "p12"};
    QTest::newRow("read a count") << 0 << left;
    QTest::newRow("read a pair") << 1 << left;
    QTest::newRow("append") << 2 << (QStringList(left) << "ny");
    // Row 1 is p11 by now, as p10 went before the compaction was scheduled.
    QTest::newRow("remove") << 3 << QStringList{"p12"};
    QTest::newRow("close") << 4 << left;
    QTest::newRow("open again") << 5 << left;
    QTest::newRow("dropped") << 6 << left;
}

void TestPairStore::scheduledCompactionComesBeforeTheNextUse() {
    QFETCH(int, use);
    QFETCH(QStringList, list2);
    WorkDir dir;
    smallStore().writeTo(dir);
    const qint64 before = dir.read("VDBU.dat").size();
    {
        PairStore s;
        s.OpenPairStore();
        QCOMPARE(s.RemovePair(2, 1), 2);
        s.ScheduleCompaction();
        // Scheduling alone must not touch the file: it still has its five records, 640 bytes, with
        // p10 and p99 unused.
        QCOMPARE(dir.read("VDBU.dat").size(), before);
        QVERIFY(s.compactionScheduled());
        switch (use) {
            case 0:
                // Slot 5 is not the list that was changed: use of any slot has to bring on the
                // compaction.
                s.ReadPairCount(5);
                break;
            case 1:
                s.ReadPairAt(5, 1);
                break;
            case 2:
                s.AppendPair(2, pairRecord("ny", 3));
                break;
            case 3:
                s.RemovePair(2, 1);
                break;
            case 4:
                s.ClosePairStore();
                break;
            case 5:
                s.OpenPairStore();
                break;
            default:
                break;
        }
        // With use 6 nothing has touched the store yet, so the compaction is still due; it is made
        // when `s` goes out of scope at the end of this block.
        QVERIFY(use == 6 || !s.compactionScheduled());
    }
    // Compact: the two lists' pairs and nothing else (an append or removal after the
    // compaction adds or leaves its one record).
    const int records = 3 + (use == 2 ? 1 : 0);
    // The three are p11, p12 and p20. The removal case shows the order: compacting first leaves
    // p11's record in the file, 3 in all, while compacting after the removal would leave 2.
    QCOMPARE(dir.read("VDBU.dat").size(), qint64(records) * 128);
    // A new store reads the result from the files, so nothing that `s` held in memory can hide a
    // faulty compaction.
    PairStore r;
    r.OpenPairStoreReadOnly();
    QCOMPARE(listTexts(r, 2), list2);
    QCOMPARE(listTexts(r, 5), QStringList{"p20"});
}
