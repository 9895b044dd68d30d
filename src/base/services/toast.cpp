#include "base/services/toast.h"

#include <mutex>
#include <utility>

#include "base/services/log_service.h"

namespace neska {

namespace {

struct ToastSinks {
    std::mutex mutex;
    Toast::Sink show;
    Toast::HideSink hide;
};

ToastSinks& toastSinks() {
    static ToastSinks sinks;
    return sinks;
}

// Whitespace by byte, as any locale would see ASCII: the C library's test depends on the locale.
bool isToastBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::chrono::milliseconds Toast::calculateDuration(const std::string& message,
                                                   std::optional<std::chrono::milliseconds> duration) {
    if (duration) return *duration;
    long words = 0;
    bool inWord = false;
    for (char c : message) {
        const bool blank = isToastBlank(c);
        if (!blank && !inWord) ++words;
        inWord = !blank;
    }
    if (words == 0) words = 1;
    const long seconds = words <= 2 ? 2 : 2 + (words - 2 + 2) / 3;
    return std::chrono::seconds(seconds);
}

ToastRequest Toast::makeRequest(const std::string& text, const ToastOptions& options) {
    ToastRequest request;
    request.message = text;
    request.backgroundColor = options.backgroundColor.value_or(kBlue);
    request.duration = calculateDuration(text, options.duration);
    request.position = options.position;
    return request;
}

void Toast::show(const std::string& text, const ToastOptions& options) {
    Sink sink;
    {
        std::lock_guard lock(toastSinks().mutex);
        sink = toastSinks().show;
    }
    LogService::info("Toast: " + text);
    if (sink) sink(makeRequest(text, options));
}

void Toast::hide() {
    HideSink sink;
    {
        std::lock_guard lock(toastSinks().mutex);
        sink = toastSinks().hide;
    }
    if (sink) sink();
}

void Toast::setSink(Sink sink, HideSink hide) {
    std::lock_guard lock(toastSinks().mutex);
    toastSinks().show = std::move(sink);
    toastSinks().hide = std::move(hide);
}

}  // namespace neska
