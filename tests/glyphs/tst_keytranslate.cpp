// SPDX-License-Identifier: GPL-3.0-or-later
// Key events as a real X server delivers them through Qt (keycode = evdev code + 8,
// keysym, X modifier state) for several layouts, turned into the Windows virtual-key code
// of the physical key, and what the phonetic map then types.
#include "glyphs/atlas.h"
#include "glyphs/keymap.h"
#include "glyphs/keytranslate.h"

#include <QtTest>

using glyphs::NativeKeys;
// Runs recorded key events through TranslateKeyEvent() and then through the key map, so that a row
// checks the virtual-key code, the held modifiers and the glyph typed in the end. translate_data()
// fills the rows through two helpers, one for X events and one for Windows and macOS. translate()
// rebuilds a QKeyEvent from a row and passes the row's native convention along, so all three are
// tested on whatever platform the test runs. The macro makes NativeKeys a metatype, which a test
// column needs.
Q_DECLARE_METATYPE(glyphs::NativeKeys)

namespace {
constexpr int N = glyphs::NoGlyph;
// Plain ints, so that they can be joined with | and streamed into the int column; translate()
// turns them back into Qt::KeyboardModifiers.
constexpr int Shift = Qt::ShiftModifier, Ctrl = Qt::ControlModifier, Alt = Qt::AltModifier,
              AltGr = Qt::GroupSwitchModifier, Keypad = Qt::KeypadModifier;
// X modifier state bits.
constexpr uint XShift = 0x1, XCtrl = 0x4, XAlt = 0x8, XNumLock = 0x10, XLevel3 = 0x80;

// The letters come in the fixed order S, C, A whatever was pressed, so the rows write AltGr as CA.
QString modifierNames(const glyphs::VirtualKey& k) {
    return QString(k.shift ? "S" : "") + (k.ctrl ? "C" : "") + (k.alt ? "A" : "");
}
}  // namespace

class TestKeyTranslate : public QObject {
    Q_OBJECT
private slots:
    void translate_data();
    void translate();
};

