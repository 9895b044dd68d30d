#pragma once

#include <gtest/gtest.h>

#include <coroutine>
#include <functional>
#include <utility>
#include <vector>

#include "screens/simple_form_generator/task.h"
#include "support/recording_page_host.h"

namespace neska::test {

// A recording page whose background jobs can be held: the job runs only when the test lets it go,
// so that a second press can come while the first one waits.
class HoldingPageHost : public RecordingPageHost {
public:
    bool holdBackground = false;
    int heldJobs() const { return static_cast<int>(waiting_.size()); }
    // Lets the oldest held job run and its flow go on, here and now.
    void releaseBackground() {
        ASSERT_FALSE(waiting_.empty());
        std::coroutine_handle<> h = waiting_.front();
        waiting_.erase(waiting_.begin());
        h.resume();
    }

    Task<void> runInBackground(std::function<void()> job) override {
        if (holdBackground) co_await Wait{this};
        co_await RecordingPageHost::runInBackground(std::move(job));
    }

private:
    struct Wait {
        HoldingPageHost* host;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { host->waiting_.push_back(h); }
        void await_resume() const noexcept {}
    };
    std::vector<std::coroutine_handle<>> waiting_;
};

}  // namespace neska::test
