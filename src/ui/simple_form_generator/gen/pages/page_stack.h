#pragma once

#include <QPointer>
#include <QStackedWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/page_host.h"
#include "ui/simple_form_generator/gen/ui/shared/widget_page.h"

namespace neska {

namespace page_stack_detail {
template <typename T>
struct Answer;
}

// One route on the page stack: its settings and the page it shows.
struct PageRoute {
    RouteSettings settings;
    QPointer<QWidget> page;
    bool maintainState = true;
    bool fullscreenDialog = false;
    bool allowSnapshotting = true;
    bool barrierDismissible = false;
    // The page was made for this route alone and goes with it.
    bool ownsPage = false;
};

// The window's pages: a stack of routes of which the top one is shown. Every route on the stack
// has a PageHost of its own, bound to its page widget; a generic page that serves several routes
// answers through the host of its top-most route. A route's host is mounted while the route is on
// the stack, shown or under others. Closing a route takes the routes above it too (their openers
// get nothing); the last route never closes (sign-out replaces every route instead).
//
// Awaited pushes and pop-ups resume their flow through a queued call, never inside the stack's own
// change: a flow never runs while the stack is half changed. A flow whose page went is resumed
// too (with nothing, or "" for a pop-up), so its frame ends and is freed.
//
// While a flow started with startAction() runs, the page ignores clicks and Enter, Return and
// Space, also as shortcuts (its pop-ups, being windows of their own, do not).
class PageStack : public QStackedWidget {
    Q_OBJECT
public:
    using Generator = std::function<std::optional<PageRoute>(const RouteSettings&)>;

    explicit PageStack(Generator generator, QWidget* parent = nullptr);
    ~PageStack() override;

    // Pushes the route of that name without waiting for its result; false (and nothing pushed)
    // when no route has that name.
    bool pushNamed(const std::string& name, const RouteArguments& arguments = {});
    // Pushes a route and waits for its page's result: nothing when it went unanswered (popped,
    // deleted, replaced) or when no route has that name.
    Task<PageResult> push(RouteSettings route);
    // Pops the top route unanswered; never the last one.
    bool pop();
    // Every route goes (each awaiting opener gets nothing), then the route is the only one.
    bool replaceAll(RouteSettings route);

    size_t size() const { return entries_.size(); }
    const PageRoute& routeAt(size_t index) const;
    const PageRoute* top() const;
    PageHost* hostAt(size_t index) const;
    PageHost* topHost() const;
    // The host of the top-most route that shows this page, or null when it is on no route.
    PageHost* hostOf(const QWidget* page) const;
    // The host of the page that holds this widget (the widget itself, or one of its children),
    // on whatever page stack it is; null when it is on none.
    static PageHost* hostFor(const QObject* widget);
    // Whether the widget sits on the shown top page of its stack (true on no stack, or in a window
    // of its own).
    static bool onTopPage(const QWidget* widget);

signals:
    void unknownRoute(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Host;
    struct Entry;
    friend class Host;

    // The route of that name, or none (warned and signalled).
    std::optional<PageRoute> generate(const RouteSettings& requested);
    // Puts the route on top; answer (when given) is what its opener awaits.
    void addEntry(PageRoute route, std::shared_ptr<page_stack_detail::Answer<PageResult>> answer);
    // The host's route closes with result; the routes above it go unanswered.
    void closeHost(const Host* host, PageResult result);
    // Removes the routes from index on, the top first; the one at index is answered with result.
    void removeFrom(size_t index, const PageResult& result);
    // A route taken off the stack goes: unmounted, its opener answered, its page let go (unless
    // the page is being destroyed).
    void retire(std::unique_ptr<Entry> gone, const PageResult& result, bool pageDying);
    void pageDestroyed(QObject* page);
    void showTop();
    // The page of this stack that holds the object (stopping at a window such as a pop-up), or null.
    QWidget* pageHolding(const QObject* object) const;
    size_t entryIndex(const Host* host) const;
    bool onSomeRoute(const QWidget* page) const;

    Generator generator_;
    std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace neska
