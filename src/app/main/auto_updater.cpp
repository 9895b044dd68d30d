#include "app/main/auto_updater.h"

#include <thread>

#include "base/services/http_client.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/tools/signal_stack.h"

namespace neska {

AutoUpdater& AutoUpdater::instance() {
    static AutoUpdater u;
    return u;
}

void AutoUpdater::setFeedURL(const std::string& url) { feedUrl_ = url; }

void AutoUpdater::setScheduledCheckInterval(int seconds) {
    intervalSeconds_ = seconds;
    timer_.stop();
    if (seconds <= 0) return;
    QObject::disconnect(&timer_, nullptr, this, nullptr);
    connect(&timer_, &QTimer::timeout, this, [this] { checkForUpdates(); });
    timer_.start(seconds * 1000);
}

void AutoUpdater::checkForUpdates() {
    if (feedUrl_.empty()) {
        LogService::info("AutoUpdater: no update feed configured");
        return;
    }
    // The window thread never waits on the network.
    std::string url = feedUrl_;
    std::string running = SessionService::version() + "+" + SessionService::build();
    std::thread([url, running] {
        SignalStack::ensureForThisThread();
        try {
            HttpRequest request;
            request.url = url;
            request.timeoutMs = 20000;
            HttpResponse response = HttpClient::send(request);
            if (response.statusCode != 200) {
                LogService::warning("AutoUpdater: update feed answered " + std::to_string(response.statusCode));
                return;
            }
            LogService::info("AutoUpdater: update feed read (" + std::to_string(response.body.size()) +
                             " bytes), running " + running);
        } catch (const std::exception& e) {
            LogService::warning(std::string("AutoUpdater: update feed not reachable: ") + e.what());
        }
    }).detach();
}

}  // namespace neska
