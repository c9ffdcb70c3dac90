// The shell: start-up, hand-over between screens, exit confirmations, close boxes,
// the error-box layer, key preview and default buttons.
#include "render.h"
#include "screendriver.h"
#include "scriptedasker.h"
#include "veldimtest.h"
#include "workdir.h"

#include "screens/Unit3.h"
#include "screens/Unit4.h"
#include "screens/Unit5.h"
#include "screens/main.h"
#include "screens/screens.h"
#include "screens/tjecko.h"
#include "store/storeerror.h"

#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

using namespace veldim;

namespace {

// A screen that records its show and hide handlers into a shared log.
class RecordingForm : public Form {
public:
    // The log is kept by reference, so it has to outlive the form. Two forms given the same list
    // write into one sequence, which shows the order of handlers across screens.
    RecordingForm(Screens& s, const char* name, QStringList& log)
        : Form(s, name, QSize(200, 100), Qt::white), log_(log) {}
    using Form::onClick;
    std::function<void(const glyphs::VirtualKey&)> onKey;
    std::function<void()> onShow;

protected:
    void FormShow() override {
        // The entry is written before onShow runs, so a handler that throws still leaves its
        // ".show" in the log. switchScreenRunsShowBeforeHide relies on this for its failing case.
        log_ << objectName() + QStringLiteral(".show");
        if (onShow) onShow();
    }
    void FormHide() override { log_ << objectName() + QStringLiteral(".hide"); }
    void FormKeyDown(const glyphs::VirtualKey& k) override {
        if (onKey) onKey(k);
    }

private:
    QStringList& log_;
};

// The icon files the desktop installs (resources/icons/veldim-N.png), by size, and the
// windows' own 16-pixel picture.
QMap<int, QImage> HicolorIcons() {
    QMap<int, QImage> icons;
    const QDir dir(QStringLiteral(VELDIM_SOURCE_DIR "/resources/icons"));
    for (const QString& name : dir.entryList({QStringLiteral("veldim-*.png")})) {
        // The key is the width of the loaded picture, not the number in the file name. A file that
        // cannot be loaded has width 0 and so turns up as a key 0 that the caller's list of sizes
        // rejects.
        const QImage image(dir.filePath(name));
        icons.insert(image.width(), image.convertToFormat(QImage::Format_ARGB32));
    }
    // Inserted last, so this picture would replace any 16-pixel one found in the directory.
    icons.insert(16, QImage(QStringLiteral(VELDIM_SOURCE_DIR "/resources/icon.png"))
                         .convertToFormat(QImage::Format_ARGB32));
    return icons;
}

// Every size of the hicolor set is in the icon, as the files draw it, so that no size is
// drawn scaled from another.
void VerifyCarriesEveryIconSize(const QIcon& icon) {
    const QMap<int, QImage> files = HicolorIcons();
    // Pins the set of sizes itself. Comparing the icon with the files alone would still pass if
    // one size were gone from both.
    QCOMPARE(files.keys(), QList<int>({16, 22, 24, 32, 48, 64, 128, 256}));
    QList<int> sizes;
    for (const QSize& s : icon.availableSizes()) {
        QCOMPARE(s.width(), s.height());
        sizes << s.width();
    }
    // QMap gives its keys in ascending order, so the icon's sizes are sorted to match. A size
    // carried twice makes this list longer and fails the comparison.
    std::sort(sizes.begin(), sizes.end());
    QCOMPARE(sizes, files.keys());
    // Both sides are brought to ARGB32 first, because QImage's comparison also looks at the
    // format, not just at the colours.
    for (auto it = files.begin(); it != files.end(); ++it)
        QVERIFY2(
            icon.pixmap(it.key()).toImage().convertToFormat(QImage::Format_ARGB32) == it.value(),
            qPrintable(QString::number(it.key())));
}

// Returns null for a name that none of the five forms has. The list spells out Form* as its
// element type because the members point to different classes, from which no common type would be
// deduced.
Form* formByName(Screens& s, const QString& name) {
    for (Form* f : std::initializer_list<Form*>{s.form5, s.form2, s.form1, s.form3, s.form4})
        if (f->objectName() == name) return f;
    return nullptr;
}

}  // namespace

