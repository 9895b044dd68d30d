#include "app/main/app_routes.h"

#include "screens/ui_gen/gen_controller_impl.h"

namespace neska {

std::shared_ptr<GenController> Dependencies::getGenController() { return std::make_shared<GenControllerImpl>(); }
std::shared_ptr<TranslationService> Dependencies::getTranslationService() {
    return std::make_shared<TranslationServiceImpl>();
}

namespace {

// The page is made on first use and lives in the page stack, which owns it; when the stack goes,
// the pointer clears and the next use makes a new one.
template <typename Make>
AppRoute makeRoute(const char* name, Make make) {
    auto holder = std::make_shared<QPointer<GenPage>>();
    return AppRoute{name, [holder, make]() -> GenPage* {
                        if (holder->isNull()) *holder = make();
                        return holder->data();
                    }};
}

}  // namespace

AppRoute& AppRoutes::genListRoute() {
    static AppRoute r = makeRoute("/gen_list", [] {
        return new GenListPage(Dependencies::getGenController(), Dependencies::getTranslationService());
    });
    return r;
}

AppRoute& AppRoutes::genFormRoute() {
    static AppRoute r = makeRoute("/gen_form", [] {
        return new GenFormPage(Dependencies::getTranslationService(), Dependencies::getGenController());
    });
    return r;
}

AppRoute& AppRoutes::genMenuRoute() {
    static AppRoute r = makeRoute("/gen_menu", [] {
        return new GenMenuPage(Dependencies::getTranslationService(), Dependencies::getGenController());
    });
    return r;
}

std::map<std::string, PageBuilder> routes() {
    std::map<std::string, PageBuilder> m;
    for (AppRoute* r : {&AppRoutes::genListRoute(), &AppRoutes::genFormRoute(), &AppRoutes::genMenuRoute()}) {
        m[r->name] = [r]() -> QWidget* { return r->page(); };
    }
    return m;
}

RouteSettings getInitGenArguments(const std::string& title, const std::string& tableName, bool hasTitleBar) {
    GenFormArguments args;
    args.objectId = 0;
    args.title = title;
    args.tableName = tableName;
    args.parentTableName = "";
    args.parentId = 0;
    args.hasTitleBar = hasTitleBar;
    return RouteSettings{"", args};
}

std::optional<PageRoute> generateRoute(const RouteSettings& requested, const std::string& initialRoute) {
    PageRoute route;
    if (requested.name == initialRoute) {
        if (initialRoute == "/initialize" || initialRoute == "/login") {
            route.page = new GenFormPage(Dependencies::getTranslationService(), Dependencies::getGenController());
            bool login = initialRoute == "/login";
            route.settings = getInitGenArguments(login ? "Login" : "Initialize", login ? "Login" : "Initialize");
        } else {
            route.page = new GenListPage(Dependencies::getGenController(), Dependencies::getTranslationService());
            route.settings = getInitGenArguments("Home", "Pos", true);
        }
        route.settings.name = requested.name;
        route.ownsPage = true;
        return route;
    }
    if (requested.name == "/") {
        route.page = new EmptyPage();
        route.settings = RouteSettings{"/", {}};
        route.ownsPage = true;
        return route;
    }
    if (requested.name == AppRoutes::genListRoute().name) {
        // Every list has a page of its own: its list, its preview and its scroll stay as they were
        // while a page above it is shown. All share the list pages' card refresh notifier.
        route.page = new GenListPage(Dependencies::getGenController(), Dependencies::getTranslationService(), nullptr,
                                     CardRefreshNotifier::listPages());
        route.settings = requested;
        route.ownsPage = true;
        return route;
    }
    if (requested.name == AppRoutes::genFormRoute().name) {
        // A form of its own for every route: a form pushed over a form keeps both states.
        route.page = new GenFormPage(Dependencies::getTranslationService(), Dependencies::getGenController());
        route.settings = requested;
        route.ownsPage = true;
        return route;
    }
    auto all = routes();
    auto it = all.find(requested.name);
    if (it == all.end()) return std::nullopt;
    route.page = it->second();
    route.settings = requested;
    return route;
}

}  // namespace neska
