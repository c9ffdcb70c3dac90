// SPDX-License-Identifier: GPL-3.0-or-later
// Changes made all at once (transactions), what a stop leaves of them, and what the next
// opening of the store makes of left-over journals and switch files: completed when they
// belong to the files beside them, refused (and nothing replaced) when they do not.
#include "damagerecorder.h"
#include "datafiles.h"
#include "errorof.h"
#include "samplepair.h"
#include "store/filelayer.h"
#include "store/inspect.h"
#include "store/journal.h"
#include "store/listfile.h"
#include "store/pairstore.h"
#include "store/transaction.h"
#include "workdir.h"

#include <QtTest>

#include <functional>
#include <random>

using namespace store;
using faultinjection::Mode;

namespace {

struct Files {
    QByteArray list, index, pairs;
    bool operator==(const Files& o) const {
        return list == o.list && index == o.index && pairs == o.pairs;
    }
};

Files filesOf(const WorkDir& dir) {
    return {dir.read("VDLX.dat"), dir.read("VDNX.dat"), dir.read("VDBU.dat")};
}

void put(const WorkDir& dir, const Files& f) {
    dir.write("VDLX.dat", f.list);
    dir.write("VDNX.dat", f.index);
    dir.write("VDBU.dat", f.pairs);
}

QStringList filesIn(const WorkDir& dir) {
    return QDir(dir.path()).entryList(QDir::Files | QDir::System);
}

constexpr auto pair = &samplePair;

// Two lists: "Verbs" in slot 1 with a b c, "Nouns" in slot 11 (whose index block straddles
// a 4 KiB page of VDNX.dat) with d e; record 0 of VDBU.dat is referred to by no list.
Files sampleStore() {
    Files f;
    f.list = datafiles::ListRecordBytes("nehe", 2) + datafiles::ListRecordBytes("Verbs", 1) +
             datafiles::ListRecordBytes("Nouns", 11);
    for (int n = 3; n <= 100; ++n) f.list += datafiles::ListRecordBytes("empty", 0xFFFFFFFFu);
    f.index = datafiles::IndexFileBytes({{1, {1, 2, 3}}, {11, {4, 5}}});
    for (const char* t : {"junk", "a", "b", "c", "d", "e"}) f.pairs += encodePairRecord(pair(t));
    return f;
}

// A change of all three files, the kind a list operation makes: a new list "Adjectives" in
// slot 2 with two new pairs, the header count, a list record across a sector boundary, and
// slot 11 grown by one pair.
void bigChange() {
    Transaction t;
    t.writeListRecord(0, {QStringLiteral("nehe"), 3});
    t.writeListRecord(3, {QStringLiteral("Adjectives"), 2});
    t.writeListRecord(14, {QStringLiteral("crosses a sector"), 7});
    const int32_t r1 = t.appendPair(pair("f"));
    const int32_t r2 = t.appendPair(pair("g"));
    const int32_t r3 = t.appendPair(pair("h"));
    t.writeIndexRecord(2, 1, r1);
    t.writeIndexRecord(2, 2, r2);
    t.writeIndexRecord(2, 0, 2);
    t.writeIndexRecord(11, 3, r3);
    t.writeIndexRecord(11, 0, 3);
    t.commit();
}

// Runs `change` and stops it by a kill after `k` writes; returns true when it was stopped.
bool killedAfter(int k, const std::function<void()>& change) {
    faultinjection::arm(Mode::Kill, k);
    bool stopped = false;
    try {
        change();
    } catch (const faultinjection::SimulatedKill&) {
        stopped = true;
    }
    faultinjection::disarm();
    return stopped;
}

int writesOf(const Files& before, const std::function<void()>& change) {
    WorkDir dir;
    put(dir, before);
    faultinjection::disarm();
    change();
    return faultinjection::writesDone();
}

// The old compaction's switch: the compacted index as czTNX.dat, the compacted pairs as
// czTBU.dat, the moment its decision was made.
void oldSwitch(const WorkDir& dir, const Files& f) {
    dir.write("czTNX.dat", datafiles::IndexFileBytes({{1, {0, 1, 2}}, {11, {3, 4}}}));
    dir.write("czTBU.dat", f.pairs.mid(128));
}

}  // namespace

