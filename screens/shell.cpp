// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/shell.h"

#include "glyphs/fonts.h"
#include "screens/Unit5.h"
#include "screens/prepare.h"
#include "screens/screens.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <exception>

namespace veldim {

QIcon ProgramIcon() {
    // The 16-pixel picture of the windows, and the larger ones the desktop installs, so
    // that a task switcher or a window list draws none of them scaled up.
    static const QIcon icon = [] {
        QIcon i(QStringLiteral(":/veldim/icon.png"));
        for (int size : IconSizes)
            if (size != 16) i.addFile(QStringLiteral(":/veldim/icons/veldim-%1.png").arg(size));
        return i;
    }();
    return icon;
}

Form::Form(Screens& screens, const char* className, QSize clientSize, QColor background)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      screens_(screens) {
    setObjectName(QLatin1String(className));
    setWindowTitle(QLatin1String(AppTitle));
    setWindowIcon(ProgramIcon());
    setFixedSize(clientSize);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, background);
    setPalette(pal);
    setAutoFillBackground(true);
    centre();
}

// The window with its frame in the middle of the desktop, set as the place of the client
// area, the kind of place SwitchScreen sets. Before a window's first show a window
// manager's frame is not known yet: then the client area is centred.
void Form::centre() {
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect a = s->availableGeometry();
        const QRect outer = frameGeometry();
        const QPoint inset = geometry().topLeft() - outer.topLeft();
        const QPoint framePlace(a.x() + (a.width() - outer.width()) / 2,
                                a.y() + (a.height() - outer.height()) / 2);
        setGeometry(QRect(framePlace + inset, size()));
    }
}

void Form::FormKeyDown(const glyphs::VirtualKey&) {}

void Form::previewKeyPress(QKeyEvent* e) {
    if (!keyPreview_) return;
    const glyphs::VirtualKey key = glyphs::TranslateKeyEvent(*e);
    ask::guarded([&] { FormKeyDown(key); });
}

void Form::afterKeyPress(QKeyEvent* e) {
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) return;
    if (!isVisible()) return;
    QPushButton* target = qobject_cast<QPushButton*>(QApplication::focusWidget());
    if (!target || target->window() != this) target = defaultButton_;
    if (target && target->isVisible() && target->isEnabled()) target->click();
}

void Form::CloseBox() {
    ConfirmExit(exitQuestion());
}

void Form::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (e->spontaneous()) return;
    paintedSinceShown_ = false;
    ask::guarded([this] { FormShow(); });
    // Centred on the desktop the first time it is shown, now that the frame is known;
    // SwitchScreen places it after that.
    if (!shownBefore_) {
        shownBefore_ = true;
        centre();
    }
}

// The first paint after the screen was shown: what the next screens need is prepared
// shortly after it, while the user reads this one. Not at once: the window system's
// own repaints of a new window (activation, focus) come within a few milliseconds.
void Form::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    // A hidden screen painted into a picture ahead of time (see prepare.cpp) is not shown.
    if (paintedSinceShown_ || !isVisible()) return;
    paintedSinceShown_ = true;
    QTimer::singleShot(PrepareDelayMs, this, [this] { PrepareAfterPaint(this); });
}

void Form::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    if (!e->spontaneous()) ask::guarded([this] { FormHide(); });
}

void Form::closeEvent(QCloseEvent* e) {
    // Screens are hidden and shown, never closed; the close box asks what Exit asks.
    e->ignore();
    ask::guarded([this] { CloseBox(); });
}

void SwitchScreen(Form* from, Form* to) {
    TForm5* info = from->screens().form5;
    // The client area's place, read and set alike: under a window manager the frame of a
    // window shown for the first time is not known yet, so a frame place read from one
    // window and set on the next moved every new screen by the title bar's height.
    info->lblPOSX->setText(QString::number(from->geometry().x()));
    info->lblPOSY->setText(QString::number(from->geometry().y()));
    to->show();
    to->setGeometry(
        QRect(QPoint(info->lblPOSX->text().toInt(), info->lblPOSY->text().toInt()), to->size()));
    from->hide();
    to->show();
    to->raise();
    to->activateWindow();
}

void ConfirmExit(const QString& text) {
    if (ask::Confirm(text)) ask::EndProgram();
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setQuitOnLastWindowClosed(false);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        if (event->type() == QEvent::KeyPress && receiver->isWidgetType()) {
            if (auto* form = qobject_cast<Form*>(static_cast<QWidget*>(receiver)->window())) {
                auto* key = static_cast<QKeyEvent*>(event);
                form->previewKeyPress(key);
                const bool result = QApplication::notify(receiver, event);
                form->afterKeyPress(key);
                return result;
            }
        }
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ask::ShowError(QString::fromUtf8(e.what()));
    } catch (...) {
        ask::ShowError(QStringLiteral("An unexpected error stopped the last action."));
    }
    return false;
}

namespace {
// Boxes stand over the screen the user is working in.
QWidget* boxParent() {
    return QApplication::activeWindow();
}

// The texts hold the user's own list names and words: shown as typed, never as markup.
int runBox(QMessageBox::Icon icon, const QString& title, const QString& text,
           QMessageBox::StandardButtons buttons, QMessageBox::StandardButton byDefault) {
    QMessageBox box(icon, title, text, buttons, boxParent());
    box.setTextFormat(Qt::PlainText);
    if (byDefault != QMessageBox::NoButton) box.setDefaultButton(byDefault);
    return box.exec();
}
}  // namespace

void MessageBoxAsker::message(const QString& text) {
    runBox(QMessageBox::NoIcon, QLatin1String(AppTitle), text, QMessageBox::Ok,
           QMessageBox::NoButton);
}

bool MessageBoxAsker::confirm(const QString& text) {
    return runBox(QMessageBox::Question, QStringLiteral("Confirm"), text,
                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

void MessageBoxAsker::error(const QString& text) {
    runBox(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok,
           QMessageBox::NoButton);
}

QByteArray WholeScaleFactor(const QByteArray& factor) {
    bool ok = false;
    const double f = factor.trimmed().toDouble(&ok);
    if (!ok || !(f > 0)) return factor;
    return QByteArray::number(std::max(1, qRound(f)));
}

QByteArray WholeScreenScaleFactors(const QByteArray& factors) {
    QList<QByteArray> parts = factors.split(';');
    for (QByteArray& part : parts) {
        const qsizetype eq = part.lastIndexOf('=');
        part = part.left(eq + 1) + WholeScaleFactor(part.mid(eq + 1));
    }
    return parts.join(';');
}

void FollowDesktopScale() {
    // Qt rounds the factor it derives from the screen's DPI by this policy; the factors
    // given in the environment it takes as they are, so they are rounded here.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
    for (const char* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"}) {
        const QByteArray given = qgetenv(name);
        if (given.isEmpty()) continue;
        const QByteArray whole = qstrcmp(name, "QT_SCALE_FACTOR") == 0
                                     ? WholeScaleFactor(given)
                                     : WholeScreenScaleFactors(given);
        if (whole != given) qputenv(name, whole);
    }
}

void SetUpApplication() {
    glyphs::loadBundledFonts();
    QApplication::setApplicationName(QLatin1String(AppTitle));
    QApplication::setApplicationDisplayName(QLatin1String(AppTitle));
    QApplication::setWindowIcon(ProgramIcon());
}

}  // namespace veldim
