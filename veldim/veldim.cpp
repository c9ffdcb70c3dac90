// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: the title, the five screens, the event loop.
#include "screens/Unit5.h"
#include "screens/display.h"
#include "screens/screens.h"
#include "screens/shell.h"
#include "store/storelock.h"

#include <cstdio>

int main(int argc, char** argv) {
    // Qt aborts with a long platform-plugin report when it cannot reach a display; say it in
    // one line instead, with the way to run the program without one.
    if (!display::displayLooksReachable()) {
        std::fprintf(stderr,
                     "veldim: no display found (DISPLAY is not set or not reachable); "
                     "to run without a screen use: xvfb-run -a %s\n",
                     display::ownPath(argv[0]).constData());
        return 1;
    }
    // On a Wayland desktop that also offers an X display (XWayland) the screens run on X:
    // there a window stands where the program puts it, so a hand-over keeps its place, and
    // the window manager's title bar has no maximise button for a fixed-size window. A
    // platform the user chose is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && display::xDisplayLooksReachable())
        qputenv("QT_QPA_PLATFORM", "xcb");
    veldim::FollowDesktopScale();
    veldim::Application app(argc, argv);
    veldim::SetUpApplication();
    veldim::MessageBoxAsker asker;
    ask::setAsker(&asker);

    // One program per store, taken before any file is touched: two programs appending to
    // one VDBU.dat could give two pairs the same record number.
    store::StoreLock lock;
    if (!lock.tryLock()) {
        std::fprintf(stderr, "veldim: %s\n", lock.error().toLocal8Bit().constData());
        if (lock.heldByOther()) {
            ask::ShowError(lock.error());
            ask::setAsker(nullptr);
            return 1;
        }
    }

    auto screens = veldim::CreateScreens();
    if (ask::programEndRequested()) return 0;
    screens->form5->show();
    const int rc = app.exec();
    ask::setAsker(nullptr);
    return rc;
}
