#pragma once

// The page stack of the window's screens, for tests that drive lists and forms by keyboard:
// "/gen_list" and "/gen_form" get their real pages, any other route an empty widget.

#include <QWidget>
#include <memory>
#include <optional>

#include "screens/simple_form_generator/gen_controller.h"
#include "screens/simple_form_generator/list_page_model.h"
#include "screens/ui_gen/gen_controller_impl.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"

namespace neska::test {

inline std::unique_ptr<PageStack> screenPageStack() {
    auto controller = std::make_shared<GenControllerImpl>();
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

}  // namespace neska::test
