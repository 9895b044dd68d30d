#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "screens/simple_form_generator/task.h"

namespace neska::test {

template <typename T>
Task<void> keepAnswer(Task<T> task, std::optional<T>* out) {
    out->emplace(co_await std::move(task));
}

// The answer of a flow or callback that reads and writes only the local database, so ends at
// once; one that waits is a test failure.
template <typename T>
T answerOf(Task<T> task) {
    std::optional<T> out;
    spawn(keepAnswer(std::move(task), &out), [](const std::string& error) { ADD_FAILURE() << error; });
    if (!out) throw std::runtime_error("the flow did not end at once");
    return std::move(*out);
}

}  // namespace neska::test
