// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns a Qt key event into the Windows virtual-key code of the same physical key, so
// that the key map works the same with any keyboard layout.
#include <QKeyEvent>

namespace glyphs {

struct VirtualKey {
    int code = 0;  // Windows virtual-key code; 0 when the key has none we know of
    bool shift = false;
    bool alt = false;
    bool ctrl = false;  // AltGr counts as Ctrl and Alt together
};

VirtualKey TranslateKeyEvent(const QKeyEvent& event);

// What the native codes of a key event are: X keycodes (evdev code + 8) and keysyms on
// Linux (X11 and Wayland), Windows virtual-key codes, or macOS virtual key codes.
enum class NativeKeys { Xkb, Windows, Mac };
NativeKeys NativeKeysOfPlatform();
VirtualKey TranslateKeyEvent(const QKeyEvent& event, NativeKeys native);

// Virtual-key codes the screens use by name.
namespace vk {
constexpr int Back = 8, Tab = 9, Return = 13, Escape = 27, Space = 32, Prior = 33, Next = 34,
              End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40, Delete = 46;
}

}  // namespace glyphs
