// SPDX-License-Identifier: GPL-3.0-or-later
// The compaction of VDBU.dat, and what a failure or a stop at every single write of a
// compaction or a list change leaves behind.
#include "datafiles.h"
#include "errorof.h"
#include "store/filelayer.h"
#include "store/listfile.h"
#include "store/pairstore.h"
#include "store/storeerror.h"
#include "workdir.h"

#include <QtTest>

#include <functional>

using namespace store;
using faultinjection::Mode;

namespace {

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
    void cleanup() { faultinjection::disarm(); }
    void keepsListedPairsInIndexOrder();
    void secondCompactionChangesNothing();
    void removedPairIsDropped();
    void allEmptyStoreBecomesEmptyFile();
    void leftoverTemporaryFileIsReplaced();
    void eachEntryGetsItsOwnCopy();
    void damagedRecordStopsItBeforeAnyChange();
    void damageNoListMeetsDoesNotStopIt_data();
    void damageNoListMeetsDoesNotStopIt();
    void stopAtEveryWrite_data();
    void stopAtEveryWrite();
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

void TestCompaction::damageNoListMeetsDoesNotStopIt_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("listed");  // VDLX.dat has a list in the damaged slot
    for (const char* d : {"count 300", "entry past VDBU.dat", "entry -1", "bad pair record"}) {
        QTest::addRow("%s in a slot no list uses", d) << QString(d) << false;
        QTest::addRow("%s in a list's slot", d) << QString(d) << true;
    }
}

// Damage in an index block that no list of VDLX.dat uses (left by an old deletion, say)
// does not stop Remove words on the lists in use: the damaged block is emptied, since a
// list created there later would show pairs not its own, and the lists keep their pairs.
// In a list's block the same damage refuses the compaction, writing nothing.
void TestCompaction::damageNoListMeetsDoesNotStopIt() {
    QFETCH(QString, damage);
    QFETCH(bool, listed);
    WorkDir dir;
    Files f = sampleStore();
    // Slot 4 (deleted by the menu) gets back a count over its two pairs, records 2 and 5.
    datafiles::PutIndexRecord(f.index, 4, 0, damage == "count 300" ? 300 : 2);
    if (damage == "entry past VDBU.dat") datafiles::PutIndexRecord(f.index, 4, 2, 99);
    if (damage == "entry -1") datafiles::PutIndexRecord(f.index, 4, 2, 0xFFFFFFFFu);
    if (damage == "bad pair record")
        f.pairs[qint64(datafiles::IndexEntryAt(f.index, 4, 2)) * 128 + 28] = char(200);
    put(dir, f);
    QByteArray list = datafiles::ListRecordBytes("nehe", listed ? 3 : 2) +
                      datafiles::ListRecordBytes("Words", 1) +
                      datafiles::ListRecordBytes("More", 3) +
                      datafiles::ListRecordBytes("Damaged", 4);
    while (list.size() < 101 * 36) list += datafiles::ListRecordBytes("empty", 0xFFFFFFFFu);
    dir.write("VDLX.dat", list);
    PairStore s;
    s.OpenPairStore();
    const QString error = errorOf([&] {
        s.RemovePair(1, 2);  // b
        s.CompactPairFile();
    });
    if (listed) {
        QVERIFY2(error.contains("damaged"), qPrintable(error));
        QVERIFY(damage::latched());
        QCOMPARE(dir.read("VDBU.dat"), f.pairs);
        QCOMPARE(filesIn(dir), (QStringList{"VDBU.dat", "VDLX.dat", "VDNX.dat"}));
        return;
    }
    QCOMPARE(error, QString());
    QVERIFY(!damage::latched());
    const Lists expected{{1, {"a", "c", "d"}}, {3, {"e", "f"}}};
    QCOMPARE(readLists(s), expected);
    QCOMPARE(s.pairRecordCount(), 5);
    QCOMPARE(s.ReadPairCount(4), 0);
    QCOMPARE(filesIn(dir), (QStringList{"VDBU.dat", "VDLX.dat", "VDNX.dat"}));
    // And the next start sees the same.
    PairStore again;
    again.OpenPairStore();
    QCOMPARE(readLists(again), expected);
}

