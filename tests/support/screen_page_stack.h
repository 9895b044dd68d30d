#pragma once

// The page stack of the window's screens, for tests that drive lists and forms by keyboard:
// "/gen_list" and "/gen_form" get their real pages, any other route an empty widget.

#include <QSize>
#include <QTest>
#include <QWidget>
#include <memory>
#include <optional>
#include <utility>

#include "screens/simple_form_generator/gen_controller.h"
#include "screens/simple_form_generator/list_page_model.h"
#include "screens/ui_gen/gen_controller_impl.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"

namespace neska::test {

// Its pages ask the program's controller, or the one given.
inline std::unique_ptr<PageStack> screenPageStack(
    std::shared_ptr<GenController> controller = std::make_shared<GenControllerImpl>()) {
    auto translation = std::make_shared<TranslationServiceImpl>();
    auto notifier = std::make_shared<CardRefreshNotifier>(0);
    return std::make_unique<PageStack>([controller, translation, notifier](const RouteSettings& requested) {
        PageRoute route;
        route.settings = requested;
        route.ownsPage = true;
        if (requested.name == "/gen_list")
            route.page = new GenListPage(controller, translation, nullptr, notifier);
        else if (requested.name == "/gen_form")
            route.page = new GenFormPage(translation, controller);
        else
            route.page = new QWidget();
        return std::optional<PageRoute>(route);
    });
}

// The stack shown at that size with an empty first page and the list page of args above it; null
// when the window did not show or the list page did not open.
inline GenListPage* showListPage(PageStack& stack, QSize size, GenListArguments args) {
    stack.resize(size);
    stack.show();
    if (!QTest::qWaitForWindowExposed(&stack) || !stack.pushNamed("/", {}) || !stack.pushNamed("/gen_list", std::move(args)))
        return nullptr;
    return qobject_cast<GenListPage*>(stack.top()->page.data());
}

}  // namespace neska::test
