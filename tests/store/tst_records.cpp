// SPDX-License-Identifier: GPL-3.0-or-later
// The record layouts and the Windows-1252 texts, checked against bytes written out here.
#include "datafiles.h"
#include "errorof.h"
#include "store/cp1252.h"
#include "store/records.h"

#include <QtTest>

using namespace store;
using datafiles::PutLE32;

// Checks that the store's Windows-1252 conversion and its two record codecs agree with bytes built
// here without them. Expected records are written by hand into a QByteArray, compared with the
// encoder's output, then given to the decoder, so an error shared by both directions cannot pass.
// Refusals are checked through errorOf, which turns a thrown StoreError into its text. Qt Test
// runs a slot once for each row of the slot with the same name plus _data, so the two names must
// change together.
class TestRecords : public QObject {
    Q_OBJECT
private slots:
    void windows1252Table_data();
    void windows1252Table();
    void everyByteSurvivesAReadAndAWrite();
    void textWithoutAByteIsFound_data();
    void textWithoutAByteIsFound();
    void listRecordBytes();
    void pairRecordBytes();
    void longTextIsCutToItsField();
    void unusedBytesAreIgnoredWhenRead();
    void damagedRecordsAreRefused_data();
    void damagedRecordsAreRefused();
    void unstorableTextIsRefusedBeforeWriting();
};

void TestRecords::windows1252Table_data() {
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("codePoint");
    // The 32 bytes where Windows-1252 differs from Latin-1, from the published mapping;
    // the five unassigned ones keep their own value.
    const int table[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    for (int i = 0; i < 32; ++i) QTest::addRow("0x%02X", 0x80 + i) << 0x80 + i << table[i];
    QTest::newRow("A") << 0x41 << 0x41;
    QTest::newRow("nbsp") << 0xA0 << 0xA0;
    QTest::newRow("Å") << 0xC5 << 0xC5;
    QTest::newRow("ÿ") << 0xFF << 0xFF;
}

void TestRecords::windows1252Table() {
    QFETCH(int, byte);
    QFETCH(int, codePoint);
    const QString text{QChar(char16_t(codePoint))};
    QCOMPARE(fromCp1252(QByteArray(1, char(byte))), text);
    QVERIFY(cp1252CanEncode(text));
    QCOMPARE(toCp1252(text), QByteArray(1, char(byte)));
}

void TestRecords::everyByteSurvivesAReadAndAWrite() {
    QByteArray all;
    // Starts at 0, so the size check below also shows that a zero byte does not end the text.
    for (int b = 0; b < 256; ++b) all.append(char(b));
    const QString text = fromCp1252(all);
    QCOMPARE(text.size(), 256);
    QVERIFY(cp1252CanEncode(text));
    QCOMPARE(toCp1252(text), all);
}

void TestRecords::textWithoutAByteIsFound_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("Cyrillic") << QStringLiteral("дом");
    // Byte 0x80 reads as U+20AC, so no byte is left for U+0080, whereas U+0081 has one because
    // byte 0x81 keeps its own value.
    QTest::newRow("U+0080, whose byte is the euro sign") << QString(QChar(0x80));
    // The low byte of U+0100 is 0, so an encoder that merely dropped the high byte would write a
    // zero here unnoticed.
    QTest::newRow("U+0100 after Latin-1") << QStringLiteral("Āb");
    QTest::newRow("emoji, a surrogate pair") << QStringLiteral("ok \U0001F600");
}

void TestRecords::textWithoutAByteIsFound() {
    QFETCH(QString, text);
    QVERIFY(!cp1252CanEncode(text));
    // No row contains a question mark itself, so one in the result must have replaced a character.
    QVERIFY(toCp1252(text).contains('?'));
}

void TestRecords::listRecordBytes() {
    QByteArray expected(36, '\0');
    // A hex escape runs on while hex digits follow; it ends after C5 only because s is not one.
    const char name[] = "\xC5sa \x80";  // "Åsa €"
    expected[0] = 5;
    for (int i = 0; i < 5; ++i) expected[1 + i] = name[i];
    PutLE32(expected, 32, 0xFFFFFFFFu);  // -1
    const ListNameRecord r{QStringLiteral("Åsa €"), -1};
    QCOMPARE(encodeListRecord(r), expected);
    QCOMPARE(decodeListRecord(expected, QStringLiteral("VDLX.dat"), 3), r);
}

void TestRecords::pairRecordBytes() {
    QByteArray expected(128, '\0');
    expected[0] = 4;
    expected[1] = 'h';
    expected[2] = 'o';
    expected[3] = 'u';
    expected[4] = ' ';
    PutLE32(expected, 28, 3);
    PutLE32(expected, 32, 12);
    PutLE32(expected, 36, 164);
    // The record below sets only places 0 to 2, so this also holds a new WordPairRecord to 150 in
    // the other 22. The last number starts at 28 + 4 * 24 = 124 and fills the record to byte 127.
    for (int place = 3; place < 25; ++place) PutLE32(expected, 28 + 4 * place, 150);
    WordPairRecord r;
    r.nativeText = QStringLiteral("hou ");  // kept as typed, trailing blank included
    r.word[0] = 3;
    r.word[1] = 12;
    r.word[2] = 164;
    QCOMPARE(encodePairRecord(r), expected);
    QCOMPARE(decodePairRecord(expected, QStringLiteral("VDBU.dat"), 0), r);
}