class TestTransaction : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        faultinjection::disarm();
        damage::setHandler(nullptr);
    }
    void commitMakesTheWholeChange();
    void commitCreatesAStoreInAnEmptyDirectory();
    void stopAtEveryWriteLeavesAllOrNothing_data();
    void stopAtEveryWriteLeavesAllOrNothing();
    void incompleteJournalIsForgotten();
    void foreignJournalReplacesNothing_data();
    void foreignJournalReplacesNothing();
    void staleSwitchFile_data();
    void staleSwitchFile();
    void readOnlyOpensWriteNothing();
    void inspectionFindsDamageAndWritesNothing();
    void journalChecksumIsCrc32_data();
    void journalChecksumIsCrc32();
};

void TestTransaction::commitMakesTheWholeChange() {
    WorkDir dir;
    const Files before = sampleStore();
    put(dir, before);
    bigChange();
    const Files after = filesOf(dir);
    Files expected = before;
    expected.list.replace(0, 36, datafiles::ListRecordBytes("nehe", 3));
    expected.list.replace(3 * 36, 36, datafiles::ListRecordBytes("Adjectives", 2));
    expected.list.replace(14 * 36, 36, datafiles::ListRecordBytes("crosses a sector", 7));
    expected.index = datafiles::IndexFileBytes({{1, {1, 2, 3}}, {2, {6, 7}}, {11, {4, 5, 8}}});
    for (const char* t : {"f", "g", "h"}) expected.pairs += encodePairRecord(pair(t));
    QVERIFY(after == expected);
    QCOMPARE(filesIn(dir), (QStringList{"VDBU.dat", "VDLX.dat", "VDNX.dat"}));
    QVERIFY(!recoveryPending());
}

void TestTransaction::commitCreatesAStoreInAnEmptyDirectory() {
    WorkDir dir;
    Transaction t;
    t.writeListRecord(0, {QStringLiteral("nehe"), 1});
    t.writeListRecord(1, {QStringLiteral("Imported"), 1});
    t.writeIndexRecord(1, 1, t.appendPair(pair("a")));
    t.writeIndexRecord(1, 0, 1);
    t.commit();
    QByteArray list = defaultListFileBytes();
    list.replace(0, 36, datafiles::ListRecordBytes("nehe", 1));
    list.replace(36, 36, datafiles::ListRecordBytes("Imported", 1));
    QCOMPARE(dir.read("VDLX.dat"), list);
    QCOMPARE(dir.read("VDNX.dat"), datafiles::IndexFileBytes({{1, {0}}}));
    QCOMPARE(dir.read("VDBU.dat"), encodePairRecord(pair("a")));
    QCOMPARE(filesIn(dir), (QStringList{"VDBU.dat", "VDLX.dat", "VDNX.dat"}));
}

void TestTransaction::stopAtEveryWriteLeavesAllOrNothing_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("kill") << int(Mode::Kill);
    QTest::newRow("write fails") << int(Mode::Fail);
    QTest::newRow("disk full") << int(Mode::DiskFull);
    QTest::newRow("short write") << int(Mode::ShortWrite);
}

// Whatever write a kill or a failure stops, the next opening shows the store before the
// change or after it, byte for byte, and leaves no temporary file.
void TestTransaction::stopAtEveryWriteLeavesAllOrNothing() {
    QFETCH(int, mode);
    const Files before = sampleStore();
    Files after;
    {
        WorkDir dir;
        put(dir, before);
        bigChange();
        after = filesOf(dir);
    }
    const int writes = writesOf(before, bigChange);
    QVERIFY(writes > 8);
    int sawBefore = 0, sawAfter = 0;
    for (int k = 0; k < writes; ++k) {
        WorkDir dir;
        put(dir, before);
        QString error;
        if (Mode(mode) == Mode::Kill) {
            QVERIFY(killedAfter(k, bigChange));
        } else {
            faultinjection::arm(Mode(mode), k);
            error = errorOf(bigChange);
            faultinjection::disarm();
            // Either reported, or completed from the journal after the failed write.
            QVERIFY2(!error.isEmpty() || filesOf(dir) == after, qPrintable(QString::number(k)));
            QVERIFY2(error.isEmpty() || !error.contains(QLatin1String("czJNL")), qPrintable(error));
            if (Mode(mode) != Mode::Fail && !error.isEmpty())
                QVERIFY2(error.contains(QLatin1String("the disk is full")), qPrintable(error));
        }
        RecoverStore();
        const Files now = filesOf(dir);
        // Pairs appended before the stop but referred to by no entry may stay behind.
        const bool wasBefore = now.list == before.list && now.index == before.index &&
                               now.pairs.startsWith(before.pairs) &&
                               (Mode(mode) == Mode::Kill || now.pairs == before.pairs);
        QVERIFY2(wasBefore || now == after,
                 qPrintable(QStringLiteral("after %1 writes: %2 %3 %4, %5")
                                .arg(k)
                                .arg(now.list == before.list)
                                .arg(now.index == before.index)
                                .arg(now.pairs.size())
                                .arg(error)));
        (wasBefore ? sawBefore : sawAfter)++;
        QCOMPARE(filesIn(dir), (QStringList{"VDBU.dat", "VDLX.dat", "VDNX.dat"}));
        QVERIFY(!damage::latched());
    }
    QVERIFY(sawBefore > 0);
    if (Mode(mode) == Mode::Kill) QVERIFY(sawAfter > 0);
}

