// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one place where the store touches the disk: files of fixed-size records, and the
// few directory operations the store needs. Every write reaches the operating system
// before the call returns; what must survive a power cut is made durable with sync() and
// syncWorkingDirectory(). Every file is opened without blocking and refused unless it is
// a plain file, so that a named pipe or a device in a data file's place cannot hang the
// program. Messages name the user's file and the directory, never a temporary.
//
// Tests can make the k-th write fail or stop the program there (faultinjection), make a
// read fail, and watch every write, sync, creation, rename and deletion (disklog) to
// replay them as a power cut would leave them.
#include <QByteArray>
#include <QString>

#include <functional>

namespace store {

// The working directory as an absolute path, for messages.
QString workingDirectory();

class RecordFile {
public:
    // `fileName`: the name in the working directory. `shownName`: the user's file that
    // messages speak of (a temporary names the file it is to become); the file's own name
    // when empty.
    RecordFile(const QString& fileName, int recordSize, const QString& shownName = QString());
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // The name messages use.
    const QString& fileName() const { return shown_; }
    // For a temporary that carries a change of the shown file: every failure then says
    // "<shown> could not be <verb> in <directory>: <why>."
    void setPurpose(const QString& verb) { purpose_ = verb; }
    const QString& path() const { return name_; }
    int recordSize() const { return recordSize_; }

    // Opens the existing file for reading and writing (or for reading only).
    void open();
    void openReadOnly();
    // Creates the file empty, or empties it when it exists, and keeps it open.
    void create();
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // Size of the open file in bytes, asked of the system again after any change the
    // program has made to the disk since it last asked.
    qint64 byteSize() const;
    // Exactly one record, or a StoreError that names the file and the record.
    QByteArray readRecord(qint64 recordNo);
    void writeRecord(qint64 recordNo, const QByteArray& bytes);
    // The first `expectedSize` bytes, and writing bytes whole from offset 0 (one write).
    QByteArray readAll(qint64 expectedSize);
    void writeAll(const QByteArray& bytes);
    // Up to `len` bytes from `pos`; returns how many there were before the file's end.
    qint64 readUpTo(qint64 pos, char* data, qint64 len);
    void writeBytes(qint64 pos, const char* data, qint64 len);
    void truncate(qint64 size);
    // Waits until the file's contents are on the disk.
    void sync();
    // Asks the system to start writing the file's contents to the disk, without waiting;
    // durable only after sync().
    void startWriteback();

private:
    void openWith(int flags, bool creating);
    void readAt(qint64 pos, char* data, qint64 len, qint64 recordNo);
    void writeAt(qint64 pos, const char* data, qint64 len, qint64 recordNo);
    [[noreturn]] void fail(const QString& what, int err) const;
    [[noreturn]] void failWrite(qint64 recordNo, int err) const;

    QString name_;
    QString shown_;
    QString purpose_;
    int recordSize_;
    int fd_ = -1;
    int handle_ = 0;        // for the disk log
    bool newName_ = false;  // created under a name that did not exist
    mutable qint64 size_ = 0;
    mutable qint64 sizeSeenAt_ = -1;  // the count of disk changes when size_ was asked
};

// Anything of that name in the working directory (a file, or something that is not one).
bool fileExists(const QString& fileName);
// Deletes the file when it exists. `shownName` as for RecordFile.
void removeFile(const QString& fileName, const QString& shownName = QString());
// Gives `from` the name `to`, replacing a file of that name in one step.
void replaceFile(const QString& from, const QString& to);
// Waits until creations, renames and deletions in the working directory are on the disk.
// A failure names `shownName`, the user's file whose change needed it (all three when
// empty).
void syncWorkingDirectory(const QString& shownName = QString());

// Why an operation failed, as a message says it ("permission denied", "the disk is full").
QString systemReason(int err);

// Test hook: counts every write (a record, a whole file, a sync, a creation, a deletion, a
// rename) and, when armed, lets the first `okWrites` of them through and then fails one
// (Fail: the error `err`, an input/output error unless given; DiskFull: the disk is full;
// ShortWrite: half of the bytes are written, then the disk is full; after any of them
// writes work again) or stops every write from then on (Kill: throws SimulatedKill each
// time, as if the program had been killed there). failRead(k) makes the k-th read from
// now on fail (an input/output error). The program never arms it.
namespace faultinjection {
enum class Mode { Off, Fail, Kill, DiskFull, ShortWrite };
struct SimulatedKill {};
void arm(Mode mode, int okWrites, int err = 0);
void disarm();
// Writes counted since the last arm() or disarm().
int writesDone();
void failRead(int okReads);
// True while the read failure asked for has not happened yet.
bool readFailurePending();
}  // namespace faultinjection

// Test hook: every operation that changes the disk, in the order the store does them,
// after it has succeeded. Open is reported for every file opened, so that a handle can be
// tied to the file its name meant at that moment.
namespace disklog {
enum class Op { Open, Create, Write, Truncate, Sync, Rename, Remove, SyncDir };
struct Event {
    Op op;
    int handle = 0;     // Open, Create, Write, Truncate, Sync
    QString name;       // Open, Create, Rename (from), Remove
    QString to;         // Rename
    qint64 offset = 0;  // Write; Truncate: the new size
    QByteArray bytes;   // Write
};
using Sink = std::function<void(const Event&)>;
void setSink(Sink sink);
}  // namespace disklog

}  // namespace store
