/*
 * Shows the Peppol pages for a company that is not yet registered and for one that is. The
 * registration page talks to local test servers for the account and the mail service, so its
 * opener fills the folder, starts the servers and then points the session at them. The advanced
 * pages use the shared form opener and differ only in how far they scroll. One function writes the
 * company data for both cases, and the uuid it is given decides between them.
 */
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main/app_start.h"
#include "app/main/main_page.h"
#include "base/services/cache_service.h"
#include "base/services/cloud_db_access.h"
#include "base/services/folder_hooks.h"
#include "base/services/session_service.h"
#include "base/tools/dyn_value.h"
#include "logic/email/email_provider.h"
#include "logic/services/count.h"
#include "logic/services/use.h"
#include "screen_state.h"
#include "base/services/translation_service.h"
#include "screens/simple_form_generator/gen_menu_item.h"
#include "screens/simple_form_generator/menu_frame.h"
#include "support/mail_services.h"
#include "support/rest_account.h"
#include "support/rest_server.h"
#include "ui/simple_form_generator/gen/pages/page_stack.h"

namespace neska {
namespace settings_states {

// The option pages' shared openers (states_settings.cpp).
std::function<std::unique_ptr<QWidget>()> openSettingsForm(std::string dbType, std::string formName, std::string title,
                                                           int height, std::function<void()> store);
std::function<std::string(QWidget&)> waitForSettings(std::string scrollTo);

}  // namespace settings_states

namespace settings_peppol_states {

// The server expects this token and the session sends it, so both must take it from here.
constexpr const char* kToken = "tok-peppol-pictures";

// The account's records and the mail service on this machine, made once and kept for the run:
// a worker of the page may still ask them.
struct Servers {
    // Members are built in the order of declaration, and providers is built from rest, so rest
    // must stay above it.
    test::RestServer rest;
    test::RestAccount account;
    test::EmailProviderRoute providers{rest};
    test::MailServiceServers mail;
    Servers() {
        // The routes and answers are set up before the server starts, so the first request already
        // finds them.
        account.install(rest);
        // The standard test company gets another name than the folder's COMPANY_NAME, which is
        // what brings up the page's warning. Its VAT number has the same digits as the folder's,
        // only with dots.
        test::RestAccount::Json company = test::RestAccount::company();
        company["name"] = "Atelier SRL";
        company["vatNumber"] = "0123.456.749";
        account.setCompanyBody(company.dump());
        providers.answer(200, test::MailServiceServers::Json::array({mail.mailgunEntry()}).dump());
        rest.start();
    }
};

Servers& servers() {
    // The object is never deleted, so its servers are not torn down at program exit while a worker
    // may still be running.
    static Servers* kept = new Servers();
    return *kept;
}

// Stores one setting or throws with the key in front of the cause.
void keep(const char* key, const DynValue& value) {
    if (std::string e = FolderHooks::saveSettingIsolate(key, value); !e.empty())
        throw std::runtime_error(std::string(key) + ": " + e);
}
// Takes plain literals as text; switches and numbers go through the overload above as a DynValue.
void keep(const char* key, const char* value) { keep(key, DynValue(std::string(value))); }

// Writes the company with or without its registration. An empty uuid also leaves the ids of the
// name and the IBAN empty, while any other text fills both. The pointer is dereferenced, so it
// must not be null.
void company(const char* uuid) {
    keep("COMPANY_NAME", "Shop Ltd");
    keep("COMPANY_ADDRESS", "Rue Haute");
    keep("COMPANY_STREETNUMBER", "12");
    keep("COMPANY_ZIP", "1000");
    keep("COMPANY_CITY", "Bruxelles");
    keep("COMPANY_COUNTRY", "Belgium");
    keep("COMPANY_EMAIL", "info@shop.test");
    keep("COMPANY_WEB", "https://shop.test");
    keep("COMPANY_TEL", "+32 2 555 01 23");
    keep("COMPANY_IBAN", "BE68539007547034");
    keep("COMPANY_VAT", "BE0123456749");
    keep("COMPANY_PEPPOL_RECEIVER", DynValue(true));
    keep("COMPANY_PEPPOL_ENVIRONMENT", "integration");
    keep("COMPANY_ZAVIVI_UUID", uuid);
    keep("COMPANY_NAME_ZAVIVI_UUID", *uuid ? "5f0c7a52-name-1" : "");
    keep("COMPANY_IBAN_ZAVIVI_UUID", *uuid ? "5f0c7a52-iban-1" : "");
}

void unregistered() { company(""); }

// The registration page of a cloud folder whose company is ready to register, the account typed
// at initialisation and served here.
std::function<std::unique_ptr<QWidget>()> openRegistration(int height) {
    return [height]() -> std::unique_ptr<QWidget> {
        if (std::string e = openFirstFolder("demo"); !e.empty()) throw std::runtime_error("the folder demo: " + e);
        // This is a copy of the session's access. Changes to it take effect only when it is handed
        // back with setCloudDbAccess, which happens twice below.
        std::optional<CloudDbAccess> access = SessionService::apiParam().cloudDbAccess;
        if (!access) throw std::runtime_error("no folder is open");
        // The settings are written while the folder counts as local-only; the type changes to
        // sql-server once they are stored.
        access->dbType = "local-only";
        SessionService::setCloudDbAccess(*access);
        keep("synchronize_export_automatic", DynValue(std::int64_t{1}));
        unregistered();
        Servers& s = servers();
        // The server learns the token and the database name before the session starts using them,
        // so the two sides agree from the first request.
        s.rest.setExpectedAccess(kToken, access->dbName);
        SessionService::setBaseUrl(s.rest.baseUrl());
        access->dbType = "sql-server";
        access->dbToken = kToken;
        access->companyVatCountry = "BE";
        // The country is held apart from the number here, whereas COMPANY_VAT joins them: BE and
        // 0123456749 make BE0123456749.
        access->companyVatNumber = "0123456749";
        SessionService::setCloudDbAccess(*access);
        SessionService::setApiAccount(test::RestAccount::kLogin, test::RestAccount::kPassword);
        // Clearing comes after the settings and the final access are in place and before the
        // window is made, so the page does not work with values cached under the earlier access.
        EmailProvider::clear();
        CacheService::clear();
        Use::clearCache();
        Count::clearCache();
        auto window = std::make_unique<MainPage>(InitAppData{"/login"});
        window->resize(820, height);
        const std::optional<RouteSettings> route = menuItemRoute(GenMenuItem::form("SettingsCompanyRegisterPeppol", TS::l("Register to Peppol network")));
        // The route is tested first because it may be empty; only then is it dereferenced. A
        // missing route and a refused page give the same error.
        if (!route || !window->pageStack()->replaceAll(*route)) throw std::runtime_error("no form page");
        return window;
    };
}

// Any non-empty uuid marks the company as registered, which also fills the two dependent ids.
void registered() { company("5f0c7a52-93d4-4d5e-9e61-0a8d2c7b4e11"); }

}  // namespace settings_peppol_states

std::vector<ScreenState> settingsPeppolStates() {
    using namespace settings_peppol_states;
    using namespace settings_states;
    // The last two states open the same page with the same data; only the scroll target differs,
    // so a change to one opener call belongs in the other too.
    return {
        {"settings-register-peppol",
         "the Peppol registration of a company in integration: what is registered, the warning that the name differs "
         "from the reseller's, the warning for a receiver, the code sent to me@acme.test, the code field and the "
         "Confirm registration and Resend code buttons",
         openRegistration(700), waitForSettings("")},
        {"settings-peppol-advanced",
         "the advanced Peppol options of a registered company: the environment read-only, the ids read-only with "
         "their switch, the advanced options read-only with their switch and explanations, save and Backup UUID",
         openSettingsForm("local-only", "SettingsCompanyPeppol", "2974^Settings / Company data / Peppol", 1000, &registered), waitForSettings("")},
        {"settings-peppol-advanced-buttons",
         "the same page scrolled to its buttons: save, Backup UUID and Peppol Suppliers",
         openSettingsForm("local-only", "SettingsCompanyPeppol", "2974^Settings / Company data / Peppol", 1000, &registered),
         waitForSettings("btnPeppolSuppliers")},
    };
}

}  // namespace neska