// Tests build their own work directory, asker and set of screens, in that order. Locals are
// destroyed in reverse, so the screens go first, while the asker and the directory still exist.
class TestShell : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and every data row. The request to end the program outlasts
    // the test that caused it, so without the reset a test that answers Yes would spoil later
    // checks that no end was requested.
    void init() { ask::resetProgramEnd(); }

    void startupCreatesFiveScreens_data();
    void startupCreatesFiveScreens();
    void informationScreenIsTheOnlyWindowCentred();
    void informationText();
    void switchScreenCarriesThePosition();
    void switchScreenRunsShowBeforeHide();
    void exitAnsweredNoLeavesEverything_data();
    void exitAnsweredNoLeavesEverything();
    void exitAnsweredYesEndsTheProgram();
    void closeBoxes();
    void failedHandlerShowsErrorAndGoesOn();
    void keyPreviewSeesKeysFirstAndNeverSwallows();
    void enterPressesDefaultOrFocusedButton();
};

void TestShell::startupCreatesFiveScreens_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QColor>("background");
    QTest::newRow("information") << "TForm5" << QSize(792, 573) << QColor(0xD8, 0xB0, 0xFF);
    QTest::newRow("main menu") << "TForm2" << QSize(792, 572) << QColor(0xBA, 0xFF, 0x75);
    QTest::newRow("list editor") << "TForm1" << QSize(792, 573) << QColor(0xFF, 0x7D, 0x7D);
    QTest::newRow("show") << "TForm3" << QSize(792, 573) << QColor(0xA8, 0xA8, 0xFF);
    QTest::newRow("test") << "TForm4" << QSize(792, 572) << QColor(0xFF, 0xFF, 0xAE);
}

