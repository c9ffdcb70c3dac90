// SPDX-License-Identifier: GPL-3.0-or-later
#include "importer/importwindow.h"

#include "lists/displaytext.h"
#include "lists/importfile.h"
#include "store/listops.h"
#include "store/storeerror.h"
#include "store/storelock.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace importer {
namespace {

// Only exactly 1 takes the singular: 1 gives "1 list", 0 gives "0 lists" and 3 gives "3 lists".
QString counted(qint64 n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

// Each number picks its own singular or plural, so 1 and 40 give "1 list with 40 word pairs".
QString listsAndPairs(qint64 lists, qint64 pairs) {
    return QStringLiteral("%1 with %2")
        .arg(counted(lists, "list", "lists"), counted(pairs, "word pair", "word pairs"));
}

// ", leaving out 3 bad lines (named above)" of a plan that leaves lines out.
QString leftOut(const lists::ImportPlan& plan) {
    // Empty when nothing is left out, so callers append the result without a test; the comma
    // belongs to the text for the same reason.
    if (plan.skipped == 0) return QString();
    return QStringLiteral(", leaving out %1 (named above)")
        .arg(counted(plan.skipped, "bad line", "bad lines"));
}

struct Totals {
    int lists = 0;
    int pairs = 0;
};

// The names of the lists of the store in the working directory, in menu order.
QStringList storeNames() {
    // ReadLists works on the process's current directory, so the caller sets that first. Both
    // callers run this inside a try block for StoreError.
    QStringList names;
    for (const auto& l : store::listops::ReadLists()) names << l.name;
    return names;
}

// The lists of the store in the working directory, as its main menu shows them.
Totals storeTotals() {
    // importClicked calls this after the write and before it unlocks, so the totals are those of
    // the store it has just written.
    Totals t;
    for (const auto& l : store::listops::ReadLists()) {
        ++t.lists;
        t.pairs += l.pairs;
    }
    return t;
}

// `running` is the lock's own error text, a full sentence, and the hint follows it. showPlan and
// importClicked both use this, so the user reads the same words whether the lock is met before or
// after pressing the button.
QString lockedMessage(const QString& running) {
    return running +
           QStringLiteral(" Nothing was imported yet; press Retry when VELDIM has ended.");
}

bool hasStore(const QString& dir) {
    return QFileInfo::exists(QDir(dir).filePath(QStringLiteral("VDLX.dat")));
}

QLabel* plainLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);  // names from the file are never markup
    label->setWordWrap(true);
    return label;
}

}  // namespace

