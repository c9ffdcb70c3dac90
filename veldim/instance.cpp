// SPDX-License-Identifier: GPL-3.0-or-later
#include "veldim/instance.h"

#include "screens/shell.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace veldim {

namespace {

// One line each way: the asking program names its directory, the running one says
// whether it came to the front for it.
const QByteArray RaiseRequest = "raise ";
const QByteArray Raised = "raised\n";
const QByteArray OtherDirectory = "other\n";
constexpr int AnswerTimeoutMs = 3000;
constexpr int StartingTimeoutMs = 2000;

// Whether the program at the other end of `socket` runs as this user. The socket's name
// is in the abstract namespace, which has no file and so no permissions: it goes away
// with the program, but any user could take or call it.
bool ownUsersPeer(const QLocalSocket& socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) ==
               0 &&
           peer.uid == ::getuid();
}

// The screen the user sees, with the box that is open over it.
void bringToFront() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* form = qobject_cast<Form*>(w);
        if (!form || !form->isVisible()) continue;
        if (form->isMinimized()) form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
        form->raise();
        form->activateWindow();
    }
    if (QWidget* box = QApplication::activeModalWidget()) {
        box->raise();
        box->activateWindow();
    }
}

}  // namespace

QString InstanceSocketName(const QString& directory) {
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(directory), QCryptographicHash::Sha1)
            .toHex()
            .left(24);
    return QStringLiteral("veldim-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

InstanceServer::InstanceServer(const QString& directory) : directory_(directory) {
    server_.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (!ownUsersPeer(*socket)) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
            // A caller that never says anything is let go.
            QTimer::singleShot(AnswerTimeoutMs, socket,
                               [socket] { socket->disconnectFromServer(); });
        }
    });
}

bool InstanceServer::listen() {
    return server_.listen(InstanceSocketName(directory_));
}

void InstanceServer::answer(QLocalSocket* socket) {
    if (!socket->canReadLine()) return;
    QByteArray line = socket->readLine();
    line.chop(1);  // the newline: a directory's name may end in blanks
    if (line.startsWith(RaiseRequest) &&
        QFile::decodeName(line.mid(RaiseRequest.size())) == directory_) {
        bringToFront();
        socket->write(Raised);
    } else {
        socket->write(OtherDirectory);
    }
    socket->flush();
    socket->disconnectFromServer();
}

bool AskRunningInstanceToRaise(const QString& directory) {
    // A program started a moment before (a double click on the menu entry) holds the lock
    // before it listens: it is given a little while to begin.
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    QDeadlineTimer starting(StartingTimeoutMs);
    for (;;) {
        socket.connectToServer(InstanceSocketName(directory));
        if (socket.waitForConnected(AnswerTimeoutMs)) break;
        if (starting.hasExpired()) return false;
        QThread::msleep(100);
    }
    if (!ownUsersPeer(socket)) return false;
    socket.write(RaiseRequest + QFile::encodeName(directory) + '\n');
    if (!socket.waitForBytesWritten(AnswerTimeoutMs)) return false;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(AnswerTimeoutMs)) return false;
    return socket.readLine() == Raised;
}

}  // namespace veldim