void TestTransaction::incompleteJournalIsForgotten() {
    const Files before = sampleStore();
    const int writes = writesOf(before, bigChange);
    for (int k = 0; k < writes; ++k) {
        WorkDir dir;
        put(dir, before);
        killedAfter(k, bigChange);
        if (!dir.exists("czJNL.dat")) continue;
        // The journal cut short, as a power cut before its sync may leave it.
        const QByteArray journal = dir.read("czJNL.dat");
        dir.write("czJNL.dat", journal.left(journal.size() - 3));
        dir.write("VDLX.dat", before.list);
        dir.write("VDNX.dat", before.index);
        RecoverStore();
        QVERIFY(!dir.exists("czJNL.dat"));
        QCOMPARE(dir.read("VDLX.dat"), before.list);
        QCOMPARE(dir.read("VDNX.dat"), before.index);
        QVERIFY(!damage::latched());
        return;
    }
    QFAIL("no stop left a journal");
}

void TestTransaction::foreignJournalReplacesNothing_data() {
    QTest::addColumn<bool>("compaction");
    QTest::addColumn<QString>("restore");
    QTest::newRow("change, VDNX.dat put back from a backup") << false << "index";
    QTest::newRow("change, VDBU.dat put back from a backup") << false << "pairs";
    QTest::newRow("change, all three put back") << false << "all";
    QTest::newRow("compaction right after its decision, all three put back") << true << "all";
    QTest::newRow("compaction right after its decision, VDBU.dat put back") << true << "pairs";
}

// A stop right after the journal became durable, then the user puts back older files from a
// backup (as the damage message advises): the journal does not belong to them and must not
// be replayed over them.
void TestTransaction::foreignJournalReplacesNothing() {
    QFETCH(bool, compaction);
    QFETCH(QString, restore);
    const Files before = sampleStore();
    // An older backup: slot 1 held a b only, and VDBU.dat one pair less.
    Files backup = before;
    backup.list.replace(36, 36, datafiles::ListRecordBytes("Old verbs", 1));
    backup.index = datafiles::IndexFileBytes({{1, {1, 2}}, {11, {4, 3}}});
    backup.pairs = before.pairs.left(5 * 128);
    const std::function<void()> change = [&] {
        if (!compaction) return bigChange();
        PairStore s;
        s.OpenPairStore();
        s.CompactPairFile();
    };
    const int writes = writesOf(before, change);
    for (int k = 0; k < writes; ++k) {
        WorkDir dir;
        put(dir, before);
        killedAfter(k, change);
        // Right after the decision: the journal is whole and nothing is in place yet; the
        // last stop before the first change in place.
        const bool decided = dir.exists("czJNL.dat") && dir.read("VDNX.dat") == before.index &&
                             dir.read("VDLX.dat") == before.list &&
                             (!compaction || dir.exists("czTBU.dat"));
        if (!decided || k + 1 == writes) continue;
        {
            WorkDir later;
            put(later, before);
            killedAfter(k + 1, change);
            if (later.exists("czJNL.dat") && later.read("VDNX.dat") == before.index &&
                later.read("VDLX.dat") == before.list && (!compaction || later.exists("czTBU.dat")))
                continue;
        }
        QDir::setCurrent(dir.path());
        if (restore != "pairs") dir.write("VDNX.dat", backup.index);
        if (restore != "index") dir.write("VDBU.dat", backup.pairs);
        if (restore == "all") dir.write("VDLX.dat", backup.list);
        const Files restored = filesOf(dir);
        const QStringList left = filesIn(dir);
        DamageRecorder damage;
        PairStore s;
        const QString error = errorOf([&] { s.OpenPairStore(); });
        QVERIFY2(error.startsWith(QStringLiteral("czJNL.dat in %1 ").arg(dir.path())),
                 qPrintable(error + " / " + dir.path()));
        QVERIFY2(error.contains("Nothing was changed"), qPrintable(error));
        QVERIFY(damage::latched());
        QVERIFY(filesOf(dir) == restored);
        QCOMPARE(filesIn(dir), left);
        // And nothing writes from now on.
        QCOMPARE(errorOf([] { ResetPairCount(1); }), error);
        QVERIFY(filesOf(dir) == restored);
        return;
    }
    QFAIL("no stop came right after the decision");
}

