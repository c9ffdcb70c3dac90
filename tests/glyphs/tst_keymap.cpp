// SPDX-License-Identifier: GPL-3.0-or-later
// The phonetic key map: every row of the published table, the keys it leaves empty, and
// how the modifiers fold into a shift level.
#include "glyphs/atlas.h"
#include "glyphs/keymap.h"

#include <QtTest>

#include <set>
#include <vector>

using glyphs::KeyGlyphMap;
using glyphs::ShiftLevel;

namespace {
// Checks KeyGlyphMap against a table written out by hand. mapTable() feeds two tests: one looks up
// each listed key at the four shift levels, the other expects N, the "no glyph" value, for the
// codes no row lists. A third test gathers whatever the map can return and compares it with the
// set of cells in use. The rest cover arguments outside the table and the folding of modifiers
// into a level.
constexpr int N = glyphs::NoGlyph;

struct Row {
    const char* name;
    int code;
    // Indexed by shift level, the same 0 to 3 that lookup() takes as its second argument.
    int glyph[4];
};

// Position in the Swedish keyboard order, key, virtual-key code, then the GlyphCode for
// none / Shift / Alt / Ctrl.
std::vector<Row> mapTable() {
    // Most rows follow one pattern: position n gives glyph n plain and n + 47 with Shift, so Q at
    // 12 gives 12 and 59. Positions 0 to 11 also give n + 94 with Alt and Ctrl, so key 3 gives 97.
    std::vector<Row> rows;
    auto row = [&](const char* name, int code, int g0, int g1, int g2, int g3) {
        rows.push_back({name, code, {g0, g1, g2, g3}});
    };
    row("0 VK_OEM_5", 220, 0, 47, 94, 94);
    row("1 1", 49, 1, 48, 95, 95);
    row("2 2", 50, 2, 49, 96, 96);
    row("3 3", 51, 3, 50, 97, 97);
    row("4 4", 52, 4, 51, 98, 98);
    row("5 5", 53, 5, 52, 99, 99);
    row("6 6", 54, 6, 53, 100, 100);
    row("7 7", 55, 7, 54, 101, 101);
    row("8 8", 56, 8, 55, 102, 102);
    row("9 9", 57, 9, 56, 103, 103);
    row("10 0", 48, 10, 57, 104, 104);
    row("11 VK_OEM_PLUS", 187, 11, 58, 105, 105);
    row("12 Q", 81, 12, 59, N, N);
    row("13 W", 87, 13, 60, N, N);
    row("14 E", 69, 14, 61, N, N);
    row("15 R", 82, 15, 62, N, N);
    row("16 T", 84, 16, 63, N, N);
    row("17 Y", 89, 17, 64, N, N);
    row("18 U", 85, 18, 65, N, N);
    row("19 I", 73, 19, 66, N, N);
    row("20 O", 79, 20, 67, N, N);
    row("21 P", 80, 21, 68, N, N);
    row("22 VK_OEM_6", 221, 22, 69, N, N);
    // Position 23 leaves the pattern: it gives 145 and 146, so cells 23 and 70 come from no key.
    row("23 VK_OEM_1", 186, 145, 146, N, N);
    row("24 A", 65, 24, 71, N, N);
    row("25 S", 83, 25, 72, N, N);
    row("26 D", 68, 26, 73, N, N);
    row("27 F", 70, 27, 74, N, N);
    row("28 G", 71, 28, 75, N, N);
    row("29 H", 72, 29, 76, N, N);
    row("30 J", 74, 30, 77, N, N);
    row("31 K", 75, 31, 78, N, N);
    row("32 L", 76, 32, 79, N, N);
    row("33 VK_OEM_3", 192, 33, 80, N, N);
    row("34 VK_OEM_7", 222, 143, 144, N, N);
    row("35 VK_OEM_2", 191, 141, 142, N, N);
    row("36 VK_OEM_102", 226, 36, 83, N, N);
    row("37 Z", 90, 37, 84, N, N);
    row("38 X", 88, 38, 85, N, N);
    row("39 C", 67, 39, 86, N, N);
    row("40 V", 86, 40, 87, N, N);
    row("41 B", 66, 41, 88, N, N);
    row("42 N", 78, 42, 89, N, N);
    row("43 M", 77, 43, 90, N, N);
    // Only the Shift glyph leaves the pattern here and in the next row: 139 and 140 instead of 91
    // and 92.
    row("44 VK_OEM_COMMA", 188, 44, 139, N, N);
    row("45 VK_OEM_PERIOD", 190, 45, 140, N, N);
    row("46 VK_OEM_MINUS", 189, 46, 93, N, N);
    row("VK_OEM_4", 219, 137, 138, N, N);
    row("Backspace", 8, 150, 150, 150, 150);
    row("Space", 32, 150, N, N, N);
    return rows;
}
}  // namespace

