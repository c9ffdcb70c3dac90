// SPDX-License-Identifier: GPL-3.0-or-later
#include "files.h"

#include "store/filelayer.h"
#include "store/records.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

namespace tool {
namespace {

// The POSIX calls below take bytes, so a path passes through here first, in the encoding QFile
// uses for file names.
QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// Writes all of `bytes` to `fd`; false with errno set when the system refuses a part.
bool writeAll(int fd, const QByteArray& bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        // One call may take only a part: of 100 bytes with 60 taken, `done` becomes 60 and the
        // next call offers the 40 from there on.
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // A count of 0 sets no errno. Treating it as a full disk ends the loop and gives the
        // caller a reason to show.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

bool syncDirectory(const QString& dir) {
    const int fd = ::open(encoded(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // EINVAL is the answer of a file system that cannot sync a directory; it counts as success, or
    // an export there would fail after its file was in place.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

// `path` with every symbolic link on its last part followed (the directories above are
// left to the system, which follows them as it opens the file).
QString followLinks(const QString& path) {
    QString p = path;
    // The limit ends a circle of links (a to b, b to a), which would otherwise be followed
    // forever.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        // A path that does not exist also ends here: a link to a missing file gives the missing
        // file's path, and an export then creates that file and keeps the link.
        if (::lstat(encoded(p).constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        QByteArray target(4096, '\0');
        const ssize_t n = ::readlink(encoded(p).constData(), target.data(), size_t(target.size()));
        if (n <= 0) return p;
        // readlink() adds no end mark; its count alone tells where the target's name stops in the
        // 4096 bytes.
        target.truncate(n);
        // A relative target counts from the link's own directory, not the current one: /a/b/link
        // holding ../x.tsv gives /a/b/../x.tsv. An absolute target is taken as it stands.
        p = QDir(QFileInfo(p).absolutePath()).absoluteFilePath(QFile::decodeName(target));
    }
    return p;
}

// Device and inode number together name one file or directory whatever path led to it. The inode
// number alone can repeat on another file system.
struct Identity {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const Identity& o) const { return dev == o.dev && ino == o.ino; }
};

bool identityOf(const QString& path, Identity& id) {
    struct stat st;
    if (::stat(encoded(path).constData(), &st) != 0) return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

}  // namespace

QByteArray readStandardInput(qint64 maxBytes) {
    QByteArray bytes;
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, piece.data(), size_t(piece.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            throw FileError{QStringLiteral("Standard input could not be read: %1.")
                                .arg(store::systemReason(errno))};
        if (n == 0) return bytes;
        // Tested before the piece is added, so `bytes` never grows past the limit. With a limit of
        // 100 and 90 bytes held, 10 more are accepted and 11 are refused.
        if (bytes.size() + n > maxBytes)
            throw FileError{QStringLiteral("Standard input holds more than %1 bytes, too much for "
                                           "word lists.")
                                .arg(maxBytes)};
        bytes.append(piece.constData(), n);
    }
}

void writeWholeFile(const QString& path, const QString& shown, const QByteArray& bytes) {
    // rename() replaces a link itself, not what it points to, so the links are followed before the
    // name is used.
    const QString target = followLinks(path);
    const auto failed = [&](int err, const QString& kept) {
        return FileError{QStringLiteral("%1 could not be written: %2.%3")
                             .arg(shown, store::systemReason(err), kept)};
    };
    struct stat st;
    const bool exists = ::stat(encoded(target).constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        throw FileError{QStringLiteral("%1 is a directory, not a file.").arg(shown)};
    if (exists && !S_ISREG(st.st_mode)) {
        // A pipe or a device (/dev/stdout) is written to as it is: renaming a file over it
        // would replace it.
        const int fd = ::open(encoded(target).constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) throw failed(errno, QString());
        const bool ok = writeAll(fd, bytes);
        // Saved before close(), which may set errno itself.
        const int err = errno;
        ::close(fd);
        if (!ok) throw failed(err, QString());
        return;
    }

    const QString dir = QFileInfo(target).absolutePath();
    // mkstemp() fills in the six X in place, so `temp` then holds the real name. It lies in the
    // target's own directory because rename() cannot move a file to another file system.
    QByteArray temp =
        encoded(QDir(dir).filePath(QStringLiteral(".%1.XXXXXX").arg(QFileInfo(target).fileName())));
    const int fd = ::mkstemp(temp.data());
    const QString kept = exists ? QStringLiteral(" The file was left as it was.")
                                : QStringLiteral(" Nothing was written.");
    if (fd < 0) throw failed(errno, kept);
    int err = 0;
    mode_t mode = 0666;
    if (exists) {
        // mkstemp() makes a file only its owner can read and write. The old file's permission bits
        // are carried over, so one with 0640 still has 0640 after the export.
        mode = st.st_mode & 07777;
    } else {
        // The mask can be read only by setting it, so it is put back at once. A mask of 022 turns
        // 0666 into 0644, as for a file created in the usual way.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    // The whole file durable under its temporary name before it takes the old one's place:
    // a write error, a full disk at the last block or at the sync all keep the old file.
    if (!writeAll(fd, bytes) || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) err = errno;
    // close() can still report a failed write. The first error is kept, since a later one may only
    // follow from it.
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(temp.constData(), encoded(target).constData()) != 0) err = errno;
    if (err != 0) {
        ::unlink(temp.constData());
        throw failed(err, kept);
    }
    // The new file has its name by now, so this message says nothing of an old file being kept.
    if (!syncDirectory(dir)) throw failed(errno, QString());
}

QString storeFileAt(const QString& path, const QString& storeDirectory, const QStringList& names) {
    Identity store;
    if (!identityOf(storeDirectory, store)) return QString();
    // Both the path as given and the end of its links are tried, since either may be a name in the
    // store's directory.
    for (const QString& candidate : {path, followLinks(path)}) {
        const QFileInfo info(candidate);
        Identity dir;
        // Comparing the directory and the name also finds a file that does not exist yet, such as
        // a journal that is absent just now.
        if (identityOf(info.absolutePath(), dir) && dir == store && names.contains(info.fileName()))
            return info.fileName();
        Identity file;
        if (!identityOf(candidate, file)) continue;
        // A hard link under another name or in another directory passes the test above; comparing
        // the files themselves finds it.
        for (const QString& name : names) {
            Identity own;
            if (identityOf(QDir(storeDirectory).filePath(name), own) && own == file) return name;
        }
    }
    return QString();
}

QString dataDirectory() {
    const QString chosen = qEnvironmentVariable("VELDIM_DATA_DIR");
    if (!chosen.isEmpty()) return QDir(chosen).absolutePath();
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir(base).absoluteFilePath(QStringLiteral("veldim"));
}

// One of the files is enough: a directory with a part of a store is not taken for an empty one and
// filled with the pre-entered lists.
bool holdsStore(const QString& directory) {
    const QDir dir(directory);
    for (const char* name :
         {store::ListFileName, store::IndexFileName, store::PairFileName, "czJNL.dat"})
        if (QFileInfo::exists(dir.filePath(QLatin1String(name)))) return true;
    return false;
}

QString starterDirectory() {
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString& candidate : {here.absoluteFilePath(QStringLiteral("../share/veldim/lists")),
                                     here.absoluteFilePath(QStringLiteral("share/veldim/lists"))}) {
        const QDir d(candidate);
        // All three files must be there, so seedStore() is not started from an incomplete set.
        bool all = true;
        for (const char* name : {store::ListFileName, store::IndexFileName, store::PairFileName})
            all = all && QFileInfo(d.filePath(QLatin1String(name))).isFile();
        if (all) return d.absolutePath();
    }
    return QString();
}

void seedStore(const QString& directory, const QString& starter) {
    const QDir from(starter), to(directory);
    const char* const order[] = {store::PairFileName, store::IndexFileName, store::ListFileName};
    const auto tempOf = [&](const char* name) {
        return to.filePath(QStringLiteral(".%1.new").arg(QLatin1String(name)));
    };
    const auto cleanUp = [&] {
        // Called at any stage: unlink() just fails for a copy not made yet or already renamed, and
        // its result is not needed.
        for (const char* name : order) ::unlink(encoded(tempOf(name)).constData());
    };
    for (const char* name : order) {
        QFile in(from.filePath(QLatin1String(name)));
        if (!in.open(QIODevice::ReadOnly)) {
            cleanUp();
            throw FileError{QStringLiteral("The pre-entered lists could not be read from %1: %2.")
                                .arg(starter, in.errorString())};
        }
        const QByteArray bytes = in.readAll();
        const int fd = ::open(encoded(tempOf(name)).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        int err = fd < 0 ? errno : 0;
        if (fd >= 0) {
            if (!writeAll(fd, bytes) || ::fsync(fd) != 0) err = errno;
            if (::close(fd) != 0 && err == 0) err = errno;
        }
        if (err != 0) {
            cleanUp();
            throw FileError{
                QStringLiteral("The pre-entered lists could not be copied into %1: %2. "
                               "Nothing was written.")
                    .arg(QDir::toNativeSeparators(directory), store::systemReason(err))};
        }
    }
    // The copies' names are made durable before the first rename, so that up to here a failure can
    // still be undone by removing the copies.
    if (!syncDirectory(directory)) {
        const int err = errno;
        cleanUp();
        throw FileError{QStringLiteral("The pre-entered lists could not be copied into %1: %2. "
                                       "Nothing was written.")
                            .arg(QDir::toNativeSeparators(directory), store::systemReason(err))};
    }
    for (const char* name : order)
        if (::rename(encoded(tempOf(name)).constData(),
                     encoded(to.filePath(QLatin1String(name))).constData()) != 0) {
            const int err = errno;
            cleanUp();
            throw FileError{
                QStringLiteral("The pre-entered lists could not be copied into %1: %2.")
                    .arg(QDir::toNativeSeparators(directory), store::systemReason(err))};
        }
    syncDirectory(directory);
}

}  // namespace tool
