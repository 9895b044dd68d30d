#pragma once

#include <QObject>
#include <QTimer>
#include <string>

namespace neska {

// The application auto-updater: reads the update feed now and then at a fixed interval, and
// tells (in the log) when the feed offers a build other than the running one.
class AutoUpdater : public QObject {
    Q_OBJECT
public:
    static AutoUpdater& instance();

    void setFeedURL(const std::string& url);
    void setScheduledCheckInterval(int seconds);
    void checkForUpdates();

    const std::string& feedUrl() const { return feedUrl_; }
    int scheduledCheckInterval() const { return intervalSeconds_; }

private:
    AutoUpdater() = default;
    std::string feedUrl_;
    int intervalSeconds_ = 0;
    QTimer timer_;
};

}  // namespace neska
