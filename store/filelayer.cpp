// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/filelayer.h"

#include "store/storeerror.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace store {
namespace {
// A deletion in the working directory that no directory sync has made durable yet. A
// deleted journal must not come back after a power cut over newer writes, so every write
// makes a pending deletion durable first. At start nothing is known of the last run.
bool removalPending = true;
// Counts the changes this process has begun on the disk. The store's directory is locked
// against other copies of the program, so a file's size stays as last seen until the count
// moves.
qint64 diskChanges = 0;
}  // namespace

namespace faultinjection {
namespace {
Mode mode = Mode::Off;
int allowed = 0;
int done = 0;
int readsAllowed = -1;
int failure = EIO;
}  // namespace

// Arming starts from what a new process knows, so that a run counts the same writes
// whatever ran before it.
void arm(Mode m, int okWrites, int err) {
    removalPending = true;
    mode = m;
    allowed = okWrites;
    done = 0;
    failure = err != 0 ? err : EIO;
}

void disarm() {
    removalPending = true;
    mode = Mode::Off;
    done = 0;
    readsAllowed = -1;
}

int writesDone() {
    return done;
}

void failRead(int okReads) {
    readsAllowed = okReads;
}

bool readFailurePending() {
    return readsAllowed >= 0;
}

}  // namespace faultinjection

namespace disklog {
namespace {
Sink sink;
int nextHandle = 1;
}  // namespace
void setSink(Sink s) {
    sink = std::move(s);
}
}  // namespace disklog

namespace {

using faultinjection::Mode;

// What the test hook makes of the next write: 0 to let it happen, or the errno to fail it
// with (a negative value: write half of the bytes first).
int countWrite() {
    using namespace faultinjection;
    ++diskChanges;
    if (mode == Mode::Kill && done >= allowed) throw SimulatedKill{};
    ++done;
    if (mode == Mode::Off || mode == Mode::Kill || done <= allowed) return 0;
    const Mode m = mode;
    mode = Mode::Off;
    if (m == Mode::DiskFull) return ENOSPC;
    if (m == Mode::ShortWrite) return -ENOSPC;
    return failure;
}

// Operations that change a file's name; they cannot be done by halves.
void countNameChange() {
    const int injected = countWrite();
    if (injected != 0) {
        errno = injected < 0 ? -injected : injected;
        throw errno;
    }
}

bool readFails() {
    using namespace faultinjection;
    if (readsAllowed < 0) return false;
    if (readsAllowed == 0) {
        readsAllowed = -1;
        return true;
    }
    --readsAllowed;
    return false;
}

void log(disklog::Op op, int handle = 0, const QString& name = QString(),
         const QString& to = QString(), qint64 offset = 0, const QByteArray& bytes = QByteArray()) {
    if (!disklog::sink) return;
    disklog::Event e;
    e.op = op;
    e.handle = handle;
    e.name = name;
    e.to = to;
    e.offset = offset;
    e.bytes = bytes;
    disklog::sink(e);
}

QByteArray encoded(const QString& name) {
    return QFile::encodeName(name);
}

QString kindOf(mode_t m) {
    if (S_ISDIR(m)) return QStringLiteral("a directory");
    if (S_ISFIFO(m)) return QStringLiteral("a named pipe (FIFO)");
    if (S_ISSOCK(m)) return QStringLiteral("a socket");
    if (S_ISCHR(m) || S_ISBLK(m)) return QStringLiteral("a device");
    return QStringLiteral("not a plain file");
}

}  // namespace

QString systemReason(int err) {
    if (err == ENOSPC || err == EDQUOT) return QStringLiteral("the disk is full");
    if (err == 0) return QStringLiteral("the system gave no reason");
    QString text = QString::fromLocal8Bit(std::strerror(err));
    if (text.isEmpty() || text.startsWith(QLatin1String("Unknown error")))
        return QStringLiteral("system error %1").arg(err);
    text[0] = text[0].toLower();
    return text;
}

QString workingDirectory() {
    return QDir::currentPath();
}

RecordFile::RecordFile(const QString& fileName, int recordSize, const QString& shownName)
    : name_(fileName),
      shown_(shownName.isEmpty() ? fileName : shownName),
      recordSize_(recordSize) {}

RecordFile::~RecordFile() {
    close();
}

void RecordFile::fail(const QString& what, int err) const {
    throw StoreError(QStringLiteral("%1 could not be %2 in %3: %4.")
                         .arg(shown_, purpose_.isEmpty() ? what : purpose_, workingDirectory(),
                              systemReason(err)));
}

