/*
 * Gets at the page a main window currently shows and waits until that page has content. The two
 * lookups return a typed page or null, and the waits build on them, polling with Qt's event loop
 * running so that loading can go on meanwhile. The result of a wait is a text: empty when the page
 * is ready, otherwise the reason it is not.
 */
#include <QPoint>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <string>

#include "app/main/main_page.h"
#include "screen_state.h"
#include "ui/simple_form_generator/gen/layout/control_renderer.h"
#include "ui/simple_form_generator/gen/layout/form_layout_widget.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"
#include "ui/simple_form_generator/gen/ui/control_widget/card_list_view.h"
#include "ui/simple_form_generator/gen/ui/control_widget/gen_list_widget.h"

namespace neska {

// Null covers two cases: the window is no MainPage, or its current page is of another type.
GenListPage* shownListPage(QWidget& window) {
    auto* main = qobject_cast<MainPage*>(&window);
    return main ? qobject_cast<GenListPage*>(main->pageStack()->currentWidget()) : nullptr;
}

GenFormPage* shownFormPage(QWidget& window) {
    auto* main = qobject_cast<MainPage*>(&window);
    return main ? qobject_cast<GenFormPage*>(main->pageStack()->currentWidget()) : nullptr;
}

std::string waitForShownCards(QWidget& window, int minCards, bool preview) {
    GenListPage* page = shownListPage(window);
    if (!page) return "the window shows no list page";
    // The chain is followed anew at each poll, because the inner list or its card view may not
    // exist yet when the wait begins.
    const auto cards = [&]() -> CardListView* {
        return page->list() && page->list()->list() ? page->list()->list()->cardView() : nullptr;
    };
    if (!QTest::qWaitFor([&] { return cards() && cards()->model()->rowCount() >= minCards; }, 3000))
        return "the list shows no cards";
    if (!QTest::qWaitFor([&] { return page->title().has_value(); })) return "the list has no title";
    if (preview && !QTest::qWaitFor([&] { return page->previewPage() != nullptr; }, 3000))
        return "no preview beside the list";
    // This last wait keeps events running so that pending layout and painting can be done.
    QTest::qWait(120);
    return "";
}

std::string waitForShownForm(QWidget& window) {
    GenFormPage* page = shownFormPage(window);
    if (!page) return "the window shows no form page";
    if (!QTest::qWaitFor([&] { return !page->layoutWidget()->renderers().empty(); }, 3000))
        return "the form page shows no controls";
    QTest::qWait(120);
    return "";
}

std::string waitForFormScrolledTo(QWidget& window, const std::string& fieldName) {
    if (std::string e = waitForShownForm(window); !e.empty()) return e;
    if (fieldName.empty()) return "";
    GenFormPage* page = shownFormPage(window);
    ControlRenderer* target = page->layoutWidget()->renderer(fieldName);
    if (!target) return "no control " + fieldName;
    QScrollBar* bar = page->scrollArea()->verticalScrollBar();
    // The position is taken within the scrolled content, so the present scroll offset does not
    // matter. A control at 200 scrolls to 192, leaving 8 pixels above it; one at 5 gives -3,
    // raised to 0.
    const int top = target->mapTo(page->scrollArea()->widget(), QPoint(0, 0)).y();
    bar->setValue(std::max(0, top - 8));
    QTest::qWait(120);
    return "";
}

}  // namespace neska
