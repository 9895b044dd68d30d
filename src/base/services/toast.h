#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace neska {

enum class ToastPosition { top, center, bottom };

// One notice as the window shows it: its background (0xAARRGGBB), how long it stays and where.
struct ToastRequest {
    std::string message;
    std::uint32_t backgroundColor = 0xFF1967D2;
    std::chrono::milliseconds duration{2000};
    ToastPosition position = ToastPosition::top;

    bool operator==(const ToastRequest&) const = default;
};

// What a caller may choose; what is absent takes the blue notice, the time by the number of
// words and the top of the window.
struct ToastOptions {
    std::optional<std::uint32_t> backgroundColor;
    std::optional<std::chrono::milliseconds> duration;
    ToastPosition position = ToastPosition::top;
};

// Short notices to the user. The core shows no widget: the window registers a sink at start-up
// and shows one notice at a time, the next replacing the shown one; without a sink a toast is
// only logged.
class Toast {
public:
    using Sink = std::function<void(const ToastRequest& request)>;
    using HideSink = std::function<void()>;

    // The backgrounds callers pass for a failure, a warning, a success and a notice.
    static constexpr std::uint32_t kRed = 0xFFD32F2F;
    static constexpr std::uint32_t kOrange = 0xFFFF7800;
    static constexpr std::uint32_t kGreen = 0xFF388E3C;
    static constexpr std::uint32_t kBlue = 0xFF1967D2;

    // Called from any thread: the sink must hand the request over to its own thread.
    static void show(const std::string& text, const ToastOptions& options = {});
    // Removes the shown notice, from any thread.
    static void hide();
    // A given duration unchanged; otherwise 2 s up to two words, then one more second for each
    // started group of three words (a blank message counts as one word).
    static std::chrono::milliseconds calculateDuration(const std::string& message,
                                                       std::optional<std::chrono::milliseconds> duration = {});
    // The request that show() hands the sink.
    static ToastRequest makeRequest(const std::string& text, const ToastOptions& options = {});
    // Replaces the sinks (none: toasts go to the log only).
    static void setSink(Sink sink, HideSink hide = {});
};

}  // namespace neska