void RecordFile::openWith(int flags, bool creating) {
    close();
    // Without blocking: opening a named pipe would otherwise wait for a writer.
    int fd;
    do {
        fd = ::open(encoded(name_).constData(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int err = errno;
        struct stat st;
        if (err == EISDIR || (::stat(encoded(name_).constData(), &st) == 0 && !S_ISREG(st.st_mode)))
            throw damageError(QStringLiteral("%1 in %2 is %3, not a file; the lists are kept in "
                                             "plain files only. Nothing was read or written.")
                                  .arg(shown_, workingDirectory(),
                                       err == EISDIR ? kindOf(S_IFDIR) : kindOf(st.st_mode)));
        fail(creating ? QStringLiteral("created") : QStringLiteral("opened"), err);
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool known = ::fstat(fd, &st) == 0;
        ::close(fd);
        throw damageError(QStringLiteral("%1 in %2 is %3, not a file; the lists are kept in plain "
                                         "files only. Nothing was read or written.")
                              .arg(shown_, workingDirectory(),
                                   known ? kindOf(st.st_mode) : QStringLiteral("not readable")));
    }
    // A plain file never blocks; the flag is dropped so that nothing else can surprise.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    newName_ = false;
    sizeSeenAt_ = -1;
    handle_ = disklog::nextHandle++;
}

void RecordFile::open() {
    openWith(O_RDWR, false);
    log(disklog::Op::Open, handle_, name_);
}

void RecordFile::openReadOnly() {
    openWith(O_RDONLY, false);
    log(disklog::Op::Open, handle_, name_);
}

void RecordFile::create() {
    damage::refuseIfLatched();
    try {
        countNameChange();
    } catch (int err) {
        fail(QStringLiteral("created"), err);
    }
    const bool existed = fileExists(name_);
    openWith(O_RDWR | O_CREAT, true);
    newName_ = !existed;
    if (::ftruncate(fd_, 0) != 0) {
        const int err = errno;
        close();
        if (!existed) ::unlink(encoded(name_).constData());
        fail(QStringLiteral("created"), err);
    }
    log(disklog::Op::Create, handle_, name_);
}

void RecordFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

qint64 RecordFile::byteSize() const {
    if (fd_ < 0) throw StoreError(QStringLiteral("%1 is not open.").arg(shown_));
    if (sizeSeenAt_ == diskChanges) return size_;
    struct stat st;
    if (::fstat(fd_, &st) != 0) fail(QStringLiteral("read"), errno);
    size_ = st.st_size;
    sizeSeenAt_ = diskChanges;
    return size_;
}

qint64 RecordFile::readUpTo(qint64 pos, char* data, qint64 len) {
    if (fd_ < 0) throw StoreError(QStringLiteral("%1 is not open.").arg(shown_));
    if (readFails()) {
        errno = EIO;
        fail(QStringLiteral("read"), EIO);
    }
    qint64 got = 0;
    while (got < len) {
        const ssize_t n = ::pread(fd_, data + got, size_t(len - got), off_t(pos + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail(QStringLiteral("read"), errno);
        if (n == 0) break;
        got += n;
    }
    return got;
}

void RecordFile::readAt(qint64 pos, char* data, qint64 len, qint64 recordNo) {
    if (readUpTo(pos, data, len) != len)
        throw damagedRecord(shown_, recordNo, QStringLiteral("the file ends before this record."));
}

void RecordFile::writeAt(qint64 pos, const char* data, qint64 len, qint64 recordNo) {
    if (fd_ < 0) throw StoreError(QStringLiteral("%1 is not open.").arg(shown_));
    damage::refuseIfLatched();
    // A file whose name was made after the pending deletions is reached only through that
    // name, which the file system keeps only with every earlier name change: its writes
    // cannot bring a deleted journal back.
    if (removalPending && !newName_) syncWorkingDirectory(shown_);
    int injected = countWrite();
    qint64 put = 0;
    if (injected < 0) {
        // Half of it reaches the file, then the disk is full.
        put = ::pwrite(fd_, data, size_t(len / 2), off_t(pos));
        if (put > 0) log(disklog::Op::Write, handle_, {}, {}, pos, QByteArray(data, int(put)));
        injected = -injected;
    }
    if (injected != 0) failWrite(recordNo, injected);
    while (put < len) {
        const ssize_t n = ::pwrite(fd_, data + put, size_t(len - put), off_t(pos + put));
        if (n < 0 && errno == EINTR) continue;
        // A write that stops short with no error is a full disk as well.
        if (n <= 0) failWrite(recordNo, n < 0 ? errno : ENOSPC);
        log(disklog::Op::Write, handle_, {}, {}, pos + put, QByteArray(data + put, int(n)));
        put += n;
    }
}

void RecordFile::failWrite(qint64 recordNo, int err) const {
    if (!purpose_.isEmpty()) fail(purpose_, err);
    throw recordError(shown_, recordNo,
                      QStringLiteral("could not be written in %1: %2.")
                          .arg(workingDirectory(), systemReason(err)));
}

QByteArray RecordFile::readRecord(qint64 recordNo) {
    QByteArray bytes(recordSize_, '\0');
    readAt(recordNo * recordSize_, bytes.data(), recordSize_, recordNo);
    return bytes;
}

void RecordFile::writeRecord(qint64 recordNo, const QByteArray& bytes) {
    writeAt(recordNo * recordSize_, bytes.constData(), bytes.size(), recordNo);
}

QByteArray RecordFile::readAll(qint64 expectedSize) {
    QByteArray bytes(expectedSize, '\0');
    readAt(0, bytes.data(), expectedSize, 0);
    return bytes;
}

void RecordFile::writeAll(const QByteArray& bytes) {
    writeAt(0, bytes.constData(), bytes.size(), 0);
}

void RecordFile::writeBytes(qint64 pos, const char* data, qint64 len) {
    writeAt(pos, data, len, recordSize_ > 0 ? pos / recordSize_ : 0);
}

void RecordFile::truncate(qint64 size) {
    if (fd_ < 0) throw StoreError(QStringLiteral("%1 is not open.").arg(shown_));
    damage::refuseIfLatched();
    try {
        countNameChange();
    } catch (int err) {
        fail(QStringLiteral("written"), err);
    }
    if (::ftruncate(fd_, off_t(size)) != 0) fail(QStringLiteral("written"), errno);
    log(disklog::Op::Truncate, handle_, {}, {}, size);
}

void RecordFile::sync() {
    if (fd_ < 0) throw StoreError(QStringLiteral("%1 is not open.").arg(shown_));
    try {
        countNameChange();
    } catch (int err) {
        fail(QStringLiteral("written to the disk"), err);
    }
    if (::fsync(fd_) != 0) fail(QStringLiteral("written to the disk"), errno);
    log(disklog::Op::Sync, handle_);
}

void RecordFile::startWriteback() {
#ifdef __linux__
    if (fd_ >= 0) ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

bool fileExists(const QString& fileName) {
    struct stat st;
    return ::lstat(encoded(fileName).constData(), &st) == 0;
}

void removeFile(const QString& fileName, const QString& shownName) {
    if (!fileExists(fileName)) return;
    damage::refuseIfLatched();
    const QString shown = shownName.isEmpty() ? fileName : shownName;
    int err = 0;
    try {
        countNameChange();
        if (::unlink(encoded(fileName).constData()) != 0) err = errno;
    } catch (int injected) {
        err = injected;
    }
    if (err != 0 && err != ENOENT) {
        // A temporary left over: its deletion is part of a change of the shown file. A
        // directory of that name is no leftover of the program, and only the user can move
        // it, so that message names it.
        struct stat st;
        if (shown != fileName && ::lstat(encoded(fileName).constData(), &st) == 0 &&
            S_ISDIR(st.st_mode))
            throw StoreError(QStringLiteral("%1 could not be changed in %2: the name %3, which "
                                            "the program keeps for its own work on %1, is taken "
                                            "by a directory. Move that directory away, then try "
                                            "again.")
                                 .arg(shown, workingDirectory(), fileName));
        throw StoreError(
            QStringLiteral("%1 could not be %2 in %3: %4.")
                .arg(shown,
                     shown != fileName ? QStringLiteral("changed") : QStringLiteral("deleted"),
                     workingDirectory(), systemReason(err)));
    }
    removalPending = true;
    log(disklog::Op::Remove, 0, fileName);
}

void replaceFile(const QString& from, const QString& to) {
    damage::refuseIfLatched();
    int err = 0;
    try {
        countNameChange();
        // rename() replaces the target in one step: there is no moment without a file `to`.
        if (std::rename(encoded(from).constData(), encoded(to).constData()) != 0) err = errno;
    } catch (int injected) {
        err = injected;
    }
    if (err != 0)
        throw StoreError(QStringLiteral("%1 could not be replaced in %2: %3.")
                             .arg(to, workingDirectory(), systemReason(err)));
    log(disklog::Op::Rename, 0, from, to);
}

void syncWorkingDirectory(const QString& shownName) {
    int err = 0;
    try {
        countNameChange();
        const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) err = errno;
        if (fd >= 0) ::close(fd);
    } catch (int injected) {
        err = injected;
    }
    if (err != 0)
        throw StoreError(QStringLiteral("%1 could not be written to the disk in %2: %3.")
                             .arg(shownName.isEmpty()
                                      ? QStringLiteral("The changes of VDLX.dat, VDNX.dat and "
                                                       "VDBU.dat")
                                      : shownName,
                                  workingDirectory(), systemReason(err)));
    removalPending = false;
    log(disklog::Op::SyncDir);
}

}  // namespace store
