/*
 * Keeps a process-wide list of subscribers and hands each published change set to those whose
 * tables it touches. publish() copies the list under its lock, cuts out each subscriber's part,
 * then runs the handler directly or through the subscriber's deliver function. Ending a
 * subscription takes its entry off the list, then switches it off under the entry's own lock, so a
 * call queued earlier does nothing when it runs.
 */
#include "store/services/change_feed.h"

#include <algorithm>
#include <exception>
#include <mutex>

#include "base/services/log_service.h"

namespace neska {

// The search relies on ids being sorted: with {3, 7, 9}, 7 is found and 8 is not. When whole is
// set, every id answers true.
bool TableChanges::has(int64_t id) const { return whole || std::binary_search(ids.begin(), ids.end(), id); }

const TableChanges* ChangeSet::find(std::string_view table) const {
    for (const TableChanges& t : tables)
        if (t.table == table) return &t;
    return nullptr;
}

namespace detail {

struct ChangeSubscriber {
    std::vector<std::string> tables;
    ChangeFeed::Handler handler;
    ChangeFeed::Deliver deliver;
    // Held while the handler runs, so that a reset waits for a call in flight; recursive, so
    // that the handler may end its own subscription.
    std::recursive_mutex calling;
    // Read and written under calling. A delivered call that runs after the reset finds it false
    // and returns.
    bool active = true;

    void call(const ChangeSet& changes) {
        std::lock_guard lock(calling);
        if (!active) return;
        try {
            handler(changes);
        } catch (const std::exception& e) {
            LogService::error(std::string("Error in a change subscriber: ") + e.what());
        } catch (...) {
            LogService::error("Error in a change subscriber");
        }
    }

    // The part of the set this subscriber asked for.
    ChangeSet part(const ChangeSet& changes) const {
        if (tables.empty()) return changes;
        ChangeSet out;
        for (const TableChanges& t : changes.tables)
            if (std::find(tables.begin(), tables.end(), t.table) != tables.end()) out.tables.push_back(t);
        return out;
    }
};

}  // namespace detail

namespace {

// Process-wide: commits of every thread reach the subscribers of the window thread.
struct Subscribers {
    std::mutex mutex;
    std::vector<std::shared_ptr<detail::ChangeSubscriber>> all;
};

Subscribers& subscribers() {
    static Subscribers s;
    return s;
}

}  // namespace

ChangeSubscription::ChangeSubscription(std::shared_ptr<detail::ChangeSubscriber> subscriber)
    : subscriber_(std::move(subscriber)) {}

ChangeSubscription::~ChangeSubscription() { reset(); }

ChangeSubscription& ChangeSubscription::operator=(ChangeSubscription&& other) noexcept {
    if (this != &other) {
        // The subscription held so far ends first, else its entry would stay listed with no handle
        // left to end it.
        reset();
        subscriber_ = std::move(other.subscriber_);
    }
    return *this;
}

void ChangeSubscription::reset() {
    if (!subscriber_) return;
    {
        Subscribers& s = subscribers();
        std::lock_guard lock(s.mutex);
        std::erase(s.all, subscriber_);
    }
    {
        // Taken only after the list's lock is released: the handler waited for here may itself
        // need that lock to subscribe, and the two threads would then block each other.
        std::lock_guard lock(subscriber_->calling);
        subscriber_->active = false;
    }
    subscriber_.reset();
}

ChangeSubscription ChangeFeed::subscribe(std::vector<std::string> tables, Handler onChanges, Deliver deliver) {
    auto subscriber = std::make_shared<detail::ChangeSubscriber>();
    subscriber->tables = std::move(tables);
    subscriber->handler = std::move(onChanges);
    subscriber->deliver = std::move(deliver);
    Subscribers& s = subscribers();
    std::lock_guard lock(s.mutex);
    s.all.push_back(subscriber);
    return ChangeSubscription(std::move(subscriber));
}

void ChangeFeed::publish(const ChangeSet& changes) {
    if (changes.empty()) return;
    std::vector<std::shared_ptr<detail::ChangeSubscriber>> now;
    {
        Subscribers& s = subscribers();
        std::lock_guard lock(s.mutex);
        // The copied pointers keep a subscriber alive even if it is reset during the loop; its
        // active flag then stops the call.
        now = s.all;
    }
    // Called outside the list's lock: a handler may subscribe or end a subscription.
    for (const auto& subscriber : now) {
        ChangeSet part = subscriber->part(changes);
        if (part.empty()) continue;
        if (!subscriber->deliver) {
            subscriber->call(part);
            continue;
        }
        try {
            // The closure owns its part and a share of the subscriber, as it may run after
            // publish() has returned.
            subscriber->deliver([subscriber, part = std::move(part)] { subscriber->call(part); });
        } catch (const std::exception& e) {
            LogService::error(std::string("Error handing changes to a subscriber: ") + e.what());
        }
    }
}

}  // namespace neska