void TestTransaction::staleSwitchFile_data() {
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("installed");
    QTest::newRow("a 10-byte czTNX.dat") << "short" << false;
    QTest::newRow("40 000 zero bytes after a restore") << "zeros" << false;
    QTest::newRow("decided, then the three files put back") << "restored" << false;
    QTest::newRow("decided, nothing renamed yet") << "decided" << true;
    QTest::newRow("decided, the pair file renamed") << "half" << true;
    // A journal that is not whole was cut before it was made durable, so nothing it holds
    // was ever written in place: it goes, and the files beside it stay as they are.
    QTest::newRow("a 10-byte czJNL.dat") << "short journal" << false;
    QTest::newRow("40 000 zero bytes as czJNL.dat") << "zero journal" << false;
}

// A czTNX.dat left by an earlier version's compaction takes the place of VDNX.dat only when
// it is the compacted form of the index beside it and fits the pair file it goes with.
void TestTransaction::staleSwitchFile() {
    QFETCH(QString, scenario);
    QFETCH(bool, installed);
    WorkDir dir;
    const Files f = sampleStore();
    put(dir, f);
    if (scenario == "short") dir.write("czTNX.dat", QByteArray(10, 'x'));
    if (scenario == "zeros") dir.write("czTNX.dat", QByteArray(40000, '\0'));
    if (scenario.endsWith("journal")) {
        dir.write("czJNL.dat",
                  scenario == "short journal" ? QByteArray(10, 'x') : QByteArray(40000, '\0'));
        DamageRecorder damage;
        PairStore s;
        QCOMPARE(errorOf([&] { s.OpenPairStore(); }), QString());
        QVERIFY(filesOf(dir) == f);
        QCOMPARE(filesIn(dir), (QStringList{"VDBU.dat", "VDLX.dat", "VDNX.dat"}));
        QVERIFY(!damage::latched());
        QCOMPARE(s.ReadPairAt(11, 2), pair("e"));
        return;
    }
    if (scenario == "decided" || scenario == "restored") oldSwitch(dir, f);
    if (scenario == "restored") {
        Files backup = f;
        backup.index = datafiles::IndexFileBytes({{1, {1, 2}}, {11, {5, 4}}});
        put(dir, backup);
    }
    if (scenario == "half") {
        oldSwitch(dir, f);
        dir.write("VDBU.dat", dir.read("czTBU.dat"));
        QFile::remove(dir.file("czTBU.dat"));
    }
    const Files beside = filesOf(dir);
    const QStringList left = filesIn(dir);
    DamageRecorder damage;
    PairStore s;
    const QString error = errorOf([&] { s.OpenPairStore(); });
    if (installed) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(dir.read("VDNX.dat"), datafiles::IndexFileBytes({{1, {0, 1, 2}}, {11, {3, 4}}}));
        QCOMPARE(dir.read("VDBU.dat"), f.pairs.mid(128));
        QCOMPARE(filesIn(dir), (QStringList{"VDBU.dat", "VDLX.dat", "VDNX.dat"}));
        QCOMPARE(s.ReadPairAt(11, 2), pair("e"));
        return;
    }
    QVERIFY2(error.startsWith(QStringLiteral("czTNX.dat in %1 ").arg(dir.path())) &&
                 error.contains("Nothing was replaced"),
             qPrintable(error));
    QVERIFY(damage::latched());
    QVERIFY(filesOf(dir) == beside);
    QCOMPARE(filesIn(dir), left);
}