void TestKeyTranslate::translate_data() {
    QTest::addColumn<NativeKeys>("native");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<uint>("scan");
    QTest::addColumn<uint>("keysym");
    QTest::addColumn<uint>("nativeMods");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");      // virtual-key code expected
    QTest::addColumn<QString>("held");  // S, C, A as VirtualKey reports them
    QTest::addColumn<int>("glyph");     // what the key map then gives
    // The scan argument is the X keycode, so Q, evdev code 16, appears as 24. The expected results
    // come last: code, held and glyph.
    auto x = [](const char* name, int key, int mods, uint scan, uint keysym, uint nmods,
                const QString& text, int code, const char* held, int glyph) {
        QTest::newRow(name) << NativeKeys::Xkb << key << mods << scan << keysym << nmods << text
                            << code << QString(held) << glyph;
    };

    // US layout.
    x("us q", Qt::Key_Q, 0, 24, 'q', 0, "q", 81, "", 12);
    x("us Shift+q", Qt::Key_Q, Shift, 24, 'Q', XShift, "Q", 81, "S", 59);
    // With Ctrl the text is a control character, 'q' & 0x1f = 0x11, yet the code must still be 81.
    // Ctrl is level 3, where Q has no glyph.
    x("us Ctrl+q", Qt::Key_Q, Ctrl, 24, 'q', XCtrl, "\x11", 81, "C", N);
    x("us 2", Qt::Key_2, 0, 11, '2', 0, "2", 50, "", 2);
    // Key, keysym and text all say @ here, so only keycode 11 leads back to the 2 key. Level 1 of
    // code 50 is glyph 49.
    x("us Shift+2 gives @", Qt::Key_At, Shift, 11, '@', XShift, "@", 50, "S", 49);
    // This right Alt sets the plain Alt bit and not XLevel3, so it counts as Alt alone: level 2,
    // glyph 96.
    x("us right Alt+2", Qt::Key_2, Alt, 11, '2', XAlt, "2", 50, "A", 96);
    x("us ` (left of 1)", Qt::Key_QuoteLeft, 0, 49, '`', 0, "`", 220, "", 0);
    // Punctuation goes by place and not by symbol: '-' on keycode 20 gives 187 here, but on
    // keycode 61 of the Swedish layout it gives 189.
    x("us - (Swedish +)", Qt::Key_Minus, 0, 20, '-', 0, "-", 187, "", 11);
    x("us = (Swedish acute)", Qt::Key_Equal, 0, 21, '=', 0, "=", 219, "", 137);
    x("us [ (Swedish aring)", Qt::Key_BracketLeft, 0, 34, '[', 0, "[", 221, "", 22);
    x("us ] (Swedish diaeresis)", Qt::Key_BracketRight, 0, 35, ']', 0, "]", 186, "", 145);
    x("us ; (Swedish odiaeresis)", Qt::Key_Semicolon, 0, 47, ';', 0, ";", 192, "", 33);
    x("us ' (Swedish adiaeresis)", Qt::Key_Apostrophe, 0, 48, '\'', 0, "'", 222, "", 143);
    x("us backslash (Swedish ')", Qt::Key_Backslash, 0, 51, '\\', 0, "\\", 191, "", 141);
    x("us < (left of Z)", Qt::Key_Less, 0, 94, '<', 0, "<", 226, "", 36);
    x("us ,", Qt::Key_Comma, 0, 59, ',', 0, ",", 188, "", 44);
    x("us .", Qt::Key_Period, 0, 60, '.', 0, ".", 190, "", 45);
    x("us / (Swedish -)", Qt::Key_Slash, 0, 61, '/', 0, "/", 189, "", 46);

    // Swedish layout.
    x("se section", Qt::Key_section, 0, 49, 0xa7, 0, "§", 220, "", 0);
    x("se +", Qt::Key_Plus, 0, 20, '+', 0, "+", 187, "", 11);
    // A dead key delivers no text, so the code has to be found without it.
    x("se dead acute", Qt::Key_Dead_Acute, 0, 21, 0xfe51, 0, "", 219, "", 137);
    x("se aring", Qt::Key_Aring, 0, 34, 0xe5, 0, "å", 221, "", 22);
    x("se dead diaeresis", Qt::Key_Dead_Diaeresis, 0, 35, 0xfe57, 0, "", 186, "", 145);
    x("se odiaeresis", Qt::Key_Odiaeresis, 0, 47, 0xf6, 0, "ö", 192, "", 33);
    x("se adiaeresis", Qt::Key_Adiaeresis, 0, 48, 0xe4, 0, "ä", 222, "", 143);
    x("se '", Qt::Key_Apostrophe, 0, 51, '\'', 0, "'", 191, "", 141);
    x("se <", Qt::Key_Less, 0, 94, '<', 0, "<", 226, "", 36);
    x("se ,", Qt::Key_Comma, 0, 59, ',', 0, ",", 188, "", 44);
    // The same symbol as on the US key at keycode 47, which gives 192; here keycode 59 makes it
    // 188.
    x("se Shift+, gives ;", Qt::Key_Semicolon, Shift, 59, ';', XShift, ";", 188, "S", 139);
    x("se .", Qt::Key_Period, 0, 60, '.', 0, ".", 190, "", 45);
    x("se -", Qt::Key_Minus, 0, 61, '-', 0, "-", 189, "", 46);
    x("se Shift+2 gives \"", Qt::Key_QuoteDbl, Shift, 11, '"', XShift, "\"", 50, "S", 49);
    x("se Shift+0 gives =", Qt::Key_Equal, Shift, 19, '=', XShift, "=", 48, "S", 57);
    // AltGr is reported as Ctrl and Alt together, as Windows does. Ctrl outranks Alt, so the level
    // is 3 and the 2 key gives 96.
    x("se AltGr+2 gives @", Qt::Key_At, AltGr, 11, '@', XLevel3, "@", 50, "CA", 96);
    x("se AltGr+q gives @", Qt::Key_At, AltGr, 24, '@', XLevel3, "@", 81, "CA", N);
    // Qt's modifiers are empty in this row; the level 3 bit in the native state must be enough to
    // report AltGr.
    x("se AltGr by X state alone", Qt::Key_At, 0, 11, '@', XLevel3, "@", 50, "CA", 96);

    // Russian layout: no Latin letters, so letter keys go by their place.
    x("ru shorti (Q)", 0x419, 0, 24, 0x6ca, 0, "й", 81, "", 12);
    x("ru Ctrl+shorti (Q)", 0x419, Ctrl, 24, 0x6ca, XCtrl, "й", 81, "C", N);
    x("ru io (left of 1)", 0x401, 0, 49, 0x6a3, 0, "ё", 220, "", 0);
    x("ru be (comma)", 0x411, 0, 59, 0x6c2, 0, "б", 188, "", 44);
    x("ru yu (full stop)", 0x42e, 0, 60, 0x6c0, 0, "ю", 190, "", 45);
    // A full stop on keycode 61 is code 189, while on keycode 60 of the US layout it is 190.
    x("ru . (Swedish -)", Qt::Key_Period, 0, 61, '.', 0, ".", 189, "", 46);
    x("ru Shift+2", Qt::Key_QuoteDbl, Shift, 11, '"', XShift, "\"", 50, "S", 49);

    // German layout: Y and Z follow their labels.
    x("de z (where Y sits)", Qt::Key_Z, 0, 29, 'z', 0, "z", 90, "", 37);
    // A Latin letter goes by its label: keycode 52 gives 89 for y here, not the 90 of the key that
    // sits there on a US keyboard.
    x("de y (where Z sits)", Qt::Key_Y, 0, 52, 'y', 0, "y", 89, "", 17);

    // French layout: digits are on the Shift level.
    x("fr & (the 1 key)", Qt::Key_Ampersand, 0, 10, '&', 0, "&", 49, "", 1);
    x("fr Shift+1", Qt::Key_1, Shift, 10, '1', XShift, "1", 49, "S", 48);
    // Keycode 24 gives 65 because the key is labelled A; the Russian key at the same place has no
    // Latin label and gives 81.
    x("fr a (where Q sits)", Qt::Key_A, 0, 24, 'a', 0, "a", 65, "", 24);

    // The numeric keypad has codes of its own and types nothing.
    x("KP 0", Qt::Key_0, Keypad, 90, 0xffb0, XNumLock, "0", 96, "", N);
    // Keypad digits are 96 plus the digit, so 1 gives 97 and not the 49 of the main row, which
    // would type a glyph.
    x("KP 1", Qt::Key_1, Keypad, 87, 0xffb1, XNumLock, "1", 97, "", N);
    x("KP 9", Qt::Key_9, Keypad, 81, 0xffb9, XNumLock, "9", 105, "", N);
    x("KP *", Qt::Key_Asterisk, Keypad, 63, 0xffaa, XNumLock, "*", 106, "", N);
    x("KP +", Qt::Key_Plus, Keypad, 86, 0xffab, XNumLock, "+", 107, "", N);
    x("KP -", Qt::Key_Minus, Keypad, 82, 0xffad, XNumLock, "-", 109, "", N);
    x("KP decimal .", Qt::Key_Period, Keypad, 91, 0xffae, XNumLock, ".", 110, "", N);
    // Both decimal signs give 110, whichever the layout puts on the key.
    x("KP decimal , (Swedish)", Qt::Key_Comma, Keypad, 91, 0xffac, XNumLock, ",", 110, "", N);
    x("KP /", Qt::Key_Slash, Keypad, 106, 0xffaf, XNumLock, "/", 111, "", N);
    x("KP Enter", Qt::Key_Enter, Keypad, 104, 0xff8d, XNumLock, "\r", 13, "", N);
    // With Num Lock off the key counts as Home, code 36, the same as the separate Home key, and
    // not as a keypad digit.
    x("KP Home (Num Lock off)", Qt::Key_Home, Keypad, 79, 0xff95, 0, "", 36, "", N);

    // Keys that are not character keys.
    x("Return", Qt::Key_Return, 0, 36, 0xff0d, 0, "\r", 13, "", N);
    x("Tab", Qt::Key_Tab, 0, 23, 0xff09, 0, "\t", 9, "", N);
    // Shift turns the key into Backtab with a keysym of its own, but it is still the Tab key, code
    // 9.
    x("Shift+Tab", Qt::Key_Backtab, Shift, 23, 0xfe20, XShift, "", 9, "S", N);
    x("Escape", Qt::Key_Escape, 0, 9, 0xff1b, 0, "\x1b", 27, "", N);
    x("Backspace", Qt::Key_Backspace, 0, 22, 0xff08, 0, "\b", 8, "", 150);
    x("Shift+Backspace", Qt::Key_Backspace, Shift, 22, 0xff08, XShift, "\b", 8, "S", 150);
    x("Space", Qt::Key_Space, 0, 65, ' ', 0, " ", 32, "", 150);
    x("Shift+Space", Qt::Key_Space, Shift, 65, ' ', XShift, " ", 32, "S", N);
    // Virtual-key codes are not characters: 46 is Delete here, though it is also the ASCII code of
    // the full stop, whose key is 190.
    x("Delete", Qt::Key_Delete, 0, 119, 0xffff, 0, "\x7f", 46, "", N);
    x("Home", Qt::Key_Home, 0, 110, 0xff50, 0, "", 36, "", N);
    x("End", Qt::Key_End, 0, 115, 0xff57, 0, "", 35, "", N);
    x("PageUp", Qt::Key_PageUp, 0, 112, 0xff55, 0, "", 33, "", N);
    x("PageDown", Qt::Key_PageDown, 0, 117, 0xff56, 0, "", 34, "", N);
    x("Left", Qt::Key_Left, 0, 113, 0xff51, 0, "", 37, "", N);
    x("Up", Qt::Key_Up, 0, 111, 0xff52, 0, "", 38, "", N);
    x("Right", Qt::Key_Right, 0, 114, 0xff53, 0, "", 39, "", N);
    x("Down", Qt::Key_Down, 0, 116, 0xff54, 0, "", 40, "", N);
    x("F1", Qt::Key_F1, 0, 67, 0xffbe, 0, "", 112, "", N);
    x("F12", Qt::Key_F12, 0, 96, 0xffc9, 0, "", 123, "", N);

    // Windows reports the virtual-key code itself; macOS its own key codes by place.
    auto other = [](const char* name, NativeKeys native, int key, int mods, uint vk, int code,
                    const char* held, int glyph) {
        // The native code goes into the keysym column, which becomes the event's native virtual
        // key. Scan code, native modifiers and text stay empty, so these rows rest on that code,
        // the Qt key and the Qt modifiers.
        QTest::newRow(name) << native << key << mods << 0u << vk << 0u << QString() << code
                            << QString(held) << glyph;
    };
    other("win acute", NativeKeys::Windows, Qt::Key_Dead_Acute, 0, 219, 219, "", 137);
    // AltGr arrives as Ctrl and Alt together, so it needs no native state to be recognised.
    other("win AltGr+2", NativeKeys::Windows, Qt::Key_At, Ctrl | Alt, 50, 50, "CA", 96);
    other("win keypad 1", NativeKeys::Windows, Qt::Key_1, Keypad, 97, 97, "", N);
    other("mac ru shorti (Q)", NativeKeys::Mac, 0x419, 0, 0x0C, 81, "", 12);
    other("mac se '", NativeKeys::Mac, Qt::Key_Apostrophe, 0, 0x2A, 191, "", 141);
    // The label wins over the place here too: 0x10 is where Y sits, but the key is Z, code 90.
    other("mac de z (where Y sits)", NativeKeys::Mac, Qt::Key_Z, 0, 0x10, 90, "", 37);
    // Qt on macOS reports the Control key as Meta, and Command as Control.
    other("mac Control+q", NativeKeys::Mac, Qt::Key_Q, int(Qt::MetaModifier), 0x0C, 81, "C", N);
    // Command and Control both end up as C, so either one puts Q on level 3, where it types
    // nothing.
    other("mac Command+q", NativeKeys::Mac, Qt::Key_Q, Ctrl, 0x0C, 81, "C", N);
}

