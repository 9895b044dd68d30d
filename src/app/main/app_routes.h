#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "screens/simple_form_generator/gen_form_arguments.h"
#include "screens/simple_form_generator/page_host.h"
#include "ui/simple_form_generator/gen/pages/gen_form_page.h"
#include "ui/simple_form_generator/gen/pages/gen_list_page.h"
#include "ui/simple_form_generator/gen/pages/gen_page.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"

namespace neska {

// Factories of the form engine's controller and translation service.
struct Dependencies {
    static std::shared_ptr<GenController> getGenController();
    static std::shared_ptr<TranslationService> getTranslationService();
};

// A named route whose page is built once.
struct AppRoute {
    std::string name;
    std::function<GenPage*()> page;
};

class AppRoutes {
public:
    static AppRoute& genListRoute();
    static AppRoute& genFormRoute();
    static AppRoute& genMenuRoute();
};

using PageBuilder = std::function<QWidget*()>;

// The three generic routes; each builder returns the route's single page instance.
std::map<std::string, PageBuilder> routes();

RouteSettings getInitGenArguments(const std::string& title, const std::string& tableName, bool hasTitleBar = false);

// The route generator of the main window's page stack.
std::optional<PageRoute> generateRoute(const RouteSettings& requested, const std::string& initialRoute);

// An empty container: the root beneath the first screen.
class EmptyPage : public QWidget {
    Q_OBJECT
public:
    explicit EmptyPage(QWidget* parent = nullptr) : QWidget(parent) { setObjectName("EmptyPage"); }
};

}  // namespace neska
