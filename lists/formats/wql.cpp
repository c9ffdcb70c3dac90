// SPDX-License-Identifier: GPL-3.0-or-later
// WordQuiz's WQL (read by KWordQuiz): "WordQuiz", a version line "5...", sections in
// brackets, and after "[Vocabulary]" the two column titles and then each pair as two
// lines, the front one followed by "   [...]" (the row's settings). WordQuiz wrote the
// system's 8-bit code page; for a file with Russian that is Windows-1251.
#include "lists/formats/shared.h"
#include "lists/formats/twosided.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace lists::formats {
namespace {

// Windows-1251 0x80-0xBF; 0xC0-0xFF are А-я in order.
const char16_t Cp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// Gives one character for each byte and cannot fail, so it suits only as the fallback once UTF-8
// has been ruled out.
QString fromCp1251(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        // char may be signed, and a byte from 0x80 up would then be negative and pass the first
        // test below. The last branch is plain arithmetic: 0xFF gives 0x0410 + 0x3F = 0x044F, "я".
        const uchar b = uchar(ch);
        if (b < 0x80)
            out += QLatin1Char(char(b));
        else if (b < 0xC0)
            out += QChar(Cp1251High[b - 0x80]);
        else
            out += QChar(char16_t(0x0410 + (b - 0xC0)));
    }
    return out;
}

}  // namespace

ReadResult readWql(const QByteArray& content, const ReadOptions& options) {
    ReadResult r;
    QString text;
    {
        QStringDecoder utf8(QStringConverter::Utf8);
        text = utf8(content);
        // UTF-8 has to be tried first: Russian text in Windows-1251 is hardly ever valid UTF-8,
        // while the other decoding accepts any bytes and would never show a mistake.
        if (utf8.hasError()) {
            text = fromCp1251(content);
            r.notes.append({0, QStringLiteral("it is not UTF-8, so it is read as Windows-1251 "
                                              "(the code page WordQuiz wrote Russian in)")});
        }
    }
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > MaxLines) {
        r.problems.append({0, QStringLiteral("has %1 lines; a WQL file is read up to %2")
                                  .arg(lines.size())
                                  .arg(MaxLines)});
        return r;
    }
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    // value() gives an empty string past the end, so a file of one line is refused here instead of
    // being indexed out of range.
    if (lines.value(0) != QLatin1String("WordQuiz") ||
        !lines.value(1).startsWith(QLatin1Char('5'))) {
        r.problems.append({1, QStringLiteral("is not a WQL file of WordQuiz 5 (its first lines "
                                             "are not \"WordQuiz\" and a version 5)")});
        return r;
    }
    const int vocabulary = int(lines.indexOf(QStringLiteral("[Vocabulary]")));
    if (vocabulary < 0) {
        r.problems.append({0, QStringLiteral("has no [Vocabulary] section")});
        return r;
    }
    // Matches just one bracket group at the very end of the line, with the blanks around it: "x
    // [a]   [b]" becomes "x [a]", and brackets inside the text stay.
    static const QRegularExpression settings(QStringLiteral("\\s*\\[[^\\]]*\\]\\s*$"));
    auto front = [&](const QString& l) { return QString(l).remove(settings).simplified(); };
    // The titles of the two columns, then a pair every two lines.
    const QString titles[2] = {front(lines.value(vocabulary + 1)),
                               lines.value(vocabulary + 2).simplified()};
    QList<TwoSidedCard> cards;
    // The step is always two lines, also over an empty pair, because skipping a single line would
    // swap fronts and backs for the rest of the file. With the section at index 3, the titles are
    // at 4 and 5 and the first pair at 6 and 7. A pair with one empty side is kept, so that its
    // line can be reported later.
    for (int i = vocabulary + 3; i < lines.size(); i += 2) {
        if (lines[i].trimmed().isEmpty() &&
            (i + 1 >= lines.size() || lines[i + 1].trimmed().isEmpty()))
            continue;
        cards.append(
            {i + 1, QString(), front(lines[i]), lines.value(i + 1).simplified(), QString()});
    }
    auto named = [](const QString& title, const char* fallback) {
        return title.isEmpty() ? QString::fromLatin1(fallback)
                               : QStringLiteral("\"%1\"").arg(title);
    };
    return [&] {
        ReadResult read = listsOfCards(
            cards, options,
            {named(titles[0], "the first column"), named(titles[1], "the second column")});
        // listsOfCards starts a result of its own, so the note on the code page has to be carried
        // over; it goes first because it was decided first.
        read.notes = r.notes + read.notes;
        return read;
    }();
}

}  // namespace lists::formats
