// SPDX-License-Identifier: GPL-3.0-or-later
// The row arithmetic and the scroll range rules of the list canvas, with the worked
// numbers of the three screens.
#include "glyphs/scrollrules.h"

#include <QtTest>

using namespace glyphs;
// Runs the list canvas's pure arithmetic against tables of worked numbers: the scroll range after
// a change, the position that brings a row into view, the clamping of a position, the row under a
// point and the steps to neighbouring rows. Each _data slot fills the table for the test of the
// same name, which makes one call per line, or two for the row steps. Rows count from 1 and are 27
// pixels high, and 0 stands for no row. The metatype declaration lets a rule be a table column.
Q_DECLARE_METATYPE(glyphs::ScrollRule)

class TestScrollRules : public QObject {
    Q_OBJECT
private slots:
    void rangeRules_data();
    void rangeRules();
    void scrollIntoView_data();
    void scrollIntoView();
    void clamp_data();
    void clamp();
    void rowAtPoint_data();
    void rowAtPoint();
    void nextAndPreviousRow_data();
    void nextAndPreviousRow();
};

// A range is the box height while the rows fit and a computed length once they do not. With
// ShownRule and n = 8, 27 * 10 = 270 is below 273, so 273 stays; n = 9 gives 297, and the range
// becomes 27 * 10 = 270. The comparison and the length differ by rule.
void TestScrollRules::rangeRules_data() {
    QTest::addColumn<ScrollRule>("rule");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("range");
    // Qt Test wants a cell's type to equal its column's, and these copies are plain ints.
    const int E = EditorScrollBoxHeight, S = ShowScrollBoxHeight, T = TestScrollBoxHeight;
    QTest::newRow("shown 5: 189 < 273") << ShownRule << 5 << 0 << E << 273;
    QTest::newRow("shown 8: 270 < 273") << ShownRule << 8 << 0 << E << 273;
    QTest::newRow("shown 9: 297 not below") << ShownRule << 9 << 0 << E << 270;
    QTest::newRow("shown 20") << ShownRule << 20 << 0 << E << 567;
    // The odd current value of 999 shows that this rule ignores it.
    QTest::newRow("shown 0") << ShownRule << 0 << 999 << E << 273;
    QTest::newRow("shown 99") << ShownRule << 99 << 0 << E << 2700;
    QTest::newRow("show screen shown 11: 351 < 370") << ShownRule << 11 << 0 << S << 370;
    QTest::newRow("show screen shown 12: 378 not below") << ShownRule << 12 << 0 << S << 351;
    QTest::newRow("append 9: 270 < 273") << AppendRule << 9 << 0 << E << 273;
    QTest::newRow("append 10") << AppendRule << 10 << 0 << E << 297;
    QTest::newRow("remove 10: 270 < 273") << RemoveRule << 10 << 297 << E << 273;
    // Here the old range counts: 330 - 27 = 303, not a multiple of the row height.
    QTest::newRow("remove 11: current - 27") << RemoveRule << 11 << 330 << E << 303;
    QTest::newRow("insert 10: 270 < 273") << InsertRule << 10 << 273 << E << 273;
    QTest::newRow("insert 11: current + 27") << InsertRule << 11 << 273 << E << 300;
    QTest::newRow("show step 11: 351 < 370") << ShowStepRule << 11 << 0 << S << 370;
    QTest::newRow("show step 12") << ShowStepRule << 12 << 0 << S << 405;
    // Neither the 40 rows nor the old range matter; the result is the box height.
    QTest::newRow("restart") << RestartRule << 40 << 1500 << S << 370;
    QTest::newRow("answer 7: 216 < 222") << AnswerRule << 7 << 2216 << T << 222;
    QTest::newRow("answer 8") << AnswerRule << 8 << 2216 << T << 270;
}

void TestScrollRules::rangeRules() {
    QFETCH(ScrollRule, rule);
    QFETCH(int, n);
    QFETCH(int, current);
    QFETCH(int, h);
    QFETCH(int, range);
    QCOMPARE(ListScrollRange(rule, n, current, h), range);
}

