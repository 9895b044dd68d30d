#include "screens/ui_gen/start/ui_gen_login.h"

#include <chrono>
#include <exception>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/shared_pref.h"
#include "base/services/toast.h"
#include "base/services/translation_service.h"
#include "logic/services/login_service.h"
#include "screens/simple_form_generator/app_navigator.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/first_form.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/start/plugin_runtimes.h"
#include "screens/ui_gen/start/ui_gen_initialize.h"
#include "store/dao_client/cloud_db_access_ldao.h"

namespace neska {

namespace {

constexpr ArgbColor kLoginLight = 0xFFE8F0FE;
constexpr ArgbColor kLoginBlue = 0xFF1967D2;

GenControlPtr loginTitleText(std::string text, double fontSize) {
    return Field::textTitle(std::move(text),
                            {.textAlign = GenTextAlign::center,
                             .textStyle = TextStyle{.color = kLoginLight, .fontSize = fontSize, .fontWeight = 700}});
}

// A failing runtime never stops the login: it is told in the debug output and in a toast.
void startPluginRuntimes(const PageRef& page) {
    std::string error;
    try {
        error = loadPluginRuntimes();
    } catch (const std::exception& e) {
        error = e.what();
        if (error.empty()) error = "unknown error";
    } catch (...) {
        error = "unknown error";
    }
    if (error.empty()) return;
    LogService::debugPrint(TS::lArgs("337^Error loading plugin runtimes\n{0}\n\n{1}",
                                     {DynValue(error), DynValue(std::string())}));
    // A session opened before any page (the first start) tells it over the window.
    // The texts of the skipped registrations, so that the user sees what did not load.
    const std::string shown = TS::l("338^Error loading plugin runtimes") + "\n" + error;
    if (page.mounted()) page.toast(shown);
    else Toast::show(shown);
}

void storePreference(const std::string& name, const std::string& value) {
    if (std::string e = SharedPref::set(name, value); !e.empty())
        LogService::warning("The preference " + name + " was not stored: " + e);
}

}  // namespace

UiGenLogin::UiGenLogin() : GenListForm(GenListForms::login) {
    formDelete = false;
    formSave = false;
    formMaxWidth = 400;
    backgroundColors = std::vector<ArgbColor>{kLoginBlue, kLoginBlue};
}

RouteSettings UiGenLogin::route() { return newRecordFormRoute(GenListForms::login, GenListForms::login); }

RouteSettings UiGenLogin::agentSelectRoute() {
    GenListArguments a;
    a.tableName = GenListForms::agentSelect;
    a.parentTableName = "";
    a.parentId = 0;
    a.isSelect = false;
    a.hideMenu = true;
    return RouteSettings{"/gen_list", a};
}

Task<std::string> UiGenLogin::genFormGetTitle(GenRequest) { co_return TS::l("329^Login"); }

Task<GenControls> UiGenLogin::genFormGetControls(GenRequest) {
    lastError.clear();
    const std::vector<CloudDbAccess> list = CloudDbAccessLDAO::getListLocal();
    GenControls controls;
    controls.push_back(loginTitleText("Neska", 48));
    controls.push_back(loginTitleText(SessionService::version() + " (build " + SessionService::build() + ")", 10));
    controls.push_back(Field::textControl(""));
    if (list.empty()) {
        controls.push_back(Field::textControl(TS::l("330^You have access to no database"),
                                              {.textStyle = TextStyle{.color = kLoginLight, .fontSize = 16}}));
        controls.push_back(GenControl::buttonFunction(
            // Not small: the renderer cuts a small button's caption of this length to "…".
            TS::l("331^Return to initialize form"), [](GenControls, PageRef) { return backToInitialize(); }));
    }

    GenControlPtr userName =
        Field::stringControl("userName", TS::l("332^user name"), 8, SharedPref::get("lastUser").value_or("SYSTEM"));
    userName->isNotEmpty = true;
    controls.push_back(std::move(userName));
    GenControlPtr password = Field::stringControl("password", TS::l("333^password"), 30, "");
    password->obscureText = true;
    controls.push_back(std::move(password));
    Field::Items folders;
    for (const CloudDbAccess& access : list) folders[access.dbName] = access.dbName + " (" + access.dbType + ")";
    controls.push_back(Field::dropdownNameControl(SharedPref::get("lastDb").value_or(""), "database",
                                                  std::move(folders), TS::l("334^database")));

    GenControlPtr signInButton = GenControl::buttonFunction(
        TS::l("335^Sign in"),
        [self = std::static_pointer_cast<UiGenLogin>(shared_from_this())](GenControls c, PageRef page) {
            return signIn(self, std::move(c), std::move(page));
        },
        {.fieldName = "login_button",
         .icon = GenIcon{"login", kLoginBlue},
         .isSmall = true,
         .shortcut = ShortCut{.keyLabel = "Enter"},
         .showLoadingForValidate = true});
    signInButton->buttonStyle = ButtonStyles::mainStyle();
    controls.push_back(std::move(signInButton));

    controls.push_back(Field::textControl(""));
    controls.push_back(Field::textControl(""));
    GenControlPtr back = Field::textControl(TS::l("339^Return to the initialize form"),
                                            {.textStyle = TextStyle{.color = kLoginLight, .fontSize = 16, .fontWeight = 300}});
    back->validate = [](GenControls, PageRef) { return backToInitialize(); };
    controls.push_back(std::move(back));
    co_return controls;
}

Task<std::string> UiGenLogin::backToInitialize() {
    SessionService::setApiAccount("", "");
    if (!AppNavigator::replaceAll(UiGenInitialize::route()))
        LogService::warning("The initialise screen could not be shown");
    co_return std::string();
}

Task<std::string> UiGenLogin::signIn(std::shared_ptr<UiGenLogin> self, GenControls controls, PageRef page) {
    const std::string userName = Field::stringGet(controls, "userName");
    const std::string password = Field::stringGet(controls, "password");
    const std::string database = Field::stringGet(controls, "database");
    if (userName.empty() || database.empty()) co_return TS::l("336^user name and database are mandatory");

    // Read again: the list may have changed since the screen was built.
    const std::vector<CloudDbAccess> list = CloudDbAccessLDAO::getListLocal();
    std::string result;
    if (list.empty()) {
        result = TS::l("340^No database anymore, please return to the initialize form");
    } else {
        const CloudDbAccess* chosen = nullptr;
        for (const CloudDbAccess& access : list)
            if (!chosen && access.dbName == database) chosen = &access;
        if (!chosen) {
            result = TS::lArgs("341^The database '{0}' is not available anymore", {DynValue(database)});
        } else {
            result = co_await logIn(*chosen, password, userName, page);
            if (result.empty()) {
                rememberUser(userName);
                storePreference("lastDb", chosen->dbName);
            }
        }
    }
    if (!result.empty()) {
        self->lastError = result;
        co_return result;
    }
    if (!page.mounted()) co_return std::string("context not mounted");

    openSession(page);
    co_return std::string();
}

void UiGenLogin::rememberUser(const std::string& userName) { storePreference("lastUser", userName); }

void UiGenLogin::openSession(const PageRef& page) {
    startPluginRuntimes(page);
    if (SessionService::isPos()) {
        if (!AppNavigator::replaceAll(agentSelectRoute())) LogService::warning("The agent selection could not be shown");
    } else {
        navigateToFirstForm();
    }
}

Task<std::string> UiGenLogin::logIn(CloudDbAccess access, std::string password, std::string userName, PageRef page) {
    auto run = std::make_shared<LoginRun>(access.dbName, access.dbToken, std::move(password), std::move(userName),
                                          access.prefixId);
    // Failed tries for the same user slow the next ones down, off the window thread.
    if (const std::chrono::milliseconds wait = run->delay(); wait.count() > 0) {
        co_await page.runInBackground([wait] { std::this_thread::sleep_for(wait); });
        if (!page.mounted()) co_return std::string("context not mounted");
    }
    LoginRun::Step step = run->start();
    while (step != LoginRun::Step::done) {
        std::string failed;
        try {
            co_await page.runInBackground([run] { run->runServerStep(); });
        } catch (const std::exception& e) {
            failed = e.what();
            if (failed.empty()) failed = "login() failed";
        }
        if (!failed.empty()) {
            run->fail(failed);
            break;
        }
        // A page that went while the server answered leaves no half-open folder behind.
        if (!page.mounted()) {
            run->fail("context not mounted");
            break;
        }
        step = run->resume();
    }
    co_return std::string(run->error());
}

}  // namespace neska
