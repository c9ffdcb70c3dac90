// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

#include <functional>
#include <stdexcept>

namespace store {

// A failed or refused file operation. The text is meant for the user: it names the
// file and, where there is one, the record, and says what is wrong. A damage error says
// that a stored file holds something it cannot hold; once one has been raised, the store
// writes nothing more until the program is started again (see damage below).
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString& text, bool damage = false)
        : std::runtime_error(text.toStdString()), damage_(damage) {}
    QString text() const { return QString::fromUtf8(what()); }
    bool isDamage() const { return damage_; }

private:
    bool damage_;
};

// "VDBU.dat, record 3: <what>"
StoreError recordError(const QString& fileName, qint64 recordNo, const QString& what);
// The same, followed by the advice that goes with a damaged file. Raising it latches the
// damage.
StoreError damagedRecord(const QString& fileName, qint64 recordNo, const QString& what);
// A damage error with a text of its own; latches the damage too.
StoreError damageError(const QString& text);

// The damage latch. Once damage has been reported, every write of the store (to any of
// the three files or their temporaries) refuses with the first damage message, so that
// nothing stored is changed on the strength of a file the program could not read.
namespace damage {
void latch(const QString& message);
bool latched();
QString message();
// Throws StoreError(message(), damage) when latched.
void refuseIfLatched();
void resetForTests();

// What the program does when the store finds itself damaged at a screen's check (the
// store-damaged box and the end of the program). The store knows no windows: the
// program installs the handler; without one the message goes to stderr.
using Handler = std::function<void(const QString& message)>;
void setHandler(Handler handler);
// Latches `message` and hands it to the handler.
void report(const QString& message);

// While one lives, damage found is not latched: a read-only inspection that reports
// every damage it finds, without changing what the store may do afterwards.
class InspectionScope {
public:
    InspectionScope();
    ~InspectionScope();
    InspectionScope(const InspectionScope&) = delete;
    InspectionScope& operator=(const InspectionScope&) = delete;

private:
    bool previous_;
};
}  // namespace damage

}  // namespace store
