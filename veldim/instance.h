// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One VELDIM per data directory, as the desktop expects of it: a second start in the same
// directory brings the running program's window to the front instead of showing only an
// error. The running program listens on a local socket whose name comes from the
// directory's canonical path; the store's lock says whether it runs at all.
#include <QLocalServer>
#include <QString>

namespace veldim {

// The socket's name for the data directory `directory` (its canonical path), with the
// user's id: a name in Linux's abstract namespace, so that no file is left behind by a
// program that is killed.
QString InstanceSocketName(const QString& directory);

// The running program's side, started once the screens exist. It answers only programs
// of its own user.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(const QString& directory);
    // False, with error(), when the socket cannot be set up; the program runs on.
    bool listen();
    QString error() const { return server_.errorString(); }

private:
    void answer(QLocalSocket* socket);

    QString directory_;
    QLocalServer server_;
};

// The second start's side: asks the program running in `directory` to bring its window to
// the front. True when it answered that it did; false when none answered, it runs in
// another directory, or it did not answer in time.
bool AskRunningInstanceToRaise(const QString& directory);

}  // namespace veldim