// Builds the widgets and leaves the window in Reading, but reads nothing: the caller runs start()
// for that. shownName_ keeps the raw file name, so every place that displays it passes it through
// shownText.
ImportWindow::ImportWindow(const QString& filePath, const QString& launcher, QWidget* parent)
    : QDialog(parent),
      filePath_(filePath),
      shownName_(QFileInfo(filePath).fileName()),
      launcher_(launcher) {
    setWindowTitle(QStringLiteral("Import into VELDIM"));
    setObjectName(QStringLiteral("ImportWindow"));
    // Started detached, the program goes on running after this window and its process have ended.
    startVeldim = [](const QString& program) { return QProcess::startDetached(program, {}); };

    fileLabel = plainLabel(this);
    fileLabel->setObjectName(QStringLiteral("fileLabel"));
    QFont bold = fileLabel->font();
    bold.setBold(true);
    fileLabel->setFont(bold);
    fileLabel->setText(lists::shownText(shownName_));
    folderLabel = plainLabel(this);
    folderLabel->setObjectName(QStringLiteral("folderLabel"));
    folderLabel->setText(
        lists::shownText(QDir::toNativeSeparators(QFileInfo(filePath).absolutePath())));

    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("progress"));
    statusLabel = plainLabel(this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));

    listsView = new QTreeWidget(this);
    listsView->setObjectName(QStringLiteral("listsView"));
    listsView->setRootIsDecorated(false);
    listsView->setHeaderLabels({QStringLiteral("List"), QStringLiteral("Word pairs")});
    // A stretched last section would override the resize mode of column 1, and the counts would
    // take width from the names.
    listsView->header()->setStretchLastSection(false);
    listsView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    listsView->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    auto* listsCaption = new QLabel(QStringLiteral("&Lists it makes:"), this);
    listsCaption->setBuddy(listsView);

    messagesView = new QPlainTextEdit(this);
    messagesView->setObjectName(QStringLiteral("messagesView"));
    messagesView->setReadOnly(true);
    messagesView->setTabChangesFocus(true);
    messagesView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto* messagesCaption = new QLabel(QStringLiteral("&Notes and errors:"), this);
    messagesCaption->setBuddy(messagesView);
    skipBadBox = new QCheckBox(QStringLiteral("Leave out the &bad lines"), this);
    skipBadBox->setObjectName(QStringLiteral("skipBadBox"));

    importButton = new QPushButton(QStringLiteral("&Import"), this);
    importButton->setObjectName(QStringLiteral("importButton"));
    startButton = new QPushButton(QStringLiteral("&Start VELDIM"), this);
    startButton->setObjectName(QStringLiteral("startButton"));
    startButton->hide();
    cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(importButton);
    buttons->addWidget(startButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fileLabel);
    layout->addWidget(folderLabel);
    layout->addSpacing(6);
    layout->addWidget(listsCaption);
    layout->addWidget(listsView, 2);
    layout->addWidget(messagesCaption);
    layout->addWidget(messagesView, 3);
    layout->addWidget(skipBadBox);
    layout->addWidget(progress);
    layout->addWidget(statusLabel);
    layout->addLayout(buttons);

    // The calls form a chain: each one starts with the widget the last one ended on. A new widget
    // has to be put into the chain at its place, or Tab visits it out of order.
    setTabOrder(listsView, messagesView);
    setTabOrder(messagesView, skipBadBox);
    setTabOrder(skipBadBox, importButton);
    setTabOrder(importButton, startButton);
    setTabOrder(startButton, cancelButton);

    connect(importButton, &QPushButton::clicked, this, &ImportWindow::importClicked);
    connect(startButton, &QPushButton::clicked, this, &ImportWindow::startClicked);
    connect(cancelButton, &QPushButton::clicked, this, &ImportWindow::reject);
    connect(skipBadBox, &QCheckBox::toggled, this, &ImportWindow::skipBadToggled);
    resize(520, 440);  // 1040 x 880 at 200 %: still on a 1280 x 1024 screen
    // Comes last because setState touches nearly all the widgets made above. The stateChanged it
    // emits here reaches no outside receiver, as none can be connected during construction.
    setState(State::Reading, QStringLiteral("Reading %1 ...").arg(lists::shownText(shownName_)));
}

ImportWindow::~ImportWindow() {
    // The worker uses this object's members, so it must have ended before they are destroyed. The
    // flag shortens a read, but planning that has begun runs to its end and is waited for. Calls
    // still queued for this window are dropped with it.
    stop_ = true;
    if (worker_) worker_->wait();
}

void ImportWindow::reject() {
    stop_ = true;  // a read still running ends at its next piece
    QDialog::reject();
}

// The one place that fits the widgets to a state. It looks at read_ and plan_ to decide on the
// check box, so callers store those before they call it.
void ImportWindow::setState(State state, const QString& status) {
    state_ = state;
    statusLabel->setText(status);
    const bool busy = state == State::Reading;
    progress->setVisible(busy);
    // The same three states are tested at the top of importClicked; a state added to one must be
    // added to the other.
    const bool canImport =
        state == State::Ready || state == State::Locked || state == State::Failed;
    importButton->setVisible(state != State::Done);
    importButton->setEnabled(canImport);
    importButton->setText(state == State::Locked || state == State::Failed
                              ? QStringLiteral("&Retry")
                              : QStringLiteral("&Import"));
    startButton->setVisible(state == State::Done);
    // Of use once the file is read and has bad lines (or to take the choice back).
    skipBadBox->setEnabled(read_ && state != State::Reading && state != State::Done &&
                           (plan_.errorCount > 0 || skipBadBox->isChecked()));
    cancelButton->setText(state == State::Done || state == State::Refused
                              ? QStringLiteral("&Close")
                              : QStringLiteral("&Cancel"));
    // Enter presses what the window is for at this moment; Escape always cancels or closes.
    QPushButton* main = state == State::Done      ? startButton
                        : canImport               ? importButton
                        : state == State::Refused ? cancelButton
                                                  : nullptr;
    // With autoDefault off, a button that gets the focus does not become the default, so Enter
    // keeps its meaning. While reading, `main` is null and there is no default button at all.
    for (QPushButton* b : {importButton, startButton, cancelButton}) {
        b->setAutoDefault(false);
        b->setDefault(b == main);
    }
    // This moves the focus away from wherever the user had it; planned() puts it back on the check
    // box when a click there caused the new plan.
    if (main) main->setFocus();
    // Emitted last, so a receiver finds the widgets already matching the state.
    emit stateChanged(state);
}

