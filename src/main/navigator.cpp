/*
 * Keeps the stack of shown routes and tells listeners, by route name, about pushes and pops. A
 * push asks the generator for a page, shows it and then notifies; a pop shows the route below
 * before it notifies. Listeners therefore run when the new top page is already current.
 */
#include "main/navigator.h"

#include "services/base/log_service.h"

namespace neska {

void RouteObserver::subscribe(const std::string& routeName, int listenerId, Listener listener) {
    listeners_[routeName][listenerId] = std::move(listener);
}

void RouteObserver::unsubscribe(int listenerId) {
    // The id is dropped under every route name, so one call ends all subscriptions of a listener.
    for (auto& [name, map] : listeners_) map.erase(listenerId);
}

void RouteObserver::didPush(const PageRoute& route) {
    auto it = listeners_.find(route.settings.name);
    if (it == listeners_.end()) return;
    for (auto& [id, l] : it->second) l("push");
}

void RouteObserver::didPop(const PageRoute& route) {
    auto it = listeners_.find(route.settings.name);
    if (it == listeners_.end()) return;
    for (auto& [id, l] : it->second) l("pop");
}

size_t RouteObserver::listenerCount() const {
    size_t n = 0;
    for (const auto& [name, map] : listeners_) n += map.size();
    return n;
}

Navigator::Navigator(Generator generator, RouteObserver* observer, QWidget* parent)
    : QStackedWidget(parent), generator_(std::move(generator)), observer_(observer) {
    setObjectName("navigator");
}

Navigator::~Navigator() = default;

bool Navigator::pushNamed(const std::string& name, const std::optional<GenFormArguments>& arguments) {
    auto route = generator_(RouteSettings{name, arguments});
    if (!route || !route->page) {
        LogService::warning("Navigator: no page for the route '" + name + "'");
        emit unknownRoute(QString::fromStdString(name));
        return false;
    }
    // A page shared by several routes is already in the widget stack and must not be added twice.
    if (indexOf(route->page) < 0) addWidget(route->page);
    stack_.push_back(*route);
    show(stack_.back());
    if (observer_) observer_->didPush(stack_.back());
    return true;
}

bool Navigator::pop() {
    // The bottom route stays, so a pop never leaves the window without a page.
    if (stack_.size() <= 1) return false;
    // Copied because pop_back destroys the entry, which the observer and the clean-up below still
    // need.
    PageRoute gone = stack_.back();
    stack_.pop_back();
    show(stack_.back());
    if (observer_) observer_->didPop(gone);
    if (gone.ownsPage && gone.page) {
        removeWidget(gone.page);
        // Deferred, as the pop may come from a handler of this very page.
        gone.page->deleteLater();
    }
    return true;
}

void Navigator::show(const PageRoute& route) {
    // A generic page may serve several routes: it takes the arguments of the route being shown.
    if (auto* page = qobject_cast<GenPage*>(route.page.data())) page->setRouteArguments(route.settings.arguments);
    setCurrentWidget(route.page);
}

}  // namespace neska
