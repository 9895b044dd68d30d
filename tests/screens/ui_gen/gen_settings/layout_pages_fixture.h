#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <optional>
#include <string>

#include "screens/simple_form_generator/task.h"

namespace neska::test {

// The program's application, offscreen, made once: its event loop brings the background jobs'
// answers back, and the label sheets draw with its fonts.
inline void ensureGuiApplication() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QGuiApplication(argc, argv);
}

template <typename T>
Task<void> keepLooping(Task<T> task, std::optional<T>* out, QEventLoop* loop) {
    out->emplace(co_await std::move(task));
    loop->quit();
}

// The answer of a flow whose workers report back through the event loop.
inline std::string loopAnswer(Task<std::string> task) {
    ensureGuiApplication();
    std::optional<std::string> out;
    QEventLoop loop;
    std::string failed;
    spawn(keepLooping(std::move(task), &out, &loop), [&failed, &loop](const std::string& error) {
        failed = error.empty() ? std::string("failed") : error;
        loop.quit();
    });
    if (!out && failed.empty()) {
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    EXPECT_EQ(failed, "");
    return out.value_or("no answer");
}

}  // namespace neska::test