// Runs the launcher with one argument and returns the non-empty lines it prints. An empty result
// means failure, with the reason in `error`. The call blocks the window, up to 10 seconds for the
// start and 30 for the end.
QStringList ImportWindow::askLauncher(const QString& argument, QString& error) const {
    QProcess p;
    p.start(launcher_, {argument});
    if (!p.waitForStarted(10000)) {
        error = QStringLiteral("%1 could not be started: %2.")
                    .arg(QDir::toNativeSeparators(launcher_), p.errorString());
        return {};
    }
    // A launcher that reads its input meets the end of it at once instead of waiting for text
    // until the time runs out.
    p.closeWriteChannel();
    // The order matters: exit status and code mean something only once the process has finished.
    // One still running after the time limit also lands here and is killed when `p` is destroyed.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        // Its last line says why (mkdir's or cd's message).
        const QString said = QString::fromLocal8Bit(p.readAllStandardError())
                                 .trimmed()
                                 .section(QLatin1Char('\n'), -1)
                                 .trimmed();
        // An error output of "mkdir: a" and then "cd: b" ends as "failed: cd: b."; with no output
        // it is just "failed.". One arg call fills all the places, so a %1 inside a path or
        // message is left as it is.
        error = QStringLiteral("%1 %2 failed%3.")
                    .arg(QDir::toNativeSeparators(launcher_), argument,
                         said.isEmpty() ? QString() : QStringLiteral(": ") + said);
        return {};
    }
    const QStringList lines = QString::fromLocal8Bit(p.readAllStandardOutput())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        error = QStringLiteral("%1 %2 named no directory.").arg(launcher_, argument);
    return lines;
}

// Runs on the worker thread for the first check and on the window's thread when importClicked
// checks again. It therefore changes no member and takes all that can vary as arguments.
lists::ImportPlan ImportWindow::plan(const QStringList& names, const QByteArray& content,
                                     bool skipBad) const {
    lists::ImportOptions options;
    options.existingNames = names;  // a new list's name avoids them
    options.skipBad = skipBad;
    // The last argument is the room left in the store: with 3 lists there, the plan may add
    // MaxLists - 3.
    return lists::planImport(shownName_, content, options, store::MaxLists - int(names.size()));
}

void ImportWindow::start() {
    // Checked against the lists of the store the menu entry opens, or those a new data
    // directory gets (the pre-entered ones); the import checks again if they changed.
    QString error;
    const QStringList where = askLauncher(QStringLiteral("--data-dir"), error);
    if (where.isEmpty()) {
        messagesView->setPlainText(lists::shownText(error));
        setState(State::Refused, lists::shownText(error));
        return;
    }
    dataDir_ = where.first();
    // The launcher's first line is the data directory, the second the place of the lists a new one
    // starts with. The second counts only while the first holds no store.
    const QString source = hasStore(dataDir_) ? dataDir_ : where.value(1);
    try {
        // Changes the current directory of the whole process, which storeNames depends on. If
        // there is no store to read, plannedNames_ stays empty and no name counts as taken.
        if (hasStore(source) && QDir::setCurrent(source)) plannedNames_ = storeNames();
    } catch (const store::StoreError& e) {
        const QString text = QStringLiteral("The lists in %1 cannot be read: %2")
                                 .arg(QDir::toNativeSeparators(source), e.text());
        messagesView->setPlainText(lists::shownText(text));
        setState(State::Refused, lists::shownText(text) + QStringLiteral(" Nothing was imported."));
        return;
    }

    planInBackground();
}

