#pragma once

#include <QStackedWidget>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "main/app_routes.h"

namespace neska {

// Observes pushes and pops of page routes; screens subscribe to learn when they are shown again.
class RouteObserver {
public:
    using Listener = std::function<void(const std::string& event)>;
    void subscribe(const std::string& routeName, int listenerId, Listener listener);
    void unsubscribe(int listenerId);
    void didPush(const PageRoute& route);
    void didPop(const PageRoute& route);
    size_t listenerCount() const;

private:
    std::map<std::string, std::map<int, Listener>> listeners_;
};

// The main navigator: a stack of page routes of which the top one is shown.
class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    using Generator = std::function<std::optional<PageRoute>(const RouteSettings&)>;

    Navigator(Generator generator, RouteObserver* observer, QWidget* parent = nullptr);
    ~Navigator() override;

    // Pushes the route of that name; false (and nothing pushed) when no route has that name.
    bool pushNamed(const std::string& name, const std::optional<GenFormArguments>& arguments = std::nullopt);
    bool pop();
    const std::vector<PageRoute>& stack() const { return stack_; }
    const PageRoute* top() const { return stack_.empty() ? nullptr : &stack_.back(); }

signals:
    void unknownRoute(const QString& name);

private:
    void show(const PageRoute& route);

    Generator generator_;
    RouteObserver* observer_;
    std::vector<PageRoute> stack_;
};

}  // namespace neska
