// SPDX-License-Identifier: GPL-3.0-or-later
// VDLX.dat as the main menu sees it, and its short-lived access to VDNX.dat.
#include "datafiles.h"
#include "errorof.h"
#include "store/listfile.h"
#include "workdir.h"

#include <QtTest>

using namespace store;
using datafiles::ListRecordBytes;

namespace {

// Lays out 101 records of 36 bytes, 3636 in all. The number in record 0 is the count of lists,
// record 1 is a list in slot 1, and records 2 to 100 are unused entries whose number reads back as
// -1.
QByteArray defaultListFile() {
    QByteArray b = ListRecordBytes("ici mNTAL", 1) + ListRecordBytes("First list", 1);
    for (int n = 2; n <= 100; ++n) b += ListRecordBytes("empty", 0xFFFFFFFFu);
    return b;
}

// VDNX.dat with the given pair counts (slot -> count), every other record 0.
QByteArray indexFile(const QMap<int, quint32>& counts) {
    // 100 slots with a block of 100 four-byte records each: record 0 of a block is the pair count,
    // records 1 to 99 are its entries. Slot 3 therefore starts at record 200, byte 800.
    QByteArray b(40000, '\0');
    for (auto it = counts.begin(); it != counts.end(); ++it)
        datafiles::PutIndexRecord(b, it.key(), 0, it.value());
    return b;
}

}  // namespace

// Qt Test runs each private slot as a test. A slot ending in _data is not a test itself: it fills
// the table whose rows the slot of the same name then fetches one by one.
class TestListFile : public QObject {
    Q_OBJECT
private slots:
    void newFileHoldsTheDefaultRecords();
    void existingFileIsKept();
    void recordsAreReadAndWrittenInPlace();
    void unstorableNameIsRefused();
    void badRecordsFailWithoutWriting_data();
    void badRecordsFailWithoutWriting();
    void peekAndResetNeverCreateTheIndex();
    void peekAndResetUseTheSlotsBlock();
    void peekRefusesABadCount_data();
    void peekRefusesABadCount();
};

void TestListFile::newFileHoldsTheDefaultRecords() {
    WorkDir dir;
    ListFile lf;
    // True means the file was missing and has just been created; for a file already there the call
    // returns false, as the next test checks.
    QVERIFY(lf.OpenListFile());
    QVERIFY(lf.isOpen());
    QCOMPARE(dir.read("VDLX.dat").size(), 3636);
    QCOMPARE(dir.read("VDLX.dat"), defaultListFile());
    // The outer parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    QCOMPARE(lf.ReadListRecord(1), (ListNameRecord{QStringLiteral("First list"), 1}));
    QCOMPARE(lf.ReadListRecord(100), (ListNameRecord{QStringLiteral("empty"), -1}));
    QVERIFY(!dir.exists("VDNX.dat"));
    QVERIFY(!dir.exists("VDBU.dat"));
    // Beyond the two names checked above, this also catches a temporary file left behind by the
    // creation.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"VDLX.dat"});
    lf.CloseListFile();
    QVERIFY(!lf.isOpen());
}

void TestListFile::existingFileIsKept() {
    WorkDir dir;
    QByteArray bytes = defaultListFile();
    // Record 1 starts at byte 1 * 36.
    bytes.replace(36, 36, ListRecordBytes("Verbs", 4));
    // The length byte and 30 characters fill bytes 0 to 30 of a record, so byte 31 belongs to no
    // field. The comparison at the end shows that opening, reading and closing do not tidy it
    // away.
    bytes[31] = 'Z';  // a left-over in the padding of the header
    dir.write("VDLX.dat", bytes);
    ListFile lf;
    QVERIFY(!lf.OpenListFile());
    QCOMPARE(lf.ReadListRecord(1), (ListNameRecord{QStringLiteral("Verbs"), 4}));
    lf.CloseListFile();
    QCOMPARE(dir.read("VDLX.dat"), bytes);
}

