// The compaction of VDBU.dat.
#include "store/listfile.h"
#include "store/pairstore.h"
#include "store/storeerror.h"
#include "workdir.h"

#include <QtTest>

#include <functional>

using namespace store;

namespace {

QString errorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const StoreError& e) {
        return e.text();
    }
    return QString();
}

WordPairRecord pair(const QString& text) {
    WordPairRecord r;
    r.nativeText = text;
    r.word[0] = int32_t(qHash(text) % 150);
    r.word[1] = 12;
    return r;
}

// The native texts of every list that has pairs, by slot.
using Lists = QMap<int, QStringList>;

Lists readLists(PairStore& s) {
    Lists lists;
    for (int slot = 1; slot <= IndexBlocks; ++slot) {
        const int n = s.ReadPairCount(slot);
        for (int k = 1; k <= n; ++k) lists[slot] << s.ReadPairAt(slot, k).nativeText;
    }
    return lists;
}

struct Files {
    QByteArray index, pairs;
    bool operator==(const Files& o) const { return index == o.index && pairs == o.pairs; }
};

Files filesOf(const WorkDir& dir) {
    return {dir.read("VDNX.dat"), dir.read("VDBU.dat")};
}

void put(const WorkDir& dir, const Files& f) {
    dir.write("VDNX.dat", f.index);
    dir.write("VDBU.dat", f.pairs);
}

QStringList filesIn(const WorkDir& dir) {
    return QDir(dir.path()).entryList(QDir::Files);
}

// Slot 1: a b c d; slot 3: e f (built out of order, with an insertion); slot 4 deleted by
// the main menu, so its pairs (g h) and the removed x are referred to by no list.
Files sampleStore() {
    WorkDir dir;
    {
        PairStore s;
        s.OpenPairStore();
        s.AppendPair(3, pair("f"));
        s.AppendPair(1, pair("a"));
        s.AppendPair(4, pair("g"));
        s.AppendPair(1, pair("x"));
        s.AppendPair(1, pair("c"));
        s.AppendPair(4, pair("h"));
        s.InsertPair(3, 1, pair("e"));
        s.AppendPair(1, pair("d"));
        s.InsertPair(1, 2, pair("b"));
        s.RemovePair(1, 3);  // x
    }
    ResetPairCount(4);
    return filesOf(dir);
}

const Lists sampleLists{{1, {"a", "b", "c", "d"}}, {3, {"e", "f"}}};

}  // namespace

class TestCompaction : public QObject {
    Q_OBJECT
private slots:
    void keepsListedPairsInIndexOrder();
    void secondCompactionChangesNothing();
    void removedPairIsDropped();
    void allEmptyStoreBecomesEmptyFile();
    void leftoverTemporaryFileIsReplaced();
    void eachEntryGetsItsOwnCopy();
    void damagedRecordStopsItBeforeAnyChange();
};

void TestCompaction::keepsListedPairsInIndexOrder() {
    WorkDir dir;
    put(dir, sampleStore());
    PairStore s;
    s.OpenPairStore();
    QCOMPARE(readLists(s), sampleLists);
    const QByteArray indexBefore = dir.read("VDNX.dat");
    s.CompactPairFile();
    QVERIFY(s.isOpen());
    // Slot 1 then slot 3, each in list order, and nothing else.
    QByteArray expected;
    for (const char* t : {"a", "b", "c", "d", "e", "f"}) expected += encodePairRecord(pair(t));
    QCOMPARE(dir.read("VDBU.dat"), expected);
    QCOMPARE(readLists(s), sampleLists);
    for (int k = 1; k <= 4; ++k) QCOMPARE(s.ReadIndexEntry(1, k), k - 1);
    QCOMPARE(s.ReadIndexEntry(3, 1), 4);
    QCOMPARE(s.ReadIndexEntry(3, 2), 5);
    // Counts and the entries beyond a count keep their bytes.
    QByteArray index = dir.read("VDNX.dat");
    for (int k : {1, 2, 3, 4, 201, 202}) index.replace(k * 4, 4, indexBefore.mid(k * 4, 4));
    QCOMPARE(index, indexBefore);
    QCOMPARE(filesIn(dir), (QStringList{"VDBU.dat", "VDNX.dat"}));
    // The store goes on from the new file.
    QCOMPARE(s.AppendPair(3, pair("new")), 3);
    QCOMPARE(s.ReadIndexEntry(3, 3), 6);
}

