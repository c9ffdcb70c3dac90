// SPDX-License-Identifier: GPL-3.0-or-later
// The import window as a user drives it, offscreen: what it shows of a file, the store it
// writes into (the data directory of the menu entry, found and filled by the real
// veldim-launch), all or nothing, the lock of a running VELDIM, and the keyboard.
#include "importer/importwindow.h"
#include "lists/cyrillic.h"
#include "store/filelayer.h"
#include "store/listops.h"
#include "store/storeerror.h"
#include "store/storelock.h"
#include "store/transaction.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

using importer::ImportWindow;
using State = importer::ImportWindow::State;

namespace {

const QString Launcher = QStringLiteral(VELDIM_BINARY_DIR "/veldim-launch");
const QString PreEntered = QStringLiteral(VELDIM_BINARY_DIR "/share/veldim/lists");

QByteArray dataFile(const char* name) {
    QFile f(QStringLiteral(VELDIM_SOURCE_DIR "/tests/lists/data/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The three data files of `dir`, a missing one as "missing".
QList<QByteArray> storeFiles(const QString& dir) {
    QList<QByteArray> files;
    for (const char* name : {"VDLX.dat", "VDNX.dat", "VDBU.dat"}) {
        QFile f(QDir(dir).filePath(QLatin1String(name)));
        files << (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing"));
    }
    return files;
}

// "name:pairs" of every list of the store in `dir`, in menu order.
QStringList listsIn(const QString& dir) {
    const QString previous = QDir::currentPath();
    QStringList result;
    if (QDir::setCurrent(dir)) {
        // What a failed write left unfinished is completed or forgotten first, as every
        // opening of the store does.
        if (store::recoveryPending()) store::RecoverStore();
        for (const auto& l : store::listops::ReadLists())
            result << QStringLiteral("%1:%2").arg(l.name).arg(l.pairs);
    }
    QDir::setCurrent(previous);
    return result;
}

int pairsIn(const QStringList& lists) {
    int n = 0;
    for (const QString& l : lists) n += l.section(QLatin1Char(':'), -1).toInt();
    return n;
}

QStringList rowsOf(QTreeWidget* view) {
    QStringList rows;
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        rows << view->topLevelItem(i)->text(0) + QLatin1Char(':') + view->topLevelItem(i)->text(1);
    return rows;
}

QStringList lines(QPlainTextEdit* view) {
    return view->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A pair a line, each in a list of its own: "#list:L1 / w1 <tab> слово".
QByteArray manyLists(int n) {
    QByteArray text;
    for (int i = 1; i <= n; ++i) text += "#list:L" + QByteArray::number(i) + "\nword\tслово\n";
    return text;
}

// Russian words with a digit: one error a line, 50 lines a list (so that no list is split).
QByteArray badLines(int n) {
    QByteArray text;
    for (int i = 1; i <= n; ++i) {
        if (i % 50 == 1) text += "#list:L" + QByteArray::number(i) + "\n";
        text += "word\tслово" + QByteArray::number(i) + "\n";
    }
    return text;
}

const QByteArray TwoLists = "#list:Food\nbread\tхлеб\ntea\tчай\n#list:Home\nhouse\tдом\n";

}  // namespace

class TestImportWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> top_;
    QString dataDir_;  // the menu entry's: $XDG_DATA_HOME/veldim
    std::unique_ptr<ImportWindow> window_;
    QStringList started_;  // the launchers startVeldim was called with

    QString file(const QString& name) const { return top_->filePath(name); }
    QString write(const QString& name, const QByteArray& bytes) {
        QFile f(file(name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            qFatal("could not write a test file");
        return file(name);
    }
    // A store of its own in the data directory: "Mine" with one pair.
    void makeStore() {
        QVERIFY(QDir().mkpath(dataDir_));
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dataDir_);
        store::listops::AddLists(
            {{QStringLiteral("Mine"), {{QStringLiteral("cat"), lists::toGlyphWord("кот").word}}}});
        QDir::setCurrent(previous);
    }
    // The window on `path`, shown and done reading.
    ImportWindow* open(const QString& path) {
        window_ = std::make_unique<ImportWindow>(path, Launcher);
        window_->startVeldim = [this](const QString& launcher) {
            started_ << launcher;
            return true;
        };
        window_->show();
        if (!QTest::qWaitForWindowExposed(window_.get())) qWarning("window not exposed");
        window_->activateWindow();
        if (!QTest::qWaitForWindowActive(window_.get())) qWarning("window not active");
        window_->start();
        for (int i = 0; i < 600 && window_->state() == State::Reading; ++i) QTest::qWait(50);
        return window_.get();
    }
    // A key as the user presses it: to the control that has the focus.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : window_.get();
        QTest::keyClick(to, Qt::Key(key), modifiers);
        // A mnemonic presses its button as a click seen on the screen, 100 ms long.
        QTest::qWait(modifiers & Qt::AltModifier ? 250 : 20);
    }

private slots:
    void init() {
        top_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", top_->filePath(QStringLiteral("xdg")).toLocal8Bit());
        qunsetenv("VELDIM_DATA_DIR");
        dataDir_ = top_->filePath(QStringLiteral("xdg/veldim"));
        started_.clear();
        store::damage::resetForTests();
    }
    void cleanup() {
        window_.reset();
        QDir::setCurrent(QDir::tempPath());
        top_.reset();
    }

    // What the file would become, before anything is written.
    void showsPlan_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("notes");
        QTest::newRow("TSV of two lists")
            << "words.tsv" << TwoLists << QStringList{"Food:2", "Home:1"}
            << "Import adds 2 lists with 3 word pairs to VELDIM's main menu." << QStringList{};
        QTest::newRow("one pair, the list named by the file")
            << "Kitchen words.tsv" << QByteArray("bread\tхлеб\n") << QStringList{"Kitchen words:1"}
            << "Import adds 1 list with 1 word pair to VELDIM's main menu." << QStringList{};
        QTest::newRow("KWordQuiz's KVTML")
            << "travel.kvtml" << dataFile("kwordquiz.kvtml") << QStringList{"Station:2", "Hotel:2"}
            << "Import adds 2 lists with 4 word pairs to VELDIM's main menu."
            << QStringList{"travel.kvtml: the native words are those of identifier 0 (English)",
                           "travel.kvtml: the Russian words are those of identifier 1 (Russian)",
                           "travel.kvtml: 1 capital made lower case"};
        QTest::newRow("Parley's KVTML, Russian first")
            << "colours.kvtml" << dataFile("parley.kvtml")
            << QStringList{"Basic colours:2", "Shades:1"}
            << "Import adds 2 lists with 3 word pairs to VELDIM's main menu."
            << QStringList{"colours.kvtml: the Russian words are those of identifier 0 (Русский)",
                           "colours.kvtml: the native words are those of identifier 1 (German)"};
    }
    void showsPlan() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, rows);
        QFETCH(QString, status);
        QFETCH(QStringList, notes);
        ImportWindow* w = open(write(name, content));
        QCOMPARE(w->state(), State::Ready);
        QCOMPARE(w->fileLabel->text(), name);
        QCOMPARE(w->folderLabel->text(), QDir::toNativeSeparators(top_->path()));
        QCOMPARE(rowsOf(w->listsView).join(','), rows.join(','));
        QCOMPARE(w->statusLabel->text(), status);
        QCOMPARE(lines(w->messagesView), notes);
        QVERIFY(w->importButton->isEnabled());
        QVERIFY(w->importButton->isDefault());
        QCOMPARE(w->importButton->text(), QStringLiteral("&Import"));
        QVERIFY(!w->progress->isVisible());
        QVERIFY(!w->skipBadBox->isEnabled());  // nothing to leave out
        // Looking wrote nothing, and made no data directory.
        QVERIFY(!QFileInfo::exists(dataDir_));
    }

    // Every note and error up to 100, then how many more; the import is refused.
    void messagesCapped_data() {
        QTest::addColumn<int>("errors");
        QTest::addColumn<QString>("last");
        QTest::newRow("1") << 1 << "";
        QTest::newRow("100") << 100 << "";
        QTest::newRow("101") << 101 << "words.tsv: 1 more error(s) after these first 100";
        QTest::newRow("250") << 250 << "words.tsv: 150 more error(s) after these first 100";
    }
    void messagesCapped() {
        QFETCH(int, errors);
        QFETCH(QString, last);
        makeStore();
        const QList<QByteArray> before = storeFiles(dataDir_);
        ImportWindow* w = open(write(QStringLiteral("words.tsv"), badLines(errors)));
        QCOMPARE(w->state(), State::Refused);
        const QStringList shown = lines(w->messagesView);
        QCOMPARE(shown.size(), std::min(errors, 100) + (last.isEmpty() ? 0 : 1));
        // Every error line in the order of the file, each at its line (a #list line every 50).
        for (int i = 0; i < std::min(errors, 100); ++i)
            QVERIFY2(shown[i].startsWith(
                         QStringLiteral("words.tsv:%1: the Russian word").arg(i + 2 + i / 50)),
                     qPrintable(shown[i]));
        if (!last.isEmpty()) QCOMPARE(shown.last(), last);
        QCOMPARE(w->statusLabel->text(),
                 QStringLiteral("%1 error%2 in words.tsv: nothing can be imported. Mend the file "
                                "and open it again.")
                     .arg(errors)
                     .arg(errors == 1 ? "" : "s"));
        QCOMPARE(w->listsView->topLevelItemCount(), 0);
        QVERIFY(!w->importButton->isEnabled());
        // Enter closes the window; nothing was written.
        press(Qt::Key_Return);
        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Rejected));
        QCOMPARE(storeFiles(dataDir_), before);
    }

    // Import writes every list of the file into the menu entry's store, after its lists
    // (the pre-entered ones in a new data directory), and says what the menu holds now.
    void importWritesAll_data() {
        QTest::addColumn<bool>("ownStore");
        QTest::addColumn<QString>("veldimDataDir");  // the launcher's variable, when set
        QTest::addColumn<QString>("focus");          // where the focus is at Enter
        QTest::newRow("new data directory, Enter on Import") << false << ""
                                                             << "importButton";
        QTest::newRow("a store of its own, Enter in the lists") << true << ""
                                                                << "listsView";
        QTest::newRow("VELDIM_DATA_DIR, Enter in the messages") << false << "elsewhere"
                                                                << "messagesView";
    }
    void importWritesAll() {
        QFETCH(bool, ownStore);
        QFETCH(QString, veldimDataDir);
        QFETCH(QString, focus);
        if (!veldimDataDir.isEmpty()) {
            dataDir_ = file(veldimDataDir);
            qputenv("VELDIM_DATA_DIR", dataDir_.toLocal8Bit());
        }
        if (ownStore) makeStore();
        const QStringList before = ownStore ? listsIn(dataDir_) : listsIn(PreEntered);
        if (!ownStore) QVERIFY(before.size() >= 10);  // the pre-entered lists are built
        ImportWindow* w = open(write(QStringLiteral("words.tsv"), TwoLists));
        QCOMPARE(w->state(), State::Ready);
        w->findChild<QWidget*>(focus)->setFocus();
        press(Qt::Key_Return);
        QCOMPARE(w->state(), State::Done);
        const QStringList after = listsIn(dataDir_);
        QCOMPARE(after, before + QStringList({"Food:2", "Home:1"}));
        QCOMPARE(w->statusLabel->text(),
                 QStringLiteral("Imported 2 lists with 3 word pairs from words.tsv. VELDIM's main "
                                "menu now has %1 lists with %2 word pairs.")
                     .arg(after.size())
                     .arg(pairsIn(after)));
        if (!ownStore)  // the pre-entered lists came first, as the menu entry's first start does
            for (const char* name : {"VDLX.dat", "VDNX.dat", "VDBU.dat"})
                QVERIFY(QFileInfo::exists(QDir(dataDir_).filePath(QLatin1String(name))));
        QVERIFY(!w->importButton->isVisible());
        QVERIFY(w->startButton->isVisible());
        QVERIFY(w->startButton->isDefault());
        QCOMPARE(w->cancelButton->text(), QStringLiteral("&Close"));
        // The lock is given back: VELDIM can start on the lists now.
        store::StoreLock lock;
        QVERIFY(lock.tryLock(dataDir_));
        lock.unlock();
        // Enter starts VELDIM through the launcher and closes the window.
        press(Qt::Key_Return);
        QCOMPARE(started_, QStringList{Launcher});
        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Accepted));
    }

    void startFails() {
        ImportWindow* w = open(write(QStringLiteral("words.tsv"), TwoLists));
        press(Qt::Key_I, Qt::AltModifier);
        QCOMPARE(w->state(), State::Done);
        w->startVeldim = [](const QString&) { return false; };
        press(Qt::Key_S, Qt::AltModifier);
        QVERIFY(w->isVisible());
        QCOMPARE(w->statusLabel->text(),
                 QStringLiteral("VELDIM could not be started (%1).").arg(Launcher));
    }

    // Cancel, by any of its ways, writes nothing, and a new data directory stays unmade.
    void cancelWritesNothing_data() {
        QTest::addColumn<bool>("ownStore");
        QTest::addColumn<QString>("how");
        for (const char* how : {"Escape", "Alt+C", "click"}) {
            QTest::addRow("%s, new data directory", how) << false << how;
            QTest::addRow("%s, a store of its own", how) << true << how;
        }
    }
    void cancelWritesNothing() {
        QFETCH(bool, ownStore);
        QFETCH(QString, how);
        if (ownStore) makeStore();
        const QList<QByteArray> before = storeFiles(dataDir_);
        ImportWindow* w = open(write(QStringLiteral("words.tsv"), TwoLists));
        QCOMPARE(w->state(), State::Ready);
        if (how == QLatin1String("Escape")) press(Qt::Key_Escape);
        if (how == QLatin1String("Alt+C")) press(Qt::Key_C, Qt::AltModifier);
        if (how == QLatin1String("click")) QTest::mouseClick(w->cancelButton, Qt::LeftButton);
        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Rejected));
        QCOMPARE(storeFiles(dataDir_), before);
        QCOMPARE(QFileInfo::exists(dataDir_), ownStore);
        QVERIFY(started_.isEmpty());
    }

    // Escape while the file is still being read: the window closes, and the read stops.
    void cancelWhileReading() {
        QByteArray big(30 * 1024 * 1024, 'a');
        auto w = std::make_unique<ImportWindow>(write(QStringLiteral("big.tsv"), big), Launcher);
        w->show();
        w->start();
        QCOMPARE(w->state(), State::Reading);
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        w.reset();  // waits for the reading to end
        QVERIFY(!QFileInfo::exists(dataDir_));
    }

    // While VELDIM holds the lists the window says so, as soon as it has read the file,
    // and offers Retry, which imports once VELDIM has ended.
    void lockedThenRetry() {
        makeStore();
        const QList<QByteArray> before = storeFiles(dataDir_);
        auto veldim = std::make_unique<store::StoreLock>();
        QVERIFY(veldim->tryLock(dataDir_));
        ImportWindow* w = open(write(QStringLiteral("words.tsv"), TwoLists));
        QCOMPARE(w->state(), State::Locked);  // said before Import is pressed
        QCOMPARE(rowsOf(w->listsView), (QStringList{"Food:2", "Home:1"}));
        press(Qt::Key_Return);
        QCOMPARE(w->state(), State::Locked);
        QCOMPARE(
            w->statusLabel->text(),
            store::alreadyRunningMessage(dataDir_) +
                QStringLiteral(" Nothing was imported yet; press Retry when VELDIM has ended."));
        QCOMPARE(w->importButton->text(), QStringLiteral("&Retry"));
        QVERIFY(w->importButton->isDefault());
        QCOMPARE(storeFiles(dataDir_), before);
        press(Qt::Key_R, Qt::AltModifier);  // still running
        QCOMPARE(w->state(), State::Locked);
        QCOMPARE(storeFiles(dataDir_), before);
        veldim.reset();
        press(Qt::Key_R, Qt::AltModifier);
        QCOMPARE(w->state(), State::Done);
        QCOMPARE(listsIn(dataDir_), (QStringList{"Mine:1", "Food:2", "Home:1"}));
    }

    // A write that fails at any of its 7 steps (a full disk) leaves the lists as they were, and
    // Retry imports them once; a store found damaged is refused without a retry.
    void failedWriteThenRetry_data() {
        QTest::addColumn<int>("okWrites");
        for (int k : {0, 1, 2, 3, 4, 5, 6}) QTest::addRow("disk full after %d writes", k) << k;
    }
    void failedWriteThenRetry() {
        QFETCH(int, okWrites);
        makeStore();
        ImportWindow* w = open(write(QStringLiteral("words.tsv"), TwoLists));
        QCOMPARE(w->state(), State::Ready);
        store::faultinjection::arm(store::faultinjection::Mode::DiskFull, okWrites);
        press(Qt::Key_Return);
        store::faultinjection::disarm();
        QCOMPARE(w->state(), State::Failed);
        const QString status = w->statusLabel->text();
        QVERIFY2(status.startsWith(QStringLiteral("The import failed: ")) &&
                     status.contains(QStringLiteral("the disk is full")) &&
                     status.endsWith(QStringLiteral(" Nothing was imported.")),
                 qPrintable(status));
        QCOMPARE(w->importButton->text(), QStringLiteral("&Retry"));
        QVERIFY(w->importButton->isDefault());
        // The lists as the next opening finds them, in a copy: the window's Retry must
        // complete or forget what the failure left unfinished itself.
        const QString copy = file(QStringLiteral("copy"));
        QVERIFY(QDir().mkdir(copy));
        for (const QString& name : QDir(dataDir_).entryList(QDir::Files))
            QVERIFY(QFile::copy(QDir(dataDir_).filePath(name), QDir(copy).filePath(name)));
        QCOMPARE(listsIn(copy), QStringList{"Mine:1"});
        press(Qt::Key_Return);
        QCOMPARE(w->state(), State::Done);
        QCOMPARE(listsIn(dataDir_), (QStringList{"Mine:1", "Food:2", "Home:1"}));
    }

    void damagedStoreRefused() {
        makeStore();
        const QString pairs = QDir(dataDir_).filePath(QStringLiteral("VDBU.dat"));
        QVERIFY(QFile::remove(pairs));
        QVERIFY(QDir().mkdir(pairs));  // not a file: the store refuses it
        const QList<QByteArray> before = storeFiles(dataDir_);
        ImportWindow* w = open(write(QStringLiteral("words.tsv"), TwoLists));
        press(Qt::Key_Return);
        QCOMPARE(w->state(), State::Refused);
        QVERIFY2(w->statusLabel->text().contains(QStringLiteral("VDBU.dat")),
                 qPrintable(w->statusLabel->text()));
        QVERIFY(!w->importButton->isEnabled());
        QCOMPARE(storeFiles(dataDir_), before);
    }

    // A new data directory: the file is checked against the pre-entered lists it will get.
    void checkedAgainstThePreEnteredLists_data() {
        QTest::addColumn<int>("extra");  // lists past the room there is
        QTest::newRow("one list too many") << 1;
        QTest::newRow("as many as there is room for") << 0;
    }
    void checkedAgainstThePreEnteredLists() {
        QFETCH(int, extra);
        const QStringList preEntered = listsIn(PreEntered);
        const int room = store::MaxLists - int(preEntered.size());
        ImportWindow* w = open(write(QStringLiteral("many.tsv"), manyLists(room + extra)));
        if (extra > 0) {
            QCOMPARE(w->state(), State::Refused);
            QVERIFY2(w->messagesView->toPlainText().contains(
                         QStringLiteral("finds no room: the store holds at most 98 lists, and has "
                                        "room for %1 more")
                             .arg(room)),
                     qPrintable(w->messagesView->toPlainText()));
            QVERIFY(!QFileInfo::exists(dataDir_));
            return;
        }
        QCOMPARE(w->state(), State::Ready);
        press(Qt::Key_Return);
        QCOMPARE(w->state(), State::Done);
        const QStringList after = listsIn(dataDir_);
        QCOMPARE(after.size(), store::MaxLists);
        QCOMPARE(after.mid(0, preEntered.size()), preEntered);
    }

    // A name the store has already: the new list gets another, as the tool gives it.
    void nameTakenAlready() {
        makeStore();
        ImportWindow* w = open(write(QStringLiteral("words.tsv"), "#list:Mine\nbread\tхлеб\n"));
        QCOMPARE(rowsOf(w->listsView), QStringList{"Mine (2):1"});
        QVERIFY2(w->messagesView->toPlainText().contains(
                     QStringLiteral("a list \"Mine\" is there already; this one is named "
                                    "\"Mine (2)\"")),
                 qPrintable(w->messagesView->toPlainText()));
        press(Qt::Key_Return);
        QCOMPARE(listsIn(dataDir_), (QStringList{"Mine:1", "Mine (2):1"}));
    }

    // The lists changed between the check and Import (VELDIM made one meanwhile): the file
    // is checked again against them, for the names and for the room.
    void checkedAgainAtImport_data() {
        QTest::addColumn<int>("before");  // lists in the store when the file is checked
        QTest::addColumn<QStringList>("after");
        QTest::newRow("a name taken meanwhile")
            << 1 << QStringList{"L1:0", "Food:0", "Food (2):2", "Home:1"};
        QTest::newRow("the room taken meanwhile") << store::MaxLists - 2 << QStringList{};
    }
    void checkedAgainAtImport() {
        QFETCH(int, before);
        QFETCH(QStringList, after);
        QVERIFY(QDir().mkpath(dataDir_));
        const QString previous = QDir::currentPath();
        auto addLists = [&](const QStringList& names) {
            QDir::setCurrent(dataDir_);
            QList<store::listops::NewList> lists;
            for (const QString& n : names) lists.append({n, {}});
            store::listops::AddLists(lists);
            QDir::setCurrent(previous);
        };
        QStringList first;
        for (int i = 1; i <= before; ++i) first << QStringLiteral("L%1").arg(i);
        addLists(first);
        ImportWindow* w = open(write(QStringLiteral("words.tsv"), TwoLists));
        QCOMPARE(w->state(), State::Ready);
        addLists({QStringLiteral("Food")});
        const QList<QByteArray> files = storeFiles(dataDir_);
        press(Qt::Key_Return);
        if (after.isEmpty()) {
            QCOMPARE(w->state(), State::Refused);
            QVERIFY(w->messagesView->toPlainText().contains(QStringLiteral("finds no room")));
            QCOMPARE(storeFiles(dataDir_), files);
            return;
        }
        QCOMPARE(w->state(), State::Done);
        QCOMPARE(listsIn(dataDir_), after);
        QCOMPARE(rowsOf(w->listsView), after.mid(after.size() - 2));  // what was written
    }

    // Tab goes round the controls in order; the mnemonics reach them.
    void keyboard() {
        ImportWindow* w = open(write(QStringLiteral("words.tsv"), TwoLists));
        QCOMPARE(QApplication::focusWidget(), w->importButton);
        const QList<QWidget*> round = {w->cancelButton, w->listsView, w->messagesView,
                                       w->importButton};
        for (QWidget* next : round) {
            press(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        press(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), w->messagesView);
        press(Qt::Key_L, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), w->listsView);
        press(Qt::Key_N, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), w->messagesView);
        // The arrow keys move through the lists without importing.
        w->listsView->setFocus();
        press(Qt::Key_Down);
        QCOMPARE(w->listsView->currentItem()->text(0), QStringLiteral("Home"));
        QCOMPARE(w->state(), State::Ready);
        QVERIFY(!QFileInfo::exists(dataDir_));
    }

    // "Leave out the bad lines" (Alt+B, Space) plans the file again as --skip-bad does: the
    // good lines become Import's, the bad ones stay named; errors that no skipping mends
    // still refuse it. Taken back, the file is refused again.
    void leaveOutBadLines_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("rows");  // none: still refused
        QTest::addColumn<QString>("status");
        QTest::newRow("one bad line")
            << "words.tsv" << QByteArray("#list:Food\nbread\tхлеб\ntea\tчай5\nmilk\tмолоко\n")
            << QStringList{"Food:2"}
            << "Import adds 1 list with 2 word pairs to VELDIM's main menu, leaving out 1 bad line "
               "(named above).";
        QTest::newRow("two bad lines, one of them a whole list")
            << "words.tsv" << QByteArray("#list:Food\nbread\tхлеб\ntea\tчай5\n#list:Bad\nx\tу1\n")
            << QStringList{"Food:1"}
            << "Import adds 1 list with 1 word pair to VELDIM's main menu, leaving out 2 bad lines "
               "(named above).";
        QTest::newRow("every line bad") << "words.tsv" << QByteArray("a\tб1\nb\tв2\n")
                                        << QStringList{} << "2 errors in words.tsv";
        QTest::newRow("a quote never closed")
            << "words.csv" << QByteArray("bread,хлеб\ntea,чай5\n\"milk,молоко\n") << QStringList{}
            << "2 errors in words.csv";
    }
    void leaveOutBadLines() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, rows);
        QFETCH(QString, status);
        makeStore();
        const QList<QByteArray> before = storeFiles(dataDir_);
        ImportWindow* w = open(write(name, content));
        QCOMPARE(w->state(), State::Refused);
        const QStringList errors = lines(w->messagesView);
        const QString refused = w->statusLabel->text();
        QVERIFY(w->skipBadBox->isEnabled());
        QVERIFY(!w->skipBadBox->isChecked());
        auto planned = [w] {
            for (int i = 0; i < 200 && w->state() == State::Reading; ++i) QTest::qWait(20);
        };
        w->messagesView->setFocus();
        press(Qt::Key_Tab);  // the box comes after the messages
        QCOMPARE(QApplication::focusWidget(), w->skipBadBox);
        w->cancelButton->setFocus();
        press(Qt::Key_B, Qt::AltModifier);
        planned();
        QVERIFY(w->skipBadBox->isChecked());
        QCOMPARE(QApplication::focusWidget(), w->skipBadBox);
        QCOMPARE(lines(w->messagesView), errors);  // what is left out, named as before
        QCOMPARE(rowsOf(w->listsView), rows);
        QVERIFY2(w->statusLabel->text().startsWith(status), qPrintable(w->statusLabel->text()));
        if (rows.isEmpty()) {
            QCOMPARE(w->state(), State::Refused);
            QVERIFY(!w->importButton->isEnabled());
            QVERIFY(w->skipBadBox->isEnabled());  // to be taken back
            press(Qt::Key_Return);
            QCOMPARE(storeFiles(dataDir_), before);
            return;
        }
        QCOMPARE(w->state(), State::Ready);
        QVERIFY(w->importButton->isDefault());
        // Taken back with Space: refused as at first; and once more left out.
        press(Qt::Key_Space);
        planned();
        QCOMPARE(w->state(), State::Refused);
        QCOMPARE(w->statusLabel->text(), refused);
        QCOMPARE(w->listsView->topLevelItemCount(), 0);
        QCOMPARE(QApplication::focusWidget(), w->skipBadBox);
        press(Qt::Key_Space);
        planned();
        QCOMPARE(w->state(), State::Ready);
        // Enter imports the good lines only.
        press(Qt::Key_Return);
        QCOMPARE(w->state(), State::Done);
        QCOMPARE(listsIn(dataDir_), QStringList{"Mine:1"} + rows);
        const QString leftOut = status.mid(status.indexOf(QStringLiteral(", leaving out")));
        QVERIFY2(
            w->statusLabel->text().contains(QStringLiteral("from words.tsv") + leftOut.chopped(1) +
                                            QStringLiteral(". VELDIM's main menu now has")),
            qPrintable(w->statusLabel->text()));
        QVERIFY(!w->skipBadBox->isEnabled());
    }

    // A file that cannot be read or is no word list is named with what is wrong, and
    // nothing can be imported.
    void badFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("make");  // how the file is made
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << "gone.tsv"
                                 << "missing" << QByteArray() << "gone.tsv: there is no such file.";
        QTest::newRow("a directory")
            << "folder.kvtml"
            << "directory" << QByteArray() << "folder.kvtml: is a directory, not a file.";
        QTest::newRow("a named pipe")
            << "pipe.csv"
            << "pipe" << QByteArray() << "pipe.csv: is not a plain file (a pipe or a device?).";
        QTest::newRow("32 MB and a byte")
            << "huge.tsv"
            << "long" << QByteArray()
            << "huge.tsv: is 33554433 bytes long, too long for word lists (at most 33554432).";
        QTest::newRow("a package of 1 GB and a byte")
            << "huge.apkg"
            << "1 GB and a byte" << QByteArray()
            << "huge.apkg: is 1073741825 bytes long, too long for word lists (at most "
               "1073741824).";
        QTest::newRow("32 MB: read, and then too many lines")
            << "full.tsv"
            << "32 MB of line breaks" << QByteArray()
            << "full.tsv: has 33554432 lines; a file of word lists is read up to 50000 lines";
        QTest::newRow("not text") << "deck.tsv"
                                  << "bytes" << QByteArray("\xff\xfe\x00\x01zz", 6) << "deck.tsv";
        QTest::newRow("empty") << "empty.tsv"
                               << "bytes" << QByteArray()
                               << "empty.tsv: holds no word pairs and no lists";
        QTest::newRow("50 001 lines")
            << "long.tsv"
            << "bytes" << QByteArray(50001, '\n')
            << "long.tsv: has 50001 lines; a file of word lists is read up to 50000 lines";
        QTest::newRow("KVTML cut short")
            << "cut.kvtml"
            << "bytes" << dataFile("kwordquiz.kvtml").left(700) << "cut.kvtml";
    }
    void badFiles() {
        QFETCH(QString, name);
        QFETCH(QString, make);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString path = file(name);
        if (make == QLatin1String("directory")) QVERIFY(QDir().mkdir(path));
        if (make == QLatin1String("pipe")) QCOMPARE(::mkfifo(QFile::encodeName(path), 0600), 0);
        if (make == QLatin1String("long") || make == QLatin1String("1 GB and a byte")) {
            QFile f(path);  // sparse: nothing of it is read
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize((make == QLatin1String("long") ? 32 : 1024) * 1024 * 1024 + 1));
        }
        if (make == QLatin1String("32 MB of line breaks"))
            write(name, QByteArray(32 * 1024 * 1024, '\n'));
        if (make == QLatin1String("bytes")) write(name, content);
        ImportWindow* w = open(path);
        QCOMPARE(w->state(), State::Refused);
        const QString shown = w->messagesView->toPlainText();
        QVERIFY2(shown.startsWith(message), qPrintable(shown));
        QVERIFY2(w->statusLabel->text().contains(name), qPrintable(w->statusLabel->text()));
        QVERIFY(!w->importButton->isEnabled());
        QVERIFY(w->cancelButton->isDefault());
        QVERIFY(!QFileInfo::exists(dataDir_));
    }

    // Without its launcher the window cannot know the lists of the menu entry, and says so.
    void launcherMissing() {
        const QString launcher = file(QStringLiteral("bin/veldim-launch"));
        window_ =
            std::make_unique<ImportWindow>(write(QStringLiteral("words.tsv"), TwoLists), launcher);
        window_->show();
        window_->start();
        QCOMPARE(window_->state(), State::Refused);
        QVERIFY2(window_->statusLabel->text().startsWith(launcher + " could not be started: "),
                 qPrintable(window_->statusLabel->text()));
        QVERIFY(!window_->importButton->isEnabled());
    }

    // A data directory that cannot be made is named, and nothing is written.
    void dataDirectoryCannotBeMade() {
        const QString xdg = write(QStringLiteral("not-a-directory"), "x");
        qputenv("XDG_DATA_HOME", xdg.toLocal8Bit());
        ImportWindow* w = open(write(QStringLiteral("words.tsv"), TwoLists));
        QCOMPARE(w->state(), State::Ready);
        press(Qt::Key_Return);
        QCOMPARE(w->state(), State::Failed);
        const QString status = w->statusLabel->text();
        QVERIFY2(status.startsWith(Launcher + " --prepare failed: ") && status.contains(xdg) &&
                     status.endsWith(QStringLiteral(". Nothing was imported.")),
                 qPrintable(status));
        QCOMPARE(w->importButton->text(), QStringLiteral("&Retry"));
        QCOMPARE(QFileInfo(xdg).size(), 1);
    }

    // Text from the file is shown as text: control and direction characters by their
    // codes, markup as it is.
    void fileTextShownEscaped() {
        const QString name = QStringLiteral("<b>bold\u202Eslt.tsv");
        const QByteArray content =
            "#list:Food\xe2\x80\xae"
            "doof\nbread\tхлеб\n#list:<i>Home</i>\nhouse\tдом\n";
        ImportWindow* w = open(write(name, content));
        QCOMPARE(w->fileLabel->text(), QStringLiteral("<b>bold<U+202E>slt.tsv"));
        QCOMPARE(w->fileLabel->textFormat(), Qt::PlainText);
        QCOMPARE(w->statusLabel->textFormat(), Qt::PlainText);
        QCOMPARE(w->state(), State::Refused);  // the name cannot be stored
        const QString shown = w->messagesView->toPlainText();
        QVERIFY2(shown.contains(QStringLiteral("Food<U+202E>doof")), qPrintable(shown));
        QVERIFY(!shown.contains(QChar(0x202E)));
        QVERIFY(!w->statusLabel->text().contains(QChar(0x202E)));

        window_.reset();
        w = open(write(QStringLiteral("tags.tsv"), "#list:<i>Home</i>\nhouse\tдом\n"));
        QCOMPARE(rowsOf(w->listsView), QStringList{"<i>Home</i>:1"});
    }

    // A large file is read off the GUI thread, with the progress bar following it.
    void progressOfLargeFile() {
        // 20 MB of comment lines and one pair at the end.
        QByteArray big;
        const QByteArray comment = "# " + QByteArray(200, 'x') + "\n";
        while (big.size() < 20 * 1024 * 1024) big += comment;
        big += "bread\tхлеб\n";
        const QString path = write(QStringLiteral("big.tsv"), big);
        window_ = std::make_unique<ImportWindow>(path, Launcher);
        QList<int> values;
        int maximum = 0;
        connect(window_->progress, &QProgressBar::valueChanged, this, [&](int v) {
            values << v;
            maximum = window_->progress->maximum();
        });
        bool shownWhileReading = false;
        connect(window_->progress, &QProgressBar::valueChanged, this,
                [&] { shownWhileReading |= window_->progress->isVisible(); });
        window_->show();
        window_->start();
        QTRY_VERIFY_WITH_TIMEOUT(window_->state() != State::Reading, 60000);
        QVERIFY(shownWhileReading);
        QVERIFY2(values.size() >= 10, qPrintable(QString::number(values.size())));
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        QCOMPARE(values.last(), int(big.size() / 1024));
        QCOMPARE(maximum, int(big.size() / 1024) + 1);
        QVERIFY(!window_->progress->isVisible());
    }
};

QTEST_MAIN(TestImportWindow)
#include "tst_importwindow.moc"
