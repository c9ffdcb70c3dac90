// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One program per store: an exclusive advisory lock on the directory that holds the data
// files, taken without waiting. Two programs writing one store could append two pairs at
// the same record number, and one would be lost. The lock is on the directory itself, so
// no file is added; the system drops it when the program ends, however it ends.
#include <QString>

namespace store {

class StoreLock {
public:
    StoreLock() = default;
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    // Takes the lock on `directory` (the working directory when empty). False when another
    // program holds it, or when the directory cannot be opened; error() says which.
    bool tryLock(const QString& directory = QString());
    void unlock();
    bool isLocked() const { return fd_ >= 0; }
    // True when tryLock failed because another program holds the lock.
    bool heldByOther() const { return heldByOther_; }
    QString error() const { return error_; }

private:
    int fd_ = -1;
    bool heldByOther_ = false;
    QString error_;
};

// "VELDIM is already running with the lists in DIR." and what to do; `directory` as the
// user should see it (absolute).
QString alreadyRunningMessage(const QString& directory);

}  // namespace store
