/*
 * Links widgets to the page that holds them and runs their flows under that page's action gate.
 * Finder and test are plain function pointers that the page stack installs; until then a lookup
 * gives null and a visible widget counts as on top. A flow that throws ends in showWidgetFailure,
 * which does nothing once the page is gone.
 */
#include "ui/simple_form_generator/gen/ui/shared/widget_page.h"

#include <QWidget>
#include <atomic>

#include "base/services/log_service.h"

namespace neska {

namespace {

std::atomic<WidgetPageFinder> widgetPageFinder{nullptr};
std::atomic<WidgetTopTest> widgetTopTest{nullptr};

Task<void> showWidgetFailure(PageRef page, std::string text) {
    if (!page.mounted()) co_return;
    co_await page.popup(okPopup(std::move(text)));
}

// A coroutine keeps its by-value parameters in its frame. That holds the gate, and it also keeps
// makeFlow alive, whose captures the running flow may still use.
Task<void> runHolding(ActionGate::Busy busy, std::function<Task<void>(PageRef)> makeFlow, PageRef page) {
    (void)busy;  // held by this frame until the flow ends
    co_await makeFlow(page);
}

}  // namespace

bool startAction(PageRef page, std::function<Task<void>(PageRef)> makeFlow) {
    std::optional<ActionGate::Busy> busy = page.tryBeginAction();
    if (!busy) return false;
    spawn(runHolding(std::move(*busy), std::move(makeFlow), page), [page](const std::string& text) {
        // The page can go while the flow runs; the log is then the one place left for the error.
        if (!page.mounted()) {
            LogService::error("An action of a page that went failed: " + text);
            return;
        }
        spawn(showWidgetFailure(page, text), {});
    });
    return true;
}

bool startAction(const QObject* widget, std::function<Task<void>(PageRef)> makeFlow) {
    PageHost* host = widgetPage(widget);
    if (!host) return false;
    return startAction(host->ref(), std::move(makeFlow));
}

void installWidgetPageFinder(WidgetPageFinder f) { widgetPageFinder.store(f); }

PageHost* widgetPage(const QObject* widget) {
    // Loaded once, so that the pointer tested is the pointer called.
    const WidgetPageFinder f = widgetPageFinder.load();
    return f ? f(widget) : nullptr;
}

void installWidgetTopTest(WidgetTopTest t) { widgetTopTest.store(t); }

bool widgetOnTopPage(const QWidget* widget) {
    if (!widget || !widget->isVisible()) return false;
    const WidgetTopTest t = widgetTopTest.load();
    return t ? t(widget) : true;
}

FlowError reportWidgetFailure(PageRef page, std::string what) {
    return [page = std::move(page), what = std::move(what)](const std::string& text) {
        LogService::error(what + ": " + text);
        spawn(showWidgetFailure(page, text), [](const std::string& shown) {
            LogService::error("The failure could not be shown: " + shown);
        });
    };
}

}  // namespace neska