void TestListFile::recordsAreReadAndWrittenInPlace() {
    WorkDir dir;
    ListFile lf;
    lf.OpenListFile();
    lf.WriteListRecord(5, {QStringLiteral("Ängel €"), 3});
    lf.WriteListRecord(100, {QStringLiteral("First list"), 1});
    // Written at once, readable by another handle while the menu holds the file open.
    QByteArray expected = defaultListFile();
    // Both special characters take one byte in the file, C4 and 80. The escape \xC4 ends before
    // the n because n is no hexadecimal digit.
    expected.replace(5 * 36, 36, ListRecordBytes("\xC4ngel \x80", 3));
    expected.replace(100 * 36, 36, ListRecordBytes("First list", 1));
    QCOMPARE(dir.read("VDLX.dat"), expected);
    QCOMPARE(lf.ReadListRecord(5), (ListNameRecord{QStringLiteral("Ängel €"), 3}));
    // A longer name is cut to its 30 characters.
    lf.WriteListRecord(2, {QString(35, 'n'), 2});
    QCOMPARE(lf.ReadListRecord(2).name, QString(30, 'n'));
}

void TestListFile::unstorableNameIsRefused() {
    WorkDir dir;
    ListFile lf;
    lf.OpenListFile();
    // Cyrillic letters have no place in the file's one-byte character set. The write must fail
    // before it touches the record, so the file still equals the default one below.
    const QString error = errorOf([&] { lf.WriteListRecord(1, {QStringLiteral("Слова"), 1}); });
    QVERIFY2(error.startsWith(QStringLiteral("VDLX.dat, record 1: ")), qPrintable(error));
    QCOMPARE(dir.read("VDLX.dat"), defaultListFile());
}

// An empty "what" marks a record that must read without an error; any other text must appear in
// the error.
void TestListFile::badRecordsFailWithoutWriting_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("record");
    QTest::addColumn<QString>("what");
    // Record 2 lies whole in bytes 72 to 107, yet reading it fails: the size of the file is
    // judged, not just the presence of the record.
    QTest::newRow("short file, record inside it")
        << defaultListFile().left(1000) << 2 << QStringLiteral("only 1000 bytes");
    // One byte short of 3636, so record 100, which starts at byte 3600, lacks its last byte.
    QTest::newRow("short file, record beyond it")
        << defaultListFile().left(3635) << 100 << QStringLiteral("only 3635 bytes");
    QByteArray badLength = defaultListFile();
    // The first byte of a record is its name length, and a name has room for 30 characters.
    badLength[3 * 36] = char(40);
    QTest::newRow("name length 40") << badLength << 3 << QStringLiteral("40 characters");
    QTest::newRow("record -1") << defaultListFile() << -1 << QStringLiteral("no record -1");
    QByteArray badHeader = defaultListFile();
    badHeader[0] = char(200);
    QTest::newRow("filler length 200 is not read") << badHeader << 0 << QString();
    QByteArray badLast = defaultListFile();
    // 31 is the smallest length that does not fit, but in record 100, as in record 0, the length
    // is not checked.
    badLast[100 * 36] = char(31);
    QTest::newRow("last-selected name length 31 is not read") << badLast << 100 << QString();
    QTest::newRow("record 101") << defaultListFile() << 101 << QStringLiteral("no record 101");
}

