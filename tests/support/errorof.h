// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text of the StoreError that `fn` throws, empty when it throws none. Header-only: it
// needs the store's headers, which only the tests that link the store have.
#include "store/storeerror.h"

#include <QString>

#include <functional>

inline QString errorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const store::StoreError& e) {
        return e.text();
    }
    return QString();
}
