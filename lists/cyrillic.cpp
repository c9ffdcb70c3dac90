// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/cyrillic.h"

#include "glyphs/atlascells.h"
#include "glyphs/keymap.h"

#include <QHash>

namespace lists {
namespace {

// Converts between Russian text and the glyph codes of a store::GlyphWord. Two tables are built on
// first use: a string of what the atlas cells show, indexed by code, and a hash from character to
// code, made by running the key map over that string. toGlyphWord looks up the hash and toCyrillic
// the string, so both directions rest on the same cell data. Text that cannot be converted comes
// back with a message in the result, worded by describe.
constexpr int CellsPerRow = 33;
constexpr int AtlasRows = 5;

// What each atlas cell shows, as one character; '·' for a white cell.
const QString& cellCharacters() {
    // The rows are joined without a separator, so a glyph code is the index of its cell. Each cell
    // must therefore stay a single QChar, or the codes after it would shift.
    static const QString cells = [] {
        QString all;
        for (int r = 0; r < AtlasRows; ++r) all += QString::fromUtf8(glyphs::AtlasCells[r]);
        return all;
    }();
    return cells;
}

// а to я are contiguous in Unicode, but ё lies outside that run and needs its own test. Capitals
// fail, so text has to be lowered before it is looked up.
bool isWrittenCharacter(QChar c) {
    return (c.unicode() >= 0x0430 && c.unicode() <= 0x044F) || c.unicode() == 0x0451 ||
           QStringLiteral("!?-,.").contains(c);
}

// Character -> the code its key types without a modifier, from the key map itself: the
// keys that type a letter or a mark, and Space for the blank.
const QHash<QChar, int32_t>& codeOfCharacter() {
    static const QHash<QChar, int32_t> codes = [] {
        QHash<QChar, int32_t> map;
        const glyphs::KeyGlyphMap keys;
        const QString& cells = cellCharacters();
        for (int key = 1; key < 256; ++key) {
            const int code = keys.lookup(key, 0);
            // Skips keys that have no glyph and keeps the index into cells in range.
            if (code < 0 || code >= cells.size()) continue;
            // Tested before the cell is read: the blank is no written character, so the check
            // below would leave Space out of the map.
            if (code == store::BlankGlyph) {
                map.insert(QLatin1Char(' '), code);
                continue;
            }
            const QChar c = cells[code];
            // The lowest key number wins when two keys type the same character; a plain insert
            // would let the later key replace it.
            if (isWrittenCharacter(c) && !map.contains(c)) map.insert(c, code);
        }
        return map;
    }();
    return codes;
}

QString describe(QChar c) {
    const QString hex = QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    // Half of a surrogate pair cannot be quoted on its own, so this comes before the branches that
    // print the character.
    if (c.isSurrogate()) return QStringLiteral("a character outside the basic plane");
    if ((c.unicode() < 0x80 && c.isLetter()) || (c.isLetter() && c.script() == QChar::Script_Latin))
        return QStringLiteral("the Latin letter \"%1\"").arg(c);
    if (c.isDigit()) return QStringLiteral("the digit \"%1\"").arg(c);
    if (c.category() == QChar::Other_Control || c.isSpace())
        return QStringLiteral("the control character %1").arg(hex);
    if (c.isLetter() && c.script() == QChar::Script_Cyrillic) {
        // The letters of the other Cyrillic alphabets a learner's file most often holds.
        static const struct {
            const char16_t* letters;
            const char* language;
        } alphabets[] = {{u"іїєґ", "Ukrainian"}, {u"ў", "Belarusian"},    {u"ђјљњћџ", "Serbian"},
                         {u"ѓќѕ", "Macedonian"}, {u"әғқңөұүһ", "Kazakh"}, {u"ӣӯҳҷ", "Tajik"}};
        // Compared in lower case but quoted as written: Ў matches ў and gives "the Belarusian
        // letter Ў (U+040E)".
        for (const auto& a : alphabets)
            if (QStringView(a.letters).contains(c.toLower()))
                return QStringLiteral("the %1 letter %2 (%3)")
                    .arg(QLatin1String(a.language), QString(c), hex);
        return QStringLiteral("the letter \"%1\" (%2), which is not Russian").arg(c).arg(hex);
    }
    return QStringLiteral("the sign \"%1\" (%2)").arg(c).arg(hex);
}

}  // namespace

QString shownInMessage(const QString& text) {
    constexpr int Longest = 40;
    // A text of 41 characters is cut to 37 plus the three dots, so the result never exceeds 40.
    return text.size() <= Longest ? text : text.left(Longest - 3) + QStringLiteral("...");
}

bool hasCyrillicLetter(const QString& text) {
    for (QChar c : text)
        if (c.isLetter() && c.script() == QChar::Script_Cyrillic) return true;
    return false;
}

RussianWord toGlyphWord(const QString& text) {
    RussianWord result;
    // Composed first, so that и + breve is й and е + diaeresis is ё.
    QString word = text.normalized(QString::NormalizationForm_C);
    QString cleaned;
    for (QChar c : word) {
        const char16_t u = c.unicode();
        if (u == 0x0301 || u == 0x0300) {  // stress mark (acute, or grave as some write it)
            ++result.stressMarks;
            continue;
        }
        if (u >= 0x2010 && u <= 0x2015) c = QLatin1Char('-');
        if (u == 0x00A0) c = QLatin1Char(' ');  // no-break space, common in copied text
        cleaned += c;
    }
    // Trimmed after the stress marks are gone, so a text of nothing but blanks and marks is
    // reported as empty.
    cleaned = cleaned.trimmed();
    if (cleaned.isEmpty()) {
        result.error = QStringLiteral("the Russian word is empty");
        return result;
    }
    const QString lowered = cleaned.toLower();
    // Counted in cleaned, because lowered no longer shows which letters were capitals.
    for (QChar c : cleaned)
        if (c.isUpper()) ++result.capitals;
    // Must come before the loop below, which writes one place of the word for each character.
    if (lowered.size() > store::GlyphWordPlaces) {
        result.error = QStringLiteral(
                           "the Russian word \"%1\" has %2 letters and signs; at most "
                           "%3 fit")
                           .arg(shownInMessage(cleaned))
                           .arg(lowered.size())
                           .arg(store::GlyphWordPlaces);
        return result;
    }
    const QHash<QChar, int32_t>& codes = codeOfCharacter();
    for (int i = 0; i < lowered.size(); ++i) {
        const auto it = codes.constFind(lowered[i]);
        // The first character without a key ends the conversion. The places before it are already
        // filled, so word is meaningful only when ok() is true.
        if (it == codes.constEnd()) {
            result.error = QStringLiteral(
                               "the Russian word \"%1\" holds %2, which cannot be "
                               "typed on the Russian keyboard")
                               .arg(shownInMessage(cleaned), describe(cleaned[i]));
            return result;
        }
        // Places past the end of the text keep the blank that RussianWord starts with.
        result.word[i] = *it;
    }
    return result;
}

CyrillicText toCyrillic(const store::GlyphWord& word) {
    CyrillicText out;
    const QString& cells = cellCharacters();
    // Only trailing blanks are cut; those inside the word stay as spaces. A word that is all blank
    // ends at 0 and gives empty text.
    int end = store::GlyphWordPlaces;
    while (end > 0 && word[end - 1] == store::BlankGlyph) --end;
    for (int i = 0; i < end; ++i) {
        const int32_t code = word[i];
        if (code == store::BlankGlyph) {
            out.text += QLatin1Char(' ');
            continue;
        }
        // A stored code outside the atlas becomes U+FFFD, which then counts as unwritable.
        const QChar c = code >= 0 && code < cells.size() ? cells[code] : QChar(0xFFFD);
        if (isWrittenCharacter(c)) {
            out.text += c;
        } else {
            ++out.unwritable;
            // A white cell reads as a space here, yet it was counted above, which tells it apart
            // from a real blank.
            out.text += c == QChar(0x00B7) ? QLatin1Char(' ') : c;
        }
    }
    return out;
}

}  // namespace lists
