// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// main() for tests of the screens: the program's own application object (key preview,
// default buttons) with the bundled fonts, offscreen.
#include "screens/shell.h"

#include <QtTest>

#define VELDIM_TEST_MAIN(TestClass)                         \
    int main(int argc, char** argv) {                       \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) \
            qputenv("QT_QPA_PLATFORM", "offscreen");        \
        veldim::FollowDesktopScale();                       \
        veldim::Application app(argc, argv);                \
        veldim::SetUpApplication();                         \
        TestClass tc;                                       \
        QTEST_SET_MAIN_SOURCE_PATH                          \
        return QTest::qExec(&tc, argc, argv);               \
    }
