#pragma once

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "screens/simple_form_generator/task.h"

namespace neska::test {

// What a flow answered that waits for workers reporting back through the event loop.
template <typename T>
struct LoopAnswer {
    std::optional<T> value;  // none when it did not end in time
    std::string failed;      // what it threw ("failed" for an empty text); "" when it did not
};

namespace detail {
// Shared by the flow and the caller: a flow that ends after the caller gave up writes here, and
// quits the caller's loop only while the caller still runs it.
template <typename T>
struct LoopWait {
    LoopAnswer<T> answer;
    QPointer<QEventLoop> loop;
    void end() {
        if (loop) loop->quit();
    }
};

template <typename T>
Task<void> keepAndQuit(Task<T> task, std::shared_ptr<LoopWait<T>> wait) {
    wait->answer.value.emplace(co_await std::move(task));
    wait->end();
}
}  // namespace detail

// Runs the flow, and the event loop until it ends or the guard time has gone (only a guard against
// a flow that never comes back, never a synchronisation).
template <typename T>
LoopAnswer<T> answerAfterLoop(Task<T> task, int guardMs = 60000) {
    auto wait = std::make_shared<detail::LoopWait<T>>();
    QEventLoop loop;
    wait->loop = &loop;
    spawn(detail::keepAndQuit(std::move(task), wait), [wait](const std::string& error) {
        wait->answer.failed = error.empty() ? std::string("failed") : error;
        wait->end();
    });
    if (!wait->answer.value && wait->answer.failed.empty()) {
        QTimer::singleShot(guardMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // A flow still running keeps its own copy of the wait and writes its late answer there.
    return wait->answer;
}

}  // namespace neska::test
