#pragma once
#include <QCoreApplication>

// gtest_main creates no Qt application, yet timers, queued signals and QHostInfo need one.
// Call this first in any test that needs an event loop: it creates one QCoreApplication on
// the main thread, once per process, and keeps it until the process ends.
inline QCoreApplication *EnsureQtApp()
{
    if (QCoreApplication *existing = QCoreApplication::instance())
        return existing;
    static int argc = 1;
    static char name[] = "unit_tests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    return app;
}
