// SPDX-License-Identifier: GPL-3.0-or-later
// Grading of one answer: exact over all 25 places, blanks included.
#include "screens/grading.h"
#include "testatlas.h"

#include <QtTest>

using store::BlankGlyph;
using store::GlyphWord;
using testatlas::Word;

// Each row gives an answer, a stored word and the expected verdict, and gradeRow() passes the two
// words to veldim::GradeRow and compares the result. The rows change one thing at a time, so a
// failing row name tells which rule broke. The macro makes GlyphWord a type QVariant can hold,
// which the test data columns need.
Q_DECLARE_METATYPE(GlyphWord)

namespace {

GlyphWord Full(int code) {
    GlyphWord w;
    w.fill(code);
    return w;
}

}  // namespace

class TestGrading : public QObject {
    Q_OBJECT
private slots:
    void gradeRow_data();
    void gradeRow();
};

void TestGrading::gradeRow_data() {
    QTest::addColumn<GlyphWord>("answer");
    QTest::addColumn<GlyphWord>("correct");
    QTest::addColumn<bool>("right");

    // Shared by the rows that vary only the answer. Its three codes leave 22 of the 25 places
    // blank.
    const GlyphWord stored = Word({12, 13, 14});
    QTest::newRow("same letters") << Word({12, 13, 14}) << stored << true;
    QTest::newRow("one letter more") << Word({12, 13, 14, 15}) << stored << false;
    QTest::newRow("last letter missing") << Word({12, 13}) << stored << false;
    QTest::newRow("one letter different") << Word({12, 20, 14}) << stored << false;
    QTest::newRow("shifted one place right") << Word({BlankGlyph, 12, 13, 14}) << stored << false;
    QTest::newRow("same letters, swapped") << Word({13, 12, 14}) << stored << false;
    // A typed blank at the end equals the blank that fills the stored word.
    QTest::newRow("trailing typed blank") << Word({12, 13, 14, BlankGlyph}) << stored << true;
    QTest::newRow("blank inside, stored the same")
        << Word({12, BlankGlyph, 14}) << Word({12, BlankGlyph, 14}) << true;
    QTest::newRow("blank inside, stored without")
        << Word({12, BlankGlyph, 13, 14}) << stored << false;
    QTest::newRow("all 25 places equal") << Full(30) << Full(30) << true;
    // Place 24 is the last index, so a comparison that stops one place early would call this row
    // right.
    GlyphWord last = Full(30);
    last[24] = 31;
    QTest::newRow("only place 24 differs") << last << Full(30) << false;
    QTest::newRow("both empty") << Word({}) << Word({}) << true;
    QTest::newRow("empty answer") << Word({}) << stored << false;
    // Code 0 must differ from BlankGlyph, or an answer of one letter would equal an empty word.
    QTest::newRow("code 0 is a letter") << Word({0}) << Word({}) << false;
}

void TestGrading::gradeRow() {
    QFETCH(GlyphWord, answer);
    QFETCH(GlyphWord, correct);
    QFETCH(bool, right);
    QCOMPARE(veldim::GradeRow(answer, correct), right);
}

QTEST_APPLESS_MAIN(TestGrading)
#include "tst_grading.moc"
