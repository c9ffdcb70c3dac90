// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/ask.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

namespace ask {
namespace {

// Passes messages, questions and errors to the installed Asker, or to this fallback when there is
// none, so callers need no check. The fallback has nobody to ask and takes a question as No, which
// keeps the action in question from starting. Ending the program sets a flag and stops the Qt
// event loop.
class FallbackAsker final : public Asker {
public:
    void message(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    bool confirm(const QString& text) override {
        std::fprintf(stderr, "%s (answered No)\n", qPrintable(text));
        return false;
    }
    void error(const QString& text) override {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    }
};

FallbackAsker fallback;
Asker* current = nullptr;
bool endRequested = false;

}  // namespace

void setAsker(Asker* a) {
    current = a;
}
Asker* asker() {
    return current ? current : &fallback;
}

void ShowMessage(const QString& text) {
    asker()->message(text);
}
bool Confirm(const QString& text) {
    return asker()->confirm(text);
}
void ShowError(const QString& text) {
    asker()->error(text);
}

void EndProgram() {
    // Kept apart from the call below, which has no effect while no event loop is running.
    endRequested = true;
    QCoreApplication::exit(0);
}
bool programEndRequested() {
    return endRequested;
}
void resetProgramEnd() {
    endRequested = false;
}

void guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        // An exception thrown by the asker itself is not caught here and leaves guarded.
        ShowError(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowError(QStringLiteral("An unexpected error stopped the last action."));
    }
}

}  // namespace ask
