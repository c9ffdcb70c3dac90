#pragma once
// The one place where the store touches the disk: files of fixed-size records, and the
// few directory operations the compaction needs. Every write reaches the operating
// system before the call returns. Tests can make the k-th write fail or stop the program
// there (see faultinjection), so every write of the store passes through here.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace store {

class RecordFile {
public:
    RecordFile(const QString& fileName, int recordSize);
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    const QString& fileName() const { return name_; }
    int recordSize() const { return recordSize_; }

    // Opens the existing file for reading and writing (or for reading only).
    void open();
    void openReadOnly();
    // Creates the file empty, or empties it when it exists, and keeps it open.
    void create();
    void close();
    bool isOpen() const { return file_.isOpen(); }

    // Size of the open file in bytes, asked of the system each time.
    qint64 byteSize() const;
    // Exactly one record, or a StoreError that names the file and the record.
    QByteArray readRecord(qint64 recordNo);
    void writeRecord(qint64 recordNo, const QByteArray& bytes);
    // The whole file, and writing it whole from offset 0 (one write).
    QByteArray readAll(qint64 expectedSize);
    void writeAll(const QByteArray& bytes);
    // Waits until the file's contents are on the disk.
    void sync();

private:
    void openMode(QIODevice::OpenMode mode);
    void readAt(qint64 pos, char* data, qint64 len, qint64 recordNo);
    void writeAt(qint64 pos, const QByteArray& bytes, qint64 recordNo);

    QString name_;
    int recordSize_;
    QFile file_;
};

// Files of the working directory, by name.
bool fileExists(const QString& fileName);
// Deletes the file when it exists.
void removeFile(const QString& fileName);
// Gives `from` the name `to`, replacing a file of that name in one step.
void replaceFile(const QString& from, const QString& to);
// Waits until renames and deletions in the working directory are on the disk.
void syncWorkingDirectory();

// Test hook: counts every write (a record, a whole file, a creation, a deletion or a
// rename) and, when armed, lets the first `okWrites` of them through and then fails one
// (Fail: a StoreError, after which writes work again) or stops every write from then on
// (Kill: throws SimulatedKill each time, as if the program had been killed there). The
// program never arms it.
namespace faultinjection {
enum class Mode { Off, Fail, Kill };
struct SimulatedKill {};
void arm(Mode mode, int okWrites);
void disarm();
// Writes counted since the last arm() or disarm().
int writesDone();
}  // namespace faultinjection

}  // namespace store
