// SPDX-License-Identifier: GPL-3.0-or-later
#include "glyphs/keytranslate.h"

namespace glyphs {
namespace {

// Windows virtual-key codes of the Swedish character keys that are neither letters nor
// digits.
constexpr int OemSection = 220, OemPlus = 187, OemAcute = 219, OemAring = 221, OemDiaeresis = 186,
              OemOdiaeresis = 192, OemAdiaeresis = 222, OemApostrophe = 191, OemLess = 226,
              OemComma = 188, OemPeriod = 190, OemMinus = 189;

struct NativeToVk {
    int native;
    int vk;
};

// The character keys by physical place, as X keycodes (Linux evdev code + 8), with the
// code the key reports on a Swedish keyboard under Windows.
// clang-format off
constexpr NativeToVk XkbCharacterKeys[] = {
    {41 + 8, OemSection}, {2 + 8, '1'}, {3 + 8, '2'}, {4 + 8, '3'}, {5 + 8, '4'},
    {6 + 8, '5'}, {7 + 8, '6'}, {8 + 8, '7'}, {9 + 8, '8'}, {10 + 8, '9'}, {11 + 8, '0'},
    {12 + 8, OemPlus}, {13 + 8, OemAcute},
    {16 + 8, 'Q'}, {17 + 8, 'W'}, {18 + 8, 'E'}, {19 + 8, 'R'}, {20 + 8, 'T'}, {21 + 8, 'Y'},
    {22 + 8, 'U'}, {23 + 8, 'I'}, {24 + 8, 'O'}, {25 + 8, 'P'}, {26 + 8, OemAring},
    {27 + 8, OemDiaeresis},
    {30 + 8, 'A'}, {31 + 8, 'S'}, {32 + 8, 'D'}, {33 + 8, 'F'}, {34 + 8, 'G'}, {35 + 8, 'H'},
    {36 + 8, 'J'}, {37 + 8, 'K'}, {38 + 8, 'L'}, {39 + 8, OemOdiaeresis},
    {40 + 8, OemAdiaeresis}, {43 + 8, OemApostrophe},
    {86 + 8, OemLess}, {44 + 8, 'Z'}, {45 + 8, 'X'}, {46 + 8, 'C'}, {47 + 8, 'V'},
    {48 + 8, 'B'}, {49 + 8, 'N'}, {50 + 8, 'M'}, {51 + 8, OemComma}, {52 + 8, OemPeriod},
    {53 + 8, OemMinus},
};

// The same keys as macOS virtual key codes (named after the US key in that place; on an
// ISO keyboard 0x0A is the key left of 1 and 0x32 the key left of Z).
constexpr NativeToVk MacCharacterKeys[] = {
    {0x0A, OemSection}, {0x12, '1'}, {0x13, '2'}, {0x14, '3'}, {0x15, '4'}, {0x17, '5'},
    {0x16, '6'}, {0x1A, '7'}, {0x1C, '8'}, {0x19, '9'}, {0x1D, '0'}, {0x1B, OemPlus},
    {0x18, OemAcute},
    {0x0C, 'Q'}, {0x0D, 'W'}, {0x0E, 'E'}, {0x0F, 'R'}, {0x11, 'T'}, {0x10, 'Y'},
    {0x20, 'U'}, {0x22, 'I'}, {0x1F, 'O'}, {0x23, 'P'}, {0x21, OemAring},
    {0x1E, OemDiaeresis},
    {0x00, 'A'}, {0x01, 'S'}, {0x02, 'D'}, {0x03, 'F'}, {0x05, 'G'}, {0x04, 'H'},
    {0x26, 'J'}, {0x28, 'K'}, {0x25, 'L'}, {0x29, OemOdiaeresis}, {0x27, OemAdiaeresis},
    {0x2A, OemApostrophe},
    {0x32, OemLess}, {0x06, 'Z'}, {0x07, 'X'}, {0x08, 'C'}, {0x09, 'V'}, {0x0B, 'B'},
    {0x2D, 'N'}, {0x2E, 'M'}, {0x2B, OemComma}, {0x2F, OemPeriod}, {0x2C, OemMinus},
};
// clang-format on

template <size_t N>
int findNative(const NativeToVk (&table)[N], quint32 native) {
    for (const NativeToVk& k : table)
        if (quint32(k.native) == native) return k.vk;
    return 0;
}

// Keys that are not character keys, by Qt key.
int namedKey(int key) {
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Backspace:
            return vk::Back;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return vk::Tab;
        case Qt::Key_Clear:
            return 12;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return vk::Return;
        case Qt::Key_Shift:
            return 16;
        case Qt::Key_Control:
            return 17;
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
            return 18;
        case Qt::Key_Pause:
            return 19;
        case Qt::Key_CapsLock:
            return 20;
        case Qt::Key_Escape:
            return vk::Escape;
        case Qt::Key_Space:
            return vk::Space;
        case Qt::Key_PageUp:
            return vk::Prior;
        case Qt::Key_PageDown:
            return vk::Next;
        case Qt::Key_End:
            return vk::End;
        case Qt::Key_Home:
            return vk::Home;
        case Qt::Key_Left:
            return vk::Left;
        case Qt::Key_Up:
            return vk::Up;
        case Qt::Key_Right:
            return vk::Right;
        case Qt::Key_Down:
            return vk::Down;
        case Qt::Key_Print:
            return 44;
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_Delete:
            return vk::Delete;
        case Qt::Key_Meta:
            return 91;
        case Qt::Key_Menu:
            return 93;
        case Qt::Key_NumLock:
            return 144;
        case Qt::Key_ScrollLock:
            return 145;
        default:
            return 0;
    }
}

// A key of the numeric keypad: its own code, never that of the digit or character.
int keypadKey(int key) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return 96 + (key - Qt::Key_0);
    switch (key) {
        case Qt::Key_Asterisk:
            return 106;
        case Qt::Key_Plus:
            return 107;
        case Qt::Key_Minus:
            return 109;
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return 110;  // the decimal key, whichever mark the layout puts on it
        case Qt::Key_Slash:
            return 111;
        default:
            return namedKey(key);  // Enter, and the movement keys with Num Lock off
    }
}

