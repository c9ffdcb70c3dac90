// Start-up: the title, the five screens, the event loop.
#include "screens/Unit5.h"
#include "screens/screens.h"
#include "screens/shell.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace {

// Qt aborts with a long platform-plugin report when it cannot reach a display; say it in
// one line instead, with the way to run the program without one.
bool displayLooksReachable() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb")) return true;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && platform.isEmpty()) return true;
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) return false;
    if (display.startsWith(':')) {
        const QByteArray number = display.mid(1).split('.').first();
        return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X") + QString::fromLatin1(number));
    }
    return true;  // a remote display: let Qt try
}

}  // namespace

int main(int argc, char** argv) {
    if (!displayLooksReachable()) {
        std::fprintf(stderr,
                     "veldim: no display found (DISPLAY is not set or not reachable); "
                     "to run without a screen use: xvfb-run -a veldim\n");
        return 1;
    }
    // Every place and size of the screens is in pixels: they do not follow the desktop's
    // scale setting.
    if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING"))
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    veldim::Application app(argc, argv);
    veldim::SetUpApplication();
    veldim::MessageBoxAsker asker;
    ask::setAsker(&asker);

    auto screens = veldim::CreateScreens();
    if (ask::programEndRequested()) return 0;
    screens->form5->show();
    const int rc = app.exec();
    ask::setAsker(nullptr);
    return rc;
}