void TestKeyTranslate::translate() {
    QFETCH(NativeKeys, native);
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(uint, scan);
    QFETCH(uint, keysym);
    QFETCH(uint, nativeMods);
    QFETCH(QString, text);
    QFETCH(int, code);
    QFETCH(QString, held);
    QFETCH(int, glyph);

    const QKeyEvent e(QEvent::KeyPress, key, Qt::KeyboardModifiers(mods), scan, keysym, nativeMods,
                      text);
    const glyphs::VirtualKey k = glyphs::TranslateKeyEvent(e, native);
    QCOMPARE(k.code, code);
    QCOMPARE(modifierNames(k), held);
    const glyphs::KeyGlyphMap map;
    // ShiftLevel() takes shift, alt, ctrl, which is not the S, C, A order of the held column.
    QCOMPARE(int(map.lookup(k.code, glyphs::ShiftLevel(k.shift, k.alt, k.ctrl))), glyph);
    // The call without a convention uses the running platform's own, so it can be compared only
    // with rows of that convention.
    if (native == glyphs::NativeKeysOfPlatform()) {
        const glyphs::VirtualKey same = glyphs::TranslateKeyEvent(e);
        QCOMPARE(same.code, k.code);
    }
}

QTEST_MAIN(TestKeyTranslate)
#include "tst_keytranslate.moc"
