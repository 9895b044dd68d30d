#pragma once

#include <functional>
#include <string>

namespace neska {

// Short notices to the user. The core shows no widget: the window registers a sink at start-up
// and turns each text into its own notice; without a sink a toast is only logged.
class Toast {
public:
    using Sink = std::function<void(const std::string& text)>;

    // Called from any thread: the sink must hand the text over to its own thread.
    static void show(const std::string& text);
    // Replaces the sink (none: toasts go to the log only).
    static void setSink(Sink sink);
};

}  // namespace neska
