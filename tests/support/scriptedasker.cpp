// SPDX-License-Identifier: GPL-3.0-or-later
#include "scriptedasker.h"

namespace {
const char* kindName(ScriptedAsker::Kind k) {
    switch (k) {
        case ScriptedAsker::Kind::Message:
            return "message";
        case ScriptedAsker::Kind::Confirm:
            return "confirm";
        case ScriptedAsker::Kind::Error:
            return "error";
    }
    return "?";
}
}  // namespace

ScriptedAsker::ScriptedAsker() {
    ask::setAsker(this);
    ask::resetProgramEnd();
}

ScriptedAsker::~ScriptedAsker() {
    // A later asker may have taken the place of this one; it then stays installed.
    if (ask::asker() == this) ask::setAsker(nullptr);
}

ScriptedAsker& ScriptedAsker::expectMessage(const QString& text) {
    script_.append({Kind::Message, text, {}, true, false});
    return *this;
}

ScriptedAsker& ScriptedAsker::expectConfirm(const QString& text, bool yes) {
    script_.append({Kind::Confirm, text, {}, true, yes});
    return *this;
}

// With `exact` false, take() looks for each part anywhere in the text, in any order. An empty list
// accepts whatever text an error box has.
ScriptedAsker& ScriptedAsker::expectError(const QStringList& parts) {
    script_.append({Kind::Error, QString(), parts, false, false});
    return *this;
}

ScriptedAsker& ScriptedAsker::expectExactError(const QString& text) {
    script_.append({Kind::Error, text, {}, true, false});
    return *this;
}

// Mismatches come first, in the order they happened, then the steps still waiting. The result is
// empty when ok() holds.
QString ScriptedAsker::report() const {
    QStringList lines = failures_;
    for (const Step& s : script_)
        lines << QStringLiteral("expected %1 never came: %2")
                     .arg(QLatin1String(kindName(s.kind)),
                          s.exact ? s.text : s.parts.join(QStringLiteral(" ... ")));
    return lines.join(QLatin1Char('\n'));
}

// Each box uses up one step, whether it matches or not, and a failure answers "no". With the
// script message "A", confirm "B" (yes), a first box confirm "B" is held against "A" and gets
// false; "B" stays in the script and report() names it as never come.
bool ScriptedAsker::take(Kind kind, const QString& text) {
    asked_ << QStringLiteral("%1: %2").arg(QLatin1String(kindName(kind)), text);
    if (script_.isEmpty()) {
        failures_ << QStringLiteral("unexpected %1: %2").arg(QLatin1String(kindName(kind)), text);
        return false;
    }
    // The kind is compared first, so a confirmation with the right text does not pass for a
    // message.
    const Step step = script_.takeFirst();
    bool matches = step.kind == kind;
    if (matches && step.exact) matches = step.text == text;
    if (matches && !step.exact)
        for (const QString& p : step.parts) matches = matches && text.contains(p);
    if (!matches) {
        failures_ << QStringLiteral("expected %1 \"%2\", got %3 \"%4\"")
                         .arg(QLatin1String(kindName(step.kind)),
                              step.exact ? step.text : step.parts.join(QStringLiteral(" ... ")),
                              QLatin1String(kindName(kind)), text);
        return false;
    }
    return step.answer;
}

void ScriptedAsker::message(const QString& text) {
    // The answer of the step has no meaning here or in error(); a mismatch is kept in failures_
    // for the end of the test.
    take(Kind::Message, text);
}
bool ScriptedAsker::confirm(const QString& text) {
    return take(Kind::Confirm, text);
}
void ScriptedAsker::error(const QString& text) {
    take(Kind::Error, text);
}
