// SPDX-License-Identifier: GPL-3.0-or-later
// What the user is told when the disk fails under the store, and what is left on it: a
// failed read or write, a short write and a full disk at every step of every change name
// the user's file and its directory (never a temporary, never a bare system text), and
// leave no temporary file; something other than a plain file in a data file's place is
// refused at once, without waiting on it; a huge sparse VDBU.dat is compacted by reading
// only the records the lists use.
#include "datafiles.h"
#include "errorof.h"
#include "samplepair.h"
#include "store/filelayer.h"
#include "store/listfile.h"
#include "store/listops.h"
#include "store/pairstore.h"
#include "store/storeerror.h"
#include "workdir.h"

#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <future>

using namespace store;
using faultinjection::Mode;

namespace {

const QStringList TheThree{"VDBU.dat", "VDLX.dat", "VDNX.dat"};

QStringList filesIn(const WorkDir& dir) {
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
}

constexpr auto pair = &samplePair;

// "Verbs" in slot 1 with 30 pairs (an insertion at row 1 shifts entries across a sector),
// "Nouns" in slot 2 with two, and a removed pair for the compaction to drop. Built once,
// then written out for each case.
void makeStore() {
    static const QMap<QString, QByteArray> files = [] {
        WorkDir dir;
        QList<WordPairRecord> verbs;
        for (int k = 1; k <= 30; ++k) verbs << pair(QStringLiteral("verb %1").arg(k));
        listops::AddLists({{QStringLiteral("Verbs"), verbs},
                           {QStringLiteral("Nouns"), {pair("dog"), pair("gone"), pair("cat")}}});
        PairStore s;
        s.OpenPairStore();
        s.RemovePair(2, 2);
        QMap<QString, QByteArray> m;
        for (const QString& f : TheThree) m[f] = dir.read(f);
        return m;
    }();
    for (auto it = files.begin(); it != files.end(); ++it) {
        QFile f(it.key());
        if (f.open(QIODevice::WriteOnly)) f.write(it.value());
    }
}

using Operation = std::function<void()>;

// A change through the pair store, opened as a screen opens it.
Operation onPairStore(const std::function<void(PairStore&)>& change) {
    return [change] {
        PairStore s;
        s.OpenPairStore();
        change(s);
    };
}

// The store's changes as the screens and the list tool make them.
Operation operation(const QString& name) {
    if (name == "first start")
        return [] {
            ListFile lf;
            lf.OpenListFile();
            onPairStore([](PairStore& s) { s.AppendPair(1, pair("first")); })();
        };
    if (name == "open the list editor")
        return onPairStore([](PairStore& s) {
            s.CheckPairStore(1);
            for (int k = 1; k <= 30; ++k) s.ReadPairAt(1, k);
        });
    if (name == "append") return onPairStore([](PairStore& s) { s.AppendPair(2, pair("new")); });
    if (name == "insert at row 1")
        return onPairStore([](PairStore& s) { s.InsertPair(1, 1, pair("new")); });
    if (name == "remove") return onPairStore([](PairStore& s) { s.RemovePair(1, 3); });
    if (name == "compaction") return onPairStore([](PairStore& s) { s.CompactPairFile(); });
    if (name == "rename a list")
        return [] {
            ListFile lf;
            lf.OpenListFile();
            lf.WriteListRecord(2, {QStringLiteral("Animals"), 2});
        };
    if (name == "create a list") return [] { listops::CreateList(QStringLiteral("New")); };
    if (name == "delete a list") return [] { listops::DeleteList(1); };
    if (name == "clear a pair count") return [] { ResetPairCount(2); };
    return {};
}

const QStringList Operations{
    "first start",   "open the list editor", "append",        "insert at row 1",
    "remove",        "compaction",           "rename a list", "create a list",
    "delete a list", "clear a pair count"};

// Why a message does not say what the user needs, or empty: it must name one of the three
// files and the directory, and neither a temporary nor a bare text of the system.
QString messageProblem(const QString& error, const WorkDir& dir, const QString& reason) {
    bool named = false;
    for (const QString& f : TheThree) named = named || error.contains(f);
    if (!named) return QStringLiteral("names none of the three files");
    if (!error.contains(dir.path())) return QStringLiteral("does not name the directory");
    // The directory's own random name may hold any of these letters.
    const QString said = QString(error).remove(dir.path());
    for (const char* bad : {"czT", "czJNL", ".tmp", "Unknown error", "std::", "bad_alloc"})
        if (said.contains(QLatin1String(bad))) return QStringLiteral("says %1").arg(bad);
    if (!reason.isEmpty() && !error.contains(reason))
        return QStringLiteral("does not say \"%1\"").arg(reason);
    return QString();
}

// Runs `op` in a directory set up by `prepare`, with nothing injected, and returns how
// many writes it made.
int writesOf(const Operation& prepare, const Operation& op) {
    WorkDir dir;
    prepare();
    faultinjection::disarm();
    op();
    return faultinjection::writesDone();
}

}  // namespace