void TestCompaction::secondCompactionChangesNothing() {
    WorkDir dir;
    put(dir, sampleStore());
    PairStore s;
    s.OpenPairStore();
    s.CompactPairFile();
    const Files once = filesOf(dir);
    s.CompactPairFile();
    QVERIFY(filesOf(dir) == once);
}

void TestCompaction::removedPairIsDropped() {
    WorkDir dir;
    PairStore s;
    s.OpenPairStore();
    for (const char* t : {"one", "two", "three"}) s.AppendPair(2, pair(t));
    s.RemovePair(2, 2);
    s.CompactPairFile();
    QCOMPARE(dir.read("VDBU.dat"), encodePairRecord(pair("one")) + encodePairRecord(pair("three")));
    QCOMPARE(readLists(s), (Lists{{2, {"one", "three"}}}));
    // Entry 3 lies beyond the count and keeps the old record number.
    QCOMPARE(dir.read("VDNX.dat").mid(103 * 4, 4), QByteArray("\x02\0\0\0", 4));
}

void TestCompaction::allEmptyStoreBecomesEmptyFile() {
    WorkDir dir;
    {
        PairStore s;
        s.OpenPairStore();
        s.AppendPair(1, pair("a"));
        s.AppendPair(1, pair("b"));
        s.RemovePair(1, 1);
        s.RemovePair(1, 1);
        s.CompactPairFile();
        QCOMPARE(s.pairRecordCount(), 0);
    }
    QVERIFY(dir.exists("VDBU.dat"));
    QCOMPARE(dir.read("VDBU.dat").size(), 0);
    PairStore s;
    s.OpenPairStore();
    QCOMPARE(s.CheckPairStore(1), 0);
    QVERIFY(!s.closedByCheck());
}

void TestCompaction::leftoverTemporaryFileIsReplaced() {
    WorkDir dir;
    put(dir, sampleStore());
    dir.write("czTBU.dat", QByteArray(300, 'j'));
    dir.write("czTNX.tmp", QByteArray(7, 'j'));
    PairStore s;
    s.OpenPairStore();
    QCOMPARE(readLists(s), sampleLists);  // a leftover that was never switched in is ignored
    s.CompactPairFile();
    QCOMPARE(dir.read("VDBU.dat").size(), 6 * 128);
    QCOMPARE(readLists(s), sampleLists);
    QCOMPARE(filesIn(dir), (QStringList{"VDBU.dat", "VDNX.dat"}));
}

void TestCompaction::eachEntryGetsItsOwnCopy() {
    // A stop in the middle of an insertion can leave two entries on one record.
    WorkDir dir;
    PairStore s;
    s.OpenPairStore();
    s.AppendPair(1, pair("a"));
    s.AppendPair(1, pair("b"));
    s.AppendPair(1, pair("c"));
    s.WriteIndexEntry(1, 3, s.ReadIndexEntry(1, 2));
    s.CompactPairFile();
    QCOMPARE(dir.read("VDBU.dat"), encodePairRecord(pair("a")) + encodePairRecord(pair("b")) +
                                       encodePairRecord(pair("b")));
    QCOMPARE(s.ReadIndexEntry(1, 3), 2);
}

void TestCompaction::damagedRecordStopsItBeforeAnyChange() {
    WorkDir dir;
    Files f = sampleStore();
    f.pairs[2 * 128 + 28] = char(200);  // record 2 is "x", referred to by no list
    f.pairs[4 * 128 + 28] = char(200);  // record 4 is "c" of slot 1
    put(dir, f);
    PairStore s;
    s.OpenPairStore();
    const QString error = errorOf([&] { s.CompactPairFile(); });
    QVERIFY2(error.startsWith(QStringLiteral("VDBU.dat, record 4: ")), qPrintable(error));
    QVERIFY(filesOf(dir) == f);
    QCOMPARE(filesIn(dir), (QStringList{"VDBU.dat", "VDNX.dat"}));
    QVERIFY(s.isOpen());
    QCOMPARE(s.ReadPairAt(3, 2).nativeText, QStringLiteral("f"));
}

QTEST_GUILESS_MAIN(TestCompaction)
#include "tst_compaction.moc"