void TestTransaction::readOnlyOpensWriteNothing() {
    WorkDir dir;
    ListFile lf;
    const QString error = errorOf([&] { lf.OpenListFileReadOnly(); });
    QVERIFY2(error.startsWith(QStringLiteral("VDLX.dat does not exist in %1").arg(dir.path())),
             qPrintable(error));
    PairStore s;
    s.OpenPairStoreReadOnly();
    QCOMPARE(s.ReadPairCount(3), 0);
    QCOMPARE(s.pairRecordCount(), 0);
    QCOMPARE(filesIn(dir), QStringList());
    // With a change waiting, reading would show half of it: refused.
    put(dir, sampleStore());
    killedAfter(writesOf(sampleStore(), bigChange) - 2, bigChange);
    QVERIFY(recoveryPending());
    const Files waiting = filesOf(dir);
    QVERIFY(!errorOf([&] { s.OpenPairStoreReadOnly(); }).isEmpty());
    QVERIFY(filesOf(dir) == waiting);
    RecoverStore();
    s.OpenPairStoreReadOnly();
    lf.OpenListFileReadOnly();
    QCOMPARE(s.ReadPairCount(2), 2);
    QCOMPARE(lf.ReadListRecord(3).name, QStringLiteral("Adjectives"));
}

void TestTransaction::inspectionFindsDamageAndWritesNothing() {
    WorkDir dir;
    Files f = sampleStore();
    datafiles::PutIndexRecord(f.index, 11, 2, 9);    // past VDBU.dat, in a list's block
    datafiles::PutIndexRecord(f.index, 40, 0, 300);  // a count, in a block no list uses
    datafiles::PutIndexRecord(f.index, 1, 3, 1);     // record 1 twice
    f.pairs[2 * 128 + 28] = char(200);               // a glyph of pair b
    f.list[2 * 36] = char(31);                       // the name length of "Nouns"
    put(dir, f);
    const QList<Finding> found = InspectStore();
    QStringList seen;
    for (const Finding& x : found)
        seen << QStringLiteral("%1 %2 %3").arg(x.file).arg(x.record).arg(x.inUse);
    QCOMPARE(seen, (QStringList{"VDLX.dat 2 1", "VDBU.dat 2 1", "VDNX.dat 3 1", "VDNX.dat 1002 1",
                                "VDNX.dat 3900 0"}));
    QVERIFY(!damage::latched());
    QVERIFY(filesOf(dir) == f);
}

namespace {
// CRC-32 one bit at a time: the definition the journals of every earlier version were
// checked with, so that a journal left by one of them is still read.
uint32_t crcBitwise(const QByteArray& b) {
    uint32_t c = 0xFFFFFFFFu;
    for (char ch : b) {
        c ^= uint8_t(ch);
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}
}  // namespace

void TestTransaction::journalChecksumIsCrc32_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("empty") << QByteArray() << quint32(0);
    QTest::newRow("a") << QByteArray("a") << quint32(0xE8B7BE43);
    QTest::newRow("check value") << QByteArray("123456789") << quint32(0xCBF43926);
    QTest::newRow("fox") << QByteArray("The quick brown fox jumps over the lazy dog")
                         << quint32(0x414FA339);
    QTest::newRow("32 zeros") << QByteArray(32, '\0') << quint32(0x190A55AD);
    QTest::newRow("32 x FF") << QByteArray(32, '\xFF') << quint32(0xFF6CAB0B);
}

void TestTransaction::journalChecksumIsCrc32() {
    QFETCH(QByteArray, bytes);
    QFETCH(quint32, expected);
    QCOMPARE(journal::crc32(bytes.constData(), bytes.size()), expected);
    QCOMPARE(crcBitwise(bytes), expected);
    // Random buffers of every length around the eight-byte steps, at odd addresses, whole
    // and continued piece by piece, as the check of a long file is.
    std::mt19937 random(QTest::currentDataTag()[0]);
    for (int len : {1, 7, 8, 9, 15, 16, 17, 63, 64, 65, 1000, 4099, 70001}) {
        QByteArray buf(len + 3, '\0');
        for (char& c : buf) c = char(random());
        const QByteArray data = buf.mid(3);
        const char* odd = buf.constData() + 3;
        const uint32_t want = crcBitwise(data);
        QCOMPARE(journal::crc32(odd, len), want);
        const qint64 cut = len / 3;
        QCOMPARE(journal::crc32(odd + cut, len - cut, journal::crc32(odd, cut)), want);
    }
}

QTEST_GUILESS_MAIN(TestTransaction)
#include "tst_transaction.moc"
