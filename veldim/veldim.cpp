// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: the title, the five screens, the event loop.
#include "screens/Unit5.h"
#include "screens/display.h"
#include "screens/screens.h"
#include "screens/shell.h"
#include "store/storelock.h"
#include "veldim/instance.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The directory whose lists this run uses, as a second start would name it.
QString dataDirectory() {
    const QString canonical = QFileInfo(QDir::currentPath()).canonicalFilePath();
    return canonical.isEmpty() ? QDir::currentPath() : canonical;
}

const char* const HelpText =
    "Usage: veldim [OPTION]\n"
    "VELDIM helps you memorise Russian words: word lists of pairs, a word of your own\n"
    "language and its Russian word, rehearsed and tested. Russian is typed on a Latin\n"
    "keyboard through a phonetic key map (q gives \u044f, w gives \u0448, e gives \u0435 ...).\n"
    "\n"
    "The lists are kept in the files VDLX.dat, VDNX.dat and VDBU.dat in the directory\n"
    "veldim is started from; veldim-launch (the menu entry) starts it in\n"
    "$XDG_DATA_HOME/veldim, by default ~/.local/share/veldim. One VELDIM at a time uses\n"
    "the lists of a directory: started again there, it brings the running one's window\n"
    "to the front.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and exit\n"
    "  -v, --version  show the version and exit\n";

// --help and --version answer at once: no display, no window, no file.
std::optional<int> answerInformationOption(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") break;
        const char* text = nullptr;
        if (arg == "-h" || arg == "--help") text = HelpText;
        if (arg == "-v" || arg == "--version") text = "veldim " VELDIM_VERSION "\n";
        if (!text) continue;
        if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
            std::fprintf(stderr, "veldim: the text could not be written: %s\n",
                         std::strerror(errno));
            return 1;
        }
        return 0;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> rc = answerInformationOption(argc, argv)) return *rc;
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
    // one VDBU.dat could give two pairs the same record number. A VELDIM that holds it
    // is asked to come to the front instead; the error stays for any other holder.
    const QString directory = dataDirectory();
    store::StoreLock lock;
    if (!lock.tryLock()) {
        if (lock.heldByOther() && veldim::AskRunningInstanceToRaise(directory)) {
            std::fprintf(stderr,
                         "veldim: VELDIM is already running with the lists in %s; its window "
                         "is brought to the front.\n",
                         QDir::toNativeSeparators(directory).toLocal8Bit().constData());
            ask::setAsker(nullptr);
            return 0;
        }
        std::fprintf(stderr, "veldim: %s\n", lock.error().toLocal8Bit().constData());
        if (lock.heldByOther()) {
            ask::ShowError(lock.error());
            ask::setAsker(nullptr);
            return 1;
        }
    }

    auto screens = veldim::CreateScreens();
    if (ask::programEndRequested()) return 0;
    veldim::InstanceServer instance(directory);
    if (lock.isLocked() && !instance.listen())
        std::fprintf(stderr, "veldim: a second start cannot reach this one: %s\n",
                     instance.error().toLocal8Bit().constData());
    screens->form5->show();
    const int rc = app.exec();
    ask::setAsker(nullptr);
    return rc;
}
