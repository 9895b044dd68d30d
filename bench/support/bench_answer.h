#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "screens/simple_form_generator/task.h"

namespace neska::bench {

template <typename T>
Task<void> keepAnswer(Task<T> task, std::optional<T>* out) {
    out->emplace(co_await std::move(task));
}

// The answer of a screen flow that reads only the local database, so ends at once; a failing or
// waiting flow ends the run.
template <typename T>
T answerOf(Task<T> task) {
    std::optional<T> out;
    spawn(keepAnswer(std::move(task), &out), [](const std::string& e) {
        std::fprintf(stderr, "flow failed: %s\n", e.c_str());
        std::exit(1);
    });
    if (!out) {
        std::fprintf(stderr, "the flow did not end at once\n");
        std::exit(1);
    }
    return std::move(*out);
}

}  // namespace neska::bench