class TestKeyMap : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with its _data slot by name and runs it once per data row, so the two
    // must be renamed together.
    void tableRow_data();
    void tableRow();
    void everyOtherEntryTypesNothing();
    void producesExactlyTheCellsInUse();
    void lookupOutsideTheTable();
    void shiftLevel_data();
    void shiftLevel();
};

void TestKeyMap::tableRow_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("none");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("alt");
    QTest::addColumn<int>("ctrl");
    // The values must be streamed in the order the columns were added, as they are matched by
    // position.
    for (const Row& r : mapTable())
        QTest::newRow(r.name) << r.code << r.glyph[0] << r.glyph[1] << r.glyph[2] << r.glyph[3];
}

void TestKeyMap::tableRow() {
    QFETCH(int, code);
    QFETCH(int, none);
    QFETCH(int, shift);
    QFETCH(int, alt);
    QFETCH(int, ctrl);
    const KeyGlyphMap map;
    QCOMPARE(map.lookup(code, 0), none);
    QCOMPARE(map.lookup(code, 1), shift);
    QCOMPARE(map.lookup(code, 2), alt);
    QCOMPARE(map.lookup(code, 3), ctrl);
}

void TestKeyMap::everyOtherEntryTypesNothing() {
    // Enter, Tab, Escape, arrows, keypad, function keys, modifiers ...: all of them.
    std::set<int> listed;
    for (const Row& r : mapTable()) listed.insert(r.code);
    // A code listed twice would collapse in the set and leave fewer than the 50 rows.
    QCOMPARE(listed.size(), size_t(50));
    const KeyGlyphMap map;
    for (int code = 0; code < 256; ++code) {
        if (listed.count(code)) continue;
        for (int level = 0; level < 4; ++level)
            QVERIFY2(map.lookup(code, level) == N,
                     qPrintable(QStringLiteral("code %1 level %2").arg(code).arg(level)));
    }
}

void TestKeyMap::producesExactlyTheCellsInUse() {
    // The atlas cells the program ever copies: 0-22, 24-33, 36-69, 71-80, 83-90, 93-105,
    // 137-146 and 150. Anything else would show a cell that was never meant to be typed.
    std::set<int> expected;
    // Only the first range names std::pair; the bare braces after it take their type from it.
    for (auto [from, to] : {std::pair{0, 22},
                            {24, 33},
                            {36, 69},
                            {71, 80},
                            {83, 90},
                            {93, 105},
                            {137, 146},
                            {150, 150}})
        for (int c = from; c <= to; ++c) expected.insert(c);
    // Checks the ranges themselves: 23 + 10 + 34 + 10 + 8 + 13 + 10 + 1 = 109.
    QCOMPARE(expected.size(), size_t(109));
    std::set<int> produced;
    const KeyGlyphMap map;
    for (int code = 0; code < 256; ++code)
        for (int level = 0; level < 4; ++level)
            if (map.lookup(code, level) != N) produced.insert(map.lookup(code, level));
    // Equality fails both ways: on an expected cell no key gives, and on a cell outside the
    // ranges.
    QCOMPARE(produced, expected);
    QVERIFY(!produced.count(23));  // the second щ cell is never typed
}

void TestKeyMap::lookupOutsideTheTable() {
    const KeyGlyphMap map;
    // Each call goes one step past an end of the valid codes, 0 to 255, or levels, 0 to 3. Code 81
    // is Q, which has glyphs, so N there can come only from the level.
    QCOMPARE(map.lookup(-1, 0), N);
    QCOMPARE(map.lookup(256, 0), N);
    QCOMPARE(map.lookup(81, -1), N);
    QCOMPARE(map.lookup(81, 4), N);
}

void TestKeyMap::shiftLevel_data() {
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("alt");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<int>("level");
    QTest::newRow("none") << false << false << false << 0;
    QTest::newRow("Shift") << true << false << false << 1;
    QTest::newRow("Alt") << false << true << false << 2;
    // Alt outranks Shift and Ctrl outranks both, so a combination gets no level of its own.
    QTest::newRow("Shift+Alt") << true << true << false << 2;
    QTest::newRow("Ctrl") << false << false << true << 3;
    QTest::newRow("Shift+Ctrl") << true << false << true << 3;
    QTest::newRow("Ctrl+Alt (AltGr)") << false << true << true << 3;
    QTest::newRow("Shift+Ctrl+Alt") << true << true << true << 3;
}

void TestKeyMap::shiftLevel() {
    QFETCH(bool, shift);
    QFETCH(bool, alt);
    QFETCH(bool, ctrl);
    QFETCH(int, level);
    QCOMPARE(ShiftLevel(shift, alt, ctrl), level);
}

QTEST_APPLESS_MAIN(TestKeyMap)
#include "tst_keymap.moc"
