#pragma once

#include <QApplication>

namespace neska::test {

// The widget application of a test program, made once, offscreen unless the run names a platform.
inline void ensureWidgetApplication() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

}  // namespace neska::test
