// SPDX-License-Identifier: GPL-3.0-or-later
// veldim-lists as a user runs it: the real program on the files of a store, its messages
// and exit status, and the three data files byte for byte.
#include "lists/cyrillic.h"
#include "store/filelayer.h"
#include "store/journal.h"
#include "store/listops.h"
#include "store/storelock.h"
#include "store/transaction.h"
#include "workdir.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Starts the built program in a fresh directory and checks its exit status, its messages and the
// bytes of the data files. A test fills a store through store::listops in its own process, runs
// the program with tool(), and compares storeFiles() from before and after, or contents() where
// what a user sees is enough. The newest WorkDir is taken to be the current directory, so a test
// with two stores names the earlier one by path. Status 0 means done, 1 refused or failed, 2 done
// with something left out or named, 64 a wrong command line.
const QString Tool = QStringLiteral(VELDIM_BINARY_DIR "/veldim-lists");

struct Run {
    // -1 stands for a program that crashed. No test expects it, so a crash cannot pass for a
    // refusal with status 1.
    int status = -1;
    QString out, err;
};

// The tool as a user starts it in `dir`, with a home of its own for the test (so that no
// command reaches the real ~/.local/share/veldim) and `env` added.
Run toolAsIs(const QStringList& args, const QString& dir = QDir::currentPath(),
             const QByteArray& input = QByteArray(), const QStringList& env = {}) {
    static QTemporaryDir home;
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.remove(QStringLiteral("VELDIM_DATA_DIR"));
    e.remove(QStringLiteral("XDG_DATA_HOME"));
    e.insert(QStringLiteral("HOME"), home.path());
    for (const QString& v : env)
        e.insert(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(e);
    p.setWorkingDirectory(dir);
    p.start(Tool, args);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) qFatal("veldim-lists did not finish");
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The tool on the store of `dir` (-C), unless the arguments name another.
Run tool(const QStringList& args, const QString& dir = QDir::currentPath(),
         const QByteArray& input = QByteArray()) {
    return toolAsIs(args.contains(QStringLiteral("-C")) ? args : QStringList{"-C", dir} + args, dir,
                    input);
}

// The tool on the store of the current directory ends with `status` and says `said` on
// standard error.
void expectTool(const QStringList& args, int status, const QString& said) {
    const Run r = tool(args);
    const QString what = args.join(QLatin1Char(' ')) + QStringLiteral(": ") + r.err;
    QVERIFY2(r.status == status,
             qPrintable(QStringLiteral("status %1, not %2, of ").arg(r.status).arg(status) + what));
    QVERIFY2(r.err.contains(said), qPrintable(what));
}

// The three data files of `dir` (a missing one as "missing").
QList<QByteArray> storeFiles(const QString& dir = QDir::currentPath()) {
    QList<QByteArray> files;
    for (const char* name : {"VDLX.dat", "VDNX.dat", "VDBU.dat"}) {
        QFile f(QDir(dir).filePath(QLatin1String(name)));
        // An absent file must differ from an empty one: usageErrors relies on it to show that no
        // file was made. The order of the names gives the indices 0, 1 and 2 used in
        // fullStoreRoundTrip.
        files << (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing"));
    }
    return files;
}

// A failed QVERIFY returns from this helper and marks the test as failed, but the calling test
// runs on. The file is closed when f goes out of scope, before the caller starts a program on it.
void writeFile(const QString& name, const QByteArray& bytes) {
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file that cannot be opened reads as empty here, not as "missing" as in storeFiles().
QByteArray readFile(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray dataFile(const char* name) {
    return readFile(QStringLiteral(VELDIM_SOURCE_DIR "/tests/lists/data/") + QLatin1String(name));
}

// Takes just the word out of what toGlyphWord returns and looks at nothing else it may report, so
// the callers pass words written in Cyrillic.
store::WordPairRecord pair(const QString& native, const QString& russian) {
    return {native, lists::toGlyphWord(russian).word};
}

// A store as full as it gets: 98 lists of 99 pairs, with every letter and mark, blanks
// inside words, Western European letters, commas, quotes and blanks at the ends of the
// native words, and names with commas and quotes.
void buildFullStore() {
    // The fixed seed makes the same store in each run and for each format, so a failure can be
    // repeated.
    QRandomGenerator rng(14);
    const QString russian = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюя!?-,. ");
    // There is no "#" among these: a native word beginning with it is named on stderr by a TSV
    // export, and the round trip wants stderr empty.
    const QString native = QStringLiteral("abcdefghijklmnopqrstuvwxyzÅÄÖéüß ,;\"'-!?()&<>");
    auto word = [&](const QString& alphabet, int length, bool blankEnds) {
        QString w;
        while (w.size() < length) w += alphabet[rng.bounded(int(alphabet.size()))];
        // The first ten characters of both alphabets are letters, so bounded(10) puts a letter at
        // either end. Without this a Russian word or a list name could begin or end with a blank.
        if (!blankEnds) {
            w[0] = alphabet[rng.bounded(10)];
            w[w.size() - 1] = alphabet[rng.bounded(10)];
        }
        return w;
    };
    QList<store::listops::NewList> lists;
    for (int l = 1; l <= 98; ++l) {
        // The fixed part has at most 10 characters, as in List 98 with its comma, blank and quote.
        // With 18 random ones the name has 28, within the limit of 30. The number also keeps the
        // names distinct.
        store::listops::NewList list{QStringLiteral("List %1, \"").arg(l) + word(native, 18, false),
                                     {}};
        for (int k = 1; k <= 99; ++k) {
            // Lengths run from 1 to 25, the most a word can have. Every seventh pair, 14 of the 99
            // in a list, keeps whatever ends chance gives it, blanks and quotes included.
            QString n = word(native, 1 + rng.bounded(25), k % 7 == 0);
            // A word of nothing but blanks would count as empty and be refused by the import, so
            // it is replaced.
            if (n.trimmed().isEmpty()) n = QStringLiteral("x");
            list.pairs << pair(n, word(russian, 1 + rng.bounded(25), false));
        }
        lists << list;
    }
    store::listops::AddLists(lists);
}

// What a user sees of a store: every list's name and pairs, in order.
QStringList contents() {
    QStringList out;
    // ReadLists gives the order the user sees, while the slot is the key to the pairs; after a
    // deletion the two need not agree. Leftover bytes in the files do not show here, so stores
    // with different histories can be compared.
    for (const auto& l : store::listops::ReadLists()) {
        QString line = l.name + QLatin1Char(':');
        for (const auto& p : store::listops::ReadListPairs(l.slot))
            line +=
                QLatin1Char(' ') + p.nativeText + QLatin1Char('=') + lists::toCyrillic(p.word).text;
        out << line;
    }
    return out;
}

// A shell command line, run in `dir` with the same home of its own as toolAsIs; $TOOL is
// veldim-lists.
Run shell(const QString& script, const QString& dir = QDir::currentPath()) {
    static QTemporaryDir home;
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.remove(QStringLiteral("VELDIM_DATA_DIR"));
    e.remove(QStringLiteral("XDG_DATA_HOME"));
    e.insert(QStringLiteral("HOME"), home.path());
    e.insert(QStringLiteral("TOOL"), Tool);
    p.setProcessEnvironment(e);
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("sh"), {QStringLiteral("-c"), script});
    if (!p.waitForFinished(120000)) qFatal("the shell did not finish");
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// A small tmpfs of its own: a full disk for real. Mounting needs root; without it the test
// that asks for one is skipped.
class Tmpfs {
public:
    explicit Tmpfs(qint64 bytes) {
        QProcess m;
        m.start(QStringLiteral("mount"),
                {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                 QStringLiteral("size=%1").arg(bytes), QStringLiteral("tmpfs"), dir_.path()});
        mounted_ =
            m.waitForFinished(20000) && m.exitStatus() == QProcess::NormalExit && m.exitCode() == 0;
    }
    ~Tmpfs() {
        if (mounted_) QProcess::execute(QStringLiteral("umount"), {dir_.path()});
    }
    bool mounted() const { return mounted_; }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    // Fills what is left of it with a file of its own, but for `room` bytes.
    void fill(qint64 room = 0) const {
        QFile f(file(QStringLiteral("filler")));
        if (!f.open(QIODevice::WriteOnly)) return;
        const QByteArray block(4096, 'x');
        while (f.write(block) == block.size() && f.flush()) {
        }
        // Whatever is left below a block.
        while (f.write("x", 1) == 1 && f.flush()) {
        }
        f.close();
        if (room > 0) QFile::resize(file(QStringLiteral("filler")), QFileInfo(f).size() - room);
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

// The names in `dir` (hidden ones too).
QStringList namesIn(const QString& dir) {
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A store whose slots and menu positions differ: B (position 1, slot 2), C (2, slot 3),
// D (3, slot 1).
void buildShuffledStore() {
    store::listops::AddLists({{QStringLiteral("A"), {pair("a", "а")}},
                              {QStringLiteral("B"), {pair("bee", "пчела")}},
                              {QStringLiteral("C"), {pair("cat", "кот")}}});
    store::listops::DeleteList(1);
    store::listops::AddLists({{QStringLiteral("D"), {pair("dog", "собака")}}});
}

}  // namespace

class TestTool : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before the other tests and skips them all if it fails, so a program that
    // was not built gives one clear message.
    void initTestCase() { QVERIFY2(QFileInfo(Tool).isExecutable(), qPrintable(Tool)); }

    // Export then import into an empty store gives the same three files: the same lists,
    // names, pairs, in the same order.
    void fullStoreRoundTrip_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("tsv") << "tsv";
        QTest::newRow("csv") << "csv";
        QTest::newRow("kvtml") << "kvtml";
    }
    void fullStoreRoundTrip() {
        QFETCH(QString, format);
        WorkDir full;
        buildFullStore();
        QCOMPARE(store::listops::ReadLists().size(), 98);
        // The path is taken from the first WorkDir because the import runs after the second has
        // become the current directory.
        const QString file = full.file(QStringLiteral("all.") + format);
        const Run exported = tool({QStringLiteral("export"), QStringLiteral("--format"), format,
                                   QStringLiteral("-o"), file});
        QVERIFY2(exported.status == 0, qPrintable(exported.err));
        // An empty stderr means the export found nothing that would not come back, which the
        // comparison of bytes further down depends on.
        QVERIFY(exported.err.isEmpty());

        // From here on the store calls and tool() work in this second directory; the full store is
        // reached through full.path().
        WorkDir empty;
        const Run imported = tool({QStringLiteral("import"), file});
        QVERIFY2(imported.status == 0, qPrintable(imported.err));
        // 98 lists of 99 pairs make 9702.
        QVERIFY(imported.out.contains(QStringLiteral("98 list(s) with 9702 word pair(s)")));
        const QList<QByteArray> before = storeFiles(full.path()), after = storeFiles();
        QCOMPARE(after[0], before[0]);  // VDLX.dat: names and slots
        QCOMPARE(after[1], before[1]);  // VDNX.dat: counts and order
        QCOMPARE(after[2], before[2]);  // VDBU.dat: the pairs
    }

    // A stop at any write of an import, then the next opening of the store: either none of
    // the import is there or all of it, and every pair stored before is still there. New
    // lists, pairs added at the end of a list (--append-to), and the first import into an
    // empty directory, which leaves either all of it or no file at all.
    void importStoppedAtEveryWrite_data() {
        QTest::addColumn<bool>("append");
        QTest::addColumn<bool>("fresh");
        QTest::newRow("new lists") << false << false;
        QTest::newRow("pairs added to a list") << true << false;
        QTest::newRow("first import into an empty directory") << false << true;
    }
    void importStoppedAtEveryWrite() {
        QFETCH(bool, append);
        QFETCH(bool, fresh);
        const QList<store::listops::NewList> imported = {
            {QStringLiteral("New one"), {pair("sun", "солнце"), pair("moon", "луна")}},
            {QStringLiteral("New two"), {}},
            {QStringLiteral("New three"), {pair("star", "звезда")}}};
        const QList<store::WordPairRecord> appended = {pair("to go", "идти"),
                                                       pair("to see", "видеть")};
        // Added to "Verbs", which took slot 1 after "Food" was deleted from it.
        auto importIt = [&] {
            if (append)
                store::listops::AppendPairs(1, appended);
            else
                store::listops::AddLists(imported);
        };
        QStringList before, after;
        for (int okWrites = 0;; ++okWrites) {
            WorkDir dir;
            if (!fresh) {
                store::listops::AddLists(
                    {{QStringLiteral("Food"), {pair("bread", "хлеб"), pair("tea", "чай")}}});
                store::listops::DeleteList(1);  // slot 1 free, its old count cleared
                store::listops::AddLists({{QStringLiteral("Verbs"), {pair("to be", "быть")}}});
            }
            if (okWrites == 0) before = contents();
            store::faultinjection::arm(store::faultinjection::Mode::Kill, okWrites);
            bool stopped = false;
            try {
                importIt();
            } catch (const store::faultinjection::SimulatedKill&) {
                stopped = true;
            }
            store::faultinjection::disarm();
            if (!stopped) {
                QVERIFY(okWrites > 0);
                QCOMPARE(contents(), after);
                break;
            }
            if (after.isEmpty()) {
                // The whole import, as it is when nothing stops it.
                WorkDir reference;
                if (!fresh)
                    store::listops::AddLists({{QStringLiteral("Verbs"), {pair("to be", "быть")}}});
                importIt();
                after = contents();
            }
            // VDLX.dat comes last: before any opening completes the import, a directory that
            // holds it holds the other two.
            if (fresh && QFile::exists(QStringLiteral("VDLX.dat")))
                QVERIFY2(QFile::exists("VDNX.dat") && QFile::exists("VDBU.dat"),
                         qPrintable(QStringLiteral("stopped after %1 writes").arg(okWrites)));
            store::RecoverStore();
            const QStringList seen = contents();
            QVERIFY2(seen == before || seen == after,
                     qPrintable(QStringLiteral("stopped after %1 writes: ").arg(okWrites) +
                                seen.join(QStringLiteral(" | "))));
            if (fresh && seen == before)
                QVERIFY2(namesIn(dir.path()).isEmpty(),
                         qPrintable(QStringLiteral("stopped after %1 writes: ").arg(okWrites) +
                                    namesIn(dir.path()).join(QLatin1Char(' '))));
        }
    }

    // A first import into an empty directory that fails at any write (a full disk, an
    // input/output error): the directory is left with all of it or with no file at all,
    // without a later opening to tidy up, and the message says which.
    void firstImportFailsAtEveryWrite_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("disk full") << int(store::faultinjection::Mode::DiskFull);
        QTest::newRow("short write") << int(store::faultinjection::Mode::ShortWrite);
        QTest::newRow("input/output error") << int(store::faultinjection::Mode::Fail);
    }
    void firstImportFailsAtEveryWrite() {
        QFETCH(int, mode);
        const QList<store::listops::NewList> imported = {
            {QStringLiteral("One"), {pair("sun", "солнце"), pair("moon", "луна")}},
            {QStringLiteral("Two"), {}}};
        int failures = 0;
        for (int okWrites = 0;; ++okWrites) {
            WorkDir dir;
            store::faultinjection::arm(store::faultinjection::Mode(mode), okWrites);
            QString message;
            try {
                store::listops::AddLists(imported);
            } catch (const store::StoreError& e) {
                message = e.text();
            }
            const bool failed = store::faultinjection::writesDone() > okWrites;
            store::faultinjection::disarm();
            if (!failed) break;
            ++failures;
            const QStringList files = namesIn(dir.path());
            if (message.isEmpty() || !files.isEmpty()) {
                // Completed in the end: the whole import, and no word of a failure.
                QCOMPARE(contents(), (QStringList{"One: sun=солнце moon=луна", "Two:"}));
                QCOMPARE(files, (QStringList{"VDBU.dat", "VDLX.dat", "VDNX.dat"}));
                QVERIFY2(message.isEmpty(), qPrintable(message));
            } else {
                QVERIFY2(!message.contains(QStringLiteral("completed when the lists are opened")),
                         qPrintable(message));
            }
        }
        QVERIFY(failures > 8);
    }

    // One row for each kind of error: the line is named, the exit status is 1, and the
    // store is unchanged to the byte.
    void refusedImport_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QStringList none;
        QTest::newRow("Latin letter in the Russian word")
            << "w.tsv" << QByteArray("#list:X\ncat\tкот\ndog\tsobaka\n") << none
            << "w.tsv:3: the Russian word \"sobaka\" holds the Latin letter \"s\"";
        QTest::newRow("digit") << "w.tsv" << QByteArray("one\tодин 1\n") << none
                               << "w.tsv:1: the Russian word \"один 1\" holds the digit \"1\"";
        QTest::newRow("empty native side") << "w.tsv" << QByteArray("a\tа\n\tкот\n") << none
                                           << "w.tsv:2: the native word is empty";
        QTest::newRow("empty Russian side (one word on the line)")
            << "w.tsv" << QByteArray("cat\n") << none
            << "w.tsv:1: holds one word, \"cat\"; a line holds the native word and the Russian "
               "word";
        QTest::newRow("empty Russian side (KVTML)")
            << "w.kvtml"
            << QByteArray(
                   "<?xml version=\"1.0\"?>\n<kvtml version=\"2.0\">\n<identifiers>"
                   "<identifier id=\"0\"><locale>en</locale></identifier>"
                   "<identifier id=\"1\"><locale>ru</locale></identifier></identifiers>\n"
                   "<entries>\n<entry id=\"0\"><translation id=\"0\"><text>a</text>"
                   "</translation><translation id=\"1\"><text>б</text></translation></entry>\n"
                   "<entry id=\"1\"><translation id=\"0\"><text>cat</text></translation>"
                   "</entry>\n</entries></kvtml>\n")
            << none << "w.kvtml:6: the Russian word is empty";
        QTest::newRow("Russian word of 26 letters")
            << "w.tsv" << (QByteArray("long\t") + QString(26, QChar(0x0430)).toUtf8() + "\n")
            << none
            << "w.tsv:1: the Russian word \"" + QString(26, QChar(0x0430)) + "\" has 26 letters";
        QTest::newRow("native word of 26 characters")
            << "w.tsv" << QByteArray("abcdefghijklmnopqrstuvwxyz\tа\n") << none
            << "w.tsv:1: the native word \"abcdefghijklmnopqrstuvwxyz\" has 26 characters; at most "
               "25 fit";
        QTest::newRow("native word Windows-1252 cannot hold")
            << "w.tsv" << QByteArray("\xE6\x97\xA5\xE6\x9C\xAC\tяпония\n") << none
            << "w.tsv:1: the native word \"日本\" holds the character \"日\", which cannot be "
               "stored";
        QByteArray lists97;
        for (int l = 1; l <= 97; ++l) lists97 += "#list:L" + QByteArray::number(l) + "\na\tа\n";
        QTest::newRow("more lists than free slots")
            << "w.tsv" << lists97 << none
            << "w.tsv:193: the list \"L97\" finds no room: the store holds at most 98 lists, and "
               "has room for 96 more";
        QTest::newRow("more lines than a file of word lists can need")
            << "w.tsv" << QByteArray("a\tб\n").repeated(50001) << none
            << "w.tsv: has 50001 lines; a file of word lists is read up to 50000 lines";
        QByteArray entries = "<?xml version=\"1.0\"?>\n<kvtml version=\"2.0\"><entries>\n";
        for (int k = 0; k <= 50000; ++k) entries += "<entry id=\"" + QByteArray::number(k) + "\"/>";
        QTest::newRow("KVTML of more entries than a file of word lists can need")
            << "w.kvtml" << entries + "</entries></kvtml>\n"
            << none << "w.kvtml: holds more than 50000 entries";
        QTest::newRow("list name of 31 characters")
            << "w.tsv" << QByteArray("#list:abcdefghijklmnopqrstuvwxyz12345\na\tа\n") << none
            << "w.tsv:1: the list name \"abcdefghijklmnopqrstuvwxyz12345\" has 31 characters; at "
               "most 30 fit";
        QTest::newRow("three columns")
            << "w.tsv" << QByteArray("a\tб\tc\n") << none << "w.tsv:1: holds 3 columns";
        QTest::newRow("no Russian side")
            << "w.tsv" << QByteArray("cat\tKatze\ndog\tHund\n") << none
            << "w.tsv: neither column holds Russian (Cyrillic) letters";
        QTest::newRow("not UTF-8") << "w.tsv" << QByteArray("ok\tда\ncaf\xE9\tкафе\n") << none
                                   << "w.tsv:2: is not UTF-8 text";
        QTest::newRow("CSV quote never closed")
            << "w.csv" << QByteArray("a,б\n\"b,в\nc,г\n") << none
            << "w.csv:2: a quoted field begins here but its closing quote is missing";
        QTest::newRow("KVTML cut short")
            << "w.kvtml"
            << QByteArray("<?xml version=\"1.0\"?>\n<kvtml version=\"2.0\">\n<entries>\n") << none
            << "w.kvtml:4: is not well-formed XML";
        QTest::newRow("KVTML of version 1")
            << "w.kvtml"
            << QByteArray("<?xml version=\"1.0\"?>\n<kvtml>\n<e><o>a</o><t>б</t></e></kvtml>\n")
            << none << "w.kvtml:2: is KVTML version 1";
        QTest::newRow("Anki notes without a Russian field")
            << "w.txt" << QByteArray("#separator:tab\n#html:true\ncat\tKatze\n") << none
            << "w.txt: no field of the notes holds Russian";
        QTest::newRow("added to a list it would take past 99")
            << "w.tsv" << QByteArray("w\tслово\n").repeated(98)
            << QStringList{"--append-to", "Food"}
            << "w.tsv:98: the list it is added to would hold more than 99 word pairs";
        QTest::newRow("--russian-column past the two columns")
            << "w.tsv" << QByteArray("cat\tкот\n") << QStringList{"--russian-column", "3"}
            << "w.tsv: the Russian words cannot be in column 3: the file has two columns";
        QTest::newRow("--native-locale no language of the file has")
            << "w.kvtml" << dataFile("kwordquiz.kvtml") << QStringList{"--native-locale", "de"}
            << "w.kvtml: no language of the file other than the Russian one has the locale \"de\"";
        QTest::newRow("--name for a file of two lists")
            << "w.tsv" << QByteArray("#list:A\na\tа\n#list:B\nb\tб\n") << QStringList{"--name", "X"}
            << "w.tsv: holds 2 lists; --name names the list of a file that holds one";
    }
    void refusedImport() {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        WorkDir dir;
        store::listops::AddLists(
            {{QStringLiteral("Food"), {pair("bread", "хлеб"), pair("tea", "чай")}},
             {QStringLiteral("Verbs"), {pair("to be", "быть")}}});
        writeFile(file, content);
        const QList<QByteArray> before = storeFiles();
        const Run r = tool(QStringList{QStringLiteral("import")} + args + QStringList{file});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.err.contains(QStringLiteral("nothing was imported")));
        QCOMPARE(storeFiles(), before);
    }

    // With --skip-bad the good lines go in, the bad ones are named (a wrong letter, a
    // missing side, a column too many), and the status is 2. A file that cannot be read
    // to its end is still refused whole.
    void skipBad() {
        WorkDir dir;
        writeFile(QStringLiteral("w.tsv"),
                  "#list:Mixed\ncat\tкот\ndog\tsobaka\nfish\nhouse\tдом\nsun\tсолнце\tx\n");
        const Run r =
            tool({QStringLiteral("import"), QStringLiteral("--skip-bad"), QStringLiteral("w.tsv")});
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(QStringLiteral("w.tsv:3: the Russian word \"sobaka\"")),
                 qPrintable(r.err));
        QVERIFY(r.err.contains(QStringLiteral("w.tsv:4: holds one word, \"fish\"")));
        QVERIFY(r.err.contains(QStringLiteral("w.tsv:6: holds 3 columns")));
        QVERIFY(r.err.contains(QStringLiteral("3 line(s) left out")));
        const auto lists = store::listops::ReadLists();
        QCOMPARE(lists.size(), 1);
        const auto pairs = store::listops::ReadListPairs(lists[0].slot);
        QCOMPARE(pairs.size(), 2);
        QCOMPARE(pairs[0].nativeText, QStringLiteral("cat"));
        QCOMPARE(pairs[1].nativeText, QStringLiteral("house"));

        // Nothing left to import: refused, no empty list made and no list changed.
        const QList<QByteArray> before = storeFiles();
        writeFile(QStringLiteral("bad.tsv"), "#list:Bad\ndog\tsobaka\n");
        for (const QStringList& extra : {QStringList{}, QStringList{"--append-to", "Mixed"}}) {
            expectTool(QStringList{"import", "--skip-bad"} + extra + QStringList{"bad.tsv"}, 1,
                       QStringLiteral("nothing was imported"));
            QCOMPARE(storeFiles(), before);
        }

        writeFile(QStringLiteral("w.csv"), "cat,кот\n\"dog,собака\n");
        expectTool(
            {QStringLiteral("import"), QStringLiteral("--skip-bad"), QStringLiteral("w.csv")}, 1,
            QStringLiteral("w.csv:2: a quoted field begins here"));
        QCOMPARE(storeFiles(), before);
    }

    // Real files from other programs come in; exported and imported again they give the
    // same store. The pre-entered lists, of 40 to 99 pairs each, come back out byte for byte.
    void realFilesComeBackOut_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("lists");
        QTest::addColumn<int>("pairs");
        QTest::newRow("Anki export") << "anki-notes.txt"
                                     << "tsv" << 2 << 6;
        QTest::newRow("KWordQuiz") << "kwordquiz.kvtml"
                                   << "kvtml" << 2 << 4;
        QTest::newRow("Parley") << "parley.kvtml"
                                << "kvtml" << 2 << 3;
        QTest::newRow("spreadsheet CSV") << "spreadsheet.csv"
                                         << "csv" << 1 << 5;
    }
    void realFilesComeBackOut() {
        QFETCH(QString, fixture);
        QFETCH(QString, format);
        QFETCH(int, lists);
        QFETCH(int, pairs);
        const QString source = QStringLiteral(VELDIM_SOURCE_DIR "/tests/lists/data/") + fixture;
        WorkDir first;
        const Run in = tool({QStringLiteral("import"), QStringLiteral("--skip-bad"), source});
        QVERIFY2(in.status == 0 || (fixture.endsWith(QLatin1String(".csv")) && in.status == 2),
                 qPrintable(in.err));
        QVERIFY(in.out.contains(
            QStringLiteral("%1 list(s) with %2 word pair(s)").arg(lists).arg(pairs)));
        const QString out = first.file(QStringLiteral("back.") + format);
        QCOMPARE(tool({QStringLiteral("export"), QStringLiteral("-f"), format, QStringLiteral("-o"),
                       out})
                     .status,
                 0);
        WorkDir second;
        const Run again = tool({QStringLiteral("import"), out});
        QVERIFY2(again.status == 0, qPrintable(again.err));
        QCOMPARE(storeFiles(), storeFiles(first.path()));
    }
    void starterListsComeBackOut() {
        WorkDir dir;
        const QDir sources(QStringLiteral(VELDIM_SOURCE_DIR "/resources/lists"));
        const QStringList files =
            sources.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name);
        QVERIFY(files.size() >= 12);
        for (const QString& f : files)
            QCOMPARE(tool({QStringLiteral("import"), sources.filePath(f)}).status, 0);
        const auto lists = store::listops::ReadLists();
        QCOMPARE(lists.size(), files.size());
        // A pair in two lists is rehearsed and tested twice: each pair has one list.
        QHash<QString, QString> listOfPair;
        for (int i = 0; i < files.size(); ++i) {
            QVERIFY2(lists[i].pairs >= 40 && lists[i].pairs <= 99, qPrintable(files[i]));
            const Run r = tool({QStringLiteral("export"), QString::number(lists[i].slot)});
            QCOMPARE(r.status, 0);
            QCOMPARE(r.out.toUtf8(), readFile(sources.filePath(files[i])));
            for (const QString& line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                if (line.startsWith(QLatin1Char('#'))) continue;
                const QString other = listOfPair.value(line);
                QVERIFY2(other.isEmpty(),
                         qPrintable(
                             QStringLiteral("\"%1\" is in %2 and %3").arg(line, other, files[i])));
                listOfPair.insert(line, files[i]);
            }
        }
    }

    // What an import would read back differently is named on stderr, with exit status 2:
    // a symbol typed with Shift and a control character in any format, a native word
    // beginning with "#" in TSV (CSV quotes it, and it comes back).
    void exportNamesWhatCannotComeBack() {
        WorkDir dir;
        store::WordPairRecord shifted = pair("spade", "да");
        shifted.word[2] = 59;  // Shift+Q: a spade, not a letter
        store::listops::AddLists(
            {{QStringLiteral("Odd"), {shifted, pair("#1 fan", "фанат"), pair("tea", "чай")}}});
        // Line breaks in a name and a native word, as only hand-made files hold them.
        store::listops::AddLists({{QStringLiteral("Bro\nken"), {pair("two\nlines", "да")}}});
        const Run tsv = tool({QStringLiteral("export")});
        QCOMPARE(tsv.status, 2);
        QVERIFY2(tsv.err.contains(QStringLiteral("list \"Odd\", pair 1 (\"spade\"): the Russian "
                                                 "word holds 1 sign(s) typed with Shift")),
                 qPrintable(tsv.err));
        QVERIFY(
            tsv.err.contains(QStringLiteral("pair 2 (\"#1 fan\"): the native word begins with "
                                            "\"#\"")));
        QVERIFY(tsv.out.contains(QStringLiteral("spade\tда♠\n")));
        const Run kvtml = tool({QStringLiteral("export"), QStringLiteral("-f"),
                                QStringLiteral("kvtml"), QStringLiteral("2")});
        QCOMPARE(kvtml.status, 2);
        QVERIFY2(kvtml.err.contains(QStringLiteral("the list in slot 2: its name holds a line "
                                                   "break")),
                 qPrintable(kvtml.err));
        QVERIFY(kvtml.err.contains(QStringLiteral("pair 1: the native word holds a line break")));

        const Run csv =
            tool({QStringLiteral("export"), QStringLiteral("-f"), QStringLiteral("csv"),
                  QStringLiteral("-o"), QStringLiteral("odd.csv"), QStringLiteral("Odd")});
        QCOMPARE(csv.status, 2);
        QVERIFY(!csv.err.contains(QStringLiteral("#1 fan")));
        WorkDir again;
        expectTool({QStringLiteral("import"), QStringLiteral("--skip-bad"),
                    dir.file(QStringLiteral("odd.csv"))},
                   2, QStringLiteral("odd.csv:2: the Russian word \"да♠\""));
        QCOMPARE(contents(), QStringList{QStringLiteral("Odd: #1 fan=фанат tea=чай")});
    }

    // Export to a pipe writes into the pipe, which stays a pipe (a file renamed over it
    // would replace it; as root, over /dev/full too); a write that fails is an error.
    void exportToPipeAndFullDevice() {
        WorkDir dir;
        store::listops::AddLists({{QStringLiteral("Food"), {pair("bread", "хлеб")}}});
        QVERIFY(::mkfifo("pipe", 0600) == 0);
        QProcess reader;
        reader.start(QStringLiteral("cat"), {QStringLiteral("pipe")});
        QVERIFY(reader.waitForStarted());
        const Run r =
            tool({QStringLiteral("export"), QStringLiteral("-o"), QStringLiteral("pipe")});
        QCOMPARE(r.status, 0);
        if (!reader.waitForFinished(10000)) reader.kill();
        QCOMPARE(reader.readAllStandardOutput(), QByteArray("#list:Food\nbread\tхлеб\n"));
        struct stat st;
        QVERIFY(::stat("pipe", &st) == 0 && S_ISFIFO(st.st_mode));

        QProcess full;
        full.setStandardOutputFile(QStringLiteral("/dev/full"));
        full.start(Tool, {QStringLiteral("export")});
        QVERIFY(full.waitForFinished(60000));
        QCOMPARE(full.exitCode(), 1);
        QVERIFY(full.readAllStandardError().contains("could not be written to standard output"));
        // Named with -o: a device is written into as it is, and its failure told.
        const Run device = tool({"export", "-o", "/dev/full"});
        QCOMPARE(device.status, 1);
        QVERIFY2(device.err.contains(
                     QStringLiteral("/dev/full could not be written: the disk is full.")),
                 qPrintable(device.err));
        QCOMPARE(tool({"export", "-o", "/dev/null"}).status, 0);
    }

    // -C names the store; the user's files are still read and written where the command
    // was started.
    void otherDirectory() {
        WorkDir dir;
        QVERIFY(QDir().mkdir(QStringLiteral("store")));
        writeFile(QStringLiteral("w.tsv"), "#list:Away\nhouse\tдом\n");
        QCOMPARE(tool({QStringLiteral("-C"), QStringLiteral("store"), QStringLiteral("import"),
                       QStringLiteral("w.tsv")})
                     .status,
                 0);
        QVERIFY(!QFile::exists(QStringLiteral("VDLX.dat")));
        QCOMPARE(tool({QStringLiteral("-C"), QStringLiteral("store"), QStringLiteral("export"),
                       QStringLiteral("-o"), QStringLiteral("back.tsv")})
                     .status,
                 0);
        QCOMPARE(readFile(QStringLiteral("back.tsv")), readFile(QStringLiteral("w.tsv")));
        expectTool({QStringLiteral("-C"), QStringLiteral("nowhere"), QStringLiteral("list")}, 1,
                   QStringLiteral("nowhere: there is no such directory"));
    }

    // The main menu's create, rename and delete: its limits and its records.
    void newRenameDelete() {
        WorkDir dir;
        for (const char* name : {"One", "Two", "Three"})
            QCOMPARE(tool({QStringLiteral("new"), QLatin1String(name)}).status, 0);
        store::listops::AppendPairs(3, {pair("x", "икс")});
        QCOMPARE(
            tool({QStringLiteral("rename"), QStringLiteral("Two"), QStringLiteral("Två")}).status,
            0);
        QCOMPARE(
            tool({QStringLiteral("delete"), QStringLiteral("--yes"), QStringLiteral("1")}).status,
            0);
        auto lists = store::listops::ReadLists();
        QCOMPARE(lists.size(), 2);
        QCOMPARE(lists[0].name, QStringLiteral("Två"));
        QCOMPARE(lists[0].slot, 2);
        QCOMPARE(lists[1].slot, 3);  // moved up, its slot and pairs kept
        QCOMPARE(lists[1].pairs, 1);
        const QByteArray vdlx = readFile(QStringLiteral("VDLX.dat"));
        QCOMPARE(vdlx.mid(1, 4), QByteArray("nada"));  // the header after a deletion
        // A new list takes the freed slot 1 and goes to the end.
        QCOMPARE(tool({QStringLiteral("new"), QStringLiteral("Four")}).status, 0);
        lists = store::listops::ReadLists();
        QCOMPARE(lists.last().name, QStringLiteral("Four"));
        QCOMPARE(lists.last().slot, 1);
        QCOMPARE(readFile(QStringLiteral("VDLX.dat")).mid(1, 4), QByteArray("nehe"));

        const QList<QByteArray> before = storeFiles();
        expectTool({QStringLiteral("new"), QString(31, QLatin1Char('n'))}, 1,
                   QStringLiteral("has 31 characters; at most 30 fit"));
        const Run same =
            tool({QStringLiteral("rename"), QStringLiteral("Four"), QStringLiteral("Four")});
        QCOMPARE(same.status, 0);
        QVERIFY(same.out.contains(QStringLiteral("has that name already")));
        expectTool({QStringLiteral("rename"), QStringLiteral("Nine"), QStringLiteral("X")}, 1,
                   QStringLiteral("No list is named \"Nine\""));
        // No terminal to ask on, and no --yes: nothing is deleted.
        expectTool({QStringLiteral("delete"), QStringLiteral("Four")}, 1, QStringLiteral("--yes"));
        QCOMPARE(storeFiles(), before);

        for (int n = lists.size(); n < 98; ++n)
            store::listops::CreateList(QStringLiteral("L%1").arg(n));
        const QList<QByteArray> full = storeFiles();
        expectTool({QStringLiteral("new"), QStringLiteral("The 99th")}, 1,
                   QStringLiteral("At most 98 lists are allowed."));
        QCOMPARE(storeFiles(), full);
    }

    // Without --yes, delete asks on the terminal (here one of script(1)), as the menu asks
    // "Remove the list: ", and only yes deletes.
    void deleteAsksOnTheTerminal_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("listsLeft");
        // The columns are what is typed, the exit status, and how many of the two lists remain.
        // Enter alone counts as no, as the capital N in the question says.
        QTest::newRow("no") << QByteArray("n\n") << 1 << 2;
        QTest::newRow("just Enter") << QByteArray("\n") << 1 << 2;
        QTest::newRow("yes") << QByteArray("yes\n") << 0 << 1;
    }
    void deleteAsksOnTheTerminal() {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(int, listsLeft);
        if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
            QSKIP("script(1) is not installed");
        WorkDir dir;
        store::listops::AddLists(
            {{QStringLiteral("Food"), {pair("bread", "хлеб")}}, {QStringLiteral("Verbs"), {}}});
        QProcess p;
        // script runs the command on a terminal of its own. -e passes on the exit status of the
        // command, without which a refusal could not be told from a deletion; -q keeps its own
        // messages out, and /dev/null takes the record of the session. The inner quotes hold the
        // program's path together if it contains blanks.
        p.start(QStringLiteral("script"),
                {QStringLiteral("-qec"), QStringLiteral("'%1' delete Food").arg(Tool),
                 QStringLiteral("/dev/null")});
        QVERIFY(p.waitForStarted());
        // The answer may be sent before the question appears; it then waits on the terminal until
        // it is read.
        p.write(answer);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), status);
        QVERIFY2(p.readAllStandardOutput().contains("Remove the list: Food (1 word pair)? [y/N]"),
                 "no question on the terminal");
        QCOMPARE(store::listops::ReadLists().size(), listsLeft);
    }

    // While another program holds the store, the commands that write are refused and
    // write nothing; the ones that read work.
    void lockedStore() {
        WorkDir dir;
        store::listops::AddLists({{QStringLiteral("Food"), {pair("bread", "хлеб")}}});
        writeFile(QStringLiteral("w.tsv"), "a\tа\n");
        store::StoreLock lock;
        // The lock is taken by the test's own process, which makes it the other program for each
        // tool() call. The store and w.tsv are written before this.
        QVERIFY(lock.tryLock());
        const QList<QByteArray> before = storeFiles();
        // One row for each command that changes the store. Each would succeed without the lock, so
        // status 1 has no other cause, and the message checks this too.
        for (const QStringList& args :
             {QStringList{"new", "X"}, QStringList{"import", "w.tsv"},
              QStringList{"rename", "Food", "Y"}, QStringList{"delete", "--yes", "Food"}}) {
            const Run r = tool(args);
            QCOMPARE(r.status, 1);
            QVERIFY2(r.err.contains(QStringLiteral("VELDIM is already running with the lists in ") +
                                    QDir::toNativeSeparators(dir.path())),
                     qPrintable(r.err));
        }
        QCOMPARE(storeFiles(), before);
        QCOMPARE(tool({QStringLiteral("list")}).status, 0);
        QCOMPARE(tool({QStringLiteral("export")}).out, QStringLiteral("#list:Food\nbread\tхлеб\n"));
        QCOMPARE(tool({QStringLiteral("check")}).status, 0);
        // With the lock given back, a command refused above goes through, which shows that the
        // lock alone stood in its way.
        lock.unlock();
        QCOMPARE(tool({QStringLiteral("new"), QStringLiteral("X")}).status, 0);
    }

    // check reports every damage with file and record, exits 1, and writes nothing; a
    // sound store is reported as such.
    void checkReportsDamage() {
        WorkDir dir;
        store::listops::AddLists({{QStringLiteral("Food"), {pair("bread", "хлеб")}},
                                  {QStringLiteral("Verbs"), {pair("to be", "быть")}}});
        // The undamaged store is checked first, so the two reports further down can come from
        // nothing but the bytes changed here.
        const Run sound = tool({QStringLiteral("check")});
        QCOMPARE(sound.status, 0);
        QVERIFY(sound.out.contains(QStringLiteral("No damage found")));

        QByteArray index = readFile(QStringLiteral("VDNX.dat"));
        // Records are four bytes long with the lowest byte first, so changing one byte turns the
        // count of 1 into 120, above the 99 pairs a list can hold. Record 101 begins at byte 404,
        // that is 101 * 4.
        index[0] = char(120);        // record 0: slot 1 said to hold 120 pairs
        index[101 * 4] = char(200);  // record 101: pair 1 of slot 2 said to be record 200
        writeFile(QStringLiteral("VDNX.dat"), index);
        const QList<QByteArray> before = storeFiles();
        const Run r = tool({QStringLiteral("check")});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.out.contains(QStringLiteral("VDNX.dat, record 0: list slot 1 is said to hold "
                                               "120 word pairs")),
                 qPrintable(r.out + r.err));
        QVERIFY2(r.out.contains(QStringLiteral("VDNX.dat, record 101: word pair 1 of list slot 2 "
                                               "is said to be record 200")),
                 qPrintable(r.out + r.err));
        // The total must be exactly 2: one wrong record may not set off reports about others.
        QVERIFY(r.err.contains(QStringLiteral("2 damage(s) found")));
        QCOMPARE(storeFiles(), before);
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("no command") << QStringList{} << "No command given.";
        QTest::newRow("unknown command") << QStringList{"frob"} << "Unknown command \"frob\"";
        QTest::newRow("option of another command")
            << QStringList{"list", "--skip-bad"} << "Unknown option 'skip-bad'";
        QTest::newRow("missing argument") << QStringList{"import"} << "import takes FILE.";
        QTest::newRow("two ways to choose the native side")
            << QStringList{"import", "--native", "1", "--native-locale", "en", "w.kvtml"}
            << "--native and --native-locale do not go together.";
        QTest::newRow("--name with --append-to")
            << QStringList{"import", "--name", "X", "--append-to", "1", "w.tsv"}
            << "--name and --append-to do not go together.";
        QTest::newRow("bad format")
            << QStringList{"export", "-f", "xls"} << "Unknown export format \"xls\"";
    }
    void usageErrors() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        WorkDir dir;
        const Run r = tool(args);
        QCOMPARE(r.status, 64);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.err.contains(QStringLiteral("--help")));
        QCOMPARE(storeFiles(), (QList<QByteArray>{"missing", "missing", "missing"}));
    }
    // --name OLD=NEW (repeated), --names FILE and the names the store has already: the
    // names the lists get, in the store.
    void namesChosenOnTheCommandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("--name OLD=NEW twice")
            << QStringList{"--name", "A=Food", "--name", "Глаголы=Verbs"}
            << QStringList{"Old", "Food", "Verbs"};
        QTest::newRow("--names FILE")
            << QStringList{"--names", "names.txt"} << QStringList{"Old", "Food", "Verbs"};
        QTest::newRow("no names given: transliterated, a suffix for the store's name")
            << QStringList() << QStringList{"Old", "A", "Glagoly"};
        QTest::newRow("a name the store has")
            << QStringList{"--name", "A=Old"} << QStringList{"Old", "Old (2)", "Glagoly"};
    }
    void namesChosenOnTheCommandLine() {
        QFETCH(QStringList, args);
        QFETCH(QStringList, names);
        WorkDir dir;
        writeFile(QStringLiteral("w.tsv"), "#list:A\na\tа\n#list:Глаголы\nto go\tидти\n");
        writeFile(QStringLiteral("names.txt"), "# mine\nA=Food\nГлаголы\tVerbs\n");
        QCOMPARE(tool({QStringLiteral("new"), QStringLiteral("Old")}).status, 0);
        const Run r = tool(QStringList{QStringLiteral("import")} + args + QStringList{"w.tsv"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QStringList got;
        for (const auto& l : store::listops::ReadLists()) got << l.name;
        QCOMPARE(got, names);
    }
    void namesFileWithABadLine() {
        WorkDir dir;
        writeFile(QStringLiteral("w.tsv"), "#list:A\na\tа\n");
        writeFile(QStringLiteral("names.txt"), "A=Food\nFood\n");
        const Run r = tool({QStringLiteral("import"), QStringLiteral("--names"),
                            QStringLiteral("names.txt"), QStringLiteral("w.tsv")});
        QCOMPARE(r.status, 64);
        QVERIFY2(r.err.contains(QStringLiteral("names.txt:2: holds no \"OLD=NEW\"")),
                 qPrintable(r.err));
        QCOMPARE(storeFiles(), (QList<QByteArray>{"missing", "missing", "missing"}));
    }

    // A file or standard input of up to 32 MB is read whole (and then judged by its lines);
    // a byte more is refused before anything is written.
    void importReadLimits_data() {
        QTest::addColumn<bool>("fromStdin");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("message");
        QTest::newRow("file of 32 MB") << false << qint64(32 * 1024 * 1024)
                                       << "w.tsv: has 33554432 lines; a file of word lists";
        QTest::newRow("file of 32 MB and a byte")
            << false << qint64(32 * 1024 * 1024 + 1)
            << "w.tsv: is 33554433 bytes long, too long for word lists (at most 33554432).";
    }
    void importReadLimits() {
        QFETCH(bool, fromStdin);
        QFETCH(qint64, size);
        QFETCH(QString, message);
        WorkDir dir;
        const QByteArray lineBreaks(size, '\n');
        if (!fromStdin) writeFile(QStringLiteral("w.tsv"), lineBreaks);
        const Run r = fromStdin ? tool({QStringLiteral("import"), QStringLiteral("-")},
                                       QDir::currentPath(), lineBreaks)
                                : tool({QStringLiteral("import"), QStringLiteral("w.tsv")});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(storeFiles(), (QList<QByteArray>{"missing", "missing", "missing"}));
    }

    // Standard input that arrives in pieces, with pauses between them, is read to its end.
    void importFromPipeInPieces() {
        WorkDir dir;
        QProcess p;
        p.start(Tool, {QStringLiteral("-C"), QStringLiteral("."), QStringLiteral("import"),
                       QStringLiteral("--name"), QStringLiteral("Pipe"), QStringLiteral("-")});
        QVERIFY(p.waitForStarted());
        for (const QByteArray& piece : {QByteArray("bread\t"), QByteArray("хл"),
                                        QByteArray("еб\ntea\tчай"), QByteArray("\n")}) {
            p.write(piece);
            QVERIFY(p.waitForBytesWritten());
            QTest::qWait(150);
        }
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(QString::fromUtf8(p.readAllStandardOutput())
                    .contains(QStringLiteral("Imported 1 list(s) with 2 word pair(s) from -.")));
        QCOMPARE(store::listops::ReadListPairs(store::listops::ReadLists().first().slot),
                 (QList<store::WordPairRecord>{pair("bread", "хлеб"), pair("tea", "чай")}));
    }

    // Standard input is read to its end however it arrives: a pipe that delivers in two
    // parts, a whole full store through cat. More than 32 MB is refused for that reason.
    void standardInput_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("expected");  // the lists afterwards, or the message
        QTest::newRow("two parts, a second apart")
            << "(printf '#list:Slow\\ncat\\tкот\\ndo'; sleep 1; printf "
               "'g\\tсобака\\nsun\\tсолнце\\n') "
               "| \"$TOOL\" -C . import -"
            << 0 << QStringList{"Slow: cat=кот dog=собака sun=солнце"};
        QTest::newRow("a word cut between the parts")
            << "(printf 'tea\\tча'; sleep 1; printf 'й\\n') | \"$TOOL\" -C . import --name T -" << 0
            << QStringList{"T: tea=чай"};
        QTest::newRow("32 MB and a byte")
            << "head -c 33554433 /dev/zero | tr '\\0' a | \"$TOOL\" -C . import -" << 1
            << QStringList{"Standard input holds more than 33554432 bytes"};
        // Read whole, then refused for what it holds.
        QTest::newRow("32 MB exactly is read")
            << "head -c 33554432 /dev/zero | tr '\\0' a | \"$TOOL\" -C . import -" << 1
            << QStringList{"!Standard input holds more than"};
    }
    void standardInput() {
        QFETCH(QString, script);
        QFETCH(int, status);
        QFETCH(QStringList, expected);
        WorkDir dir;
        const Run r = shell(script);
        QVERIFY2(r.status == status, qPrintable(r.err));
        if (status == 0) {
            QCOMPARE(contents(), expected);
        } else {
            if (expected.first().startsWith(QLatin1Char('!')))
                QVERIFY2(!r.err.contains(expected.first().mid(1)) && r.err.contains("-:"),
                         qPrintable(r.err.left(2000)));
            else
                QVERIFY2(r.err.contains(expected.first()), qPrintable(r.err.left(2000)));
            QCOMPARE(storeFiles(), (QList<QByteArray>{"missing", "missing", "missing"}));
        }
    }
    // Typed on a terminal (one of script(1)): every line up to Ctrl-D, and a word on how
    // to end.
    void typedInput() {
        if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
            QSKIP("script(1) is not installed");
        WorkDir dir;
        const Run r =
            shell(QStringLiteral("(printf 'cat\\tкот\\n'; sleep 0.5; printf 'dog\\tсобака\\n'; "
                                 "sleep 0.5; printf '\\004') | script -qec '\"%1\" -C . import "
                                 "--name Typed -' /dev/null")
                      .arg(Tool));
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        QVERIFY(r.out.contains(QStringLiteral("end them with Ctrl-D")));
        QCOMPARE(contents(), QStringList{"Typed: cat=кот dog=собака"});
    }
    void pipedFullStore() {
        WorkDir full;
        buildFullStore();
        QCOMPARE(tool({"export", "-o", "all.tsv"}).status, 0);
        WorkDir empty;
        const Run r = shell(QStringLiteral("cat '%1' | \"$TOOL\" -C . import -")
                                .arg(full.file(QStringLiteral("all.tsv"))));
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(QStringLiteral("98 list(s) with 9702 word pair(s)")));
        QCOMPARE(storeFiles(), storeFiles(full.path()));
    }

    // On a full disk an export keeps the old file, says so and why, and leaves no
    // temporary; with room it writes the whole file. A small export (a few bytes) and a
    // large one (a full store).
    void exportOnFullDisk_data() {
        QTest::addColumn<bool>("large");
        QTest::addColumn<qint64>("room");  // left on the disk
        QTest::newRow("small, no room") << false << qint64(0);
        QTest::newRow("large, no room") << true << qint64(0);
        QTest::newRow("large, room for a part") << true << qint64(100 * 1024);
    }
    void exportOnFullDisk() {
        QFETCH(bool, large);
        QFETCH(qint64, room);
        WorkDir dir;
        if (large)
            buildFullStore();
        else
            store::listops::AddLists({{QStringLiteral("Food"), {pair("bread", "хлеб")}}});
        const QByteArray whole = tool({"export"}).out.toUtf8();
        Tmpfs disk(large ? 512 * 1024 : 64 * 1024);
        if (!disk.mounted()) QSKIP("no tmpfs could be mounted (needs root)");
        const QString target = disk.file(QStringLiteral("out.tsv"));
        writeFile(target, "the old export\n");
        disk.fill(room);
        const Run full = tool({"export", "-o", target});
        QCOMPARE(full.status, 1);
        QVERIFY2(
            full.err.contains(QStringLiteral("could not be written: the disk is full. The file "
                                             "was left as it was.")),
            qPrintable(full.err));
        QVERIFY(!full.out.contains(QStringLiteral("Exported")));
        QCOMPARE(readFile(target), QByteArray("the old export\n"));
        QCOMPARE(namesIn(disk.path()), (QStringList{"filler", "out.tsv"}));
        // Nothing there before: still nothing.
        const Run fresh = tool({"export", "-o", disk.file(QStringLiteral("new.tsv"))});
        QCOMPARE(fresh.status, 1);
        QVERIFY2(fresh.err.contains(QStringLiteral("the disk is full. Nothing was written.")),
                 qPrintable(fresh.err));
        QCOMPARE(namesIn(disk.path()), (QStringList{"filler", "out.tsv"}));

        QVERIFY(QFile::remove(disk.file(QStringLiteral("filler"))));
        const Run written = tool({"export", "-o", target});
        QVERIFY2(written.status == 0, qPrintable(written.err));
        QCOMPARE(readFile(target), whole);
        QCOMPARE(namesIn(disk.path()), QStringList{"out.tsv"});
    }

    // Every command that writes first looks at the store as check does, and refuses when
    // the lists in use meet damage: it names the damage, exits 1 and changes no byte.
    // Damage only in a part no list uses stops nothing.
    void writingCommandsRefuseDamage_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");  // empty: the command works
        const QList<QPair<const char*, QString>> damages = {
            {"VDBU.dat cut in its last record",
             "VDNX.dat, record 101: word pair 1 of list slot 2 is said to be record 2 of VDBU.dat, "
             "which holds 2 records"},
            {"VDBU.dat missing",
             "VDNX.dat, record 1: word pair 1 of list slot 1 is said to be record 0 of VDBU.dat, "
             "which holds 0 records"},
            {"a count past 99", "VDNX.dat, record 0: list slot 1 is said to hold 120 word pairs"},
            {"a pair record of a list", "VDBU.dat, record 1: "},
            {"a block no list uses", QString()}};
        const QList<QPair<const char*, QStringList>> commands = {
            {"import", {"import", "w.tsv"}},
            {"import --append-to", {"import", "--append-to", "Verbs", "w.tsv"}},
            {"new", {"new", "Third"}},
            {"rename", {"rename", "Verbs", "Doing"}},
            {"delete", {"delete", "--yes", "Verbs"}}};
        for (const auto& d : damages)
            for (const auto& c : commands)
                QTest::addRow("%s, %s", d.first, c.first) << d.first << c.second << d.second;
    }
    void writingCommandsRefuseDamage() {
        QFETCH(QString, damage);
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        WorkDir dir;
        store::listops::AddLists(
            {{QStringLiteral("Food"), {pair("bread", "хлеб"), pair("tea", "чай")}},
             {QStringLiteral("Verbs"), {pair("to be", "быть")}}});
        writeFile(QStringLiteral("w.tsv"), "#list:New\nsun\tсолнце\n");
        QByteArray pairs = readFile(QStringLiteral("VDBU.dat"));
        QByteArray index = readFile(QStringLiteral("VDNX.dat"));
        if (damage == QLatin1String("VDBU.dat cut in its last record"))
            writeFile(QStringLiteral("VDBU.dat"), pairs.left(pairs.size() - 60));
        if (damage == QLatin1String("VDBU.dat missing")) QVERIFY(QFile::remove("VDBU.dat"));
        if (damage == QLatin1String("a count past 99")) {
            index[0] = char(120);
            writeFile(QStringLiteral("VDNX.dat"), index);
        }
        if (damage == QLatin1String("a pair record of a list")) {
            pairs[128] = char(200);  // the text of "tea" said to be 200 characters long
            writeFile(QStringLiteral("VDBU.dat"), pairs);
        }
        if (damage == QLatin1String("a block no list uses")) {
            index[50 * 100 * 4] = char(120);  // slot 51
            writeFile(QStringLiteral("VDNX.dat"), index);
        }
        const QList<QByteArray> before = storeFiles();
        const QStringList names = namesIn(dir.path());
        const Run r = tool(args);
        if (message.isEmpty()) {
            QVERIFY2(r.status == 0, qPrintable(r.err));
            const Run check = tool({"check"});
            QCOMPARE(check.status, 1);
            QVERIFY2(
                check.out.contains(QStringLiteral("list slot 51 is said to hold 120 word pairs, "
                                                  "but a list holds at most 99. (in a part no "
                                                  "list uses)")),
                qPrintable(check.out));
            return;
        }
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.err.contains(QStringLiteral("are damaged")));
        QVERIFY(r.err.contains(QStringLiteral("Nothing was written.")));
        QCOMPARE(storeFiles(), before);
        QCOMPARE(namesIn(dir.path()), names);
    }

    // export -o never writes over the store's own files, by whatever path they are named;
    // a file of the same name elsewhere is written.
    void exportNeverTargetsTheStore_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("own");  // empty: written
        QTest::newRow("VDBU.dat") << "store/VDBU.dat"
                                  << "VDBU.dat";
        QTest::newRow("./VDLX.dat") << "./store/./VDLX.dat"
                                    << "VDLX.dat";
        QTest::newRow("another path to the directory") << "elsewhere/../store/VDNX.dat"
                                                       << "VDNX.dat";
        QTest::newRow("a link to the directory") << "alias/VDNX.dat"
                                                 << "VDNX.dat";
        QTest::newRow("a link to VDBU.dat") << "link"
                                            << "VDBU.dat";
        QTest::newRow("a link to a link to VDLX.dat") << "link2"
                                                      << "VDLX.dat";
        QTest::newRow("a hard link to VDBU.dat") << "hard"
                                                 << "VDBU.dat";
        QTest::newRow("a link to the journal's name") << "dangling"
                                                      << "czJNL.dat";
        for (const char* name : {"czJNL.dat", "czTNX.dat", "czTBU.dat", "czTNX.tmp", "czTLX.tmp",
                                 "czTBU.tmp", ".VDLX.dat.new"})
            QTest::addRow("%s", name)
                << QStringLiteral("alias/") + QLatin1String(name) << QString(QLatin1String(name));
        QTest::newRow("VDBU.dat of another directory") << "elsewhere/VDBU.dat" << QString();
        QTest::newRow("a file beside the store") << "store/words.tsv" << QString();
        QTest::newRow("a link to a file of the user's") << "mine" << QString();
    }
    void exportNeverTargetsTheStore() {
        QFETCH(QString, target);
        QFETCH(QString, own);
        WorkDir dir;
        QVERIFY(QDir().mkdir(QStringLiteral("store")) && QDir().mkdir(QStringLiteral("elsewhere")));
        QVERIFY(QDir::setCurrent(QStringLiteral("store")));
        store::listops::AddLists({{QStringLiteral("Food"), {pair("bread", "хлеб")}}});
        QVERIFY(QDir::setCurrent(dir.path()));
        QVERIFY(QFile::link(QStringLiteral("store"), QStringLiteral("alias")));
        QVERIFY(QFile::link(QStringLiteral("store/VDBU.dat"), QStringLiteral("link")));
        QVERIFY(
            QFile::link(dir.file(QStringLiteral("alias/VDLX.dat")), QStringLiteral("store/l1")));
        QVERIFY(QFile::link(QStringLiteral("store/l1"), QStringLiteral("link2")));
        QVERIFY(QFile::link(QStringLiteral("store/czJNL.dat"), QStringLiteral("dangling")));
        QVERIFY(::link("store/VDBU.dat", "hard") == 0);
        writeFile(QStringLiteral("elsewhere/mine.tsv"), "old\n");
        QVERIFY(QFile::link(QStringLiteral("elsewhere/mine.tsv"), QStringLiteral("mine")));
        const QList<QByteArray> before = storeFiles(QStringLiteral("store"));
        const QStringList namesBefore = namesIn(QStringLiteral("store"));
        const Run r = tool({"-C", "store", "export", "-o", target});
        if (own.isEmpty()) {
            QVERIFY2(r.status == 0, qPrintable(r.err));
            QCOMPARE(readFile(target), QByteArray("#list:Food\nbread\tхлеб\n"));
            // Written through a link, which stays one.
            QCOMPARE(QFileInfo(target).isSymLink(), target == QLatin1String("mine"));
            return;
        }
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("is the file %1 of the lists in ").arg(own)),
                 qPrintable(r.err));
        QVERIFY(r.err.contains(QStringLiteral("Nothing was written.")));
        QCOMPARE(storeFiles(QStringLiteral("store")), before);
        QCOMPARE(namesIn(QStringLiteral("store")), namesBefore);
    }

    // A first import into an empty directory on a disk too small for it: no data file is
    // left, and the message does not say that nothing was written when that is not so.
    // With room, the whole import.
    void firstImportOnFullDisk_data() {
        QTest::addColumn<qint64>("size");
        // The store takes about 1.3 MB: VDBU.dat 1 241 856 bytes, VDNX.dat 40 000, VDLX.dat 3636.
        for (qint64 k : {4, 8, 40, 44, 48, 600, 1200, 1240, 1260, 1280, 1300, 1400, 2048})
            QTest::addRow("%lld KiB", k) << k * 1024;
    }
    void firstImportOnFullDisk() {
        QFETCH(qint64, size);
        WorkDir dir;
        buildFullStore();
        QCOMPARE(tool({"export", "-o", "all.tsv"}).status, 0);
        Tmpfs disk(size);
        if (!disk.mounted()) QSKIP("no tmpfs could be mounted (needs root)");
        const Run r = tool({"-C", disk.path(), "import", dir.file(QStringLiteral("all.tsv"))});
        if (size >= 2048 * 1024) QCOMPARE(r.status, 0);
        if (r.status == 0) {
            QCOMPARE(storeFiles(disk.path()), storeFiles());
            return;
        }
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("the disk is full")), qPrintable(r.err));
        QVERIFY(!r.err.contains(QStringLiteral("nothing was imported")));
        QCOMPARE(namesIn(disk.path()), QStringList{});
    }

    // check on a change still being written (a stop after its journal was written): status
    // 3 and what it is, and nothing written; one whose journal does not belong to the files
    // beside it is damage (status 1). The next writing command completes the change.
    void checkSeesAChangeInProgress_data() {
        QTest::addColumn<bool>("first");
        QTest::newRow("a change of a store") << false;
        QTest::newRow("the first import into an empty directory") << true;
    }
    void checkSeesAChangeInProgress() {
        QFETCH(bool, first);
        WorkDir dir;
        if (!first) store::listops::AddLists({{QStringLiteral("Food"), {pair("bread", "хлеб")}}});
        const QList<store::listops::NewList> lists = {
            {QStringLiteral("Verbs"), {pair("to be", "быть")}}, {QStringLiteral("Nouns"), {}}};
        // Stopped at the first write after the journal was made durable.
        for (int ok = 0;; ++ok) {
            store::faultinjection::arm(store::faultinjection::Mode::Kill, ok);
            bool stopped = false;
            try {
                store::listops::AddLists(lists);
            } catch (const store::faultinjection::SimulatedKill&) {
                stopped = true;
            }
            store::faultinjection::disarm();
            QVERIFY(stopped);
            if (QFile::exists(QStringLiteral("czJNL.dat")) &&
                store::journal::decode(readFile("czJNL.dat")))
                break;
            store::RecoverStore();
        }
        const QStringList files = namesIn(dir.path());
        const QList<QByteArray> before = storeFiles();
        const Run r = tool({"check"});
        QCOMPARE(r.status, 3);
        QVERIFY2(r.out.contains(QStringLiteral("A change of the lists in %1 is still being written")
                                    .arg(dir.path())),
                 qPrintable(r.out + r.err));
        QVERIFY(!r.err.contains(QStringLiteral("damage")));
        QCOMPARE(storeFiles(), before);
        QCOMPARE(namesIn(dir.path()), files);

        if (first) {
            // A new file that is not the one the journal was written for.
            const QString temp = QFile::exists(QStringLiteral("czTLX.tmp"))
                                     ? QStringLiteral("czTLX.tmp")
                                     : QStringLiteral("VDLX.dat");
            QByteArray bytes = readFile(temp);
            bytes[40] = char(bytes[40] ^ 1);
            writeFile(temp, bytes);
            const Run foreign = tool({"check"});
            QCOMPARE(foreign.status, 1);
            QVERIFY2(foreign.out.contains(QStringLiteral("does not belong to the files")),
                     qPrintable(foreign.out));
            bytes[40] = char(bytes[40] ^ 1);
            writeFile(temp, bytes);
        } else {
            // The same journal beside a VDLX.dat put back from elsewhere.
            QByteArray list = readFile(QStringLiteral("VDLX.dat"));
            const char last = list[list.size() - 1];
            list[list.size() - 1] = char(last ^ 1);
            writeFile(QStringLiteral("VDLX.dat"), list);
            const Run foreign = tool({"check"});
            QCOMPARE(foreign.status, 1);
            QVERIFY2(foreign.out.contains(QStringLiteral("does not belong to the files")),
                     qPrintable(foreign.out));
            list[list.size() - 1] = last;
            writeFile(QStringLiteral("VDLX.dat"), list);
        }
        QVERIFY(tool({"new", "After"}).status == 0);
        QCOMPARE(tool({"check"}).status, 0);
        QCOMPARE(store::listops::ReadLists().size(), first ? 3 : 4);
    }

    // What the tool prints of a name or a word from the store or a file cannot act on the
    // terminal: escape sequences, carriage returns and bidi controls are written out.
    void messagesShowControlCharacters_data() {
        QTest::addColumn<QString>("storedName");  // a list in the store, or none
        QTest::addColumn<QString>("file");        // w.tsv, or none
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("shown");
        const QString evil = QStringLiteral("Evil\x1b[2J");
        const QString rlo = QString(QChar(0x202E));
        QTest::newRow("list: a name from the store")
            << evil << QString() << QStringList{"list"} << "1    1     1  Evil\\x1b[2J";
        QTest::newRow("rename: the old name")
            << evil << QString() << QStringList{"rename", "1", "Good"}
            << "Renamed the list \"Evil\\x1b[2J\" as \"Good\".";
        QTest::newRow("import --append-to: the list's name")
            << evil << QStringLiteral("y\tигрек\n")
            << QStringList{"import", "--append-to", "1", "w.tsv"}
            << "to the list \"Evil\\x1b[2J\".";
        QTest::newRow("a LIST that names no list")
            << QString() << QString() << QStringList{"export", rlo + QStringLiteral("abc")}
            << "No list is named \"<U+202E>abc\"";
        QTest::newRow("a list name of the file")
            << QString() << QStringLiteral("#list:") + evil + QStringLiteral("\ncat\tкот\n")
            << QStringList{"import", "w.tsv"} << "the list name \"Evil\\x1b[2J\" holds";
        QTest::newRow("a native word of the file")
            << QString() << QStringLiteral("ab") + rlo + QStringLiteral("cd\tкот\n")
            << QStringList{"import", "w.tsv"} << "<U+202E>";
        QTest::newRow("a file of carriage returns only")
            << QString() << QStringLiteral("cat\tкот\rdog\tsobaka\rfish\tрыба\r")
            << QStringList{"import", "w.tsv"} << "w.tsv:1: ";
        QTest::newRow("a file name")
            << QString() << QString() << QStringList{"import", QStringLiteral("no") + evil}
            << "noEvil\\x1b[2J: there is no such file.";
    }
    void messagesShowControlCharacters() {
        QFETCH(QString, storedName);
        QFETCH(QString, file);
        QFETCH(QStringList, args);
        QFETCH(QString, shown);
        WorkDir dir;
        if (!storedName.isEmpty()) store::listops::AddLists({{storedName, {pair("x", "икс")}}});
        if (!file.isEmpty()) writeFile(QStringLiteral("w.tsv"), file.toUtf8());
        const Run r = tool(args);
        // Standard output of an export is the file itself; everything else is a message.
        const QString messages =
            (args.first() == QLatin1String("export") ? QString() : r.out) + r.err;
        QVERIFY2(messages.contains(shown), qPrintable(messages));
        for (const QChar c : messages) {
            const char16_t u = c.unicode();
            QVERIFY2(u == '\n' || (u >= 0x20 && u != 0x7F && !(u >= 0x80 && u <= 0x9F) &&
                                   c.category() != QChar::Other_Format),
                     qPrintable(QStringLiteral("U+%1 in: ").arg(uint(u), 4, 16) + messages));
        }
    }

    // Without -C the lists are those VELDIM's menu entry uses (the data directory, given the
    // pre-entered lists first), unless the current directory holds a store; every command
    // that writes ends by naming the directory it wrote.
    void whereTheListsGo_data() {
        QTest::addColumn<QStringList>("env");
        QTest::addColumn<bool>("storeHere");
        QTest::addColumn<QString>("expected");  // relative to the test's directory
        QTest::newRow("HOME") << QStringList{"HOME=home"} << false << "home/.local/share/veldim";
        QTest::newRow("XDG_DATA_HOME")
            << QStringList{"HOME=home", "XDG_DATA_HOME=xdg"} << false << "xdg/veldim";
        QTest::newRow("VELDIM_DATA_DIR, as veldim-launch takes it")
            << QStringList{"HOME=home", "VELDIM_DATA_DIR=mine"} << false << "mine";
        QTest::newRow("a store in the current directory")
            << QStringList{"HOME=home", "XDG_DATA_HOME=xdg"} << true << "cwd";
    }
    void whereTheListsGo() {
        QFETCH(QStringList, env);
        QFETCH(bool, storeHere);
        QFETCH(QString, expected);
        WorkDir dir;
        QVERIFY(QDir().mkdir(QStringLiteral("cwd")) && QDir().mkdir(QStringLiteral("home")));
        for (QString& v : env)
            v = v.section(QLatin1Char('='), 0, 0) + QLatin1Char('=') +
                dir.file(v.section(QLatin1Char('='), 1));
        const QString cwd = dir.file(QStringLiteral("cwd"));
        const QString target = dir.file(expected);
        if (storeHere) {
            QVERIFY(QDir::setCurrent(cwd));
            store::listops::AddLists({{QStringLiteral("Mine"), {pair("x", "икс")}}});
            QVERIFY(QDir::setCurrent(dir.path()));
        }
        writeFile(dir.file(QStringLiteral("cwd/w.tsv")), "#list:Away\nhouse\tдом\n");
        QVERIFY2(QFile::exists(QStringLiteral(VELDIM_BINARY_DIR "/share/veldim/lists/VDLX.dat")),
                 "the pre-entered lists of the build are missing");
        // The pre-entered lists of the build.
        QVERIFY(QDir::setCurrent(QStringLiteral(VELDIM_BINARY_DIR "/share/veldim/lists")));
        const QStringList pre = contents();
        QVERIFY(QDir::setCurrent(dir.path()));
        QVERIFY(pre.size() > 10);
        const int starters = storeHere ? 1 : int(pre.size());
        const QString last = QStringLiteral("The lists are in %1.\n").arg(target);
        const QStringList commands[] = {{"import", "w.tsv"},
                                        {"new", "Empty"},
                                        {"rename", "Empty", "Void"},
                                        {"delete", "--yes", "Void"}};
        for (const QStringList& args : commands) {
            const Run r = toolAsIs(args, cwd, QByteArray(), env);
            QVERIFY2(r.status == 0, qPrintable(r.err));
            QVERIFY2(r.out.endsWith(last), qPrintable(r.out));
        }
        const Run listed = toolAsIs({"list"}, cwd, QByteArray(), env);
        QCOMPARE(listed.out.count(QLatin1Char('\n')), starters + 1);
        QVERIFY(listed.out.endsWith(QStringLiteral("Away\n")));
        QVERIFY2(storeHere ? listed.out.startsWith(QStringLiteral("  1    1     1  Mine\n"))
                           : listed.out.contains(QStringLiteral("Greetings and phrases")),
                 qPrintable(listed.out));
        QCOMPARE(namesIn(cwd), storeHere
                                   ? (QStringList{"VDBU.dat", "VDLX.dat", "VDNX.dat", "w.tsv"})
                                   : QStringList{"w.tsv"});
        if (!storeHere) {
            // The pre-entered lists came first, as the build made them.
            QVERIFY(QDir::setCurrent(target));
            QCOMPARE(contents().mid(0, starters), pre);
            QVERIFY(QDir::setCurrent(dir.path()));
        }
        // -C still chooses.
        QVERIFY(QDir().mkdir(QStringLiteral("chosen")));
        const Run chosen = toolAsIs({"-C", "../chosen", "new", "X"}, cwd, QByteArray(), env);
        QVERIFY(chosen.out.endsWith(
            QStringLiteral("The lists are in %1.\n").arg(dir.file(QStringLiteral("chosen")))));
        QCOMPARE(namesIn(dir.file(QStringLiteral("chosen"))),
                 (QStringList{"VDLX.dat", "VDNX.dat"}));
    }

    // --help names standard input, the exit status of check and where the lists go.
    void helpSaysIt() {
        const Run r = tool({"--help"});
        QCOMPARE(r.status, 0);
        for (const char* text :
             {"FILE -", "is standard input", "3 check found a", "~/.local/share/veldim",
              "slot number", "not its position", "follows -- or is written ./-name"})
            QVERIFY2(r.out.contains(QLatin1String(text)), text);
    }

    // A file whose name begins with "-" is read as options; the message says how to name
    // it, and either way works.
    void fileNamedLikeAnOption() {
        WorkDir dir;
        writeFile(QStringLiteral("-dash.tsv"), "#list:Dash\ncat\tкот\n");
        const Run r = tool({"import", "-dash.tsv"});
        QCOMPARE(r.status, 64);
        QVERIFY2(r.err.contains(QStringLiteral("For the file \"-dash.tsv\", write -- -dash.tsv or "
                                               "./-dash.tsv.")),
                 qPrintable(r.err));
        QCOMPARE(storeFiles(), (QList<QByteArray>{"missing", "missing", "missing"}));
        QCOMPARE(tool({"import", "--", "-dash.tsv"}).status, 0);
        QCOMPARE(tool({"import", "--name", "Again", "./-dash.tsv"}).status, 0);
        QCOMPARE(contents(), (QStringList{"Dash: cat=кот", "Again: cat=кот"}));
    }

    // A LIST is a slot number, never a position in the menu, in every command that takes
    // one; a number that is no slot is a name; a name two lists share needs the slot.
    void listIsASlot_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");       // in stdout or stderr
        QTest::addColumn<QStringList>("lists");  // the lists afterwards
        const QStringList untouched{"B: bee=пчела", "C: cat=кот", "D: dog=собака", "7: x=икс",
                                    "2: y=игрек"};
        QTest::newRow("list: position, slot, pairs, name")
            << QStringList{"list"} << 0
            << "  1    2     1  B\n  2    3     1  C\n  3    1     1  D\n  4    4     1  7\n"
               "  5    5     1  2\n"
            << untouched;
        QTest::newRow("export 1 is slot 1")
            << QStringList{"export", "1"} << 0 << "#list:D\ndog\tсобака\n"
            << untouched;
        QTest::newRow("export 3 1, in that order")
            << QStringList{"export", "3", "1"} << 0 << "#list:C\ncat\tкот\n#list:D\ndog\tсобака\n"
            << untouched;
        QTest::newRow("export by name")
            << QStringList{"export", "B"} << 0 << "#list:B\nbee\tпчела\n"
            << untouched;
        QTest::newRow("a number that is no slot is a name")
            << QStringList{"export", "7"} << 0 << "#list:7\nx\tикс\n"
            << untouched;
        QTest::newRow("a slot number before a name")
            << QStringList{"export", "2"} << 0 << "#list:B\nbee\tпчела\n"
            << untouched;
        QTest::newRow("no list in slot 6")
            << QStringList{"export", "6"} << 1 << "No list is in slot 6 (see: veldim-lists list)."
            << untouched;
        QTest::newRow("slot 0") << QStringList{"rename", "0", "X"} << 1 << "No list is in slot 0"
                                << untouched;
        QTest::newRow("no list of that name")
            << QStringList{"delete", "--yes", "E"} << 1 << "No list is named \"E\"" << untouched;
        QTest::newRow("import --append-to 1")
            << QStringList{"import", "--append-to", "1", "w.tsv"} << 0
            << "Added 1 word pair(s) from w.tsv to the list \"D\"."
            << QStringList{"B: bee=пчела", "C: cat=кот", "D: dog=собака owl=сова", "7: x=икс",
                           "2: y=игрек"};
        QTest::newRow("import --append-to 2 (slot, not the list named 2)")
            << QStringList{"import", "--append-to", "2", "w.tsv"} << 0 << "to the list \"B\"."
            << QStringList{"B: bee=пчела owl=сова", "C: cat=кот", "D: dog=собака", "7: x=икс",
                           "2: y=игрек"};
        QTest::newRow("rename 1") << QStringList{"rename", "1", "Dogs"} << 0
                                  << "Renamed the list \"D\" as \"Dogs\"."
                                  << QStringList{"B: bee=пчела", "C: cat=кот", "Dogs: dog=собака",
                                                 "7: x=икс", "2: y=игрек"};
        QTest::newRow("rename 3") << QStringList{"rename", "3", "Cats"} << 0
                                  << "Renamed the list \"C\" as \"Cats\"."
                                  << QStringList{"B: bee=пчела", "Cats: cat=кот", "D: dog=собака",
                                                 "7: x=икс", "2: y=игрек"};
        QTest::newRow("delete 1") << QStringList{"delete", "--yes", "1"} << 0
                                  << "Deleted the list \"D\"."
                                  << QStringList{"B: bee=пчела", "C: cat=кот", "7: x=икс",
                                                 "2: y=игрек"};
        QTest::newRow("delete 2") << QStringList{"delete", "--yes", "2"} << 0
                                  << "Deleted the list \"B\"."
                                  << QStringList{"C: cat=кот", "D: dog=собака", "7: x=икс",
                                                 "2: y=игрек"};
    }
    void listIsASlot() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, said);
        QFETCH(QStringList, lists);
        WorkDir dir;
        buildShuffledStore();
        store::listops::AddLists({{QStringLiteral("7"), {pair("x", "икс")}},
                                  {QStringLiteral("2"), {pair("y", "игрек")}}});
        writeFile(QStringLiteral("w.tsv"), "owl\tсова\n");
        const Run r = tool(args);
        QVERIFY2(r.status == status, qPrintable(r.err));
        QVERIFY2((r.out + r.err).contains(said), qPrintable(r.out + r.err));
        QCOMPARE(contents(), lists);
    }
    void sharedNameNeedsTheSlot() {
        WorkDir dir;
        buildShuffledStore();
        store::listops::AddLists({{QStringLiteral("B"), {}}});
        const QList<QByteArray> before = storeFiles();
        for (const QStringList& args : {QStringList{"export", "B"}, QStringList{"rename", "B", "X"},
                                        QStringList{"delete", "--yes", "B"}}) {
            expectTool(args, 1,
                       QStringLiteral("2 lists are named \"B\"; give the slot number "
                                      "instead (slots 2, 4)."));
        }
        QCOMPARE(storeFiles(), before);
    }

    // Exit status 2 exactly when something was left out; 1 when anything is wrong without
    // --skip-bad; pairs added with --append-to go at the end of the list, in the file's
    // order, up to 99.
    void importStatusAndAppend_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("lists");
        QByteArray ninetySeven;
        QStringList foodOf99{"bread=хлеб", "tea=чай"};
        for (int k = 1; k <= 97; ++k) {
            ninetySeven += "w" + QByteArray::number(k) + "\tслово\n";
            foodOf99 << QStringLiteral("w%1=слово").arg(k);
        }
        const QString food = QStringLiteral("Food: bread=хлеб tea=чай");
        QTest::newRow("all good") << QByteArray("#list:N\nsun\tсолнце\n") << QStringList{} << 0
                                  << QStringList{food, "N: sun=солнце"};
        QTest::newRow("all good, --skip-bad")
            << QByteArray("#list:N\nsun\tсолнце\n") << QStringList{"--skip-bad"} << 0
            << QStringList{food, "N: sun=солнце"};
        QTest::newRow("one bad line") << QByteArray("#list:N\nsun\tсолнце\nx\tx\n") << QStringList{}
                                      << 1 << QStringList{food};
        QTest::newRow("one bad line, --skip-bad")
            << QByteArray("#list:N\nsun\tсолнце\nx\tx\n") << QStringList{"--skip-bad"} << 2
            << QStringList{food, "N: sun=солнце"};
        QTest::newRow("a list all bad, --skip-bad")
            << QByteArray("#list:N\nsun\tсолнце\n#list:Bad\nx\tx\n#list:M\nmoon\tлуна\n")
            << QStringList{"--skip-bad"} << 2 << QStringList{food, "N: sun=солнце", "M: moon=луна"};
        QTest::newRow("--append-to, at the end in the file's order")
            << QByteArray("#list:A\nsun\tсолнце\n#list:B\nmoon\tлуна\n")
            << QStringList{"--append-to", "Food"} << 0
            << QStringList{"Food: bread=хлеб tea=чай sun=солнце moon=луна"};
        QTest::newRow("--append-to, one bad line, --skip-bad")
            << QByteArray("sun\tсолнце\nx\tx\n") << QStringList{"--append-to", "Food", "--skip-bad"}
            << 2 << QStringList{"Food: bread=хлеб tea=чай sun=солнце"};
        QTest::newRow("--append-to up to 99") << ninetySeven << QStringList{"--append-to", "Food"}
                                              << 0 << QStringList{"Food: " + foodOf99.join(' ')};
        QTest::newRow("--append-to past 99, --skip-bad")
            << ninetySeven + "w98\tслово\n"
            << QStringList{"--append-to", "Food", "--skip-bad"} << 2
            << QStringList{"Food: " + foodOf99.join(' ')};
        QTest::newRow("a list of 99")
            << QByteArray("#list:Big\n") + ninetySeven + "a\tа\nb\tб\n"
            << QStringList{} << 0
            << QStringList{food, "Big: " + QStringList(foodOf99.mid(2)).join(' ') + " a=а b=б"};
    }
    void importStatusAndAppend() {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QStringList, lists);
        WorkDir dir;
        store::listops::AddLists(
            {{QStringLiteral("Food"), {pair("bread", "хлеб"), pair("tea", "чай")}}});
        writeFile(QStringLiteral("w.tsv"), content);
        const Run r = tool(QStringList{"import"} + args + QStringList{"w.tsv"});
        QVERIFY2(r.status == status, qPrintable(r.err));
        QCOMPARE(contents(), lists);
        QCOMPARE(r.err.contains(QStringLiteral("left out")), status == 2);
    }

    // Names: at most 30 characters, Western European letters only, not empty; for new,
    // rename and a list of a file alike.
    void listNames_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("refusal");  // empty: done
        const QString thirty(30, QLatin1Char('n')), thirtyOne(31, QLatin1Char('n'));
        QTest::newRow("new, 30 characters") << QStringList{"new", thirty} << QString();
        QTest::newRow("new, 31 characters")
            << QStringList{"new", thirtyOne} << "has 31 characters; at most 30 fit";
        QTest::newRow("rename, 30 characters")
            << QStringList{"rename", "Food", thirty} << QString();
        QTest::newRow("rename, 31 characters")
            << QStringList{"rename", "Food", thirtyOne} << "has 31 characters; at most 30 fit";
        QTest::newRow("new, Western European letters")
            << QStringList{"new", "Größe à café"} << QString();
        QTest::newRow("new, Cyrillic") << QStringList{"new", "Глаголы"} << "which cannot be stored";
        QTest::newRow("rename, Cyrillic")
            << QStringList{"rename", "Food", "Еда"} << "which cannot be stored";
        QTest::newRow("new, empty") << QStringList{"new", ""} << "The list name is empty";
        QTest::newRow("new, blanks") << QStringList{"new", "  "} << "The list name is empty";
        QTest::newRow("import --name, 30 characters")
            << QStringList{"import", "--name", thirty, "w.tsv"} << QString();
        QTest::newRow("import --name, 31 characters")
            << QStringList{"import", "--name", thirtyOne, "w.tsv"} << "has 31 characters";
    }
    void listNames() {
        QFETCH(QStringList, args);
        QFETCH(QString, refusal);
        WorkDir dir;
        store::listops::AddLists({{QStringLiteral("Food"), {pair("bread", "хлеб")}}});
        writeFile(QStringLiteral("w.tsv"), "sun\tсолнце\n");
        const QList<QByteArray> before = storeFiles();
        const Run r = tool(args);
        if (refusal.isEmpty()) {
            QVERIFY2(r.status == 0, qPrintable(r.err));
            const QString name = args.first() == QLatin1String("new") ? args[1] : args[2];
            QVERIFY(store::listops::ReadLists().last().name == name ||
                    store::listops::ReadLists().first().name == name);
            return;
        }
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(refusal), qPrintable(r.err));
        QCOMPARE(storeFiles(), before);
    }

    // Export: standard output for -o - too, the message for a file, and KVTML's native
    // locale (en unless --native-locale says otherwise) beside ru.
    void exportOptions() {
        WorkDir dir;
        store::listops::AddLists({{QStringLiteral("Food"), {pair("bread", "хлеб")}},
                                  {QStringLiteral("Verbs"), {pair("to be", "быть")}}});
        const Run dash = tool({"export", "-o", "-", "Verbs"});
        QCOMPARE(dash.status, 0);
        QCOMPARE(dash.out, QStringLiteral("#list:Verbs\nto be\tбыть\n"));
        const Run file = tool({"export", "-o", "out.csv", "-f", "csv"});
        QCOMPARE(file.status, 0);
        QCOMPARE(file.out, QStringLiteral("Exported 2 list(s) with 2 word pair(s) to out.csv.\n"));
        QVERIFY(readFile(QStringLiteral("out.csv")).contains("bread,хлеб"));
        const Run kvtml = tool({"export", "-f", "kvtml"});
        QVERIFY(kvtml.out.contains(QStringLiteral("<locale>en</locale>")));
        QVERIFY(kvtml.out.contains(QStringLiteral("<locale>ru</locale>")));
        const Run de = tool({"export", "-f", "kvtml", "--native-locale", "de"});
        QVERIFY(de.out.contains(QStringLiteral("<locale>de</locale>")));
        QVERIFY(!de.out.contains(QStringLiteral("<locale>en</locale>")));
    }

    // An Anki package (a zip file) is not written to a terminal: -o FILE or a pipe takes
    // it. Run on one of script(1), where standard input and error are the terminal too.
    void apkgNotOnTerminal_data() {
        QTest::addColumn<QString>("command");  // typed on the terminal; $TOOL is veldim-lists
        QTest::addColumn<int>("status");
        QTest::newRow("apkg, no -o") << "\"$TOOL\" -C . export -f apkg" << 64;
        QTest::newRow("apkg, -o -") << "\"$TOOL\" -C . export --format=apkg -o -" << 64;
        // Before the store is opened: without -C, in a directory without lists, not even the
        // lists of the menu entry's directory (h/.local/share/veldim) are made.
        QTest::newRow("apkg, no -C") << "cd e && HOME=\"$PWD/h\" \"$TOOL\" export -f apkg" << 64;
        QTest::newRow("apkg into a pipe") << "\"$TOOL\" -C . export -f apkg | cat >out.apkg" << 0;
        QTest::newRow("apkg, -o FILE") << "\"$TOOL\" -C . export -f apkg -o out.apkg" << 0;
        QTest::newRow("tsv, no -o") << "\"$TOOL\" -C . export" << 0;
    }
    void apkgNotOnTerminal() {
        QFETCH(QString, command);
        QFETCH(int, status);
        if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
            QSKIP("script(1) is not installed");
        WorkDir dir;
        store::listops::AddLists({{QStringLiteral("Food"), {pair("bread", "хлеб")}}});
        QVERIFY(QDir().mkdir(QStringLiteral("e")));
        const QList<QByteArray> before = storeFiles();
        const Run r = shell(QStringLiteral("script -qec '%1' /dev/null").arg(command));
        QVERIFY2(r.status == status, qPrintable(r.out + r.err));
        const bool refused = status != 0;
        QCOMPARE(r.out.contains(QStringLiteral("veldim-lists: An Anki package is not written to "
                                               "a terminal; write it to a file with -o FILE")),
                 refused);
        QVERIFY2(!r.out.contains(QStringLiteral("PK\x03\x04")), "a zip file on the terminal");
        QCOMPARE(storeFiles(), before);
        if (refused) {
            QCOMPARE(namesIn(dir.path()), (QStringList{"VDBU.dat", "VDLX.dat", "VDNX.dat", "e"}));
            QCOMPARE(namesIn(dir.file(QStringLiteral("e"))), QStringList());
        } else if (command.contains(QStringLiteral("apkg"))) {
            QVERIFY(dir.read(QStringLiteral("out.apkg")).startsWith("PK\x03\x04"));
        } else {
            QVERIFY(r.out.contains(QStringLiteral("bread\tхлеб")));
        }
    }
};

// A main without a GUI is enough, as the program under test runs in a process of its own.
QTEST_GUILESS_MAIN(TestTool)
#include "tst_tool.moc"