int latinLetterOrDigit(int ch) {
    if (ch >= 'a' && ch <= 'z') return ch - 'a' + 'A';
    if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return ch;
    return 0;
}

constexpr quint32 XkbLevel3Mask = 0x80;  // Mod5, where ISO_Level3_Shift (AltGr) sits

}  // namespace

NativeKeys NativeKeysOfPlatform() {
#if defined(Q_OS_WIN)
    return NativeKeys::Windows;
#elif defined(Q_OS_MACOS)
    return NativeKeys::Mac;
#else
    return NativeKeys::Xkb;
#endif
}

VirtualKey TranslateKeyEvent(const QKeyEvent& event) {
    return TranslateKeyEvent(event, NativeKeysOfPlatform());
}

VirtualKey TranslateKeyEvent(const QKeyEvent& event, NativeKeys native) {
    VirtualKey k;
    const Qt::KeyboardModifiers mods = event.modifiers();
    k.shift = mods.testFlag(Qt::ShiftModifier);
    k.alt = mods.testFlag(Qt::AltModifier);
    // On macOS Qt reports the Control key as Meta and Command as Control; both count as
    // Ctrl, so neither types a letter.
    k.ctrl = mods.testFlag(Qt::ControlModifier) ||
             (native == NativeKeys::Mac && mods.testFlag(Qt::MetaModifier));
    // AltGr is Ctrl and Alt together, as Windows reports it.
    const bool altGr = mods.testFlag(Qt::GroupSwitchModifier) ||
                       (native == NativeKeys::Xkb && (event.nativeModifiers() & XkbLevel3Mask));
    if (altGr) k.alt = k.ctrl = true;

    if (native == NativeKeys::Windows) {
        k.code = int(event.nativeVirtualKey());
        return k;
    }

    const int key = event.key();
    if (mods.testFlag(Qt::KeypadModifier)) {
        k.code = keypadKey(key);
        return k;
    }
    if ((k.code = namedKey(key))) return k;

    // Letter and digit keys by the Latin letter or digit the layout puts on them, so that
    // a key follows its label (Y and Z on a German keyboard).
    if (key >= Qt::Key_A && key <= Qt::Key_Z) k.code = key - Qt::Key_A + 'A';
    if (!k.code && key >= Qt::Key_0 && key <= Qt::Key_9) k.code = key - Qt::Key_0 + '0';
    if (!k.code && native == NativeKeys::Xkb) {
        const quint32 keysym = event.nativeVirtualKey();
        if (keysym < 0x80) k.code = latinLetterOrDigit(int(keysym));
    }
    if (k.code) return k;

    // Any other character key, and a letter or digit key whose layout gives no Latin
    // letter or digit there (Russian, the digit row of a French keyboard, Shift+digit):
    // by its place on the Swedish keyboard.
    k.code = native == NativeKeys::Mac ? findNative(MacCharacterKeys, event.nativeVirtualKey())
                                       : findNative(XkbCharacterKeys, event.nativeScanCode());
    return k;
}

}  // namespace glyphs
