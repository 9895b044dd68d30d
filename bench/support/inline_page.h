#pragma once

#include <functional>
#include <string>

#include "screens/simple_form_generator/page_host.h"
#include "screens/simple_form_generator/task.h"

namespace neska::bench {

// The page a benchmarked screen or list lives on: every wait answers at once and a background
// job runs inline, so that the figures are the screen's work alone.
class InlinePage : public PageHost {
public:
    ~InlinePage() override { detach(); }
    Task<PageResult> push(RouteSettings) override { co_return PageResult{}; }
    Task<std::string> popup(PopupRequest) override { co_return std::string(); }
    void close(PageResult) override {}
    void rebuild() override {}
    void focusField(const std::string&) override {}
    void toast(const std::string&) override {}
    Task<void> runInBackground(std::function<void()> job) override {
        job();
        co_return;
    }
    bool mounted() const override { return true; }
};

}  // namespace neska::bench
