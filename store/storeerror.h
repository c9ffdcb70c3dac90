#pragma once
#include <QString>

#include <stdexcept>

namespace store {

// A failed or refused file operation. The text is meant for the user: it names the
// file and, where there is one, the record, and says what is wrong.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

// "VDBU.dat, record 3: <what>"
StoreError recordError(const QString& fileName, qint64 recordNo, const QString& what);
// The same, followed by the advice that goes with a damaged file.
StoreError damagedRecord(const QString& fileName, qint64 recordNo, const QString& what);

}  // namespace store
