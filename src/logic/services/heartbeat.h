#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "logic/services/isolate_tools.h"

namespace neska {

// Stamps a running job's record while the job works, from a thread and a connection of its own,
// so that a long job keeps counting as running and one left by a crash stops counting.
class Heartbeat {
public:
    // The interval of every job's stamps unless a test changes it.
    static constexpr std::chrono::milliseconds kDefaultInterval{15000};

    // touch stamps the record ("" or the error); who names the job in the log.
    Heartbeat(IsolateArgs env, std::function<std::chrono::milliseconds()> interval, std::function<std::string()> touch,
              std::string who);
    ~Heartbeat();
    Heartbeat(const Heartbeat&) = delete;
    Heartbeat& operator=(const Heartbeat&) = delete;

private:
    void beat();

    IsolateArgs env_;
    std::function<std::chrono::milliseconds()> interval_;
    std::function<std::string()> touch_;
    std::string who_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;  // last: starts once the members above exist
};

}  // namespace neska
