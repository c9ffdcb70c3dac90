#include "store/filelayer.h"

#include "store/storeerror.h"

#include <QFileInfo>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#endif

namespace store {
namespace faultinjection {
namespace {
Mode mode = Mode::Off;
int allowed = 0;
int done = 0;
}  // namespace

void arm(Mode m, int okWrites) {
    mode = m;
    allowed = okWrites;
    done = 0;
}

void disarm() {
    mode = Mode::Off;
    done = 0;
}

int writesDone() {
    return done;
}

}  // namespace faultinjection

namespace {

// Called before every write; throws when the test hook says this one must not happen.
void countWrite(const QString& what) {
    using namespace faultinjection;
    if (mode == Mode::Kill && done >= allowed) throw SimulatedKill{};
    ++done;
    if (mode == Mode::Fail && done > allowed) {
        mode = Mode::Off;
        throw StoreError(QStringLiteral("%1: the disk refused the write (simulated).").arg(what));
    }
}

QString systemError() {
#ifdef Q_OS_WIN
    return QStringLiteral("system error %1").arg(GetLastError());
#else
    return QString::fromLocal8Bit(std::strerror(errno));
#endif
}

}  // namespace

RecordFile::RecordFile(const QString& fileName, int recordSize)
    : name_(fileName), recordSize_(recordSize), file_(fileName) {}

RecordFile::~RecordFile() {
    close();
}

void RecordFile::openMode(QIODevice::OpenMode mode) {
    close();
    // Unbuffered: every read and write goes to the system at once, nothing is kept here.
    if (!file_.open(mode | QIODevice::Unbuffered))
        throw StoreError(
            QStringLiteral("%1 could not be opened: %2.").arg(name_, file_.errorString()));
}

void RecordFile::open() {
    openMode(QIODevice::ReadWrite);
}

void RecordFile::openReadOnly() {
    openMode(QIODevice::ReadOnly);
}

void RecordFile::create() {
    countWrite(name_);
    openMode(QIODevice::ReadWrite | QIODevice::Truncate);
}

void RecordFile::close() {
    if (file_.isOpen()) file_.close();
}

qint64 RecordFile::byteSize() const {
    if (!file_.isOpen()) throw StoreError(QStringLiteral("%1 is not open.").arg(name_));
    return file_.size();
}

void RecordFile::readAt(qint64 pos, char* data, qint64 len, qint64 recordNo) {
    if (!file_.isOpen()) throw StoreError(QStringLiteral("%1 is not open.").arg(name_));
    if (!file_.seek(pos))
        throw recordError(name_, recordNo,
                          QStringLiteral("could not be found: %1.").arg(file_.errorString()));
    const qint64 got = file_.read(data, len);
    if (got < 0)
        throw recordError(name_, recordNo,
                          QStringLiteral("could not be read: %1.").arg(file_.errorString()));
    if (got != len)
        throw damagedRecord(name_, recordNo, QStringLiteral("the file ends before this record."));
}

void RecordFile::writeAt(qint64 pos, const QByteArray& bytes, qint64 recordNo) {
    if (!file_.isOpen()) throw StoreError(QStringLiteral("%1 is not open.").arg(name_));
    countWrite(QStringLiteral("%1, record %2").arg(name_).arg(recordNo));
    if (!file_.seek(pos) || file_.write(bytes) != bytes.size() || !file_.flush())
        throw recordError(name_, recordNo,
                          QStringLiteral("could not be written: %1.").arg(file_.errorString()));
}

QByteArray RecordFile::readRecord(qint64 recordNo) {
    QByteArray bytes(recordSize_, '\0');
    readAt(recordNo * recordSize_, bytes.data(), recordSize_, recordNo);
    return bytes;
}

void RecordFile::writeRecord(qint64 recordNo, const QByteArray& bytes) {
    writeAt(recordNo * recordSize_, bytes, recordNo);
}

QByteArray RecordFile::readAll(qint64 expectedSize) {
    QByteArray bytes(expectedSize, '\0');
    readAt(0, bytes.data(), expectedSize, 0);
    return bytes;
}

void RecordFile::writeAll(const QByteArray& bytes) {
    writeAt(0, bytes, 0);
}

void RecordFile::sync() {
    if (!file_.isOpen()) throw StoreError(QStringLiteral("%1 is not open.").arg(name_));
    countWrite(name_);
#ifdef Q_OS_WIN
    const bool ok = _commit(file_.handle()) == 0;
#else
    const bool ok = ::fsync(file_.handle()) == 0;
#endif
    if (!ok)
        throw StoreError(
            QStringLiteral("%1 could not be written to the disk: %2.").arg(name_, systemError()));
}

bool fileExists(const QString& fileName) {
    return QFileInfo::exists(fileName);
}

void removeFile(const QString& fileName) {
    if (!fileExists(fileName)) return;
    countWrite(fileName);
    QFile file(fileName);
    if (!file.remove())
        throw StoreError(
            QStringLiteral("%1 could not be deleted: %2.").arg(fileName, file.errorString()));
}

void replaceFile(const QString& from, const QString& to) {
    countWrite(from);
#ifdef Q_OS_WIN
    const bool ok = MoveFileExW(reinterpret_cast<const wchar_t*>(from.utf16()),
                                reinterpret_cast<const wchar_t*>(to.utf16()),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    // rename() replaces the target in one step: there is no moment without a file `to`.
    const bool ok =
        std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
    if (!ok)
        throw StoreError(
            QStringLiteral("%1 could not be renamed to %2: %3.").arg(from, to, systemError()));
}

void syncWorkingDirectory() {
#ifndef Q_OS_WIN
    countWrite(QStringLiteral("the working directory"));
    const int fd = ::open(".", O_RDONLY | O_DIRECTORY);
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    const QString why = ok ? QString() : systemError();
    if (fd >= 0) ::close(fd);
    if (!ok)
        throw StoreError(
            QStringLiteral("The changes of the data files could not be written to the disk: %1.")
                .arg(why));
#endif
}

}  // namespace store
