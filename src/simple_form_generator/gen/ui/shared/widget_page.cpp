/*
 * Finds a widget's page through an installed function pointer, and turns a failed flow into a log
 * line and a popup. Until a finder is installed, widgetPage returns null.
 */
#include "simple_form_generator/gen/ui/shared/widget_page.h"

#include <atomic>

#include "services/base/log_service.h"

namespace neska {

namespace {

std::atomic<WidgetPageFinder> widgetPageFinder{nullptr};

Task<void> showWidgetFailure(PageRef page, std::string text) {
    if (!page.mounted()) co_return;
    co_await page.popup(okPopup(std::move(text)));
}

}  // namespace

void installWidgetPageFinder(WidgetPageFinder f) { widgetPageFinder.store(f); }

PageHost* widgetPage(const QObject* widget) {
    // Loaded once, so the pointer tested is the pointer called even if another finder is stored
    // meanwhile.
    const WidgetPageFinder f = widgetPageFinder.load();
    return f ? f(widget) : nullptr;
}

FlowError reportWidgetFailure(PageRef page, std::string what) {
    return [page = std::move(page), what = std::move(what)](const std::string& text) {
        LogService::error(what + ": " + text);
        // A failure of the popup itself is only logged, so it cannot start another popup.
        spawn(showWidgetFailure(page, text), [](const std::string& shown) {
            LogService::error("The failure could not be shown: " + shown);
        });
    };
}

}  // namespace neska
