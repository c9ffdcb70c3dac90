// SPDX-License-Identifier: GPL-3.0-or-later
// Russian text to the GlyphWords the store keeps and back. The expected cell numbers are
// those of the atlas: ё 1, щ 2, ж 3 ... я 12 ... а 24 ... з 37 ... м 43, ! 8, ? 9, - 10,
// the comma 44, the full stop 45, the blank 150.
#include "lists/cyrillic.h"

#include <QtTest>

using store::GlyphWord;

// Columns of QList<int> travel through the test tables as QVariants, which look the type up by its
// metatype.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// Starts from the blank word, so places after the given codes hold the blank. The codes must not
// outnumber the places of a GlyphWord, since the loop writes one place for each code.
GlyphWord wordOf(const QList<int>& codes) {
    GlyphWord w = store::blankGlyphWord();
    for (int i = 0; i < codes.size(); ++i) w[i] = codes[i];
    return w;
}

// The inverse of wordOf except at the end: trailing blanks go, so {24, 150, 150} comes back as
// {24}, while a blank between letters stays. Expected lists must therefore not end in 150.
QList<int> codesOf(const GlyphWord& w) {
    QList<int> codes(w.begin(), w.end());
    while (!codes.isEmpty() && codes.last() == store::BlankGlyph) codes.removeLast();
    return codes;
}

}  // namespace

