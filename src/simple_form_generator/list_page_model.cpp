/*
 * Tells listeners the new value of a shared counter, and ties each registration to a Subscription
 * that removes it on destruction. The Subscription holds the notifier weakly, so either may be
 * destroyed first.
 */
#include "simple_form_generator/list_page_model.h"

namespace neska {

CardRefreshNotifier::Subscription& CardRefreshNotifier::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        // The old registration must end first, or its id would be lost and its listener would
        // stay.
        reset();
        notifier_ = std::move(other.notifier_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

CardRefreshNotifier::Subscription::~Subscription() { reset(); }

void CardRefreshNotifier::Subscription::reset() {
    if (auto notifier = notifier_.lock()) notifier->listeners_.erase(id_);
    notifier_.reset();
    id_ = 0;
}

std::shared_ptr<CardRefreshNotifier> CardRefreshNotifier::listPages() {
    static const std::shared_ptr<CardRefreshNotifier> shared = std::make_shared<CardRefreshNotifier>(110);
    return shared;
}

void CardRefreshNotifier::bump() {
    ++value_;
    // A copy: a listener may subscribe or end its subscription.
    const std::map<int, Listener> listeners = listeners_;
    for (const auto& [id, listener] : listeners) {
        // The copy may name a listener that an earlier one has just removed; count() skips it.
        if (listeners_.count(id) && listener) listener(value_);
    }
}

CardRefreshNotifier::Subscription CardRefreshNotifier::listen(const std::shared_ptr<CardRefreshNotifier>& notifier,
                                                              Listener listener) {
    const int id = notifier->nextId_++;
    notifier->listeners_[id] = std::move(listener);
    return Subscription(notifier, id);
}

}  // namespace neska
