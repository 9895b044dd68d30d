#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include <string>

#include "screens/simple_form_generator/task.h"
#include "support/loop_answer.h"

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

// The answer of a flow whose workers report back through the event loop.
inline std::string loopAnswer(Task<std::string> task) {
    ensureGuiApplication();
    const LoopAnswer<std::string> answer = answerAfterLoop(std::move(task));
    EXPECT_EQ(answer.failed, "");
    return answer.value.value_or("no answer");
}

}  // namespace neska::test