class TestDiskFaults : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { faultinjection::disarm(); }
    void failedWriteNamesTheUsersFile_data();
    void failedWriteNamesTheUsersFile();
    void failedReadNamesTheUsersFile_data();
    void failedReadNamesTheUsersFile();
    void readOnlyDirectory();
    void notAFileIsRefusedWithoutWaiting_data();
    void notAFileIsRefusedWithoutWaiting();
    void directoryInATemporarysPlace_data();
    void directoryInATemporarysPlace();
    void hugeSparsePairFile_data();
    void hugeSparsePairFile();
};

void TestDiskFaults::failedWriteNamesTheUsersFile_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("err");
    QTest::addColumn<QString>("reason");
    for (const QString& op : Operations) {
        if (op == "open the list editor") continue;  // writes nothing
        QTest::addRow("%s, input/output error", qPrintable(op))
            << op << int(Mode::Fail) << 0 << "input/output error";
        QTest::addRow("%s, disk full", qPrintable(op))
            << op << int(Mode::DiskFull) << 0 << "the disk is full";
        QTest::addRow("%s, short write", qPrintable(op))
            << op << int(Mode::ShortWrite) << 0 << "the disk is full";
        QTest::addRow("%s, permission denied", qPrintable(op))
            << op << int(Mode::Fail) << EACCES << "permission denied";
    }
}

// The fault at every write of the change in turn. A fault once the change is decided may
// be made good at once from its journal; then nothing is reported and the change is whole.
void TestDiskFaults::failedWriteNamesTheUsersFile() {
    QFETCH(QString, op);
    QFETCH(int, mode);
    QFETCH(int, err);
    QFETCH(QString, reason);
    const bool fresh = op == "first start";
    const Operation prepare = fresh ? Operation([] {}) : Operation(makeStore);
    const Operation run = operation(op);
    const int writes = writesOf(prepare, run);
    QVERIFY(writes > 0);
    int reported = 0;
    for (int k = 0; k < writes; ++k) {
        WorkDir dir;
        prepare();
        const QStringList before = filesIn(dir);
        faultinjection::arm(Mode(mode), k, err);
        const QString error = errorOf(run);
        faultinjection::disarm();
        const QString at = QStringLiteral("write %1 of %2: ").arg(k).arg(writes);
        const QStringList left = filesIn(dir);
        for (const QString& f : left)
            QVERIFY2(TheThree.contains(f), qPrintable(at + f + " left behind"));
        if (error.isEmpty()) continue;
        ++reported;
        const QString problem = messageProblem(error, dir, reason);
        QVERIFY2(problem.isEmpty(), qPrintable(at + "the message " + problem + ": " + error));
        QVERIFY(!damage::latched());
        if (fresh) {
            // A first start on a failing disk: no file is left cut short.
            if (left.contains("VDLX.dat")) QCOMPARE(dir.read("VDLX.dat").size(), 3636);
            if (left.contains("VDNX.dat")) QCOMPARE(dir.read("VDNX.dat").size(), 40000);
            if (k == 0) QCOMPARE(left, QStringList());
        } else {
            QCOMPARE(left, before);
        }
        // And the program goes on: the store opens.
        PairStore s;
        QCOMPARE(errorOf([&] { s.OpenPairStore(); }), QString());
    }
    QVERIFY(reported > 0);
}

void TestDiskFaults::failedReadNamesTheUsersFile_data() {
    QTest::addColumn<QString>("op");
    for (const QString& op : Operations) QTest::newRow(qPrintable(op)) << op;
}

