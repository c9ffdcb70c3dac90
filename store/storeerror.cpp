// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/storeerror.h"

#include <cstdio>

namespace store {
namespace damage {
namespace {
// Shared by the whole process: after the first latch only resetForTests sets it back, and until
// then refuseIfLatched throws on each call.
bool isLatched = false;
QString firstMessage;
bool inspecting = false;
Handler handler;
}  // namespace

void latch(const QString& message) {
    // The first message stays: later damage does not replace it, and during an inspection neither
    // variable changes.
    if (isLatched || inspecting) return;
    isLatched = true;
    firstMessage = message;
}

bool latched() {
    return isLatched;
}

QString message() {
    return firstMessage;
}

void refuseIfLatched() {
    if (isLatched) throw StoreError(firstMessage, true);
}

void resetForTests() {
    isLatched = false;
    firstMessage.clear();
}

void setHandler(Handler h) {
    handler = std::move(h);
}

void report(const QString& message) {
    // latch may keep an earlier message; the handler is still given this one.
    latch(message);
    if (handler)
        handler(message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Keeping the earlier value lets scopes nest: the end of an inner one puts back true, the end of
// the outermost false.
InspectionScope::InspectionScope() : previous_(inspecting) {
    inspecting = true;
}

InspectionScope::~InspectionScope() {
    inspecting = previous_;
}

}  // namespace damage

StoreError recordError(const QString& fileName, qint64 recordNo, const QString& what) {
    return StoreError(QStringLiteral("%1, record %2: %3").arg(fileName).arg(recordNo).arg(what));
}

StoreError damageError(const QString& text) {
    // Latched while the error is built, so a caller that catches and drops it still leaves the
    // store refusing writes.
    damage::latch(text);
    return StoreError(text, true);
}

StoreError damagedRecord(const QString& fileName, qint64 recordNo, const QString& what) {
    return damageError(QStringLiteral("%1, record %2: %3").arg(fileName).arg(recordNo).arg(what) +
                       QStringLiteral(" The file is damaged; if you have a backup of "
                                      "VDBU.dat, VDLX.dat and VDNX.dat, restore them."));
}

}  // namespace store