// Row k ends at 27 * k - position in the view. Past v, the box height less 27, the row is aligned
// at the bottom: 270 - 246 = 24. Below the margin it is aligned at the top, at 27 * (k - 1).
// Otherwise the position stays.
void TestScrollRules::scrollIntoView_data() {
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("result");
    const int E = EditorScrollBoxHeight, T = TestScrollBoxHeight;
    // The list editor's walk: v = 246.
    QTest::newRow("PageDown 9 to 10: 270 > 246") << 10 << 27 << 0 << E << 24;
    QTest::newRow("PageDown 8 to 9: 243 fits") << 9 << 27 << 0 << E << 0;
    QTest::newRow("PageUp 10 to 9 at 24: 219") << 9 << 54 << 24 << E << 24;
    QTest::newRow("PageUp to 1 at 24: 3 < 54") << 1 << 54 << 24 << E << 0;
    QTest::newRow("PageUp to 2 at 24: 30 < 54 aligns") << 2 << 54 << 24 << E << 27;
    QTest::newRow("PageDown to 2 at 24: 30 not < 27") << 2 << 27 << 24 << E << 24;
    QTest::newRow("row above the view, margin 27") << 3 << 27 << 100 << E << 54;
    QTest::newRow("append row 99 from 0") << 99 << 27 << 0 << E << 2427;
    // Row 0 gives 27 * (0 - 1) = -27. The result is not clamped here; the clamp table turns this
    // same -27 into 0.
    QTest::newRow("remove to an empty list") << 0 << 27 << 120 << E << -27;
    QTest::newRow("test screen answer 8") << 8 << 27 << 0 << T << 21;
    QTest::newRow("test screen answer 7") << 7 << 27 << 0 << T << 0;
}

void TestScrollRules::scrollIntoView() {
    QFETCH(int, k);
    QFETCH(int, margin);
    QFETCH(int, position);
    QFETCH(int, h);
    QFETCH(int, result);
    QCOMPARE(ScrollRowIntoViewPosition(k, margin, position, h), result);
}

// The largest position is range less view, 567 - 269 = 298, and never under 0, even when the range
// is smaller than the view.
void TestScrollRules::clamp_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("view");
    QTest::addColumn<int>("result");
    QTest::newRow("inside") << 24 << 567 << 269 << 24;
    QTest::newRow("past the end") << 1000 << 567 << 269 << 298;
    QTest::newRow("negative") << -27 << 567 << 269 << 0;
    QTest::newRow("range below the view") << 10 << 200 << 269 << 0;
    QTest::newRow("range 273, view 269") << 24 << 273 << 269 << 4;
}

void TestScrollRules::clamp() {
    QFETCH(int, position);
    QFETCH(int, range);
    QFETCH(int, view);
    QFETCH(int, result);
    QCOMPARE(ClampScrollPosition(position, range, view), result);
}

// The row is y / 27 + 1, held to n: 134 / 27 is 4, so row 5. An empty list gives 0 for whatever
// was hit.
void TestScrollRules::rowAtPoint_data() {
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("row");
    QTest::newRow("top of row 1") << 0 << 5 << 1;
    QTest::newRow("last line of row 1") << 26 << 5 << 1;
    QTest::newRow("first line of row 2") << 27 << 5 << 2;
    QTest::newRow("last row") << 134 << 5 << 5;
    QTest::newRow("below the last row") << 2000 << 5 << 5;
    QTest::newRow("empty list") << 10 << 0 << 0;
    QTest::newRow("row 99") << 2672 << 99 << 99;
}

void TestScrollRules::rowAtPoint() {
    QFETCH(int, y);
    QFETCH(int, n);
    QFETCH(int, row);
    QCOMPARE(RowAtPoint(y, n), row);
}

void TestScrollRules::nextAndPreviousRow_data() {
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("next");
    QTest::addColumn<int>("previous");
    QTest::newRow("middle") << 3 << 5 << 4 << 2;
    QTest::newRow("last row stays") << 5 << 5 << 5 << 4;
    QTest::newRow("row 1 stays") << 1 << 5 << 2 << 1;
    // With no rows the selection comes back unchanged instead of being forced into 1 to n.
    QTest::newRow("empty list: nothing") << 4 << 0 << 4 << 4;
    QTest::newRow("review start at N") << 6 << 6 << 6 << 5;
}

void TestScrollRules::nextAndPreviousRow() {
    QFETCH(int, selected);
    QFETCH(int, n);
    QFETCH(int, next);
    QFETCH(int, previous);
    QCOMPARE(NextRow(selected, n), next);
    QCOMPARE(PreviousRow(selected, n), previous);
}

// No application object is needed, since only integer functions are called.
QTEST_APPLESS_MAIN(TestScrollRules)
#include "tst_scrollrules.moc"
