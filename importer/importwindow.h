// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The import window that a file manager opens for a word-list file ("Import into VELDIM"):
// what the file would become, and Import or Cancel. It writes into the lists of the menu
// entry, the data directory veldim-launch starts VELDIM in, through the same checks and
// the same one-step write as `veldim-lists import`.
#include "lists/import.h"

#include <QDialog>

#include <atomic>
#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QThread;
class QTreeWidget;

namespace importer {

class ImportWindow : public QDialog {
    Q_OBJECT
public:
    enum class State {
        Reading,  // the file is read and checked (off the GUI thread)
        Ready,    // Import writes it
        Refused,  // the file cannot be imported; nothing will be written
        Locked,   // VELDIM runs on the lists; Retry tries again
        Failed,   // the write failed and wrote nothing; Retry tries again
        Done,     // imported; Start VELDIM
    };
    Q_ENUM(State)

    // `filePath` absolute; `launcher` the path of veldim-launch, which names the data
    // directory, fills a new one with the pre-entered lists and starts VELDIM.
    ImportWindow(const QString& filePath, const QString& launcher, QWidget* parent = nullptr);
    ~ImportWindow() override;

    // Begins reading the file.
    void start();
    State state() const { return state_; }

    // Starts VELDIM through the launcher; true when it started. Tests replace it.
    std::function<bool(const QString& launcher)> startVeldim;

    QLabel* fileLabel;
    QLabel* folderLabel;
    QLabel* statusLabel;
    QProgressBar* progress;
    QTreeWidget* listsView;
    QPlainTextEdit* messagesView;
    QCheckBox* skipBadBox;  // "Leave out the bad lines", as veldim-lists import --skip-bad
    QPushButton* importButton;
    QPushButton* startButton;
    QPushButton* cancelButton;

signals:
    void stateChanged(importer::ImportWindow::State state);

protected:
    void reject() override;

private:
    void setState(State state, const QString& status);
    // Reads the file (once) and plans it, off the GUI thread.
    void planInBackground();
    void readProgress(qint64 done, qint64 total);
    void planned(const QString& readError, const lists::ImportPlan& plan);
    // Shows the plan's lists and messages; false (and refused) when it cannot be written.
    bool fillPlan();
    void showPlan();
    void importClicked();
    void startClicked();
    void skipBadToggled();
    // The file's plan against a store that holds lists of these names.
    lists::ImportPlan plan(const QStringList& names, const QByteArray& content, bool skipBad) const;
    // The launcher's answer to `argument`, a line each, or nothing and `error`.
    QStringList askLauncher(const QString& argument, QString& error) const;

    QString filePath_;
    QString shownName_;  // the file's name, as messages name it
    QString launcher_;
    State state_ = State::Reading;
    QByteArray content_;
    bool read_ = false;            // content_ holds the whole file
    bool refocusSkipBad_ = false;  // the box had the focus when it was toggled
    lists::ImportPlan plan_;
    QStringList plannedNames_;  // the lists the plan was checked against
    QString dataDir_;           // as veldim-launch --data-dir named it
    QThread* worker_ = nullptr;
    std::atomic<bool> stop_{false};
};

}  // namespace importer
