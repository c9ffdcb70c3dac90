// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a display looks reachable, asked before a QApplication is made: without one Qt
// aborts with a long platform-plugin report, where the programs say it in one line.
#include <QByteArray>

namespace display {

// An X display that answers: DISPLAY is set and, for a local one, its socket exists.
bool xDisplayLooksReachable();
// Any display Qt may reach: X, Wayland, or a platform the user chose (offscreen ...).
bool displayLooksReachable();
// The program's own absolute path (quoted when it holds a blank), for a hint that works
// from any directory.
QByteArray ownPath(const char* argv0);

}  // namespace display