// A read error at every read of the change in turn: reported by the file it was reading,
// with nothing changed.
void TestDiskFaults::failedReadNamesTheUsersFile() {
    QFETCH(QString, op);
    const bool fresh = op == "first start";
    const Operation run = operation(op);
    int reported = 0;
    for (int k = 0;; ++k) {
        WorkDir dir;
        if (!fresh) makeStore();
        const QMap<QString, QByteArray> before = [&] {
            QMap<QString, QByteArray> m;
            for (const QString& f : filesIn(dir)) m[f] = dir.read(f);
            return m;
        }();
        faultinjection::failRead(k);
        const QString error = errorOf(run);
        const bool failed = !faultinjection::readFailurePending();
        faultinjection::disarm();
        if (!failed) break;  // the change made fewer reads
        QVERIFY2(k < 10000, "the reads never end");
        for (const QString& f : filesIn(dir))
            QVERIFY2(TheThree.contains(f), qPrintable(f + " left behind"));
        if (error.isEmpty()) continue;  // a read that only looked ahead
        ++reported;
        const QString problem = messageProblem(error, dir, "input/output error");
        QVERIFY2(
            problem.isEmpty(),
            qPrintable(QStringLiteral("read %1: the message %2: %3").arg(k).arg(problem, error)));
        // A read that fails before the change is written leaves the files as they were.
        if (!fresh && error.contains("could not be read"))
            for (auto it = before.begin(); it != before.end(); ++it)
                QVERIFY2(dir.read(it.key()) == it.value() || error.contains("completed"),
                         qPrintable(it.key() + " changed: " + error));
    }
    QVERIFY(reported > 0);
}

// The directory itself refuses new files (as a read-only one does): the user's file and the
// directory are named, and nothing is left.
void TestDiskFaults::readOnlyDirectory() {
    if (::geteuid() == 0) QSKIP("root may write into a read-only directory");
    WorkDir dir;
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    ListFile lf;
    const QString error = errorOf([&] { lf.OpenListFile(); });
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(
        error,
        QStringLiteral("VDLX.dat could not be created in %1: permission denied.").arg(dir.path()));
    QCOMPARE(filesIn(dir), QStringList());
}

void TestDiskFaults::notAFileIsRefusedWithoutWaiting_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said");
    for (const char* f : {"VDLX.dat", "VDNX.dat", "VDBU.dat", "czJNL.dat", "czTNX.dat"}) {
        QTest::addRow("%s a named pipe", f) << f << "fifo"
                                            << "a named pipe (FIFO)";
        QTest::addRow("%s a directory", f) << f << "directory"
                                           << "a directory";
        QTest::addRow("%s a link to a device", f) << f << "device"
                                                  << "a device";
        QTest::addRow("%s a link to a named pipe", f) << f << "link to fifo"
                                                      << "a named pipe (FIFO)";
    }
}

// The program's opening of the store (the main menu's list file, a screen's pair store,
// the menu's look at a count) with something other than a plain file in one place: a clear
// refusal that names it, at once, and nothing written.
void TestDiskFaults::notAFileIsRefusedWithoutWaiting() {
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(QString, said);
    WorkDir dir;
    makeStore();
    const QString path = dir.file(file);
    QFile::remove(path);
    const QString fifo = dir.path() + "/../" + QFileInfo(dir.path()).fileName() + ".fifo";
    if (kind == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    if (kind == "directory") QVERIFY(QDir().mkdir(path));
    if (kind == "device") QVERIFY(QFile::link("/dev/zero", path));
    if (kind == "link to fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
        QVERIFY(QFile::link(fifo, path));
    }
    const QStringList before = filesIn(dir);
    QMap<QString, QByteArray> bytes;
    for (const QString& f : before)
        if (QFileInfo(dir.file(f)).isFile()) bytes[f] = dir.read(f);

    // On a thread, so that a wait on the pipe fails the test instead of hanging it.
    auto opening = std::async(std::launch::async, [] {
        QStringList errors;
        errors << errorOf([] {
            ListFile lf;
            lf.OpenListFile();
        });
        errors << errorOf([] {
            PairStore s;
            s.OpenPairStore();
            s.CheckPairStore(1);
        });
        errors << errorOf([] { PeekPairCount(1); });
        return errors;
    });
    if (opening.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Let the waiting open go on, so that the test can end.
        const QString pipe = kind == "fifo" ? path : fifo;
        ::close(::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK));
        opening.wait();
        QFAIL("the opening waited on the named pipe");
    }
    const QStringList errors = opening.get();
    QFile::remove(fifo);
    QVERIFY2(!errors.join(QString()).isEmpty(), "nothing was refused");
    const QString expected =
        QStringLiteral("%1 in %2 is %3, not a file").arg(file, dir.path(), said);
    for (const QString& e : errors)
        if (!e.isEmpty()) {
            // Once refused, the store refuses with the same message.
            QVERIFY2(e.startsWith(expected), qPrintable(e));
            break;
        }
    QVERIFY(damage::latched());
    QCOMPARE(filesIn(dir), before);
    for (auto it = bytes.begin(); it != bytes.end(); ++it) QCOMPARE(dir.read(it.key()), it.value());
}

