// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one place where the program asks the user something or tells him something.
// Every message box, confirmation box and error box goes through here, so that tests
// can answer them from a script instead of clicking real modal boxes.
#include <QString>

#include <functional>

namespace ask {

class Asker {
public:
    virtual ~Asker() = default;
    // A plain message box with one OK button, titled with the application title.
    virtual void message(const QString& text) = 0;
    // A Yes/No confirmation box with the question icon; true for Yes.
    virtual bool confirm(const QString& text) = 0;
    // An error box with one OK button.
    virtual void error(const QString& text) = 0;
};

// Installs the asker used from now on (not owned). nullptr restores the fallback,
// which writes to stderr and answers No.
void setAsker(Asker* asker);
Asker* asker();

void ShowMessage(const QString& text);
bool Confirm(const QString& text);
void ShowError(const QString& text);

// Ends the program: the event loop stops once the running handler has returned.
// Tests read programEndRequested() instead of watching the process go away.
void EndProgram();
bool programEndRequested();
void resetProgramEnd();

// Runs one event handler. A failed file operation (any exception) aborts the handler,
// is reported in an error box, and the program goes on.
void guarded(const std::function<void()>& handler);

}  // namespace ask