void TestListFile::badRecordsFailWithoutWriting() {
    QFETCH(QByteArray, file);
    QFETCH(int, record);
    QFETCH(QString, what);
    WorkDir dir;
    dir.write("VDLX.dat", file);
    ListFile lf;
    // Opening neither rejects nor replaces a damaged file; the damage shows when a record is read.
    QVERIFY(!lf.OpenListFile());
    const QString readError = errorOf([&] { lf.ReadListRecord(record); });
    if (what.isEmpty()) {
        // Nothing shows these names: the record reads, its number is all that counts.
        QVERIFY2(readError.isEmpty(), qPrintable(readError));
        // The numbers come from the default file: 1 list in record 0, and -1 in the unused record
        // 100.
        QCOMPARE(lf.ReadListRecord(record).number, record == 0 ? 1 : -1);
        QVERIFY(!store::damage::latched());
        return;
    }
    QVERIFY2(readError.startsWith(QStringLiteral("VDLX.dat")), qPrintable(readError));
    QVERIFY2(readError.contains(what), qPrintable(readError));
    if (record >= 0 && record <= 100)
        QVERIFY(readError.contains(QStringLiteral("record %1").arg(record)));
    // Only a length byte is wrong in the full file: writing that record mends it.
    if (file.size() < 3636 || record < 0 || record > 100) {
        // For a short file or a record number outside 0 to 100 the write must fail too, and must
        // not extend the file.
        QVERIFY(!errorOf([&] { lf.WriteListRecord(record, {QStringLiteral("x"), 1}); }).isEmpty());
        QCOMPARE(dir.read("VDLX.dat"), file);
    }
}

void TestListFile::peekAndResetNeverCreateTheIndex() {
    WorkDir dir;
    // Without an index file the peek gives no value at all, which differs from a count of 0, and
    // the reset does nothing and raises no error.
    QCOMPARE(PeekPairCount(1), std::nullopt);
    ResetPairCount(1);
    QVERIFY(!dir.exists("VDNX.dat"));
}

void TestListFile::peekAndResetUseTheSlotsBlock() {
    WorkDir dir;
    // The neighbours on both sides of slot 3 hold counts, so a reset that hit the wrong block
    // would show. 99 is the highest count a block has room for.
    const QByteArray before = indexFile({{1, 5}, {3, 17}, {4, 99}});
    dir.write("VDNX.dat", before);
    QCOMPARE(PeekPairCount(3), 17);
    QCOMPARE(PeekPairCount(4), 99);
    QCOMPARE(PeekPairCount(2), 0);
    ResetPairCount(3);
    QCOMPARE(dir.read("VDNX.dat"), indexFile({{1, 5}, {4, 99}}));
    QCOMPARE(PeekPairCount(3), 0);
}

void TestListFile::peekRefusesABadCount_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("what");
    // Slot 7 has its count in record (7 - 1) * 100 = 600. 100 pairs would need entry 100, which
    // already is the count record of slot 8.
    QTest::newRow("count 100") << indexFile({{7, 100}}) << 7 << QStringLiteral("record 600");
    // 0x10064 is 65636; its low 16 bits are 0x64, so the message speaks of 100 pairs.
    QTest::newRow("count 65636") << indexFile({{7, 0x10064u}}) << 7
                                 << QStringLiteral("said to hold 100 word pairs");
    // Just the last four-byte record is missing. The count of slot 100, at byte 39600, is still
    // there, but the size alone is enough to refuse.
    QTest::newRow("short file") << indexFile({}).left(39996) << 100
                                << QStringLiteral("only 39996 bytes");
    QTest::newRow("slot 101") << indexFile({}) << 101 << QStringLiteral("no list slot 101");
}

void TestListFile::peekRefusesABadCount() {
    QFETCH(QByteArray, file);
    QFETCH(int, slot);
    QFETCH(QString, what);
    WorkDir dir;
    dir.write("VDNX.dat", file);
    const QString error = errorOf([&] { PeekPairCount(slot); });
    QVERIFY2(error.startsWith(QStringLiteral("VDNX.dat")) && error.contains(what),
             qPrintable(error));
    // In these rows the reset has to fail like the peek and leave every byte as it was.
    if (file.size() < 40000 || slot > 100) {
        QVERIFY(!errorOf([&] { ResetPairCount(slot); }).isEmpty());
        QCOMPARE(dir.read("VDNX.dat"), file);
    }
}

// Runs without a GUI application object. The .moc include below is needed because the Q_OBJECT
// class is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(TestListFile)
#include "tst_listfile.moc"