// Reads the file, on the first run only, and plans it on a worker thread, then hands the result to
// planned(). Callers must be in the Reading state with no worker running.
void ImportWindow::planInBackground() {
    delete worker_;  // the last one has ended: planned() waited for it
    // A range of 0 to 0 shows a busy bar without a percentage, until readProgress learns the size.
    progress->setRange(0, 0);
    // The thread works on copies of the names, the choice and the content, so the window's thread
    // can go on using the members. With read_ already true, the content_ of the first run is
    // planned again and the file is not opened.
    worker_ = QThread::create([this, names = plannedNames_, skipBad = skipBadBox->isChecked(),
                               read = read_, content = content_]() mutable {
        QString readError;
        if (!read)
            readError = lists::readImportFile(
                filePath_, shownName_, content, [this](qint64 done, qint64 total) {
                    // Widgets may be touched only on the window's thread, so the worker queues the
                    // call there instead of making it.
                    QMetaObject::invokeMethod(
                        this, [this, done, total] { readProgress(done, total); },
                        Qt::QueuedConnection);
                    return !stop_.load();
                });
        lists::ImportPlan result;
        if (readError.isEmpty() && !stop_) {
            QMetaObject::invokeMethod(
                this, [this] { readProgress(-1, 0); }, Qt::QueuedConnection);
            result = plan(names, content, skipBad);
        }
        // The last thing the worker does. The members are assigned inside the queued call, on the
        // window's thread, and read_ is set before planned() because setState looks at it.
        QMetaObject::invokeMethod(
            this,
            [this, readError, result, content] {
                content_ = content;
                read_ = readError.isEmpty();
                planned(readError, result);
            },
            Qt::QueuedConnection);
    });
    worker_->setParent(this);
    worker_->start();
}

void ImportWindow::skipBadToggled() {
    // While Reading a worker is active, and planInBackground would delete it as it runs; before a
    // successful read there is no content to plan, and after Done the import is over.
    if (!read_ || state_ == State::Reading || state_ == State::Done) return;
    // Planned again with the choice: the bad lines left out (and named) or refusing.
    refocusSkipBad_ = skipBadBox->hasFocus();
    // This disables the check box, which then loses the focus, so the focus had to be noted
    // before.
    setState(State::Reading, QStringLiteral("Checking the words ..."));
    planInBackground();
}

void ImportWindow::readProgress(qint64 done, qint64 total) {
    if (done < 0) {  // read; the words are checked now
        progress->setRange(0, 0);
        statusLabel->setText(QStringLiteral("Checking the words ..."));
        return;
    }
    // Without a known size the bar stays in its busy form.
    if (total <= 0) return;
    // In kilobytes: a progress bar counts in int.
    progress->setRange(0, int(total / 1024) + 1);
    // A file of 10240 bytes gives a range of 0 to 11 and ends at 10. The extra 1 matters for files
    // under 1024 bytes, where a range of 0 to 0 would turn the bar back to busy.
    progress->setValue(int(done / 1024));
}

void ImportWindow::planned(const QString& readError, const lists::ImportPlan& plan) {
    // The call that led here was the worker's last step, so this wait is short; after it the
    // thread object can be deleted by the next planInBackground.
    worker_->wait();
    if (!readError.isEmpty()) {
        const QString shown = lists::shownText(readError);
        messagesView->setPlainText(shown);
        setState(State::Refused, shown + QStringLiteral(" Nothing can be imported."));
        return;
    }
    plan_ = plan;
    showPlan();
    // Has to follow showPlan, whose setState gives the focus to the main button.
    if (refocusSkipBad_ && skipBadBox->isEnabled()) skipBadBox->setFocus();
    refocusSkipBad_ = false;
}

