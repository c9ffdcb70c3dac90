// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application shell: the base of the five screens, the hand-over between them
// (SwitchScreen), the exit confirmation, and the application object that gives every
// screen its key preview and default button.
#include "glyphs/keytranslate.h"
#include "screens/ask.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QPushButton>
#include <QWidget>

namespace veldim {

struct Screens;

inline const char* const AppTitle = "VELDIM";

// The program's icon: the hicolor sizes, in pixels.
inline constexpr int IconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
QIcon ProgramIcon();

// One screen: a top-level window of fixed client size with a single fixed border,
// the program's title and icon. Show and hide handlers run on every programmatic
// show and hide (not when the window system restores a minimised window).
class Form : public QWidget {
    Q_OBJECT
public:
    Form(Screens& screens, const char* className, QSize clientSize, QColor background);
    Screens& screens() const { return screens_; }

    // Key preview: FormKeyDown sees every key-down event of the window before the
    // focused control does; the key then goes on to that control as usual.
    void setKeyPreview(bool on) { keyPreview_ = on; }
    bool keyPreview() const { return keyPreview_; }
    // Enter presses the focused button, or else this default button.
    void setDefaultButton(QPushButton* b) { defaultButton_ = b; }
    QPushButton* defaultButton() const { return defaultButton_; }

    // Called by the application object for every key press aimed at this window.
    void previewKeyPress(QKeyEvent* e);
    void afterKeyPress(QKeyEvent* e);

    virtual void FormKeyDown(const glyphs::VirtualKey& key);

protected:
    virtual void FormShow() {}
    virtual void FormHide() {}
    // The close box. The default asks the same as the screen's Exit button.
    virtual void CloseBox();
    // The question of this screen's Exit button.
    virtual QString exitQuestion() const { return QStringLiteral("Exit program"); }

    // Connects a button's click to a handler that runs guarded (see ask::guarded).
    template <class F>
    void onClick(QAbstractButton* button, F handler) {
        connect(button, &QAbstractButton::clicked, this, [handler] { ask::guarded(handler); });
    }

    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void centre();

    Screens& screens_;
    bool shownBefore_ = false;
    bool paintedSinceShown_ = false;
    bool keyPreview_ = false;
    QPushButton* defaultButton_ = nullptr;
};

// Hands over from the visible screen to the next, in five steps: the position of `from`
// (its client area's top left on the desktop) into lblPOSX and lblPOSY; show `to` (its
// show handler runs); move `to` to that position; hide `from` (its hide handler runs);
// bring `to` to the front.
void SwitchScreen(Form* from, Form* to);

// Asks `text` with Yes and No; Yes ends the program.
void ConfirmExit(const QString& text);

// The application object: key preview and default buttons for the screens, and the
// last line of defence for a handler that fails with an exception.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The asker of the running program: real modal message boxes.
class MessageBoxAsker final : public ask::Asker {
public:
    void message(const QString& text) override;
    bool confirm(const QString& text) override;
    void error(const QString& text) override;
};

// Before the application object: the screens follow the desktop's scale (Xft.dpi,
// QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS) in whole steps, so that 150 % becomes 200 %
// and every picture cell stays whole device pixels. The layout stays in the same pixels.
void FollowDesktopScale();
// A scale factor of the environment rounded to a whole one, at least 1 ("1.5" -> "2");
// the text unchanged when it is no number.
QByteArray WholeScaleFactor(const QByteArray& factor);
// QT_SCREEN_SCALE_FACTORS ("2;1.5" or "DP-1=1.25;HDMI-1=2") with every factor whole.
QByteArray WholeScreenScaleFactors(const QByteArray& factors);

// Sets up what every run needs once the application object exists: the bundled fonts,
// the title, the icon.
void SetUpApplication();

}  // namespace veldim
