// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Stands in for the program's damage handler (the store-damaged box and the end of the
// program): records every message the store reports, in order.
#include "store/storeerror.h"

#include <QStringList>

class DamageRecorder {
public:
    DamageRecorder() {
        store::damage::setHandler([this](const QString& m) { reported << m; });
    }
    ~DamageRecorder() { store::damage::setHandler(nullptr); }
    DamageRecorder(const DamageRecorder&) = delete;
    DamageRecorder& operator=(const DamageRecorder&) = delete;
    QStringList reported;
};
