// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: the title, the five screens, the event loop.
#include "screens/Unit5.h"
#include "screens/screens.h"
#include "screens/shell.h"
#include "store/storelock.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// A local X server listens on /tmp/.X11-unix/X<n> and, on Linux, on the abstract socket
// of the same name, which is all a container or chroot that shares the network but not
// /tmp may have. Where the sockets cannot be listed, Qt tries.
bool localXSocketExists(const QByteArray& number) {
    const QByteArray path = "/tmp/.X11-unix/X" + number;
    if (QFileInfo::exists(QString::fromLatin1(path))) return true;
    std::ifstream sockets("/proc/net/unix");
    if (!sockets) return true;
    const std::string abstractName = " @" + path.toStdString();
    for (std::string line; std::getline(sockets, line);) {
        if (line.size() >= abstractName.size() &&
            line.compare(line.size() - abstractName.size(), abstractName.size(), abstractName) == 0)
            return true;
    }
    return false;
}

// An X display that answers: DISPLAY is set and, for a local one, its socket exists.
bool xDisplayLooksReachable() {
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) return false;
    if (display.startsWith(':')) return localXSocketExists(display.mid(1).split('.').first());
    return true;  // a remote display: let Qt try
}

// Qt aborts with a long platform-plugin report when it cannot reach a display; say it in
// one line instead, with the way to run the program without one.
bool displayLooksReachable() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb")) return true;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && platform.isEmpty()) return true;
    return xDisplayLooksReachable();
}

// The program's own absolute path, so that the hint works from any directory.
QByteArray ownPath(const char* argv0) {
    QString path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (path.isEmpty()) path = QFileInfo(QString::fromLocal8Bit(argv0)).absoluteFilePath();
    if (path.contains(QLatin1Char(' '))) path = QLatin1Char('\'') + path + QLatin1Char('\'');
    return path.toLocal8Bit();
}

}  // namespace

int main(int argc, char** argv) {
    if (!displayLooksReachable()) {
        std::fprintf(stderr,
                     "veldim: no display found (DISPLAY is not set or not reachable); "
                     "to run without a screen use: xvfb-run -a %s\n",
                     ownPath(argv[0]).constData());
        return 1;
    }
    // On a Wayland desktop that also offers an X display (XWayland) the screens run on X:
    // there a window stands where the program puts it, so a hand-over keeps its place, and
    // the window manager's title bar has no maximise button for a fixed-size window. A
    // platform the user chose is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && xDisplayLooksReachable())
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
