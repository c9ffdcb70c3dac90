// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/display.h"

#include <QFileInfo>
#include <QString>
#include <QtGlobal>

#include <fstream>
#include <string>

namespace display {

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

}  // namespace

bool xDisplayLooksReachable() {
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) return false;
    if (display.startsWith(':')) return localXSocketExists(display.mid(1).split('.').first());
    return true;  // a remote display: let Qt try
}

bool displayLooksReachable() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb")) return true;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && platform.isEmpty()) return true;
    return xDisplayLooksReachable();
}

QByteArray ownPath(const char* argv0) {
    QString path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (path.isEmpty()) path = QFileInfo(QString::fromLocal8Bit(argv0)).absoluteFilePath();
    if (path.contains(QLatin1Char(' '))) path = QLatin1Char('\'') + path + QLatin1Char('\'');
    return path.toLocal8Bit();
}

}  // namespace display