void TestShell::startupCreatesFiveScreens() {
    QFETCH(QString, name);
    QFETCH(QSize, client);
    QFETCH(QColor, background);
    WorkDir dir;
    ScriptedAsker asker;
    auto screens = CreateScreens();
    Form* f = formByName(*screens, name);
    QVERIFY(f);
    QCOMPARE(f->size(), client);
    QCOMPARE(f->minimumSize(), client);  // fixed: cannot be resized
    QCOMPARE(f->maximumSize(), client);
    QVERIFY(!(f->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(f->windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(f->windowTitle(), QStringLiteral("VELDIM"));
    VerifyCarriesEveryIconSize(f->windowIcon());
    // A failed QCOMPARE or QVERIFY returns from the function it stands in, here just the helper,
    // so the test has to stop itself.
    if (QTest::currentTestFailed()) return;
    VerifyCarriesEveryIconSize(QApplication::windowIcon());
    if (QTest::currentTestFailed()) return;
    // Creating the screens must not show them; start-up shows one of them in a separate step.
    QVERIFY(!f->isVisible());
    // The background as it is painted, away from every control.
    const QImage img = f->grab().toImage();
    // Two pixels in from the right and bottom edges, for instance (790, 571) on a client area of
    // 792 by 573.
    QCOMPARE(QColor(img.pixel(client.width() - 2, client.height() - 2)), background);
    VERIFY_ASKER(asker);
}

void TestShell::informationScreenIsTheOnlyWindowCentred() {
    WorkDir dir;
    ScriptedAsker asker;
    auto screens = CreateScreens();
    screens->form5->show();
    // show() may return before the window system has placed the window, so the frame's geometry is
    // read after exposure.
    QVERIFY(QTest::qWaitForWindowExposed(screens->form5));
    int visible = 0;
    // Adds each bool as 0 or 1, which counts the visible top-level windows; the other four forms
    // exist but must stay hidden.
    for (QWidget* w : QApplication::topLevelWidgets()) visible += w->isVisible();
    QCOMPARE(visible, 1);
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(screens->form5->frameGeometry().center().x(), avail.center().x());
    // QRect::center() works in whole pixels and drops halves, so heights of different parity can
    // differ by one without the window being off centre.
    QVERIFY(qAbs(screens->form5->frameGeometry().center().y() - avail.center().y()) <= 1);
    QCOMPARE(screens->form5->Memo1->isReadOnly(), true);
    // isHidden() asks about the label's own state, whatever its parent's is. These labels stay out
    // of sight but hold the position as text when the screen is left.
    QVERIFY(screens->form5->lblPOSX->isHidden());
    QVERIFY(screens->form5->lblPOSY->isHidden());
    QCOMPARE(screens->form5->Label1->text(), QStringLiteral("Some information about VELDIM"));
    SaveArtifact(RenderWidget(screens->form5), QStringLiteral("information-screen"));
    VERIFY_ASKER(asker);
}

void TestShell::informationText() {
    // Every non-empty line starts with four blanks; these lines are empty.
    const QList<int> empty = {2, 7, 10, 12, 15, 18, 21, 24, 28, 30, 33, 35, 39};
    const QStringList lines = InformationText();
    QCOMPARE(lines.size(), 40);
    // n counts lines from 1, as the list of empty lines does, while the string list counts from 0:
    // n = 17 looks at lines[16]. The check on character 4 makes the indent exactly four blanks,
    // not at least four.
    for (int n = 1; n <= 40; ++n) {
        const QString& line = lines[n - 1];
        if (empty.contains(n))
            QVERIFY2(line.isEmpty(), qPrintable(QString::number(n)));
        else
            QVERIFY2(line.startsWith(QLatin1String("    ")) && line.at(4) != QLatin1Char(' '),
                     qPrintable(QString::number(n)));
    }
    QCOMPARE(lines[0], QStringLiteral("    VELDIM:"));
    QCOMPARE(lines[16], QStringLiteral("    as an excercise to the user."));
    QCOMPARE(
        lines[19],
        QStringLiteral(
            "    keyboards place the y & z differently. Live with it or change to English ;-)"));
    QCOMPARE(
        lines[30],
        QStringLiteral("    The lists are stored in the files -VDBU.dat, VDLX.dat and VDNX.dat."));
    QCOMPARE(lines[36], QStringLiteral("    98 pair of words/expressions per list"));
    QCOMPARE(lines[39], QStringLiteral("    Good Luck!"));

    WorkDir dir;
    ScriptedAsker asker;
    auto screens = CreateScreens();
    // The memo has to give back the same 40 lines; a newline added at the end would yield a 41st,
    // empty one and fail.
    QCOMPARE(screens->form5->Memo1->toPlainText().split(QLatin1Char('\n')), lines);
}

void TestShell::switchScreenCarriesThePosition() {
    WorkDir dir;
    ScriptedAsker asker;
    auto screens = CreateScreens();
    TForm5* info = screens->form5;
    info->show();
    info->move(123, 77);
    // The place handed over is the client area's, which the window system reports at once;
    // a window frame's size comes later, or never before a window's first show.
    const QPoint client = info->geometry().topLeft();
    drive::click(info->BitBtn1);
    QVERIFY(!info->isVisible());
    QVERIFY(screens->form2->isVisible());
    // geometry() leaves the window frame out and pos() includes it, so this and the next line
    // check both the client area and the outer corner.
    QCOMPARE(screens->form2->geometry().topLeft(), client);
    QCOMPARE(screens->form2->pos(), QPoint(123, 77));
    QCOMPARE(info->lblPOSX->text(), QString::number(client.x()));
    QCOMPARE(info->lblPOSY->text(), QString::number(client.y()));

    // The user moves the menu; Info brings the information screen back there.
    screens->form2->move(40, 30);
    drive::click(screens->form2->BitBtn1);
    QVERIFY(info->isVisible());
    QVERIFY(!screens->form2->isVisible());
    // The information screen was left at (123, 77). Finding it at (40, 30) shows that the place
    // comes from the screen being left, not from its own last position.
    QCOMPARE(info->pos(), QPoint(40, 30));
    QCOMPARE(info->geometry().topLeft(), screens->form2->geometry().topLeft());
    VERIFY_ASKER(asker);
}

void TestShell::switchScreenRunsShowBeforeHide() {
    WorkDir dir;
    ScriptedAsker asker;
    auto screens = CreateScreens();
    QStringList log;
    RecordingForm a(*screens, "A", log), b(*screens, "B", log);
    // The log by itself orders the handlers. Asking for A's visibility inside B's show handler
    // also proves that A is still on the screen at that moment, so there is no gap without a
    // window.
    b.onShow = [&] { log << (a.isVisible() ? "A still visible" : "A already hidden"); };
    a.show();
    log.clear();
    SwitchScreen(&a, &b);
    QCOMPARE(log, QStringList({"B.show", "A still visible", "A.hide"}));
    QVERIFY(b.isVisible() && !a.isVisible());

    // A show handler that fails is reported, and the hand-over still completes.
    log.clear();
    a.move(10, 20);
    b.onShow = [] { throw store::StoreError(QStringLiteral("VDNX.dat: cannot be read")); };
    // B is still visible from the first switch. It has to be hidden here, or showing it again
    // would not run its show handler.
    b.hide();
    a.show();
    // Drops the "B.hide" and "A.show" entries that the set-up just made, so the comparison covers
    // the switch alone.
    log.clear();
    asker.expectExactError(QStringLiteral("VDNX.dat: cannot be read"));
    SwitchScreen(&a, &b);
    QCOMPARE(log, QStringList({"B.show", "A.hide"}));
    QVERIFY(b.isVisible() && !a.isVisible());
    // A was moved to (10, 20) above; B must take that place even though its show handler threw.
    QCOMPARE(b.pos(), QPoint(10, 20));
    VERIFY_ASKER(asker);
}

void TestShell::exitAnsweredNoLeavesEverything_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("question");
    // One row a line, read as a table.
    // clang-format off
    QTest::newRow("information") << "TForm5" << "Button2" << "Exit program";
    QTest::newRow("main menu") << "TForm2" << "buttEXIT" << "Exit program";
    QTest::newRow("list editor") << "TForm1" << "buttEXIT" << "Exit program";
    QTest::newRow("show") << "TForm3" << "buttEXIT" << "exit program";
    QTest::newRow("test") << "TForm4" << "buttEXIT" << "exit program";
    QTest::newRow("test, back to menu") << "TForm4" << "BitBtn1" << "Back to the main menu";
    // clang-format on
}

void TestShell::exitAnsweredNoLeavesEverything() {
    QFETCH(QString, form);
    QFETCH(QString, button);
    QFETCH(QString, question);
    WorkDir dir;
    ScriptedAsker asker;
    auto screens = CreateScreens();
    Form* f = formByName(*screens, form);
    // Shown without a list with pairs, the show screen says so first.
    if (form == QLatin1String("TForm3"))
        asker.expectMessage(QStringLiteral("The list is empty.\nUse the \"\"save\"\"-function."));
    f->show();
    // The answer is scripted before the click because the question is asked, and answered, while
    // click() is still running.
    asker.expectConfirm(question, false);
    // Found by object name, since the buttons are members of different form classes. findChild
    // gives null if no push button has that name.
    auto* b = f->findChild<QPushButton*>(button);
    QVERIFY(b);
    b->click();
    VERIFY_ASKER(asker);
    QVERIFY(!ask::programEndRequested());
    QVERIFY(f->isVisible());

    // The close box asks what the Exit button asks (the information screen's is below).
    if (form != QLatin1String("TForm5") && button == QLatin1String("buttEXIT")) {
        asker.expectConfirm(question, false);
        f->close();
        VERIFY_ASKER(asker);
        // Answering No has to refuse the close itself, so the window is still there after close()
        // returns.
        QVERIFY(f->isVisible());
        QVERIFY(!ask::programEndRequested());
    }
}

void TestShell::exitAnsweredYesEndsTheProgram() {
    WorkDir dir;
    ScriptedAsker asker;
    auto screens = CreateScreens();
    screens->form5->show();
    asker.expectConfirm(QStringLiteral("Exit program"), true);
    screens->form5->Button2->click();
    VERIFY_ASKER(asker);
    QVERIFY(ask::programEndRequested());
}

void TestShell::closeBoxes() {
    WorkDir dir;
    ScriptedAsker asker;
    auto screens = CreateScreens();
    // The information screen is the main window: its close box ends the program at once.
    screens->form5->show();
    screens->form5->close();
    QVERIFY(ask::programEndRequested());
    // Cleared in between, so that the second check proves the menu's close box by itself and does
    // not see the request left by the first.
    ask::resetProgramEnd();
    // Any other screen asks first; Yes ends the program.
    screens->form2->show();
    asker.expectConfirm(QStringLiteral("Exit program"), true);
    screens->form2->close();
    QVERIFY(ask::programEndRequested());
    VERIFY_ASKER(asker);
}

void TestShell::failedHandlerShowsErrorAndGoesOn() {
    WorkDir dir;
    ScriptedAsker asker;
    auto screens = CreateScreens();
    QStringList log;
    RecordingForm f(*screens, "F", log);
    auto* button = MakeButton(&f, "buttFAIL", QRect(0, 0, 80, 30), QStringLiteral("Fail"), QFont());
    int runs = 0;
    f.onClick(button, [&] {
        // Counted before the throw, so failed runs count too; two clicks must give 2, which shows
        // that the first failure did not disconnect the handler.
        ++runs;
        throw store::StoreError(QStringLiteral("VDBU.dat: record 7 cannot be read"));
    });
    f.show();
    asker.expectExactError(QStringLiteral("VDBU.dat: record 7 cannot be read"))
        .expectExactError(QStringLiteral("VDBU.dat: record 7 cannot be read"));
    drive::click(button);
    drive::click(button);  // the program went on
    QCOMPARE(runs, 2);
    VERIFY_ASKER(asker);
    QVERIFY(!ask::programEndRequested());

    // A failing event handler outside any button is caught by the application object.
    struct Thrower : QWidget {
        // A plain QWidget and not a Form, so no code of the form classes stands between this throw
        // and Qt's event delivery.
        void mousePressEvent(QMouseEvent*) override {
            throw store::StoreError(QStringLiteral("VDLX.dat: disk full"));
        }
    } thrower;
    thrower.resize(50, 50);
    thrower.show();
    asker.expectExactError(QStringLiteral("VDLX.dat: disk full"));
    drive::click(&thrower);
    VERIFY_ASKER(asker);
}

void TestShell::keyPreviewSeesKeysFirstAndNeverSwallows() {
    WorkDir dir;
    ScriptedAsker asker;
    auto screens = CreateScreens();
    QStringList log;
    RecordingForm f(*screens, "F", log);
    auto* edit = new QLineEdit(&f);
    f.setKeyPreview(true);
    QList<int> codes;
    f.onKey = [&](const glyphs::VirtualKey& k) {
        codes << k.code;
        // The code was appended just above, so the field must be one character behind: when C
        // arrives there are 3 codes and the text is "ab", and 2 equals 3 - 1.
        QCOMPARE(edit->text().size(), codes.size() - 1);  // before the control got it
        // Thrown after the code is recorded. The text compared below still has its "b", so an
        // error in the preview must not cost the control its key.
        if (k.code == 'B') throw store::StoreError(QStringLiteral("VDNX.dat: broken"));
    };
    f.show();
    edit->setFocus();
    asker.expectExactError(QStringLiteral("VDNX.dat: broken"));
    QTest::keyClicks(edit, QStringLiteral("abc"));
    QCOMPARE(codes, QList<int>({'A', 'B', 'C'}));
    QCOMPARE(edit->text(), QStringLiteral("abc"));  // every key still reached the field
    VERIFY_ASKER(asker);

    f.setKeyPreview(false);
    QTest::keyClick(edit, Qt::Key_D);
    // Still the three codes from "abc": with preview off, D goes past the form's key handler.
    QCOMPARE(codes.size(), 3);
}

void TestShell::enterPressesDefaultOrFocusedButton() {
    WorkDir dir;
    ScriptedAsker asker;
    auto screens = CreateScreens();
    TForm5* info = screens->form5;
    info->show();
    // A widget gets the keyboard focus when its window is the active one, so the window is
    // activated before setFocus() is used.
    QApplication::setActiveWindow(info);
    // On Exit, Enter presses Exit.
    info->Button2->setFocus();
    // Answered No, so that the screen stays open for the second half of the test.
    asker.expectConfirm(QStringLiteral("Exit program"), false);
    QTest::keyClick(info->Button2, Qt::Key_Return);
    VERIFY_ASKER(asker);
    QVERIFY(info->isVisible());
    // In the text box Enter presses Continue, the default button.
    info->Memo1->setFocus();
    QTest::keyClick(info->Memo1, Qt::Key_Return);
    QVERIFY(!info->isVisible());
    QVERIFY(screens->form2->isVisible());
    // Enter must press the button without also reaching the text: a line break put into the memo
    // would make 41 lines.
    QCOMPARE(info->Memo1->toPlainText().split(QLatin1Char('\n')).size(), 40);
    VERIFY_ASKER(asker);
}

// The Q_OBJECT class is defined in this source file, so the moc output is included at its end,
// where the class is already complete.
VELDIM_TEST_MAIN(TestShell)
#include "tst_shell.moc"
