// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/storelock.h"

#include <QDir>
#include <QFile>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace store {

StoreLock::~StoreLock() {
    unlock();
}

bool StoreLock::tryLock(const QString& directory) {
    // A lock from an earlier call is given up first, so it is gone even when the new attempt
    // fails.
    unlock();
    heldByOther_ = false;
    error_.clear();
    const QString dir = QDir(directory.isEmpty() ? QDir::currentPath() : directory).absolutePath();
#ifdef Q_OS_WIN
    Q_UNUSED(dir);
    // isLocked() asks only for a number from 0 up; no descriptor stands behind this one.
    fd_ = 0;  // no advisory locks there: one program at a time is assumed, as before
    return true;
#else
    // A flock lock lasts while a descriptor of this open remains, so O_CLOEXEC keeps it from
    // passing to programs started by exec, which could hold it on.
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error_ = QStringLiteral("The directory %1 could not be opened: %2.")
                     .arg(dir, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, because close may overwrite errno.
        const int why = errno;
        ::close(fd);
        if (why == EWOULDBLOCK) {
            heldByOther_ = true;
            error_ = alreadyRunningMessage(dir);
        } else {
            error_ = QStringLiteral("The lists in %1 could not be locked: %2.")
                         .arg(dir, QString::fromLocal8Bit(std::strerror(why)));
        }
        return false;
    }
    fd_ = fd;
    return true;
#endif
}

void StoreLock::unlock() {
#ifndef Q_OS_WIN
    if (fd_ >= 0) ::close(fd_);  // closing drops the lock
#endif
    // With -1 a second unlock, such as the destructor's after an explicit one, closes nothing.
    fd_ = -1;
}

QString alreadyRunningMessage(const QString& directory) {
    return QStringLiteral(
               "VELDIM is already running with the lists in %1. Only one program at "
               "a time can use them; end the other one first.")
        .arg(QDir::toNativeSeparators(directory));
}

}  // namespace store