// Shows plan_ and tells whether it can be written. On false the state is already Refused with its
// message, so the caller only returns.
bool ImportWindow::fillPlan() {
    // The window may show several plans in turn, after the check box is toggled or when the import
    // finds changed lists.
    listsView->clear();
    for (const lists::PlannedList& l : plan_.lists) {
        auto* item = new QTreeWidgetItem(
            listsView, {lists::shownText(l.name), QString::number(l.pairs.size())});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    if (!plan_.lists.isEmpty()) listsView->setCurrentItem(listsView->topLevelItem(0));

    // As the tool prints them: the notes (a few a file, one a list at most), then the
    // errors, of which the plan holds the first lists::MaxShownErrors and a line that
    // counts the rest.
    QStringList shown;
    for (const QString& n : plan_.notes) shown << lists::shownText(n);
    for (const QString& e : plan_.errors) shown << lists::shownText(e);
    messagesView->setPlainText(shown.join(QLatin1Char('\n')));

    if (lists::planWritable(plan_)) return true;
    // Bad lines keep errorCount above 0, so the check box stays enabled in this state and ticking
    // it plans the file again.
    setState(State::Refused,
             QStringLiteral("%1 in %2: nothing can be imported. Mend the file and open it again.")
                 .arg(counted(plan_.errorCount, "error", "errors"), lists::shownText(shownName_)));
    return false;
}

void ImportWindow::showPlan() {
    if (!fillPlan()) return;
    qint64 pairs = 0;
    for (const lists::PlannedList& l : plan_.lists) pairs += l.pairs.size();
    // Told before Import is pressed when VELDIM has the lists open now.
    store::StoreLock probe;
    // A new data directory need not exist before "--prepare", so a missing one is not probed. A
    // lock that fails for another reason is passed over here and reported by importClicked.
    if (QFileInfo(dataDir_).isDir() && !probe.tryLock(dataDir_) && probe.heldByOther()) {
        setState(State::Locked, lockedMessage(probe.error()));
        return;
    }
    setState(State::Ready, QStringLiteral("Import adds %1 to VELDIM's main menu%2.")
                               .arg(listsAndPairs(plan_.lists.size(), pairs), leftOut(plan_)));
}

// Prepares the directory, locks the store, checks the lists again, then writes. Each failure ends
// in a state with its own message, and Locked and Failed lead back here through Retry.
void ImportWindow::importClicked() {
    if (state_ != State::Ready && state_ != State::Locked && state_ != State::Failed) return;
    QString error;
    const QString dir = askLauncher(QStringLiteral("--prepare"), error).value(0);
    if (dir.isEmpty()) {
        setState(State::Failed, lists::shownText(error) + QStringLiteral(" Nothing was imported."));
        return;
    }
    store::StoreLock lock;
    // Taken before the names are read and held until the write and the count are done, so that the
    // lists checked are the lists written to.
    if (!lock.tryLock(dir)) {
        if (lock.heldByOther())
            setState(State::Locked, lockedMessage(lock.error()));
        else
            setState(State::Failed, lock.error() + QStringLiteral(" Nothing was imported."));
        return;
    }
    try {
        if (!QDir::setCurrent(dir))
            throw store::StoreError(
                QStringLiteral("cannot work in %1").arg(QDir::toNativeSeparators(dir)));
        // (Every opening of the store completes or forgets what a stop left unfinished.)
        const QStringList names = storeNames();
        // The names are compared in menu order, so a mere change of order also causes a new plan.
        // If a list "Verbs" was added since the check, the new plan avoids that name and has room
        // for one list fewer.
        if (names != plannedNames_) {
            // The lists changed since the file was checked: checked again against the names
            // and the room there are now.
            plannedNames_ = names;
            plan_ = plan(names, content_, skipBadBox->isChecked());
            if (!fillPlan()) return;
        }
        const lists::ImportWritten written = lists::writeImport(plan_);
        const Totals now = storeTotals();
        lock.unlock();
        // Reads, for example, "Imported 2 lists with 40 word pairs from words.txt." and then the
        // new totals of the main menu.
        setState(State::Done,
                 QStringLiteral("Imported %1 from %2%3. VELDIM's main menu now has %4.")
                     .arg(listsAndPairs(written.lists, written.pairs), lists::shownText(shownName_),
                          leftOut(plan_), listsAndPairs(now.lists, now.pairs)));
    } catch (const store::StoreError& e) {
        // A damaged store refuses every write from now on (the damage latch): only a failed
        // write (a full disk) is worth a retry.
        const bool damaged = e.isDamage() || store::damage::latched();
        setState(damaged ? State::Refused : State::Failed,
                 QStringLiteral("The import failed: %1 Nothing was imported.")
                     .arg(lists::shownText(e.text())));
    }
}

void ImportWindow::startClicked() {
    // On failure only the status text changes: the state stays Done, so the button can be pressed
    // again.
    if (!startVeldim(launcher_)) {
        statusLabel->setText(QStringLiteral("VELDIM could not be started (%1).")
                                 .arg(QDir::toNativeSeparators(launcher_)));
        return;
    }
    accept();
}

}  // namespace importer
