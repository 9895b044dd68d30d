#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "screens/simple_form_generator/task.h"

namespace neska::test {

// The answer of a spawned flow, shared between the flow and the test. A flow may end after the
// frame that spawned it has returned: a held wait answered later, a page host that wakes its held
// flows when it is destroyed, a worker that comes back after the caller gave up. Its answer then
// lands here, in storage that lives as long as either side holds it, and never on a stack that has
// gone. Copies share one answer. It reads as the std::optional<T> it holds: true once answered.
template <typename T>
class SharedAnswer {
public:
    SharedAnswer() : slot_(std::make_shared<std::optional<T>>()) {}

    const std::optional<T>& get() const { return *slot_; }
    bool has_value() const { return slot_->has_value(); }
    explicit operator bool() const { return slot_->has_value(); }
    T& operator*() const { return **slot_; }
    T* operator->() const { return &**slot_; }
    T& value() const { return slot_->value(); }
    template <typename U>
    T value_or(U&& fallback) const {
        return slot_->value_or(std::forward<U>(fallback));
    }
    template <typename... Args>
    T& emplace(Args&&... args) const {
        return slot_->emplace(std::forward<Args>(args)...);
    }
    void reset() const { slot_->reset(); }

    // Compares the optional: with a std::optional, std::nullopt or a value.
    friend bool operator==(const SharedAnswer& answer, const std::optional<T>& other) { return answer.get() == other; }
    friend bool operator==(const SharedAnswer& answer, std::nullopt_t) { return !answer.has_value(); }
    template <typename U>
        requires(!std::is_same_v<U, SharedAnswer>)
    friend bool operator==(const SharedAnswer& answer, const U& other) {
        return answer.get() == other;
    }
    friend void PrintTo(const SharedAnswer& answer, std::ostream* os) { *os << ::testing::PrintToString(answer.get()); }

private:
    std::shared_ptr<std::optional<T>> slot_;
};

template <typename T>
Task<void> keepAnswer(Task<T> task, SharedAnswer<T> out) {
    out.emplace(co_await std::move(task));
}

// The answer of a flow or callback that reads and writes only the local database, so ends at
// once; one that waits is a test failure.
template <typename T>
T answerOf(Task<T> task) {
    SharedAnswer<T> out;
    spawn(keepAnswer(std::move(task), out), [](const std::string& error) { ADD_FAILURE() << error; });
    if (!out) throw std::runtime_error("the flow did not end at once");
    return std::move(*out);
}

}  // namespace neska::test