void TestCompaction::stopAtEveryWrite_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("mode");
    const QStringList changes{"compact",     "append",           "append to an empty list",
                              "insert at 1", "insert at 3",      "remove 2",
                              "remove last", "remove 2, compact"};
    for (const QString& c : changes) {
        QTest::addRow("%s, fail", qPrintable(c)) << c << int(Mode::Fail);
        QTest::addRow("%s, kill", qPrintable(c)) << c << int(Mode::Kill);
    }
}

void TestCompaction::stopAtEveryWrite() {
    QFETCH(QString, change);
    QFETCH(int, mode);
    const std::function<void(PairStore&)> run = [&](PairStore& s) {
        if (change == "compact") s.CompactPairFile();
        if (change == "append") s.AppendPair(1, pair("new"));
        if (change == "append to an empty list") s.AppendPair(2, pair("new"));
        if (change == "insert at 1") s.InsertPair(1, 1, pair("new"));
        if (change == "insert at 3") s.InsertPair(1, 3, pair("new"));
        if (change == "remove 2") s.RemovePair(1, 2);
        if (change == "remove last") s.RemovePair(1, 4);
        if (change.startsWith("remove 2, compact")) {
            s.RemovePair(1, 2);
            s.CompactPairFile();
        }
    };
    const Files before = sampleStore();
    Files after;
    Lists listsAfter;
    int writes = 0;
    {
        WorkDir dir;
        put(dir, before);
        PairStore s;
        s.OpenPairStore();
        faultinjection::disarm();
        run(s);
        writes = faultinjection::writesDone();
        after = filesOf(dir);
        listsAfter = readLists(s);
    }
    QVERIFY(writes > 0);
    // What the user may see after a stop: the lists before or after, never a pair missing
    // or shown twice.
    auto listsProblem = [&](PairStore& s, int k) {
        const Lists now = readLists(s);
        if (now == sampleLists || now == listsAfter) return QString();
        return QStringLiteral("after %1 of %2 writes: %3")
            .arg(k)
            .arg(writes)
            .arg(QDebug::toString(now));
    };
    for (int k = 0; k <= writes; ++k) {
        WorkDir dir;
        put(dir, before);
        bool stopped = false;
        QString error;
        {
            PairStore s;
            s.OpenPairStore();
            faultinjection::arm(Mode(mode), k);
            try {
                run(s);
            } catch (const StoreError& e) {
                error = e.text();
            } catch (const faultinjection::SimulatedKill&) {
                stopped = true;
            }
            faultinjection::disarm();
            // A write that fails once the change is decided is done again from its journal;
            // then the change is complete and nothing is reported.
            const bool completed = filesOf(dir) == after;
            if (k < writes && error.isEmpty() && !stopped)
                QVERIFY2(Mode(mode) == Mode::Fail && completed, qPrintable(QString::number(k)));
            if (k == writes) QVERIFY(error.isEmpty() && !stopped);
            if (!error.isEmpty()) {
                // The program goes on after a failed write; the store is still usable,
                // or was closed because the switch to the new files could not be finished.
                if (s.isOpen())
                    QVERIFY2(listsProblem(s, k).isEmpty(), qPrintable(listsProblem(s, k)));
                else
                    QVERIFY2(error.contains("completed when a list is opened again"),
                             qPrintable(error));
            }
        }
        // The next start of a screen.
        PairStore s;
        s.OpenPairStore();
        QVERIFY(!dir.exists("czTNX.dat"));
        QVERIFY2(listsProblem(s, k).isEmpty(), qPrintable(listsProblem(s, k)));
        const Files now = filesOf(dir);
        if (change == "compact")
            QVERIFY2(now == before || now == after, qPrintable(QString::number(k)));
        if (!change.contains("compact")) QVERIFY(now.pairs.startsWith(before.pairs));
        if (k == writes) QVERIFY(now == after);
        // And the store goes on: a compaction now gives the same lists.
        const Lists shown = readLists(s);
        s.CompactPairFile();
        QCOMPARE(readLists(s), shown);
        QCOMPARE(filesIn(dir), (QStringList{"VDBU.dat", "VDNX.dat"}));
    }
}

QTEST_GUILESS_MAIN(TestCompaction)
#include "tst_compaction.moc"