void TestDiskFaults::directoryInATemporarysPlace_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");  // the user's file it is a temporary of
    QTest::newRow("czTBU.dat") << "czTBU.dat"
                               << "VDBU.dat";
    QTest::newRow("czTNX.tmp") << "czTNX.tmp"
                               << "VDNX.dat";
    QTest::newRow("czTLX.tmp") << "czTLX.tmp"
                               << "VDLX.dat";
}

// A directory where the program keeps a temporary cannot be a leftover of its own: it is
// named, with the user's file, and left alone, and the store is not touched.
void TestDiskFaults::directoryInATemporarysPlace() {
    QFETCH(QString, name);
    QFETCH(QString, file);
    WorkDir dir;
    makeStore();
    QVERIFY(QDir().mkdir(dir.file(name)));
    QMap<QString, QByteArray> before;
    for (const QString& f : TheThree) before[f] = dir.read(f);
    const QString error = errorOf(operation("open the list editor"));
    QCOMPARE(error, QStringLiteral("%1 could not be changed in %2: the name %3, which the program "
                                   "keeps for its own work on %1, is taken by a directory. Move "
                                   "that directory away, then try again.")
                        .arg(file, dir.path(), name));
    for (const QString& f : TheThree) QCOMPARE(dir.read(f), before[f]);
    QVERIFY(QFileInfo(dir.file(name)).isDir());
    QVERIFY(QDir().rmdir(dir.file(name)));
    QCOMPARE(errorOf(operation("append")), QString());
}

void TestDiskFaults::hugeSparsePairFile_data() {
    QTest::addColumn<qint64>("gib");
    QTest::newRow("5 GiB") << qint64(5);
    QTest::newRow("300 GiB") << qint64(300);
}

// A VDBU.dat of billions of unused records (a sparse file) with the lists' pairs at its
// start and at its end: the lists show, and the compaction reads the pairs the lists use,
// writes a small file and keeps every list as it was. Adding to a file that holds more
// records than a record number can count is refused by name.
void TestDiskFaults::hugeSparsePairFile() {
    QFETCH(qint64, gib);
    WorkDir dir;
    const qint64 size = gib << 30;
    const qint64 last = size / 128 - 1;
    const bool reachable = last < INT32_MAX;  // a record number can name the last record
    QMap<int, QList<int>> lists{{1, {0, 1}}};
    if (reachable) lists[2] = {int(last)};
    dir.write("VDNX.dat", datafiles::IndexFileBytes(lists));
    {
        QFile f(dir.file("VDBU.dat"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(encodePairRecord(pair("a")) + encodePairRecord(pair("b")));
        if (!f.resize(size)) QSKIP("this file system holds no sparse file that large");
        if (reachable) {
            f.seek(last * 128);
            f.write(encodePairRecord(pair("far")));
        }
    }
    PairStore s;
    s.OpenPairStore();
    QCOMPARE(s.CheckPairStore(1), 2);
    QCOMPARE(s.ReadPairAt(1, 2), pair("b"));
    const QString added = errorOf([&] { s.AppendPair(1, pair("c")); });
    if (reachable) {
        QCOMPARE(added, QString());
        QCOMPARE(s.ReadPairAt(2, 1), pair("far"));
    } else {
        QVERIFY2(added.startsWith("VDBU.dat, record ") && added.contains("full"),
                 qPrintable(added));
    }
    s.CompactPairFile();
    QCOMPARE(dir.read("VDBU.dat").size(), (reachable ? 4 : 2) * 128);
    QCOMPARE(s.ReadPairAt(1, 1), pair("a"));
    QCOMPARE(s.ReadPairAt(1, 2), pair("b"));
    if (reachable) {
        QCOMPARE(s.ReadPairAt(1, 3), pair("c"));
        QCOMPARE(s.ReadPairAt(2, 1), pair("far"));
    }
    QCOMPARE(filesIn(dir), (QStringList{"VDBU.dat", "VDNX.dat"}));
}

QTEST_GUILESS_MAIN(TestDiskFaults)
#include "tst_diskfaults.moc"