void TestRecords::longTextIsCutToItsField() {
    const QString longName = QStringLiteral("A list name of forty characters, exactly");
    const QByteArray list = encodeListRecord({longName, 2});
    QCOMPARE(int(list[0]), 30);
    QCOMPARE(list.mid(1, 30), longName.left(30).toLatin1());
    // The text field is bytes 1 to 30 and the number starts at 32, so byte 31 is padding that a
    // cut one character too late would overwrite.
    QCOMPARE(list[31], '\0');
    WordPairRecord p;
    p.nativeText = QString(40, QLatin1Char('x'));
    const QByteArray pair = encodePairRecord(p);
    QCOMPARE(int(pair[0]), 25);
    QCOMPARE(pair.mid(26, 2), QByteArray(2, '\0'));
    QCOMPARE(decodePairRecord(pair, QStringLiteral("VDBU.dat"), 0).nativeText, QString(25, 'x'));
}

void TestRecords::unusedBytesAreIgnoredWhenRead() {
    // Files of the old program carry left-overs of earlier records in unused bytes.
    QByteArray list(36, 'Z');
    list[0] = 3;
    list[1] = 'a';
    list[2] = 'b';
    list[3] = 'c';
    PutLE32(list, 32, 7);
    QCOMPARE(decodeListRecord(list, QStringLiteral("VDLX.dat"), 1),
             (ListNameRecord{QStringLiteral("abc"), 7}));
    QByteArray pair(128, 'Z');
    pair[0] = 0;
    // The numbers have no unused bytes: four Z bytes would read as 0x5A5A5A5A, far beyond the
    // accepted glyph codes.
    for (int place = 0; place < 25; ++place) PutLE32(pair, 28 + 4 * place, 150);
    const WordPairRecord r = decodePairRecord(pair, QStringLiteral("VDBU.dat"), 1);
    QCOMPARE(r.nativeText, QString());
    QCOMPARE(r.word, blankGlyphWord());
}

void TestRecords::damagedRecordsAreRefused_data() {
    QTest::addColumn<bool>("isPair");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("what");
    // Valid in every place, so each pair row below is refused for the one value it changes.
    QByteArray blankPair(128, '\0');
    for (int place = 0; place < 25; ++place) PutLE32(blankPair, 28 + 4 * place, 150);
    QByteArray list(36, '\0');
    list[0] = 31;
    QTest::newRow("name length 31") << false << list << QStringLiteral("31 characters");
    list[0] = char(255);
    // As a signed char this byte is -1; the expected 255 requires the length to be read unsigned.
    QTest::newRow("name length 255") << false << list << QStringLiteral("255 characters");
    QTest::newRow("list record too short")
        << false << QByteArray(20, '\0') << QStringLiteral("20 of its 36 bytes");
    QByteArray pair = blankPair;
    pair[0] = 26;
    QTest::newRow("text length 26") << true << pair << QStringLiteral("26 characters");
    pair = blankPair;
    // 164 is accepted in pairRecordBytes, so 165 tests the edge. The message counts letters from
    // 1: place 3, at byte 40, is letter 4.
    PutLE32(pair, 28 + 4 * 3, 165);
    QTest::newRow("glyph 165") << true << pair << QStringLiteral("letter 4");
    pair = blankPair;
    PutLE32(pair, 28, 0xFFFFFFFFu);
    QTest::newRow("glyph -1") << true << pair << QStringLiteral("number -1");
    pair = blankPair;
    PutLE32(pair, 28 + 4 * 24, 4711);
    QTest::newRow("glyph 4711 in the last place") << true << pair << QStringLiteral("letter 25");
}

void TestRecords::damagedRecordsAreRefused() {
    QFETCH(bool, isPair);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, what);
    const QString file = isPair ? QStringLiteral("VDBU.dat") : QStringLiteral("VDLX.dat");
    const QString error = errorOf([&] {
        if (isPair)
            decodePairRecord(bytes, file, 7);
        else
            decodeListRecord(bytes, file, 7);
    });
    QVERIFY2(error.startsWith(file + QStringLiteral(", record 7: ")), qPrintable(error));
    QVERIFY2(error.contains(what), qPrintable(error));
}

void TestRecords::unstorableTextIsRefusedBeforeWriting() {
    const QString error = errorOf(
        [] { refuseUnstorableText(QStringLiteral("Жук"), 25, QStringLiteral("VDBU.dat"), 12); });
    QVERIFY2(error.startsWith(QStringLiteral("VDBU.dat, record 12: ")), qPrintable(error));
    // The message must quote the first offending character alone, though none of the three can be
    // stored.
    QVERIFY(error.contains(QStringLiteral("\"Ж\"")));
    // Only the part that fits the field is written, so only that part is checked.
    QCOMPARE(errorOf([] {
                 // The Cyrillic letter is character 31 and the limit is 30, so no error is
                 // expected.
                 refuseUnstorableText(QString(30, 'a') + QStringLiteral("Ж"), 30,
                                      QStringLiteral("VDLX.dat"), 1);
             }),
             QString());
}

// Runs without a GUI application, so no display is needed. The moc file is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
