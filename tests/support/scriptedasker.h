// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Answers the program's message, confirmation and error boxes from a script, in order.
// A box that the script does not expect, with another text, or one that never comes,
// is a failure: check ok() (and report()) at the end of each test.
#include "screens/ask.h"

#include <QList>
#include <QString>
#include <QStringList>

class ScriptedAsker final : public ask::Asker {
public:
    enum class Kind { Message, Confirm, Error };

    ScriptedAsker();  // installs itself as the asker and clears the program-end flag
    ~ScriptedAsker() override;

    ScriptedAsker& expectMessage(const QString& text);
    ScriptedAsker& expectConfirm(const QString& text, bool yes);
    // An error box whose text contains every one of `parts` (all of it when exact).
    ScriptedAsker& expectError(const QStringList& parts);
    ScriptedAsker& expectExactError(const QString& text);

    // True when every expected box came, in order, and nothing else did.
    bool ok() const { return failures_.isEmpty() && script_.isEmpty(); }
    QString report() const;
    // Every box asked so far, as "message: text" / "confirm: text" / "error: text".
    const QStringList& asked() const { return asked_; }

    void message(const QString& text) override;
    bool confirm(const QString& text) override;
    void error(const QString& text) override;

private:
    struct Step {
        Kind kind;
        QString text;
        QStringList parts;
        bool exact = true;
        bool answer = false;
    };
    bool take(Kind kind, const QString& text);
    QList<Step> script_;
    QStringList failures_;
    QStringList asked_;
};

// QVERIFY that the script ran out exactly.
#define VERIFY_ASKER(a) QVERIFY2((a).ok(), qPrintable((a).report()))