class TestConversion : public QObject {
    Q_OBJECT
private slots:
    void toGlyphs_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("codes");
        // With the next row this covers the 33 letters. The jumps from 7 to 12 and from 21 to 24
        // are cells that hold no letter of this list, so the codes cannot be had by counting on.
        QTest::newRow("the letters of the number and upper rows, and а с д")
            << QStringLiteral("ёщжэюьъяшертыуиопасд")
            << QList<int>{1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 24, 25, 26};
        QTest::newRow("the rest of the letters")
            << QStringLiteral("фгчйклзхцвбнм")
            << QList<int>{27, 28, 29, 30, 31, 32, 37, 38, 39, 40, 41, 42, 43};
        // Cell 23 reads back as щ too (see backToText_data); this row fixes that the import picks
        // 2.
        QTest::newRow("щ is its digit key's cell, capitals lowered")
            << QStringLiteral("Щука") << QList<int>{2, 18, 31, 24};
        QTest::newRow("blank and the five marks")
            << QStringLiteral("да, нет. ну? ура! а-б")
            << QList<int>{26, 24,  44, 150, 42, 14, 16,  45, 150, 42, 18,
                          9,  150, 18, 15,  24, 8,  150, 24, 10,  41};
        QTest::newRow("other hyphens and dashes become -")
            << QStringLiteral("а\u2010б\u2011в\u2013г\u2015д")
            << QList<int>{24, 10, 41, 10, 40, 10, 28, 10, 26};
        // Six characters in, five cells out: U+0301 takes no place.
        QTest::newRow("stress marks dropped")
            << QStringLiteral("заво\u0301д") << QList<int>{37, 24, 40, 20, 26};
        // These two combining marks change the letter. Dropped like a stress mark they would leave
        // и (19) and е (14) instead of й (30) and ё (1).
        QTest::newRow("decomposed й and ё composed")
            << QStringLiteral("и\u0306е\u0308") << QList<int>{30, 1};
        QTest::newRow("blanks at both ends dropped, inner ones kept")
            << QStringLiteral("  до  свидания ")
            << QList<int>{26, 20, 150, 150, 25, 40, 19, 26, 24, 42, 19, 12};
        QTest::newRow("25 letters fit") << QString(25, QChar(0x0430)) << QList<int>(25, 24);
    }
    void toGlyphs() {
        QFETCH(QString, text);
        QFETCH(QList<int>, codes);
        const lists::RussianWord w = lists::toGlyphWord(text);
        // Checked before the cells, so that a refused text fails with its own message.
        QVERIFY2(w.ok(), qPrintable(w.error));
        QCOMPARE(codesOf(w.word), codes);
        // Every place after the word holds the blank.
        for (int i = codes.size(); i < 25; ++i) QCOMPARE(w.word[i], store::BlankGlyph);
    }

    // The message column holds a piece of the error, as refused() searches for it with contains().
    void refused_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("Latin letter")
            << QStringLiteral("privet") << QStringLiteral("holds the Latin letter \"p\"");
        // The Latin o looks like the Cyrillic one; the message has to name it for the user to find
        // it.
        QTest::newRow("Latin letter among Cyrillic")
            << QStringLiteral("дoм") << QStringLiteral("holds the Latin letter \"o\"");
        QTest::newRow("digit") << QStringLiteral("дом5") << QStringLiteral("holds the digit \"5\"");
        QTest::newRow("unknown sign") << QStringLiteral("да;") << QStringLiteral("the sign \";\"");
        QTest::newRow("a letter of another alphabet, named")
            << QStringLiteral("ўсё") << QStringLiteral("holds the Belarusian letter ў (U+045E)");
        // The letter is quoted as typed, U+0407, not in lower case.
        QTest::newRow("a Ukrainian capital, named")
            << QStringLiteral("Їжак") << QStringLiteral("holds the Ukrainian letter Ї (U+0407)");
        QTest::newRow("a Cyrillic letter of no alphabet named")
            << QStringLiteral("хлѣб")
            << QStringLiteral("the letter \"ѣ\" (U+0463), which is not Russian");
        // Two blanks, not a null text: the word is empty once its ends are trimmed.
        QTest::newRow("empty") << QStringLiteral("  ")
                               << QStringLiteral("the Russian word is empty");
        QTest::newRow("26 letters") << QString(26, QChar(0x0431))
                                    << QStringLiteral("has 26 letters and signs; at most 25 fit");
        // The quotation is cut to 40 characters, 37 letters and three dots, while the count still
        // tells the full length.
        QTest::newRow("5000 letters, quoted by their beginning")
            << QString(5000, QChar(0x0431))
            << QStringLiteral("\"") + QString(37, QChar(0x0431)) +
                   QStringLiteral("...\" has 5000 letters");
    }
    void refused() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        const lists::RussianWord w = lists::toGlyphWord(text);
        QVERIFY(!w.ok());
        QVERIFY2(w.error.contains(message), qPrintable(w.error));
    }

    void backToText_data() {
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("unwritable");
        QTest::newRow("letters, marks and blanks")
            << QList<int>{26, 20, 150, 25, 40, 19, 26, 24, 42, 19, 12, 8}
            << QStringLiteral("до свидания!") << 0;
        // wordOf fills up with blanks, so each row here depends on trailing blanks being dropped;
        // this one also gives them explicitly.
        QTest::newRow("trailing blanks dropped")
            << QList<int>{24, 150, 150} << QStringLiteral("а") << 0;
        // Such a word changes its cells on a round trip, 23 coming back as 2, and 23 is absent
        // from the typable cells below.
        QTest::newRow("the second щ cell is щ too")
            << QList<int>{23, 18} << QStringLiteral("щу") << 0;
        QTest::newRow("a symbol typed with Shift")
            << QList<int>{59, 24} << QStringLiteral("♠а") << 1;
        // Cell 0 is a symbol of its own and not an empty place; the empty place is 150.
        QTest::newRow("a club") << QList<int>{0} << QStringLiteral("♣") << 1;
    }
    void backToText() {
        QFETCH(QList<int>, codes);
        QFETCH(QString, text);
        QFETCH(int, unwritable);
        const lists::CyrillicText t = lists::toCyrillic(wordOf(codes));
        QCOMPARE(t.text, text);
        QCOMPARE(t.unwritable, unwritable);
    }

    // Every word the key map can type comes back the same after export and import.
    void everyTypableCellRoundTrips() {
        const QList<int> typable = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 13, 14,
                                    15, 16, 17, 18, 19, 20, 21, 24, 25, 26, 27, 28, 29,
                                    30, 31, 32, 37, 38, 39, 40, 41, 42, 43, 44, 45};
        // 24 cells and the blank added below fill the 25 places. The 38 cells take two rounds, of
        // 24 and of 14.
        for (int start = 0; start < typable.size(); start += 24) {
            QList<int> codes = typable.mid(start, 24);
            // At index 1 the blank has a letter on both sides, so neither toGlyphWord nor codesOf
            // trims it.
            codes.insert(1, 150);  // a blank inside the word
            const GlyphWord w = wordOf(codes);
            const lists::RussianWord back = lists::toGlyphWord(lists::toCyrillic(w).text);
            QVERIFY2(back.ok(), qPrintable(back.error));
            QCOMPARE(codesOf(back.word), codes);
        }
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestConversion)
#include "tst_conversion.moc"
