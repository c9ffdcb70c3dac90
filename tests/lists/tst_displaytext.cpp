// SPDX-License-Identifier: GPL-3.0-or-later
// Text from a file as a message shows it: what would act on a terminal or not show at all
// is written out, everything else is kept.
#include "lists/displaytext.h"

#include <QtTest>

// Two notations are fixed here: control characters become \x and two lower-case hex digits,
// invisible or direction-changing ones become <U+...> with at least four upper-case digits.
class TestDisplayText : public QObject {
    Q_OBJECT
private slots:
    void shownText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // Just the escape character is replaced; the rest of the sequence stays as plain text.
        QTest::newRow("escape sequence") << QStringLiteral("Evil\x1b[2J") << "Evil\\x1b[2J";
        QTest::newRow("carriage return") << QStringLiteral("ok\rgone") << "ok\\x0dgone";
        QTest::newRow("line feed and tab") << QStringLiteral("a\nb\tc") << "a\\x0ab\\x09c";
        QTest::newRow("NUL") << QString(QChar(0)) << "\\x00";
        QTest::newRow("DEL") << QStringLiteral("x\x7f") << "x\\x7f";
        QTest::newRow("C1 control") << QString(QChar(0x85)) + QChar(0x9B) << "\\x85\\x9b";
        QTest::newRow("right-to-left override")
            << QStringLiteral("abc") + QChar(0x202E) + QStringLiteral("def") << "abc<U+202E>def";
        QTest::newRow("isolates and marks")
            << QString(QChar(0x2066)) + QChar(0x2069) + QChar(0x200F) + QChar(0x061C)
            << "<U+2066><U+2069><U+200F><U+061C>";
        QTest::newRow("zero width and byte order mark")
            << QString(QChar(0x200B)) + QChar(0x200D) + QChar(0xFEFF) << "<U+200B><U+200D><U+FEFF>";
        // Below U+0100 but no control character, so it takes the angle form and not \xad.
        QTest::newRow("soft hyphen")
            << QStringLiteral("a") + QChar(0xAD) + QStringLiteral("b") << "a<U+00AD>b";
        QTest::newRow("line separator")
            << QString(QChar(0x2028)) + QChar(0x2029) << "<U+2028><U+2029>";
        QTest::newRow("unpaired surrogate") << QString(QChar(0xD800)) << "<U+D800>";
        // Two UTF-16 units in the QString, shown as one code point; a lone unit, as in the row
        // above, is shown by itself.
        QTest::newRow("tag character (outside the basic plane)")
            << QString::fromUcs4(U"\U000E0041") << "<U+E0041>";
        // A backslash already in the text is not doubled, so the result is for reading and cannot
        // be turned back into the original.
        QTest::newRow("ordinary text kept")
            << QStringLiteral("Grüße, \"ça\" - хлеб ♠ 日本 😀 a\\x1b")
            << QStringLiteral("Grüße, \"ça\" - хлеб ♠ 日本 😀 a\\x1b");
        // U+00A0 comes right after the C1 range, which ends at U+009F.
        QTest::newRow("blank and no-break space kept")
            << QStringLiteral("a b\u00A0c") << QStringLiteral("a b\u00A0c");
        QTest::newRow("empty") << QString() << QString();
    }
    void shownText() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(lists::shownText(text), shown);
    }
};

QTEST_GUILESS_MAIN(TestDisplayText)
#include "tst_displaytext.moc"
